/*
 * A dialog that takes the common settings of a new category through an embedded location frame. OK
 * goes through Confirm, which accepts only when the frame's name is not empty. Cancel rejects
 * directly.
 */
#include "dialogs/add_category.h"

#include "dialogs/location_frame.h"
#include "viewkit/dialog_header.h"
#include "viewkit/message_dlg.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

TfrmAddCategory::TfrmAddCategory(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmAddCategory"));
    setWindowTitle(tr("Add Category"));
    auto* layout = new QVBoxLayout(this);
    // Only the bottom margin is set, so the header spans the full width, while the body and the
    // button box get their own 10-pixel side margins.
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(CreateDialogHeader(tr("Add Category"),
                                         tr("Add Categories to achieve better project structures"), this));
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
    connect(btnOK, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, sizeHint().height());
}

void TfrmAddCategory::Confirm()
{
    const bool valid = Guarded(
        [this] {
            if (frmLocation->Name().isEmpty())
                throw std::runtime_error(tr("Name field is empty!").toStdString());
        },
        this);
    // accept() runs only when Guarded reports success. A thrown empty-name error therefore leaves
    // the dialog open.
    if (valid)
        accept();
}
