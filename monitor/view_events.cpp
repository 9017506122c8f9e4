/*
 * Lists an object's event children in a tree with one group per event kind, in the order cyclic,
 * trigger, schedule. Each event row shows its description and a one-line script plus edit and
 * delete icon cells, and a schedule event has one child row per action. OpenObject rebuilds the
 * rows from the proxy, and MessageSink keeps them current: change messages refill a row, a
 * deletion or child removal drops it, a child addition adds it, and unregistering the object
 * closes the view.
 */
#include "monitor/view_events.h"

#include "core/event_description.h"
#include "core/hvt_soap_proxy.h"
#include "core/rpc_calls.h"
#include "monitor/close_view.h"
#include "viewkit/console_context.h"
#include "viewkit/dialog_header.h"
#include "viewkit/main_interface.h"
#include "viewkit/message_dlg.h"
#include "viewkit/theme_icon.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The edit and delete columns are narrow icon cells with empty headers.
enum
{
    colEvent,
    colCommand,
    colEdit,
    colDelete
};

// Each event row stores its event id under this role in the event column; RowOf and fillRow read
// it back.
constexpr int kIdRole = Qt::UserRole;

QString oneLine(const QString& script)
{
    // simplified() turns line breaks and runs of whitespace into single blanks; text over 200
    // characters keeps the first 200 plus "...", 203 characters in all.
    QString text = script.simplified();
    if (text.size() > 200)
        text = text.left(200) + QStringLiteral("...");
    return text;
}

} // namespace

TfrmViewEvents::TfrmViewEvents(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TfrmViewEvents"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CreateDialogHeader(
        tr("Events"), tr("Events can start scripts on specific changes or on a cyclic basis"), this));
    vtEvents = new QTreeWidget(this);
    vtEvents->setObjectName(QStringLiteral("vtEvents"));
    vtEvents->setHeaderLabels({tr("Event"), tr("Command"), QString(), QString()});
    QHeaderView* h = vtEvents->header();
    h->setStretchLastSection(false);
    h->setSectionResizeMode(colCommand, QHeaderView::Stretch);
    h->setSectionResizeMode(colEdit, QHeaderView::Fixed);
    h->setSectionResizeMode(colDelete, QHeaderView::Fixed);
    h->resizeSection(colEvent, 260);
    h->resizeSection(colEdit, 28);
    h->resizeSection(colDelete, 28);
    layout->addWidget(vtEvents, 1);
    // Groups in this order, whatever the kinds' numbers.
    const std::pair<int, QString> groups[] = {
        {etCyclic, tr("Cyclic Event")}, {etTrigger, tr("Trigger Event")}, {etSchedule, tr("Schedule Event")}};
    for (const auto& [type, title] : groups) {
        fGroups[type] = new QTreeWidgetItem(vtEvents, QStringList{title});
        QFont bold = fGroups[type]->font(colEvent);
        bold.setBold(true);
        fGroups[type]->setFont(colEvent, bold);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 0, 6, 6);
    btnNew = new QPushButton(tr("New"), this);
    buttons->addStretch(1);
    buttons->addWidget(btnNew);
    layout->addLayout(buttons);
    connect(btnNew, &QPushButton::clicked, this, [this] {
        Guarded([this] { MainInterface()->CreateAddEventView(etTrigger, fObjectID, false); }, this);
    });
    connect(vtEvents, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int column) { Guarded([&] { CellClicked(item, column); }, this); });
    resize(640, 360);
}

QTreeWidgetItem* TfrmViewEvents::Group(int eventType) const
{
    // Returns null for any kind outside 0 to 2; addEvent uses this to skip events of other kinds.
    return eventType >= 0 && eventType < 3 ? fGroups[eventType] : nullptr;
}

void TfrmViewEvents::OpenObject(THVTID ID)
{
    fObjectID = ID;
    // Reopening empties the groups but keeps the three group items. Only direct children that the
    // proxy reports as otEvent become rows; a missing proxy or an unknown object leaves every
    // group empty.
    for (QTreeWidgetItem* g : fGroups)
        qDeleteAll(g->takeChildren());
    THVTSOAPProxy* proxy = HVTProxy();
    if (const THVTObject* object = proxy ? proxy->GetObject(ID) : nullptr)
        for (THVTID child : object->ChildrenIDs)
            if (const THVTObject* c = proxy->GetObject(child); c && c->ObjectType == otEvent)
                addEvent(child);
    vtEvents->expandAll();
}

