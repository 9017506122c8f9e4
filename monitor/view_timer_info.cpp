/*
 * Lists the timers that instances have created, on request, sorted by a chosen column.
 * UpdateTimers fills fRows from HVT_GetTimers when "Update" is clicked or on the first requested
 * show while the list is empty. SortBy changes the column or direction. Both end in sortAndShow,
 * which reorders fRows itself and rebuilds the tree, so tree row i always shows fRows[i]. Timers
 * with interval 0 are drawn in inactive colours. MessageSink does nothing, so the list changes
 * only when asked.
 */
#include "monitor/view_timer_info.h"

#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "core/rpc_calls.h"
#include "monitor/info_rows.h"
#include "viewkit/busy.h"
#include "viewkit/console_context.h"
#include "viewkit/main_interface.h"
#include "viewkit/message_dlg.h"
#include "viewkit/status_colours.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Header order. Column colName shows the instance location and colDescription shows the timer's
// Name (see RowTexts); these two sort as text.
enum
{
    colInstance,
    colName,
    colTimer,
    colDescription,
    colInterval,
    colLastRun,
    colNextRun
};

// 0 shows "Never"; otherwise local short date and time of the Unix seconds.
QString timeText(qint64 unix)
{
    return unix == 0 ? QCoreApplication::translate("TfrmViewTimerInfo", "Never")
                     : QLocale().toString(QDateTime::fromSecsSinceEpoch(unix), QLocale::ShortFormat);
}

} // namespace

TfrmViewTimerInfo::TfrmViewTimerInfo(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TfrmViewTimerInfo"));
    setWindowTitle(tr("Timer Info"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(6, 4, 6, 0);
    btnUpdate = new QPushButton(tr("Update"), this);
    bar->addWidget(btnUpdate);
    bar->addStretch(1);
    layout->addLayout(bar);
    vtTimers = new QTreeWidget(this);
    vtTimers->setObjectName(QStringLiteral("vtTimers"));
    vtTimers->setHeaderLabels({tr("InstanceID"), tr("Name"), tr("TimerID"), tr("Description"), tr("Interval"),
                               tr("LastRun"), tr("NextRun")});
    vtTimers->setRootIsDecorated(false);
    // Header clicks go to SortBy instead of the tree's own sorting, so fRows keeps matching the
    // row order that double-click relies on.
    vtTimers->header()->setSectionsClickable(true);
    vtTimers->header()->setSortIndicatorShown(true);
    vtTimers->header()->setSectionResizeMode(colName, QHeaderView::Stretch);
    layout->addWidget(vtTimers, 1);
    connect(btnUpdate, &QPushButton::clicked, this, [this] { Guarded([this] { UpdateTimers(); }, this); });
    connect(vtTimers->header(), &QHeaderView::sectionClicked, this, [this](int column) { SortBy(column); });
    // Opens the instance editor for the clicked row; rows with InstanceID 0 do nothing.
    connect(vtTimers, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        const int row = vtTimers->indexOfTopLevelItem(item);
        if (row >= 0 && fRows[size_t(row)].InstanceID > 0)
            Guarded([&] { MainInterface()->CreateEditInstanceView(THVTID(fRows[size_t(row)].InstanceID)); },
                    this);
    });
    resize(760, 360);
}

void TfrmViewTimerInfo::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Same rule as the thread view: only a requested show, and only while nothing is listed.
    if (fRows.empty() && !event->spontaneous())
        Guarded([this] { UpdateTimers(); }, this);
}

