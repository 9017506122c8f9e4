/*
 * Shows the server's script threads, one row per thread sorted by thread id, and keeps them
 * current from script messages. LoadThreads fills fRows from HVT_GetScriptThreads and creates one
 * empty tree item per row. paintRows then writes texts and colours by index, so fRows and the
 * tree's top-level items must stay in the same order. MessageSink marks a thread as running on
 * SE_RUNNING, and on SE_EXECUTE counts a run and sets a clear time on the tick clock. Tick, driven
 * every 100 ms by tmrClear, turns rows whose clear time has passed back to idle. fOverall is the
 * sum of the execute counts and is shown under the list.
 */
#include "monitor/view_thread_info.h"

#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "core/rpc_calls.h"
#include "monitor/info_rows.h"
#include "viewkit/busy.h"
#include "viewkit/console_context.h"
#include "viewkit/main_interface.h"
#include "viewkit/message_dlg.h"
#include "viewkit/status_colours.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QShowEvent>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Column indexes in header order; colCount is index 4, the "Exec Counter" column, not a number of
// columns.
enum
{
    colThread,
    colStart,
    colScript,
    colSender,
    colCount
};

// A script running this long is shown as one to look at.
constexpr qint64 kLongRunSeconds = 60;
// After an SE_EXECUTE, the row keeps its script shown for this many milliseconds before Tick
// resets it to idle; an SE_RUNNING in that time cancels the reset.
constexpr int kShowAfterRunMs = 500;

// Null or invalid message data becomes an empty string rather than whatever toString would give.
QString textOf(const QVariant& v)
{
    return v.isNull() || !v.isValid() ? QString() : v.toString();
}

} // namespace

TfrmViewThreadInfo::TfrmViewThreadInfo(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TfrmViewThreadInfo"));
    setWindowTitle(tr("PHP Info"));
    // The static timer is shared by every view and starts on the first call, so all ClearAt values
    // come from one steady, rising clock.
    TickClock = [] {
        static QElapsedTimer clock;
        if (!clock.isValid())
            clock.start();
        return clock.elapsed() + 1; // never 0, which means "no clear time"
    };
    UnixClock = [] { return QDateTime::currentSecsSinceEpoch(); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    vtThreads = new QTreeWidget(this);
    vtThreads->setObjectName(QStringLiteral("vtThreads"));
    vtThreads->setHeaderLabels(
        {tr("ThreadID"), tr("StartTime"), tr("Script"), tr("Sender"), tr("Exec Counter")});
    vtThreads->setRootIsDecorated(false);
    vtThreads->header()->setSectionResizeMode(colScript, QHeaderView::Stretch);
    layout->addWidget(vtThreads, 1);
    lblOverall = new QLabel(this);
    lblOverall->setContentsMargins(6, 2, 6, 4);
    layout->addWidget(lblOverall);
    tmrClear = new QTimer(this);
    tmrClear->setInterval(100);
    connect(tmrClear, &QTimer::timeout, this, [this] { Tick(); });
    tmrClear->start();
    // The tree row index is used as an fRows index, which holds because both are kept in the same
    // order; idle rows (ScriptID 0) do nothing.
    connect(vtThreads, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        const int row = vtThreads->indexOfTopLevelItem(item);
        if (row >= 0 && fRows[size_t(row)].ScriptID > 0)
            Guarded(
                [&] { MainInterface()->CreateEditScriptView(THVTID(fRows[size_t(row)].ScriptID), -1, -1); },
                this);
    });
    resize(700, 360);
}

void TfrmViewThreadInfo::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Loads only while nothing is listed and only on a show the program asked for, not a
    // spontaneous one; an empty reply means the next show asks again.
    if (fRows.empty() && !event->spontaneous())
        Guarded([this] { LoadThreads(); }, this);
}

void TfrmViewThreadInfo::LoadThreads()
{
    nlohmann::json threads;
    {
        // The busy status covers only the server call.
        TStatusGuard busy;
        threads = HVT_GetScriptThreads();
    }
    // Cleared before parsing, so a reply that is not an array leaves an empty list and a count of
    // 0.
    fRows.clear();
    fOverall = 0;
    if (threads.is_array())
        for (const nlohmann::json& t : threads) {
            if (!t.is_object())
                continue;
            TThreadRow row;
            row.ThreadID = int(IntField(t, "ThreadID"));
            row.StartTime = IntField(t, "StartTime");
            row.ScriptID = int(IntField(t, "ScriptID"));
            row.FilePath = t.contains("FilePath") ? fromJson(t["FilePath"]) : QString();
            row.Sender = t.contains("Sender") ? fromJson(t["Sender"]) : QString();
            row.ExecuteCount = IntField(t, "ExecuteCount");
            fOverall += row.ExecuteCount;
            fRows.push_back(row);
        }
    // Sorting is for display only; rowOf searches linearly and does not depend on it.
    std::sort(fRows.begin(), fRows.end(),
              [](const auto& a, const auto& b) { return a.ThreadID < b.ThreadID; });
    vtThreads->clear();
    for (size_t i = 0; i < fRows.size(); ++i)
        new QTreeWidgetItem(vtThreads);
    paintRows();
}

