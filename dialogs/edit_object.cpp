/*
 * Builds a plain dialog: a header, the location frame, and OK and Cancel buttons that accept or
 * reject. SetObject presets the frame from an object record and locks what the root or a read-only
 * object may not change. The caller reads the answer back from frmLocation after the dialog
 * closes.
 */
#include "dialogs/edit_object.h"

#include "core/hvt_records.h"
#include "dialogs/location_frame.h"
#include "viewkit/dialog_header.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

TfrmEditObject::TfrmEditObject(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmEditObject"));
    setWindowTitle(tr("Edit Object"));
    auto* layout = new QVBoxLayout(this);
    // With no outer side margins the header spans the full width, while the body and buttons add
    // their own 10-pixel margins.
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(CreateDialogHeader(tr("Edit Object"), tr("Allows basic object configuration"), this));
    frmLocation = new TfrmLocationFrame(this);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 4, 10, 4);
    body->addWidget(frmLocation, 1);
    layout->addLayout(body, 1);

    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QDialogButtonBox::Ok);
    btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
    buttons->setContentsMargins(10, 0, 10, 0);
    layout->addWidget(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, sizeHint().height());
}

void TfrmEditObject::SetObject(const THVTObject& object)
{
    frmLocation->SetName(object.ObjectName);
    frmLocation->SetLocation(object.ParentID);
    frmLocation->SetDescription(object.ObjectInfo);
    frmLocation->SetIcon(object.ObjectIcon);
    frmLocation->SetHidden(object.ObjectIsHidden);
    frmLocation->SetDisabled(object.ObjectIsDisabled);
    frmLocation->SetIdent(object.ObjectIdent);
    // ID 0 is the root: it cannot be moved, hidden or disabled. A read-only object cannot be
    // moved, but its flags stay editable.
    const bool root = object.ObjectID == 0;
    frmLocation->btnSelectLocation->setEnabled(!root && !object.ObjectIsReadOnly);
    frmLocation->chkVisible->setEnabled(!root);
    frmLocation->chkEnabled->setEnabled(!root);
}
