/*
 * A dialog that moves one instance to a different parent instance. OpenObject must run before the
 * dialog is shown: it records the instance, its current parent and its module, inserts the header,
 * and lists every instance with a compatible module, with the current parent checked. The list
 * behaves like a set of radio buttons: itemChanged keeps at most one row checked through
 * CheckOnly, and fUpdating suppresses reactions to the dialog's own check-state changes. Apply
 * disconnects and reconnects through server calls and may delete the old parent. ShowChangeGateway
 * runs the whole sequence modally.
 */
#include "config/change_gateway.h"

#include "core/hvt_soap_proxy.h"
#include "core/rpc_calls.h"
#include "viewkit/console_context.h"
#include "viewkit/dialog_header.h"
#include "viewkit/main_interface.h"
#include "viewkit/message_dlg.h"
#include "viewkit/theme_icon.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

THVTSOAPProxy& proxy()
{
    // Throws when there is no connection; every mirror access in this file goes through this
    // function.
    THVTSOAPProxy* p = HVTProxy();
    if (!p)
        throw std::runtime_error(
            QCoreApplication::translate("TfrmChangeGateway", "Not connected").toStdString());
    return *p;
}

int connectedCount(THVTID parent)
{
    int n = 0;
    // A linear pass over all instances, made once per row that is added.
    for (THVTID id : proxy().GetInstanceList())
        if (const THVTInstance* i = proxy().GetInstance(id); i && i->ConnectionID == parent)
            ++n;
    return n;
}

// Sorts rows by name, ignoring case, whatever column was clicked last.
class TNameItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override
    {
        // Ignores the clicked column, so any sort through this item type orders rows by name,
        // without regard to case.
        return text(TfrmChangeGateway::colName)
                   .compare(other.text(TfrmChangeGateway::colName), Qt::CaseInsensitive) < 0;
    }
};

} // namespace