void TfrmViewTimerInfo::UpdateTimers()
{
    nlohmann::json timers;
    {
        TStatusGuard busy;
        timers = HVT_GetTimers();
    }
    // Cleared first, so a reply that is not an array gives an empty list; sort column and
    // direction are kept.
    fRows.clear();
    if (timers.is_array())
        for (const nlohmann::json& t : timers) {
            if (!t.is_object())
                continue;
            TTimerRow row;
            row.InstanceID = int(IntField(t, "InstanceID"));
            row.TimerID = int(IntField(t, "TimerID"));
            row.Name = t.contains("Name") ? fromJson(t["Name"]) : QString();
            row.Interval = IntField(t, "Interval");
            row.LastRun = IntField(t, "LastRun");
            row.NextRun = IntField(t, "NextRun");
            fRows.push_back(row);
        }
    sortAndShow();
}

QStringList TfrmViewTimerInfo::RowTexts(int row) const
{
    const TTimerRow& r = fRows.at(size_t(row));
    // The location is looked up only with a proxy and a positive instance id; otherwise the cell
    // stays empty.
    const QString location =
        HVTProxy() && r.InstanceID > 0 ? HVTProxy()->GetLocation(THVTID(r.InstanceID)) : QString();
    return {QString::number(r.InstanceID),
            location,
            QString::number(r.TimerID),
            r.Name,
            r.Interval == 0 ? tr("Off") : QString::number(r.Interval),
            timeText(r.LastRun),
            timeText(r.NextRun)};
}

// E.g. sorted by column 1 ascending: clicking 1 gives descending; then clicking 4 sorts by column
// 4 and keeps descending.
void TfrmViewTimerInfo::SortBy(int column)
{
    if (column == fSortColumn)
        fAscending = !fAscending;
    else
        fSortColumn = column;
    sortAndShow();
}

void TfrmViewTimerInfo::sortAndShow()
{
    // The texts of the two name columns compare as text; the rest by number.
    std::vector<QStringList> texts;
    // Texts are built once per row before sorting, so the comparator compares exactly what is
    // shown and does not call the proxy on each comparison.
    std::vector<size_t> order(fRows.size());
    for (size_t i = 0; i < fRows.size(); ++i) {
        texts.push_back(RowTexts(int(i)));
        order[i] = i;
    }
    // The default branch serves colNextRun and any other column that is not text; the two text
    // columns never reach it.
    auto number = [this](size_t i) -> qint64 {
        const TTimerRow& r = fRows[i];
        switch (fSortColumn) {
        case colInstance:
            return r.InstanceID;
        case colTimer:
            return r.TimerID;
        case colInterval:
            return r.Interval;
        case colLastRun:
            return r.LastRun;
        default:
            return r.NextRun;
        }
    };
    const bool textual = fSortColumn == colName || fSortColumn == colDescription;
    // A stable sort keeps earlier order among equal keys. E.g. intervals 5, 0, 5 ascending give 0,
    // 5, 5, with the two 5s in their previous order. Descending uses c > 0, which is still a
    // strict ordering.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        int c = 0;
        if (textual)
            c = texts[a][fSortColumn].compare(texts[b][fSortColumn], Qt::CaseInsensitive);
        else
            c = number(a) < number(b) ? -1 : number(a) > number(b) ? 1 : 0;
        return fAscending ? c < 0 : c > 0;
    });
    // Rows and their texts are permuted together, so texts need not be rebuilt.
    std::vector<TTimerRow> sorted;
    std::vector<QStringList> sortedTexts;
    for (size_t i : order) {
        sorted.push_back(fRows[i]);
        sortedTexts.push_back(texts[i]);
    }
    fRows = std::move(sorted);
    // The tree is rebuilt from scratch in the new order.
    vtTimers->clear();
    for (size_t i = 0; i < fRows.size(); ++i) {
        auto* item = new QTreeWidgetItem(vtTimers, sortedTexts[i]);
        if (fRows[i].Interval == 0)
            for (int c = 0; c < sortedTexts[i].size(); ++c) {
                item->setBackground(c, StatusBackground(TStatusTone::Inactive));
                item->setForeground(c, StatusBackgroundText(TStatusTone::Inactive));
            }
    }
    // The header indicator only mirrors the view's own sort state.
    vtTimers->header()->setSortIndicator(fSortColumn, fAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}
