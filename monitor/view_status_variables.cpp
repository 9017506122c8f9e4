/*
 * Lists the variable children of one object, sorted by ident, with name and, for variables that
 * have an action, a "Use default action" checkbox. Toggling the checkbox sends the choice to the
 * server through HVT_SetVariableCustomAction. Rows are filled from the proxy. Name, ident, action
 * and child-list messages keep them current, and the view closes when its object unregisters. The
 * fFilling flag marks changes the code makes itself, so itemChanged ignores them.
 */
#include "monitor/view_status_variables.h"

#include "core/hvt_soap_proxy.h"
#include "core/rpc_calls.h"
#include "monitor/close_view.h"
#include "viewkit/console_context.h"
#include "viewkit/dialog_header.h"
#include "viewkit/message_dlg.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

enum
{
    colIdent,
    colVariableName,
    colAction
};

// The variable ID is stored under this role in the ident column of each row.
constexpr int kVariableIdRole = Qt::UserRole;

// Ordered by ident, case-insensitively, in every column.
class TStatusItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Ignores the sort column, so clicking any header still sorts by ident.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        return text(colIdent).compare(other.text(colIdent), Qt::CaseInsensitive) < 0;
    }
};

} // namespace

TfrmViewStatusVariables::TfrmViewStatusVariables(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TfrmViewStatusVariables"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CreateDialogHeader(tr("Status Variables"),
                                         tr("Status Variables have special idents and actions"), this));
    vtVariables = new QTreeWidget(this);
    vtVariables->setObjectName(QStringLiteral("vtVariables"));
    vtVariables->setHeaderLabels({tr("Ident"), tr("Name"), QString()});
    vtVariables->setRootIsDecorated(false);
    vtVariables->setSortingEnabled(true);
    vtVariables->sortByColumn(colIdent, Qt::AscendingOrder);
    vtVariables->header()->setSectionResizeMode(colVariableName, QHeaderView::Stretch);
    layout->addWidget(vtVariables, 1);
    connect(vtVariables, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int column) { Guarded([&] { itemChanged(item, column); }, this); });
    resize(520, 360);
}

void TfrmViewStatusVariables::OpenObject(THVTID ID)
{
    // The list is cleared first, so an unknown ID leaves it empty. Only variable children with a
    // non-empty ident get a row.
    fObjectID = ID;
    vtVariables->clear();
    THVTSOAPProxy* proxy = HVTProxy();
    const THVTObject* object = proxy ? proxy->GetObject(ID) : nullptr;
    if (!object)
        return;
    for (THVTID child : object->ChildrenIDs)
        if (const THVTObject* c = proxy->GetObject(child);
            c && c->ObjectType == otVariable && !c->ObjectIdent.isEmpty())
            addRow(child);
    vtVariables->sortItems(colIdent, Qt::AscendingOrder);
}

QTreeWidgetItem* TfrmViewStatusVariables::RowOf(THVTID variableID) const
{
    // A linear scan over the top-level rows, comparing the stored ID.
    for (int i = 0; i < vtVariables->topLevelItemCount(); ++i)
        if (vtVariables->topLevelItem(i)->data(colIdent, kVariableIdRole).toInt() == variableID)
            return vtVariables->topLevelItem(i);
    return nullptr;
}

void TfrmViewStatusVariables::addRow(THVTID variableID)
{
    auto* item = new TStatusItem;
    item->setData(colIdent, kVariableIdRole, variableID);
    // Adding the item can emit itemChanged. The flag makes itemChanged ignore it.
    fFilling = true;
    vtVariables->addTopLevelItem(item);
    fFilling = false;
    updateRow(item);
    // A variable has an action when VariableAction is above 0. It uses the default action when its
    // custom action is 0.
    if (const THVTVariable* v = HVTProxy()->GetVariable(variableID))
        setAction(item, v->VariableAction > 0, v->VariableCustomAction == 0);
}

void TfrmViewStatusVariables::updateRow(QTreeWidgetItem* item)
{
    const THVTObject* o = HVTProxy()->GetObject(THVTID(item->data(colIdent, kVariableIdRole).toInt()));
    if (!o)
        return;
    fFilling = true;
    item->setText(colIdent, o->ObjectIdent);
    item->setText(colVariableName, o->ObjectName);
    fFilling = false;
}

void TfrmViewStatusVariables::setAction(QTreeWidgetItem* item, bool hasAction, bool usesDefault)
{
    fFilling = true;
    if (hasAction) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(colAction, usesDefault ? Qt::Checked : Qt::Unchecked);
        item->setText(colAction, tr("Use default action"));
    } else {
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        // Removing the check-state data removes the checkbox itself, not just the tick.
        item->setData(colAction, Qt::CheckStateRole, QVariant());
        item->setText(colAction, QString());
    }
    fFilling = false;
}

void TfrmViewStatusVariables::itemChanged(QTreeWidgetItem* item, int column)
{
    // Only a user's click on a checkable action cell gets through. Changes made while filling, and
    // other columns, are ignored.
    if (fFilling || column != colAction || !(item->flags() & Qt::ItemIsUserCheckable))
        return;
    // Checked: the default action (custom action 0); unchecked: none (1).
    HVT_SetVariableCustomAction(item->data(colIdent, kVariableIdRole).toInt(),
                                item->checkState(colAction) == Qt::Checked ? 0 : 1);
}

void TfrmViewStatusVariables::MessageSink(const THVTMessage& Msg)
{
    switch (Msg.Message) {
    case OM_UNREGISTER:
        if (Msg.SenderID == fObjectID)
            CloseOwnView(this);
        return;
    case OM_CHANGENAME:
    case OM_CHANGEIDENT:
        // A new name or ident can change the order, so the list is sorted again.
        if (QTreeWidgetItem* item = RowOf(Msg.SenderID)) {
            updateRow(item);
            vtVariables->sortItems(colIdent, Qt::AscendingOrder);
        }
        return;
    case VM_CHANGEPROFILEACTION:
        // Data[0] is the custom action and Data[1] the action, read the same way as in addRow.
        // Shorter data is ignored.
        if (QTreeWidgetItem* item = RowOf(Msg.SenderID); item && Msg.Data.size() > 1)
            setAction(item, Msg.Data[1].toLongLong() > 0, Msg.Data[0].toLongLong() == 0);
        return;
    case OM_CHILDREMOVED:
        if (Msg.SenderID == fObjectID && !Msg.Data.isEmpty())
            delete RowOf(THVTID(Msg.Data[0].toInt()));
        return;
    case OM_CHILDADDED:
        if (Msg.SenderID == fObjectID && !Msg.Data.isEmpty()) {
            const THVTID child = THVTID(Msg.Data[0].toInt());
            const THVTObject* c = HVTProxy() ? HVTProxy()->GetObject(child) : nullptr;
            // A row is only added if none exists yet for this child, so a repeated message adds no
            // duplicate.
            if (c && c->ObjectType == otVariable && !RowOf(child)) {
                addRow(child);
                vtVariables->sortItems(colIdent, Qt::AscendingOrder);
            }
        }
        return;
    default:
        return;
    }
}
