/*
 * Implements the object operations declared in the header: each builds its dialog, preloads it
 * from the given ids or the mirror, runs it through ExecModal and sends server calls only on
 * QDialog::Accepted. Add operations create the object first and then write the location frame's
 * values to the new id through ApplyCommonSettings, so a later failing call leaves the object
 * created. Edit operations read the current record through existingObject, which throws before any
 * dialog opens when the object is unknown.
 */
#include "dialogs/object_dialogs.h"

#include "core/hvt_soap_proxy.h"
#include "core/rpc_calls.h"
#include "dialogs/add_category.h"
#include "dialogs/add_link.h"
#include "dialogs/add_object.h"
#include "dialogs/add_script.h"
#include "dialogs/edit_object.h"
#include "dialogs/location_frame.h"
#include "viewkit/console_context.h"
#include "viewkit/main_interface.h"
#include "viewkit/message_dlg.h"

#include <QCoreApplication>

#include <stdexcept>

namespace {

// The mirror's record of an object that must exist for an edit.
const THVTObject& existingObject(THVTID id)
{
    // No proxy and no record lead to the same error, so callers need no separate null check.
    const THVTSOAPProxy* proxy = HVTProxy();
    const THVTObject* object = proxy ? proxy->GetObject(id) : nullptr;
    if (!object)
        throw std::runtime_error(
            QCoreApplication::translate("ObjectDialogs", "Object #%1 does not exist").arg(id).toStdString());
    return *object;
}

} // namespace

void AddObject(QWidget* parent)
{
    TfrmAddObject dialog(parent);
    // A confirmed chooser with no type selected is treated like a cancel.
    if (ExecModal(dialog) != QDialog::Accepted || !dialog.SelectedType())
        return;
    IMainInterface* main = MainInterface();
    // Without the main-window interface nothing opens and no error is shown.
    if (!main)
        return;
    // Every kind opens with parent 0; a type value not listed here opens nothing.
    switch (*dialog.SelectedType()) {
    case otCategory:
        main->CreateAddCategoryView(0);
        break;
    case otInstance:
        main->CreateAddInstanceView(0, QString());
        break;
    case otVariable:
        main->CreateAddVariableView(0);
        break;
    case otScript:
        main->CreateAddScriptView(0);
        break;
    case otEvent:
        main->CreateAddEventView(etTrigger, 0, false);
        break;
    case otMedia:
        main->CreateAddMediaView(0, mtImage, false);
        break;
    case otLink:
        main->CreateAddLinkView(0, 0);
        break;
    }
}

THVTID AddCategory(QWidget* parent, THVTID parentID)
{
    TfrmAddCategory dialog(parent);
    dialog.frmLocation->SetLocation(parentID);
    if (ExecModal(dialog) != QDialog::Accepted)
        return 0;
    // The object is created before its name and place are set; ApplyCommonSettings then writes the
    // location frame's values to the new id.
    const THVTID id = THVTID(HVT_CreateCategory());
    ApplyCommonSettings(id, *dialog.frmLocation);
    return id;
}

THVTID AddScript(QWidget* parent, THVTID parentID)
{
    TfrmAddScript dialog(parent);
    dialog.frmLocation->SetLocation(parentID);
    if (ExecModal(dialog) != QDialog::Accepted)
        return 0;
    const THVTID id = THVTID(HVT_CreateScript(dialog.ScriptType()));
    ApplyCommonSettings(id, *dialog.frmLocation);
    if (IMainInterface* main = MainInterface())
        main->CreateEditScriptView(id, -1, -1);
    return id;
}

THVTID AddLink(QWidget* parent, THVTID parentID, THVTID linkObject)
{
    TfrmAddLink dialog(TfrmAddLink::TMode::Add, parent);
    dialog.frmLocation->SetLocation(parentID);
    // 0 leaves the dialog's own target choice untouched.
    if (linkObject != 0)
        dialog.SetTarget(linkObject);
    if (ExecModal(dialog) != QDialog::Accepted)
        return 0;
    const THVTID id = THVTID(HVT_CreateLink());
    HVT_SetLinkTargetID(id, dialog.TargetID());
    ApplyCommonSettings(id, *dialog.frmLocation);
    return id;
}

void EditObject(QWidget* parent, THVTID objectID)
{
    TfrmEditObject dialog(parent);
    // Throws for an unknown id before the dialog is filled, so nothing is sent.
    dialog.SetObject(existingObject(objectID));
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    const TfrmLocationFrame& frame = *dialog.frmLocation;
    // Id 0 is treated as the root.
    const bool root = objectID == 0;
    // Every value goes out, changed or not; the root has no place and no flags.
    HVT_SetName(objectID, frame.Name());
    if (!root)
        HVT_SetParent(objectID, frame.Location());
    HVT_SetInfo(objectID, frame.Description());
    HVT_SetIcon(objectID, frame.Icon());
    if (!root) {
        HVT_SetHidden(objectID, frame.Hidden());
        HVT_SetDisabled(objectID, frame.Disabled());
    }
}

void EditLink(QWidget* parent, THVTID linkID)
{
    const THVTObject& object = existingObject(linkID);
    // existingObject has already thrown when there is no proxy, so HVTProxy() is not null here; a
    // record that exists but is no link raises its own error.
    const THVTLink* link = HVTProxy()->GetLink(linkID);
    if (!link)
        throw std::runtime_error(QCoreApplication::translate("ObjectDialogs", "Object #%1 is not a link")
                                     .arg(linkID)
                                     .toStdString());
    TfrmAddLink dialog(TfrmAddLink::TMode::Edit, parent);
    dialog.frmLocation->SetName(object.ObjectName);
    dialog.frmLocation->SetLocation(object.ParentID);
    dialog.frmLocation->SetDescription(object.ObjectInfo);
    dialog.PresetTarget(link->TargetID);
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    // Name, location and description are shown in the frame but never written back.
    HVT_SetLinkTargetID(linkID, dialog.TargetID());
}
