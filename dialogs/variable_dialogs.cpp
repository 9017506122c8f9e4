/*
 * Runs the add and edit variable dialogs and turns their choices into server calls in a fixed
 * order: the variable itself, its custom profile, its custom action, then the archive options when
 * an archive control module exists. A custom action may be a new hidden PHP script built by
 * createActionScript and holding ActionScriptContent. Edit also compares the archive state before
 * writing, to decide whether the archive must re-aggregate the variable. Registration puts both
 * operations into the main window's extension table and adds the profile editor as a view once.
 */
#include "dialogs/variable_dialogs.h"

#include "core/rpc_calls.h"
#include "dialogs/add_variable.h"
#include "dialogs/edit_profile.h"
#include "dialogs/location_frame.h"
#include "viewkit/busy.h"
#include "viewkit/console_context.h"
#include "viewkit/main_extensions.h"
#include "viewkit/main_interface.h"
#include "viewkit/message_dlg.h"
#include "viewkit/platform.h"
#include "viewkit/view_registry.h"

#include <QCoreApplication>

#include <memory>

namespace {

// The texts of these free functions share one translation context.
class VariableDialogs
{
    // Gives the class a static tr, used by the free functions below.
    Q_DECLARE_TR_FUNCTIONS(VariableDialogs)
};

// A hidden PHP script named "Action script" beneath the variable; the
// content follows the custom action on edit, precedes it on add.
THVTID createActionScript(THVTID variableID, bool withContent)
{
    const THVTID scriptID = THVTID(HVT_CreateScript(stPHPScript));
    HVT_SetName(scriptID, VariableDialogs::tr("Action script"));
    HVT_SetParent(scriptID, variableID);
    HVT_SetHidden(scriptID, true);
    if (withContent)
        HVT_SetScriptContent(scriptID, ActionScriptContent());
    return scriptID;
}

void setArchiveOptions(THVTID archiveID, THVTID variableID, const TfrmAddVariable& dialog)
{
    AC_SetLoggingStatus(archiveID, variableID, dialog.Logging());
    AC_SetGraphStatus(archiveID, variableID, dialog.Graph());
    AC_SetAggregationType(archiveID, variableID, dialog.AggregationType());
    // Applied only after all three options are set.
    HVT_ApplyChanges(archiveID);
}

} // namespace

QString ActionScriptContent()
{
    // Built with CRLF line breaks; the documentation line's label and address go through tr, so a
    // translation can change them.
    return QStringLiteral("<?\r\n\r\n//") + VariableDialogs::tr("Documentation:") + QStringLiteral(" ") +
           VariableDialogs::tr("https://www.halvetra.com/docs/scripting/action-scripts/") +
           QStringLiteral("\r\n") + QStringLiteral("SetValue($_HVT['VARIABLE'], $_HVT['VALUE']);\r\n\r\n?>");
}

THVTID AddVariable(QWidget* parent, THVTID parentID)
{
    TfrmAddVariable dialog(parent);
    dialog.frmLocation->SetLocation(parentID);
    if (ExecModal(dialog) != QDialog::Accepted)
        return 0;
    const THVTID id = THVTID(HVT_CreateVariable(dialog.VarType()));
    ApplyCommonSettings(id, *dialog.frmLocation);
    HVT_SetVariableCustomProfile(id, dialog.CustomProfile());
    const TCustomActionChoice action = dialog.CustomAction();
    // CreateScript wins over Value: a new script with content becomes the action; otherwise the
    // chosen value is sent as is.
    if (action.CreateScript)
        HVT_SetVariableCustomAction(id, createActionScript(id, true));
    else
        HVT_SetVariableCustomAction(id, action.Value);
    // With no archive control module (id 0) the archive options are not sent.
    if (const THVTID archiveID = CoreModuleIDs().ArchiveControlID; archiveID != 0)
        setArchiveOptions(archiveID, id, dialog);
    return id;
}

void EditVariable(QWidget* parent, THVTID variableID)
{
    TfrmAddVariable dialog(parent);
    {
        // The guard lives only while the dialog loads the variable and ends before the modal
        // dialog opens.
        TStatusGuard busy;
        dialog.SetVariableID(variableID);
    }
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    HVT_SetVariableCustomProfile(variableID, dialog.CustomProfile());
    const TCustomActionChoice action = dialog.CustomAction();
    if (action.CreateScript) {
        const THVTID scriptID = createActionScript(variableID, false);
        HVT_SetVariableCustomAction(variableID, scriptID);
        HVT_SetScriptContent(scriptID, ActionScriptContent());
    } else {
        HVT_SetVariableCustomAction(variableID, action.Value);
    }
    const THVTID archiveID = CoreModuleIDs().ArchiveControlID;
    if (archiveID == 0)
        return;
    // Asked before anything is written: the archive re-aggregates a logged
    // variable whose aggregation changes.
    const bool wasLogged = AC_GetLoggingStatus(archiveID, variableID);
    const int wasAggregation = AC_GetAggregationType(archiveID, variableID);
    // Example: logged with aggregation 0 and the dialog now saying 1 gives due; an unlogged
    // variable is never re-aggregated, whatever changed.
    const bool due = wasLogged && wasAggregation != dialog.AggregationType();
    setArchiveOptions(archiveID, variableID, dialog);
    if (due) {
        AC_ReAggregateVariable(archiveID, variableID);
        MessageDlg(VariableDialogs::tr("Re-Aggregation started..."), TMsgDlgType::Information,
                   QMessageBox::Ok, parent);
    }
}

void RegisterVariableDialogs()
{
    TMainExtensions& ext = TMainExtensions::instance();
    ext.AddVariable = [](QWidget* parent, THVTID parentID) { return AddVariable(parent, parentID); };
    ext.EditVariableView = [](THVTID id) -> QWidget* {
        // dynamic_cast gives a null parent when there is no main interface or it is no QWidget.
        EditVariable(dynamic_cast<QWidget*>(MainInterface()), id);
        return nullptr; // a dialog, nothing to dock
    };

    // Keeps repeated registration from adding the profile view twice.
    if (TViewHandler::instance().FindById(kViewProfiles))
        return;
    TView view;
    view.Id = kViewProfiles;
    view.Title = QCoreApplication::translate("TfrmEditProfile", "Profile manager");
    view.Description = QCoreApplication::translate("TfrmEditProfile", "Customize profiles");
    view.Image = QStringLiteral("preferences_desktop_font");
    view.Position = 3;
    view.ViewClass = [] { return new TfrmEditProfile; };
    TViewHandler::instance().AddView(view);
}
