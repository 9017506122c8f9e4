/*
 * Lists the unsaved objects passed in and saves the ticked ones. The constructor makes one
 * checkable tree item per row, in the same order as fRows, so SaveSelected and SetChecked match
 * item i to row i by index alone. "Save selected" closes with accept only when SaveSelected
 * returns true. "Discard all" accepts without saving. "Cancel" rejects.
 */
#include "shell/modified_objects.h"

#include "core/hvt_soap_proxy.h"
#include "viewkit/busy.h"
#include "viewkit/console_context.h"
#include "viewkit/dialog_header.h"
#include "viewkit/message_dlg.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmModifiedObjects::TfrmModifiedObjects(std::vector<TModifiedObject> rows, QWidget* parent)
    : QDialog(parent), fRows(std::move(rows))
{
    setObjectName(QStringLiteral("frmModifiedObjects"));
    setWindowTitle(tr("Modified objects"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(CreateDialogHeader(
        tr("Modified objects"), tr("The following objects have been changed and not saved yet"), this));

    lvObjects = new QTreeWidget(this);
    lvObjects->setObjectName(QStringLiteral("lvObjects"));
    lvObjects->setRootIsDecorated(false);
    lvObjects->setHeaderLabels({tr("ObjectID"), tr("Name"), tr("Type")});
    THVTSOAPProxy* proxy = HVTProxy();
    // Every row starts ticked.
    for (const TModifiedObject& row : fRows) {
        auto* item = new QTreeWidgetItem(lvObjects);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Checked);
        item->setText(0, QString::number(row.ObjectID));
        QString name;
        // ObjectID 0 always shows "Unnamed Form". Any other ID takes its name from the proxy's
        // location of the object, and without a proxy the Name column stays empty.
        if (row.ObjectID == 0)
            name = tr("Unnamed Form");
        else if (proxy)
            name = proxy->GetLocation(row.ObjectID);
        item->setText(1, name);
        // The Type column is filled only when HasType is set, translated in the "ObjectType"
        // context. Rows without a type leave it blank.
        if (row.HasType)
            item->setText(
                2, QCoreApplication::translate("ObjectType", qPrintable(ObjectTypeName(row.ObjectType))));
    }
    lvObjects->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    lvObjects->resizeColumnToContents(0);
    auto* listBox = new QVBoxLayout;
    listBox->setContentsMargins(10, 0, 10, 0);
    listBox->addWidget(lvObjects);
    layout->addLayout(listBox, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 0, 10, 0);
    btnSave = new QPushButton(tr("Save selected"), this);
    btnDiscard = new QPushButton(tr("Discard all"), this);
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnSave->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnDiscard);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnSave, &QPushButton::clicked, this, [this] {
        if (SaveSelected())
            accept();
    });
    // Discard and a completed Save both end in accept, so the dialog's result code alone does not
    // tell them apart.
    connect(btnDiscard, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 340);
}

void TfrmModifiedObjects::SetChecked(int row, bool checked)
{
    // A row outside the list gives no item, and then nothing changes.
    if (QTreeWidgetItem* item = lvObjects->topLevelItem(row))
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

bool TfrmModifiedObjects::SaveSelected()
{
    TStatusGuard status;
    for (size_t i = 0; i < fRows.size(); ++i) {
        // Rows without a tick are passed over. The others are saved in list order.
        if (lvObjects->topLevelItem(int(i))->checkState(0) != Qt::Checked)
            continue;
        // A failure asks the user what to do with the same row. Retry tries it again. Ignore
        // leaves it unsaved and moves on to the next. Abort, also the default button, returns
        // false at once: later rows are not tried, while rows saved before stay saved.
        for (;;) {
            try {
                fRows[i].Savable->SaveChanges();
                break;
            } catch (const std::exception& e) {
                const auto answer = MessageDlg(QString::fromUtf8(e.what()), TMsgDlgType::Error,
                                               QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore,
                                               this, QMessageBox::Abort);
                if (answer == QMessageBox::Retry)
                    continue;
                if (answer == QMessageBox::Ignore)
                    break;
                return false; // Abort: the dialog stays open
            }
        }
    }
    return true;
}