// Returns nullptr for a thread id not listed, for example before the first load, and MessageSink
// then ignores the message.
TfrmViewThreadInfo::TThreadRow* TfrmViewThreadInfo::rowOf(int threadID)
{
    for (TThreadRow& r : fRows)
        if (r.ThreadID == threadID)
            return &r;
    return nullptr;
}

QStringList TfrmViewThreadInfo::RowTexts(int row) const
{
    const TThreadRow& r = fRows.at(size_t(row));
    QString script = r.FilePath;
    // With a script id, the proxy's location of that script replaces the sent path; without a
    // proxy, the bare id is shown.
    if (r.ScriptID > 0)
        script = HVTProxy() ? HVTProxy()->GetLocation(THVTID(r.ScriptID)) : QString::number(r.ScriptID);
    return {QString::number(r.ThreadID),
            r.StartTime == 0
                ? tr("Idle")
                : QLocale().toString(QDateTime::fromSecsSinceEpoch(r.StartTime), QLocale::ShortFormat),
            script, r.Sender, QString::number(r.ExecuteCount)};
}

void TfrmViewThreadInfo::paintRows()
{
    // Unix seconds, to compare with StartTime; the loop is bounded by both fRows and the tree so a
    // size mismatch cannot index past either.
    const qint64 now = UnixClock();
    for (int i = 0; i < int(fRows.size()) && i < vtThreads->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = vtThreads->topLevelItem(i);
        const QStringList texts = RowTexts(i);
        for (int c = 0; c < texts.size(); ++c)
            item->setText(c, texts[c]);
        // E.g. StartTime 1000: at now 1061 the gap 61 is over 60 and the row gets error colours;
        // at 1060 it does not. Idle rows never do.
        const bool longRun =
            fRows[size_t(i)].StartTime > 0 && now - fRows[size_t(i)].StartTime > kLongRunSeconds;
        for (int c = 0; c < texts.size(); ++c) {
            // Rows that are not long-running get empty brushes, which removes an earlier
            // highlight.
            item->setBackground(c, longRun ? QBrush(StatusBackground(TStatusTone::Error)) : QBrush());
            item->setForeground(c, longRun ? QBrush(StatusBackgroundText(TStatusTone::Error)) : QBrush());
        }
    }
    lblOverall->setText(tr("Overall Count:") + QLatin1Char(' ') + QString::number(fOverall));
}

void TfrmViewThreadInfo::Tick()
{
    const qint64 now = TickClock();
    bool changed = false;
    for (TThreadRow& r : fRows)
        if (r.ClearAt != 0 && r.ClearAt <= now) {
            // Back to idle; ExecuteCount is kept.
            r.ClearAt = 0;
            r.StartTime = 0;
            r.Sender.clear();
            r.FilePath.clear();
            r.ScriptID = 0;
            changed = true;
        }
    // Repaints only when a row was reset, so the 100 ms pass costs little while nothing is
    // pending.
    if (changed)
        paintRows();
}

void TfrmViewThreadInfo::MessageSink(const THVTMessage& Msg)
{
    // SE_RUNNING needs four entries: [0] sender, [1] file path, [2] thread id, [3] start time; the
    // script id comes from the message sender.
    if (Msg.Message == SE_RUNNING && Msg.Data.size() > 3) {
        if (TThreadRow* r = rowOf(Msg.Data[2].toInt())) {
            r->StartTime = Msg.Data[3].toLongLong();
            r->Sender = textOf(Msg.Data[0]);
            r->FilePath = textOf(Msg.Data[1]);
            r->ScriptID = Msg.SenderID;
            r->ClearAt = 0;
            paintRows();
        }
    } else if (Msg.Message == SE_EXECUTE && Msg.Data.size() > 2) {
        if (TThreadRow* r = rowOf(Msg.Data[2].toInt())) {
            ++r->ExecuteCount;
            r->ClearAt = TickClock() + kShowAfterRunMs;
            ++fOverall;
            paintRows();
        }
    }
}