TfrmChangeGateway::TfrmChangeGateway(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Change Gateway"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    // Kept so that OpenObject can insert the header at the top later.
    fRoot = root; // the header follows in OpenObject: its title depends on the module type
    lvInstances = new QTreeWidget(this);
    lvInstances->setRootIsDecorated(false);
    lvInstances->setHeaderLabels({tr("InstanceID"), tr("Name"), tr("Connected"), QString()});
    lvInstances->header()->setSectionResizeMode(colName, QHeaderView::Stretch);
    lvInstances->header()->setStretchLastSection(false);
    lvInstances->setColumnWidth(colShow, 28);
    auto* list = new QVBoxLayout;
    list->setContentsMargins(9, 9, 9, 0);
    list->addWidget(lvInstances);
    root->addLayout(list, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(9, 0, 9, 9);
    btnNew = new QPushButton(tr("New"), this);
    buttons->addWidget(btnNew);
    buttons->addStretch(1);
    btnOK = new QPushButton(tr("OK"), this);
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnOK->setDefault(true);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);

    connect(lvInstances, &QTreeWidget::itemChanged, this, &TfrmChangeGateway::itemChanged);
    connect(lvInstances, &QTreeWidget::itemClicked, this, &TfrmChangeGateway::itemClicked);
    connect(btnNew, &QPushButton::clicked, this, [this] { Guarded([this] { CreateParent(); }, this); });
    connect(btnOK, &QPushButton::clicked, this, [this] { Guarded([this] { Apply(); }, this); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 360);
}

QTreeWidgetItem* TfrmChangeGateway::addRow(THVTID id, const QString& name)
{
    // Saves and restores the flag, so this works both inside OpenObject, where it is already set,
    // and from CreateParent. The check-state change below would otherwise reach itemChanged.
    const bool updating = std::exchange(fUpdating, true);
    auto* item = new TNameItem;
    // The id is stored as an int, so CheckedID and CheckOnly can read it back with toInt.
    item->setData(colID, Qt::DisplayRole, int(id));
    item->setText(colName, name);
    item->setText(colConnected, QString::number(connectedCount(id)) + QLatin1Char(' ') + tr("instances"));
    item->setIcon(colShow, ThemeIcon(QStringLiteral("edit-find"), QStringLiteral(":/icons/edit-find.svg")));
    item->setToolTip(colShow, tr("Show in the location tree"));
    // The checkbox lives in the ID column, which is the column itemChanged watches.
    item->setCheckState(colID, Qt::Unchecked);
    lvInstances->addTopLevelItem(item);
    fUpdating = updating;
    return item;
}

void TfrmChangeGateway::OpenObject(THVTID instanceID)
{
    const THVTInstance* instance = proxy().GetInstance(instanceID);
    // Throws before any field changes, so an unknown id leaves the dialog untouched.
    if (!instance)
        throw std::runtime_error(tr("Instance #%1 does not exist").arg(instanceID).toStdString());
    fInstanceID = instanceID;
    fParentID = instance->ConnectionID;
    fModuleID = instance->ModuleInfo.ModuleID;
    const bool splitter = instance->ModuleInfo.ModuleType == mtSplitter;
    setWindowTitle(splitter ? tr("Configure Interface") : tr("Change Gateway"));
    // Deleting a null pointer does nothing, so the first call is harmless and a second call does
    // not stack headers.
    delete fHeader;
    fHeader = CreateDialogHeader(splitter ? tr("Change Interface") : tr("Change Gateway"),
                                 tr("Connect your device to another parent instance"), this);
    fRoot->insertWidget(0, fHeader);
    // Both sides are upper-cased, so module ids match regardless of case.
    QSet<QString> compatible;
    for (const nlohmann::json& m : HVT_GetCompatibleModules(fModuleID))
        compatible.insert(fromJson(m).toUpper());

    fUpdating = true;
    lvInstances->clear();
    for (THVTID id : proxy().GetInstanceList()) {
        const THVTInstance* candidate = proxy().GetInstance(id);
        const THVTObject* object = proxy().GetObject(id);
        // Rows need both an instance record and an object, since the name comes from the object.
        if (!candidate || !object || !compatible.contains(candidate->ModuleInfo.ModuleID.toUpper()))
            continue;
        addRow(id, object->ObjectName)->setCheckState(colID, id == fParentID ? Qt::Checked : Qt::Unchecked);
    }
    lvInstances->sortItems(colName, Qt::AscendingOrder);
    fUpdating = false;
}

// Checks the row with this id and unchecks every other row; if no row has the id, all rows end up
// unchecked. The flag keeps each change from re-entering itemChanged.
void TfrmChangeGateway::CheckOnly(THVTID id)
{
    fUpdating = true;
    for (int i = 0; i < lvInstances->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvInstances->topLevelItem(i);
        item->setCheckState(colID,
                            item->data(colID, Qt::DisplayRole).toInt() == id ? Qt::Checked : Qt::Unchecked);
    }
    fUpdating = false;
}

THVTID TfrmChangeGateway::CheckedID() const
{
    for (int i = 0; i < lvInstances->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvInstances->topLevelItem(i);
        if (item->checkState(colID) == Qt::Checked)
            return THVTID(item->data(colID, Qt::DisplayRole).toInt());
    }
    // 0 means no row is checked, which Apply treats as "no parent".
    return 0;
}

void TfrmChangeGateway::itemChanged(QTreeWidgetItem* item, int column)
{
    // Only a check in the ID column reacts. A user who unchecks the current row leaves none
    // checked, and Apply then only disconnects.
    if (fUpdating || column != colID || item->checkState(colID) != Qt::Checked)
        return;
    CheckOnly(THVTID(item->data(colID, Qt::DisplayRole).toInt()));
}

void TfrmChangeGateway::itemClicked(QTreeWidgetItem* item, int column)
{
    // Only the icon column opens the location tree.
    if (column != colShow)
        return;
    Guarded(
        [&] {
            // For looking only: the picker's answer changes nothing here.
            THVTID id = THVTID(item->data(colID, Qt::DisplayRole).toInt());
            MainInterface()->CreateSelectTree(TObjectTypes{otInstance}, TVarTypes{}, id);
        },
        this);
}

void TfrmChangeGateway::CreateParent()
{
    const THVTID created = MainInterface()->CreateAddInstanceView(0, fModuleID);
    // A result of 0 adds no row.
    if (created == 0)
        return;
    const THVTObject* object = proxy().GetObject(created);
    // Falls back to the number as the name when the mirror has no object for the new id yet.
    addRow(created, object ? object->ObjectName : QString::number(created));
    CheckOnly(created);
}

void TfrmChangeGateway::Apply()
{
    // Example: an old parent of 12 with no row checked only disconnects; a change from 12 to 30
    // disconnects first, then connects to 30.
    const THVTID newParent = CheckedID();
    const THVTID old = fParentID;
    if (newParent != old) {
        if (old != 0)
            HVT_DisconnectInstance(fInstanceID);
        if (newParent != 0)
            HVT_ConnectInstance(fInstanceID, newParent);
        // The old parent goes when it served only this instance and holds
        // nothing but its status variables. The mirror has not seen the
        // disconnection yet: this instance does not count.
        if (old != 0) {
            bool used = false;
            // This instance is excluded because the mirror still shows it under the old parent.
            for (THVTID id : proxy().GetInstanceList())
                if (const THVTInstance* i = proxy().GetInstance(id);
                    i && id != fInstanceID && i->ConnectionID == old)
                    used = true;
            const THVTObject* parent = proxy().GetObject(old);
            // A missing parent counts as not "only status". A parent with no children counts as
            // "only status", so it can be deleted.
            bool onlyStatus = parent != nullptr;
            if (parent)
                for (THVTID child : parent->ChildrenIDs) {
                    const THVTObject* c = proxy().GetObject(child);
                    if (!c || c->ObjectType != otVariable || c->ObjectIdent.isEmpty())
                        onlyStatus = false;
                }
            if (!used && onlyStatus) {
                // The variables are deleted before the instance. The loop runs over a copy, so it
                // does not depend on the parent's list while children are being deleted.
                for (THVTID child : THVTIDs(parent->ChildrenIDs))
                    HVT_DeleteVariable(child);
                HVT_DeleteInstance(old);
            }
        }
    }
    // Reached only when every server call succeeded; a throw above leaves the dialog open.
    accept();
}

void ShowChangeGateway(QWidget* parent, THVTID instanceID)
{
    TfrmChangeGateway dialog(parent);
    // Throws for an unknown instance before the dialog is shown.
    dialog.OpenObject(instanceID);
    ExecModal(dialog);
}
