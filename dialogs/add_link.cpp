/*
 * Edits a symbolic link in two pages: page 0 shows the target object, which can be picked with the
 * object tree, and page 1 holds the common settings in a TfrmLocationFrame. SetTarget is the
 * single place that records a target; it is used by the picker and by PresetTarget, and it also
 * suggests a name. In edit mode, PresetTarget disables page 1, and Validate checks the name only
 * while that page is enabled.
 */
#include "dialogs/add_link.h"

#include "core/hvt_soap_proxy.h"
#include "dialogs/location_frame.h"
#include "viewkit/console_context.h"
#include "viewkit/main_interface.h"
#include "viewkit/message_dlg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

// Edit and add share one layout; only the captions differ.
TfrmAddLink::TfrmAddLink(TMode mode, QWidget* parent)
    : TPagedDialog(mode == TMode::Edit ? tr("Edit Link") : tr("Add Link"),
                   mode == TMode::Edit ? tr("Edit Link") : tr("Add Link"),
                   tr("Add a symbolic link to another object"), parent)
{
    setObjectName(QStringLiteral("TfrmAddLink"));
    auto* target = new QWidget(this);
    auto* targetLayout = new QVBoxLayout(target);
    auto* form = new QFormLayout;
    edObject = new QLineEdit(tr("No Object selected"), target);
    edObject->setObjectName(QStringLiteral("edObject"));
    edObject->setReadOnly(true);
    auto* btnSelect = new QPushButton(tr("Select"), target);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    // Without auto-default, pressing Enter in the dialog does not open the picker.
    btnSelect->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addWidget(edObject, 1);
    row->addWidget(btnSelect);
    form->addRow(tr("Object:"), row);
    targetLayout->addLayout(form);
    targetLayout->addStretch(1);
    AddPage(target);
    connect(btnSelect, &QPushButton::clicked, this, [this] { Guarded([this] { SelectTarget(); }, this); });

    frmLocation = new TfrmLocationFrame(this);
    AddPage(frmLocation);
    ShowPage(0);
    resize(460, sizeHint().height());
}

void TfrmAddLink::SetTarget(THVTID id)
{
    fTargetID = id;
    const THVTSOAPProxy* proxy = HVTProxy();
    // Without a proxy, the raw id stands in for the location path.
    edObject->setText(proxy ? proxy->GetLocation(id) : QString::number(id));
    // Moves the cursor to the start, so a long path shows its beginning.
    edObject->setCursorPosition(0);
    // A name the user has already typed is kept; only an empty name takes the target's object
    // name.
    if (frmLocation->Name().isEmpty() && proxy)
        if (const THVTObject* object = proxy->GetObject(id))
            frmLocation->SetName(object->ObjectName);
}

void TfrmAddLink::PresetTarget(THVTID id)
{
    // An id of 0 leaves the target unchanged, but the settings page is disabled either way.
    if (id != 0)
        SetTarget(id);
    SetPageEnabled(1, false);
}

void TfrmAddLink::SelectTarget()
{
    IMainInterface* main = MainInterface();
    if (!main)
        return;
    // The picker starts at the current target, and only a confirmed pick (true) changes it.
    THVTID id = fTargetID;
    if (main->CreateSelectTree(TObjectTypes{}, TVarTypes{}, id))
        SetTarget(id);
}

void TfrmAddLink::Validate()
{
    // In edit mode page 1 is disabled, so an empty name is allowed there.
    if (PageEnabled(1) && frmLocation->Name().isEmpty())
        throw std::runtime_error(tr("Name field is empty!").toStdString());
}