QTreeWidgetItem* TfrmViewEvents::RowOf(THVTID eventID) const
{
    // Searches only the direct children of the groups, so action rows never match; null means the
    // event is not shown.
    for (QTreeWidgetItem* g : fGroups)
        for (int i = 0; i < g->childCount(); ++i)
            if (g->child(i)->data(colEvent, kIdRole).toInt() == eventID)
                return g->child(i);
    return nullptr;
}

void TfrmViewEvents::addEvent(THVTID eventID)
{
    const THVTEvent* event = HVTProxy()->GetEvent(eventID);
    // Events the proxy does not know, or of a kind with no group, get no row. The id, icons and
    // tooltips are set once here, and the texts come from fillRow.
    if (!event || !Group(event->EventType))
        return;
    auto* item = new QTreeWidgetItem(Group(event->EventType));
    item->setData(colEvent, kIdRole, eventID);
    item->setIcon(colEdit, HVTIcon(QStringLiteral("document-properties")));
    item->setIcon(colDelete, HVTIcon(QStringLiteral("edit-delete")));
    item->setToolTip(colEdit, tr("Edit"));
    item->setToolTip(colDelete, tr("Delete"));
    fillRow(item);
    item->setExpanded(true);
}

void TfrmViewEvents::fillRow(QTreeWidgetItem* item)
{
    const THVTEvent* event = HVTProxy()->GetEvent(THVTID(item->data(colEvent, kIdRole).toInt()));
    if (!event)
        return;
    item->setText(colEvent, GetEventDescription(*HVTProxy(), *event));
    item->setText(colCommand, oneLine(event->EventScript));
    // Action rows are rebuilt from scratch, so repeated change messages never duplicate them.
    qDeleteAll(item->takeChildren());
    if (event->EventType == etSchedule)
        for (const THVTEventAction& action : event->ScheduleActions)
            new QTreeWidgetItem(item, QStringList{action.Name, oneLine(action.ScriptText)});
    item->setExpanded(true);
}

void TfrmViewEvents::CellClicked(QTreeWidgetItem* item, int column)
{
    // Only event rows react: group items have no parent, and action rows have a grandparent.
    if (!item || !item->parent() || item->parent()->parent())
        return; // a group or an action row
    const THVTID id = THVTID(item->data(colEvent, kIdRole).toInt());
    if (column == colEdit) {
        MainInterface()->CreateEditEventView(id);
    } else if (column == colDelete) {
        // The row is not removed here; it goes when an EM_DELETE or OM_CHILDREMOVED message for
        // the event arrives.
        if (MessageDlg(tr("Do you really want to delete this event?"), TMsgDlgType::Confirmation,
                       QMessageBox::Yes | QMessageBox::No, this, QMessageBox::No,
                       QMessageBox::No) == QMessageBox::Yes)
            HVT_DeleteEvent(id);
    }
}

void TfrmViewEvents::MessageSink(const THVTMessage& Msg)
{
    const int m = Msg.Message;
    // The range check relies on the change message constants from EM_CHANGEACTIVE to
    // EM_CHANGECYCLICTIMETO being consecutive, while the schedule change messages lie outside it
    // and are listed separately. Here SenderID is the event itself.
    if ((m >= EM_CHANGEACTIVE && m <= EM_CHANGECYCLICTIMETO) || m == EM_CHANGESCHEDULEACTION ||
        m == EM_CHANGESCHEDULEGROUP || m == EM_CHANGESCHEDULEGROUPPOINT) {
        if (QTreeWidgetItem* item = RowOf(Msg.SenderID))
            fillRow(item);
    } else if (m == EM_DELETE) {
        // Deleting a tree item also takes it out of its parent, and deleting null does nothing for
        // an event that is not shown.
        delete RowOf(Msg.SenderID);
    } else if (m == OM_CHILDREMOVED && Msg.SenderID == fObjectID && !Msg.Data.isEmpty()) {
        // The child's id comes in Data[0]; the emptiness check guards that index.
        delete RowOf(THVTID(Msg.Data[0].toInt()));
    } else if (m == OM_CHILDADDED && Msg.SenderID == fObjectID && !Msg.Data.isEmpty()) {
        const THVTID child = THVTID(Msg.Data[0].toInt());
        const THVTObject* c = HVTProxy() ? HVTProxy()->GetObject(child) : nullptr;
        // The RowOf check prevents a second row for a child that is already listed.
        if (c && c->ObjectType == otEvent && !RowOf(child))
            addEvent(child);
    } else if (m == OM_UNREGISTER && Msg.SenderID == fObjectID) {
        CloseOwnView(this);
    }
}
