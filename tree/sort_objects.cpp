/*
 * Dialog for changing the position values of a set of objects. Rows are loaded from the object
 * mirror, skipping ids it does not know. They are kept sorted by position, then kind, then name,
 * and the list is redrawn from fRows after every change. Each edit marks its row Changed, and Save
 * sends only changed rows to the server under a busy guard before accepting. The row indexes that
 * EditRow and SetPosition take refer to the current sorted order, which fRows and the list share.
 */
#include "tree/sort_objects.h"

#include "core/hvt_soap_proxy.h"
#include "core/rpc_calls.h"
#include "tree/tree_icons.h"
#include "viewkit/busy.h"
#include "viewkit/console_context.h"
#include "viewkit/message_dlg.h"
#include "viewkit/theme_icon.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

TfrmSortObjects::TfrmSortObjects(const std::vector<THVTID>& ids, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmSortObjects"));
    setWindowTitle(tr("Sort objects"));
    for (THVTID id : ids) {
        const THVTObject* o = HVTProxy()->GetObject(id);
        if (!o)
            continue;
        // Changed starts false, so an untouched row is never sent.
        fRows.push_back({id, int(o->ObjectType), o->ObjectName, o->ObjectPosition, false});
    }
    sortRows();

    auto* label = new QLabel(tr("Change the position value to influence sorting order"), this);
    fList = new QTreeWidget(this);
    fList->setRootIsDecorated(false);
    fList->setUniformRowHeights(true);
    fList->setHeaderLabels({tr("Name"), tr("Position"), QString()});
    fList->header()->resizeSection(0, 260);
    fList->header()->resizeSection(1, 80);
    fList->header()->resizeSection(2, 28);
    // A single click edits only on the third column, the edit icon. A double click edits from any
    // column.
    connect(fList, &QTreeWidget::itemClicked, this, GuardedSlot([this](QTreeWidgetItem* item, int column) {
                if (column == 2)
                    EditRow(fList->indexOfTopLevelItem(item));
            }));
    connect(fList, &QTreeWidget::itemDoubleClicked, this,
            GuardedSlot([this](QTreeWidgetItem* item, int) { EditRow(fList->indexOfTopLevelItem(item)); }));

    auto* reset = new QPushButton(tr("Reset to default"), this);
    auto* save = new QPushButton(tr("Save"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    save->setDefault(true);
    connect(reset, &QPushButton::clicked, this, GuardedSlot([this](bool) { ResetToDefault(); }));
    connect(save, &QPushButton::clicked, this, GuardedSlot([this](bool) { Save(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(reset);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(fList);
    layout->addLayout(buttons);
    resize(420, 440);
    fill();
}

void TfrmSortObjects::sortRows()
{
    // Example: rows {B, pos 0}, {a, pos 0} and {C, pos -1} of one kind sort as C, a, B. The lower
    // position comes first, then the lower kind number, then the name ignoring case. stable_sort
    // keeps the current order of rows that tie on all three.
    std::stable_sort(fRows.begin(), fRows.end(), [](const TRow& a, const TRow& b) {
        if (a.Position != b.Position)
            return a.Position < b.Position;
        if (a.Kind != b.Kind)
            return a.Kind < b.Kind;
        return QString::compare(a.Name, b.Name, Qt::CaseInsensitive) < 0;
    });
}

void TfrmSortObjects::fill()
{
    // Every item is rebuilt, so the item order always mirrors fRows.
    fList->clear();
    const QIcon edit = HVTIcon(QStringLiteral("document-properties"));
    for (const TRow& r : fRows) {
        auto* item = new QTreeWidgetItem(fList);
        item->setIcon(0, ObjectKindIcon(r.Kind));
        item->setText(0, r.Name);
        item->setText(1, QString::number(r.Position));
        item->setIcon(2, edit);
        // Changed rows show their position in bold from the first edit until the dialog closes.
        if (r.Changed) {
            QFont f = item->font(1);
            f.setBold(true);
            item->setFont(1, f);
        }
    }
}

void TfrmSortObjects::EditRow(int row)
{
    if (row < 0 || row >= int(fRows.size()))
        return;
    QString value = QString::number(fRows[size_t(row)].Position);
    if (!InputQuery(tr("Position"), tr("Value"), value, this))
        return;
    bool ok = false;
    // Example: " 12 " reads as 12. "1.5" or an empty text fails and raises, and the row stays as
    // it was.
    const int position = value.trimmed().toInt(&ok);
    if (!ok)
        throw std::runtime_error(tr("'%1' is not a valid integer value").arg(value).toStdString());
    SetPosition(row, position);
}

void TfrmSortObjects::SetPosition(int row, int position)
{
    if (row < 0 || row >= int(fRows.size()))
        return;
    fRows[size_t(row)].Position = position;
    fRows[size_t(row)].Changed = true;
    // After the re-sort, the edited row may sit at a different index.
    sortRows();
    fill();
}

void TfrmSortObjects::ResetToDefault()
{
    for (TRow& r : fRows)
        if (r.Position != 0) {
            r.Position = 0;
            r.Changed = true;
        }
    sortRows();
    fill();
}

void TfrmSortObjects::Save()
{
    {
        TStatusGuard busy;
        for (const TRow& r : fRows)
            if (r.Changed)
                HVT_SetPosition(r.ID, r.Position);
    }
    // If a send raises, accept is not reached and the dialog stays open. Positions sent before the
    // failure stay on the server.
    accept();
}
