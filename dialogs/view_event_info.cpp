/*
 * Keeps one tree row per listed event in fRows, keyed by event id, and builds each row's texts,
 * check box and colours from the proxy's mirror in updateRow. Fill loads the rows when the view is
 * shown, and MessageSink adds, deletes and refreshes rows as event messages arrive. Sorting is
 * done by hand in sortRows, which takes all rows out, orders them by the chosen column using sort
 * keys stored in item roles, and puts them back. fUpdating is set while code changes items, so
 * onItemChanged reacts only to the user's clicks on the check box and only then sends
 * HVT_SetEventActive.
 */
#include "dialogs/view_event_info.h"

#include "core/event_description.h"
#include "core/hvt_soap_proxy.h"
#include "core/rpc_calls.h"
#include "viewkit/busy.h"
#include "viewkit/console_context.h"
#include "viewkit/main_interface.h"
#include "viewkit/message_dlg.h"
#include "viewkit/status_colours.h"

#include <QAction>
#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Sort keys kept in the items, so that sorting needs no texts parsed back.
constexpr int kActiveRole = Qt::UserRole;
constexpr int kLastRunRole = Qt::UserRole + 1;
constexpr int kNextRunRole = Qt::UserRole + 2;

QString dateText(const THVTEventDate& d)
{
    // All-zero fields mean no date and give an empty cell; otherwise day and month are padded to
    // two digits and the year to four.
    if (d.Day == 0 && d.Month == 0 && d.Year == 0)
        return {};
    return QStringLiteral("%1.%2.%3")
        .arg(d.Day, 2, 10, QLatin1Char('0'))
        .arg(d.Month, 2, 10, QLatin1Char('0'))
        .arg(d.Year, 4, 10, QLatin1Char('0'));
}

QString timeText(const THVTEventTime& t)
{
    // All-zero fields give an empty cell, so a time of exactly 00:00:00 also shows empty; 9, 5, 0
    // gives "09:05:00".
    if (t.Hour == 0 && t.Minute == 0 && t.Second == 0)
        return {};
    return QStringLiteral("%1:%2:%3")
        .arg(t.Hour, 2, 10, QLatin1Char('0'))
        .arg(t.Minute, 2, 10, QLatin1Char('0'))
        .arg(t.Second, 2, 10, QLatin1Char('0'));
}

QString runText(qint64 unixTime)
{
    // A stored value of 0 shows as "Never"; other values are seconds since the epoch, shown in
    // local time.
    if (unixTime == 0)
        return TfrmViewEventInfo::tr("Never");
    const QDateTime t = QDateTime::fromSecsSinceEpoch(unixTime).toLocalTime();
    return QLocale().toString(t.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           QLocale().toString(t.time(), QLocale::LongFormat);
}

QIcon kindIcon(THVTObjectType type)
{
    switch (type) {
    case otCategory:
        return QIcon::fromTheme(QStringLiteral("folder"));
    case otInstance:
        return QIcon::fromTheme(QStringLiteral("application-x-executable"));
    case otVariable:
        return QIcon::fromTheme(QStringLiteral("text-x-generic"));
    case otScript:
        return QIcon::fromTheme(QStringLiteral("text-x-script"));
    // Other kinds get no icon.
    default:
        return {};
    }
}

bool sortable(int column)
{
    // The four period columns cannot be sorted.
    return column != TfrmViewEventInfo::colFromDate && column != TfrmViewEventInfo::colToDate &&
           column != TfrmViewEventInfo::colFromTime && column != TfrmViewEventInfo::colToTime;
}

} // namespace

