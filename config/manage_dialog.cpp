/*
 * Base for the choosers: it builds the header, a list with one extra column for the delete
 * picture, and the New, OK and Cancel buttons. Texts and the deletion itself are left to
 * subclasses through three virtual methods. Each row keeps its id in column 0's user data, which
 * SelectedID, RowIDs and DeleteRow read back. Outcome combines the dialog result with the
 * selection, and ToMainResult maps that outcome to the numbers callers expect.
 */
#include "config/manage_dialog.h"

#include "viewkit/dialog_header.h"
#include "viewkit/message_dlg.h"
#include "viewkit/theme_icon.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

THVTID TManageResult::ToMainResult() const
{
    switch (Kind) {
    case TKind::Cancelled:
        return 1;
    case TKind::New:
        return 0;
    case TKind::Chosen:
        return ID;
    }
    // Reached only for a Kind value outside the enum, which is treated like a cancel.
    return 1;
}

TManageDialog::TManageDialog(const QString& title, const QString& subtitle, const QStringList& columns,
                             QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(CreateDialogHeader(title, subtitle, this));

    lvItems = new QTreeWidget(this);
    lvItems->setObjectName(QStringLiteral("lvItems"));
    // The empty label adds the delete column, and fDeleteColumn is its index: 3 for the forms
    // dialog's three columns, 2 for the configurators' two.
    lvItems->setHeaderLabels(columns + QStringList{QString()});
    lvItems->setRootIsDecorated(false);
    lvItems->setUniformRowHeights(true);
    lvItems->setSelectionMode(QAbstractItemView::SingleSelection);
    fDeleteColumn = int(columns.size());
    lvItems->header()->setStretchLastSection(false);
    lvItems->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Section 1 (the name) takes the spare width; the other sections, the delete column included,
    // fit their contents.
    lvItems->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 4, 10, 4);
    body->addWidget(lvItems, 1);
    layout->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 0, 10, 0);
    btnNew = new QPushButton(tr("New"), this);
    btnNew->setObjectName(QStringLiteral("btnNew"));
    btnOK = new QPushButton(tr("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnNew);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(btnNew, &QPushButton::clicked, this, [this] { New(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lvItems, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int column) {
        // A double-click on the delete picture does not confirm, so deleting a row never closes
        // the dialog.
        if (column != fDeleteColumn)
            Confirm();
    });
    connect(lvItems, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
        if (item && column == fDeleteColumn)
            DeleteRow(THVTID(item->data(0, Qt::UserRole).toUInt()));
    });
    resize(520, 400);
}

void TManageDialog::addRow(THVTID id, const QStringList& texts)
{
    auto* item = new QTreeWidgetItem(QStringList{QString::number(id)} + texts);
    // The id is stored as a uint, and every reader converts it back with toUInt; an id of 0 reads
    // as no selection.
    item->setData(0, Qt::UserRole, uint(id));
    item->setIcon(fDeleteColumn, HVTIcon(QStringLiteral("edit-delete")));
    item->setToolTip(fDeleteColumn, tr("Delete"));
    lvItems->addTopLevelItem(item);
}

THVTID TManageDialog::SelectedID() const
{
    const QList<QTreeWidgetItem*> selected = lvItems->selectedItems();
    return selected.isEmpty() ? 0 : THVTID(selected.first()->data(0, Qt::UserRole).toUInt());
}

QList<THVTID> TManageDialog::RowIDs() const
{
    QList<THVTID> out;
    for (int i = 0; i < lvItems->topLevelItemCount(); ++i)
        out << THVTID(lvItems->topLevelItem(i)->data(0, Qt::UserRole).toUInt());
    return out;
}

void TManageDialog::Confirm()
{
    // Because 0 stands for no selection, an object with id 0 cannot be chosen.
    if (SelectedID() == 0) {
        MessageDlg(noSelectionText(), TMsgDlgType::Information, QMessageBox::Ok, this);
        return;
    }
    accept();
}

void TManageDialog::New()
{
    // Clearing the selection is what makes Outcome report New instead of Chosen.
    lvItems->clearSelection();
    accept();
}

void TManageDialog::DeleteRow(THVTID id)
{
    QTreeWidgetItem* row = nullptr;
    for (int i = 0; i < lvItems->topLevelItemCount() && !row; ++i)
        if (lvItems->topLevelItem(i)->data(0, Qt::UserRole).toUInt() == id)
            row = lvItems->topLevelItem(i);
    if (!row)
        return;
    // No is both the default and the escape button, so Enter or Esc keeps the object.
    if (MessageDlg(deleteQuestion(), TMsgDlgType::Confirmation, QMessageBox::Yes | QMessageBox::No, this,
                   QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    // The row is removed only when Guarded returns true; otherwise it stays in the list.
    if (Guarded([&] { deleteObject(id); }, this))
        delete row;
}

TManageResult TManageDialog::Outcome() const
{
    // Any result other than Accepted gives Cancelled with id 0.
    if (result() != QDialog::Accepted)
        return {};
    const THVTID id = SelectedID();
    if (id == 0)
        return {TManageResult::TKind::New, 0};
    return {TManageResult::TKind::Chosen, id};
}