TfrmViewEventInfo::TfrmViewEventInfo(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmViewEventInfo"));
    setWindowTitle(tr("Event Info"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tbMain = new QToolBar(this);
    tbMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction* add = tbMain->addAction(QIcon::fromTheme(QStringLiteral("list-add")), tr("Add Event"));
    add->setObjectName(QStringLiteral("actAddEvent"));
    connect(add, &QAction::triggered, this, GuardedSlot([](bool) {
                if (IMainInterface* main = MainInterface())
                    main->CreateAddEventView(etTrigger, 0, false);
            }));
    layout->addWidget(tbMain);

    vtEvents = new QTreeWidget(this);
    vtEvents->setObjectName(QStringLiteral("vtEvents"));
    vtEvents->setRootIsDecorated(false);
    vtEvents->setUniformRowHeights(true);
    vtEvents->setHeaderLabels({tr("EventID"), tr("Target"), tr("Description"), tr("From Date"), tr("To Date"),
                               tr("From Time"), tr("To Time"), tr("LastRun"), tr("NextRun")});
    vtEvents->header()->setSectionsClickable(true);
    vtEvents->header()->setSortIndicatorShown(true);
    // The indicator starts on fSortColumn's initial value, the target column, ascending; the
    // tree's own sorting stays off and header clicks go to SortBy.
    vtEvents->header()->setSortIndicator(fSortColumn, Qt::AscendingOrder);
    vtEvents->setColumnWidth(colTarget, 220);
    vtEvents->setColumnWidth(colDescription, 300);
    layout->addWidget(vtEvents);
    connect(vtEvents->header(), &QHeaderView::sectionClicked, this,
            GuardedSlot([this](int column) { SortBy(column); }));
    connect(vtEvents, &QTreeWidget::itemChanged, this,
            GuardedSlot([this](QTreeWidgetItem* item, int column) { onItemChanged(item, column); }));
    connect(vtEvents, &QTreeWidget::itemDoubleClicked, this, GuardedSlot([this](QTreeWidgetItem* item, int) {
                if (IMainInterface* main = MainInterface())
                    main->CreateEditEventView(THVTID(item->data(colEventID, Qt::DisplayRole).toInt()));
            }));
}

void TfrmViewEventInfo::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Fill does nothing while rows exist, so the table loads on the first show and again only if
    // every row is gone.
    Guarded([this] { Fill(); }, this);
}

void TfrmViewEventInfo::Fill()
{
    if (!fRows.isEmpty())
        return;
    const THVTSOAPProxy* proxy = HVTProxy();
    if (!proxy)
        return;
    TStatusGuard busy;
    for (THVTID id : proxy->GetEventList())
        if (const THVTEvent* e = proxy->GetEvent(id); e && e->EventType != etTrigger)
            addRow(id);
    // Rows are added unsorted and ordered once at the end.
    sortRows();
}

void TfrmViewEventInfo::addRow(THVTID id)
{
    // A second row for the same id is never made.
    if (fRows.contains(id))
        return;
    auto* item = new QTreeWidgetItem;
    item->setData(colEventID, Qt::DisplayRole, int(id));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    fRows.insert(id, item);
    // The flag covers the insertion; std::exchange keeps the previous value so nested guarded
    // sections restore it rather than clearing it.
    const bool was = std::exchange(fUpdating, true);
    vtEvents->addTopLevelItem(item);
    fUpdating = was;
    updateRow(item);
}

void TfrmViewEventInfo::updateRow(QTreeWidgetItem* item)
{
    const THVTSOAPProxy* proxy = HVTProxy();
    const THVTID id = THVTID(item->data(colEventID, Qt::DisplayRole).toInt());
    const THVTEvent* e = proxy ? proxy->GetEvent(id) : nullptr;
    const THVTObject* o = proxy ? proxy->GetObject(id) : nullptr;
    // Without an event or object record the row keeps its earlier contents.
    if (!e || !o)
        return;
    const bool was = std::exchange(fUpdating, true);
    item->setCheckState(colEventID, e->EventActive ? Qt::Checked : Qt::Unchecked);
    item->setData(colEventID, kActiveRole, e->EventActive);
    // The target shown is the location of the event's parent object, with an icon for that
    // parent's kind.
    item->setText(colTarget, proxy->GetLocation(o->ParentID));
    const THVTObject* parent = proxy->GetObject(o->ParentID);
    item->setIcon(colTarget, parent ? kindIcon(parent->ObjectType) : QIcon());
    item->setText(colDescription, GetEventDescription(*proxy, *e));
    item->setText(colFromDate, dateText(e->CyclicDateFrom));
    item->setText(colToDate, dateText(e->CyclicDateTo));
    item->setText(colFromTime, timeText(e->CyclicTimeFrom));
    item->setText(colToTime, timeText(e->CyclicTimeTo));
    item->setText(colLastRun, runText(e->LastRun));
    item->setData(colLastRun, kLastRunRole, e->LastRun);
    item->setText(colNextRun, runText(e->NextRun));
    item->setData(colNextRun, kNextRunRole, e->NextRun);
    // Inactive events get the inactive status colours on every column; active ones get the default
    // brushes.
    const QBrush background = e->EventActive ? QBrush() : QBrush(StatusBackground(TStatusTone::Inactive));
    const QBrush text = e->EventActive ? QBrush() : QBrush(StatusBackgroundText(TStatusTone::Inactive));
    for (int c = 0; c < colCount; ++c) {
        item->setBackground(c, background);
        item->setForeground(c, text);
    }
    fUpdating = was;
}

void TfrmViewEventInfo::onItemChanged(QTreeWidgetItem* item, int column)
{
    // Changes made by this view while fUpdating is set, and changes to other columns, are ignored.
    if (fUpdating || column != colEventID)
        return;
    const THVTSOAPProxy* proxy = HVTProxy();
    const THVTID id = THVTID(item->data(colEventID, Qt::DisplayRole).toInt());
    const THVTEvent* e = proxy ? proxy->GetEvent(id) : nullptr;
    if (!e)
        return;
    const bool checked = item->checkState(colEventID) == Qt::Checked;
    // Only a real change of state is sent.
    if (checked != e->EventActive)
        HVT_SetEventActive(id, checked);
}

void TfrmViewEventInfo::SortBy(int column)
{
    if (!sortable(column)) {
        // Puts the indicator back on the current column and direction, so it keeps showing the
        // actual order.
        vtEvents->header()->setSortIndicator(fSortColumn,
                                             fAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
        MessageDlg(tr("This column cannot be sorted"), TMsgDlgType::Information, QMessageBox::Ok, this);
        return;
    }
    // Clicking the sorted column flips the direction; a new column keeps the current one. Example:
    // sorted by target ascending, clicking target again gives descending, then clicking LastRun
    // gives LastRun descending.
    if (column == fSortColumn)
        fAscending = !fAscending;
    else
        fSortColumn = column;
    vtEvents->header()->setSortIndicator(fSortColumn, fAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    sortRows();
}

void TfrmViewEventInfo::sortRows()
{
    const int column = fSortColumn;
    const bool ascending = fAscending;
    // Used as the tie-break of the first column, always A to Z.
    auto targetLess = [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        return a->text(colTarget).compare(b->text(colTarget), Qt::CaseInsensitive) < 0;
    };
    // "Less" in the shown order (the direction already applied).
    auto before = [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) -> bool {
        switch (column) {
        case colEventID: {
            const bool aa = a->data(colEventID, kActiveRole).toBool();
            const bool ba = b->data(colEventID, kActiveRole).toBool();
            // Example ascending: an inactive row a against an active row b returns !false, that is
            // true, so a comes first; descending returns false and b comes first.
            if (aa != ba)
                return ascending ? !aa : aa; // inactive first when ascending
            return targetLess(a, b);         // whatever the direction
        }
        case colLastRun: {
            const qint64 x = a->data(colLastRun, kLastRunRole).toLongLong();
            const qint64 y = b->data(colLastRun, kLastRunRole).toLongLong();
            return ascending ? x < y : y < x;
        }
        case colNextRun: {
            const qint64 x = a->data(colNextRun, kNextRunRole).toLongLong();
            const qint64 y = b->data(colNextRun, kNextRunRole).toLongLong();
            // Example: x = 0, y = 100 returns false, so a row with "Never" never comes before a
            // timed row, in either direction.
            if ((x == 0) != (y == 0))
                return y == 0; // "Never" last both ways
            return ascending ? x < y : y < x;
        }
        default: {
            // Other columns compare their texts case-insensitively.
            const int c = a->text(column).compare(b->text(column), Qt::CaseInsensitive);
            return ascending ? c < 0 : c > 0;
        }
        }
    };
    // Taking all items out loses the current item, so it is set again after they return.
    QTreeWidgetItem* current = vtEvents->currentItem();
    const bool was = std::exchange(fUpdating, true);
    QList<QTreeWidgetItem*> items;
    while (vtEvents->topLevelItemCount() > 0)
        items << vtEvents->takeTopLevelItem(0);
    // stable_sort keeps the previous order among equal rows, so ties stay in the order of the last
    // sort.
    std::stable_sort(items.begin(), items.end(), before);
    vtEvents->addTopLevelItems(items);
    if (current)
        vtEvents->setCurrentItem(current);
    fUpdating = was;
}

QList<THVTID> TfrmViewEventInfo::RowOrder() const
{
    QList<THVTID> out;
    for (int i = 0; i < vtEvents->topLevelItemCount(); ++i)
        out << THVTID(vtEvents->topLevelItem(i)->data(colEventID, Qt::DisplayRole).toInt());
    return out;
}

void TfrmViewEventInfo::MessageSink(const THVTMessage& Msg)
{
    switch (Msg.Message) {
    case EM_CREATE:
        // Only a create message whose first data value is non-zero adds a row, and the table is
        // re-sorted then.
        if (!Msg.Data.isEmpty() && Msg.Data.front().toInt() != 0) {
            addRow(Msg.SenderID);
            sortRows();
        }
        break;
    case EM_DELETE:
        // take returns null for an unknown id, and deleting null does nothing; deleting an item
        // removes it from the tree.
        delete fRows.take(Msg.SenderID);
        break;
    default:
        // Every message from EM_UPDATE to EM_CHANGECYCLICTIMETO refreshes the sender's listed row
        // in place, without re-sorting.
        if (Msg.Message >= EM_UPDATE && Msg.Message <= EM_CHANGECYCLICTIMETO) {
            if (QTreeWidgetItem* item = fRows.value(Msg.SenderID))
                updateRow(item);
            else
                sortRows();
        }
        break;
    }
}
