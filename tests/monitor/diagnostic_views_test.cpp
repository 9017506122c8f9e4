// The diagnostic views against a demo server whose changes reach them
// through a running mirror, as in the console: status variables, events,
// script threads, timers and the console's own requests.
#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "core/rpc_calls.h"
#include "monitor/register.h"
#include "monitor/view_events.h"
#include "monitor/view_rpc.h"
#include "monitor/view_status_variables.h"
#include "monitor/view_thread_info.h"
#include "monitor/view_timer_info.h"
#include "tests/support/demo_server_process.h"
#include "tests/support/hook_scope.h"
#include "tests/support/recording_main.h"
#include "viewkit/console_context.h"
#include "viewkit/main_extensions.h"
#include "viewkit/message_dlg.h"
#include "viewkit/view_registry.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Each test gets a demo server in demo mode, a recording main interface and a mirror polling every
// 50 ms. The mirror feeds every change to each open view that is still alive, as the console does.
// Mark is set last, so calls() starts after the setup traffic.
class DiagnosticViews : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TDialogScript::Reset();
        server = std::make_unique<DemoServerProcess>(QStringList{QStringLiteral("--demo")});
        ASSERT_TRUE(server->start()) << server->errorString().toStdString();
        InitializeRPC(server->host(), server->port(), false, 0, QString(), QString(), QString());
        SetMainInterface(&main);
        mirror = std::make_unique<THVTSOAPProxy>();
        mirror->SetPollInterval(50);
        mirror->OnSnapshotChanges = [this](const THVTMessage& m) {
            // QPointer turns null once a view deletes itself; the dynamic_cast then yields null
            // and that view is skipped, as is any widget that is not an IWindow.
            for (const QPointer<QWidget>& v : views)
                if (auto* window = dynamic_cast<IWindow*>(v.data()))
                    window->MessageSink(m);
        };
        mirror->LoadAll();
        SetHVTProxy(mirror.get());
        mark = server->recordedCalls().size();
    }
    void TearDown() override
    {
        if (mirror && mirror->ChangesReaderRunning())
            mirror->StopChangesReader();
        SetHVTProxy(nullptr);
        SetMainInterface(nullptr);
        // Only views that still exist are deleted; a view that closed and deleted itself leaves a
        // null pointer, and deleting null does nothing.
        for (const QPointer<QWidget>& v : views)
            delete v.data();
    }
    // Calls OpenObject only when the view type has one, so views that need no object use the same
    // helper. Every view is kept in views so it receives the mirror's changes and is deleted in
    // TearDown.
    template <class V> V* open(THVTID id = 0)
    {
        auto* v = new V;
        if constexpr (requires { v->OpenObject(id); })
            v->OpenObject(id);
        views << v;
        v->show();
        return v;
    }
    // The calls made since the last look, as "method p1 p2", without polls.
    QStringList calls()
    {
        QStringList out;
        const auto all = server->recordedCalls();
        // String params are added as raw text and others as JSON, giving lines such as
        // "HVT_SetVariableCustomAction <id> 1".
        for (qsizetype i = mark; i < all.size(); ++i) {
            const std::string method = all[i].value("method", std::string());
            if (method == "HVT_GetSnapshotChanges")
                continue;
            QString line = QString::fromStdString(method);
            for (const auto& p : all[i].value("params", nlohmann::json::array()))
                line += QLatin1Char(' ') +
                        QString::fromStdString(p.is_string() ? p.get<std::string>() : p.dump());
            out << line;
        }
        // Moving the mark means each call reports only newer requests; calling calls() and
        // dropping the result just clears what came before.
        mark = all.size();
        return out;
    }
    // Processes events while waiting, for up to 10 seconds, and returns whether the condition
    // became true in that time.
    static bool until(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 10000); }

    THookScope hooks;
    TRecordingMain main;
    std::unique_ptr<DemoServerProcess> server;
    std::unique_ptr<THVTSOAPProxy> mirror;
    QList<QPointer<QWidget>> views;
    qsizetype mark = 0;
};

} // namespace

TEST_F(DiagnosticViews, StatusVariablesFollowTheirActionsChildrenAndObject)
{
    // A demo instance's status variable with an action.
    THVTID variable = 0;
    for (const THVTID id : mirror->GetVariableList())
        if (mirror->GetVariable(id)->VariableAction > 0 && !mirror->GetObject(id)->ObjectIdent.isEmpty()) {
            variable = id;
            break;
        }
    ASSERT_NE(variable, 0) << "the demo home has no status variable with an action";
    const THVTID parent = mirror->GetObject(variable)->ParentID;
    auto* view = open<TfrmViewStatusVariables>(parent);
    QTreeWidgetItem* row = view->RowOf(variable);
    ASSERT_NE(row, nullptr);
    // A checked box in column 2 stands for custom action 0. Unchecking sends 1 and checking sends
    // 0, as the calls below show.
    EXPECT_EQ(row->text(2), "Use default action");
    ASSERT_EQ(row->checkState(2), Qt::Checked);

    row->setCheckState(2, Qt::Unchecked);
    EXPECT_EQ(calls(), QStringList({QStringLiteral("HVT_SetVariableCustomAction %1 1").arg(variable)}));
    ASSERT_TRUE(until([&] { return mirror->GetVariable(variable)->VariableCustomAction == 1; }));
    // The row is still unchecked after the mirror has taken in the server's change, so the repaint
    // agrees with the value the view sent.
    EXPECT_EQ(view->RowOf(variable)->checkState(2), Qt::Unchecked);
    view->RowOf(variable)->setCheckState(2, Qt::Checked);
    EXPECT_EQ(calls(), QStringList({QStringLiteral("HVT_SetVariableCustomAction %1 0").arg(variable)}));

    // A new child comes in, even before it has an ident, and sorts by it.
    const int added = HVT_CreateVariable(1);
    HVT_SetParent(added, parent);
    // The row appears once the variable is parented, before any ident is set. After "AAA_first" is
    // set it sorts to the top of column 0.
    ASSERT_TRUE(until([&] { return view->RowOf(THVTID(added)) != nullptr; }));
    CallRPC("HVT_SetIdent", {added, "AAA_first"});
    ASSERT_TRUE(until([&] { return view->vtVariables->topLevelItem(0)->text(0) == "AAA_first"; }));
    // A variable with no action has no check state at all, not an unchecked one.
    EXPECT_EQ(view->RowOf(THVTID(added))->data(2, Qt::CheckStateRole), QVariant()); // no action, no box
    HVT_DeleteVariable(added);
    ASSERT_TRUE(until([&] { return view->RowOf(THVTID(added)) == nullptr; }));

    // Its object goes: the view closes.
    const int category = HVT_CreateCategory();
    ASSERT_TRUE(until([&] { return mirror->GetObject(THVTID(category)) != nullptr; }));
    auto* gone = open<TfrmViewStatusVariables>(THVTID(category));
    HVT_DeleteCategory(category);
    EXPECT_TRUE(until([&] { return !gone->isVisible(); }));
    EXPECT_TRUE(view->isVisible());
}

TEST_F(DiagnosticViews, EventsAreGroupedAndFollowEditsAndDeletes)
{
    const int script = HVT_CreateScript(0);
    const int cyclic = HVT_CreateEvent(etCyclic);
    HVT_SetParent(cyclic, script);
    const int trigger = HVT_CreateEvent(etTrigger);
    HVT_SetParent(trigger, script);
    HVT_SetEventScript(trigger, "echo 1;");
    ASSERT_TRUE(until([&] {
        return mirror->GetObject(THVTID(trigger)) && mirror->GetObject(THVTID(trigger))->ParentID == script;
    }));
    calls();
    auto* view = open<TfrmViewEvents>(THVTID(script));
    // The three groups come in this order even though the script has no schedule event.
    EXPECT_EQ(view->vtEvents->topLevelItem(0)->text(0), "Cyclic Event");
    EXPECT_EQ(view->vtEvents->topLevelItem(1)->text(0), "Trigger Event");
    EXPECT_EQ(view->vtEvents->topLevelItem(2)->text(0), "Schedule Event");
    EXPECT_EQ(view->Group(etCyclic)->childCount(), 1);
    ASSERT_EQ(view->Group(etTrigger)->childCount(), 1);
    EXPECT_EQ(view->RowOf(THVTID(trigger))->text(1), "echo 1;");

    // A change of the event repaints its row.
    HVT_SetEventScript(trigger, "echo 2;");
    ASSERT_TRUE(until([&] { return view->RowOf(THVTID(trigger))->text(1) == "echo 2;"; }));

    // Clicking column 2 asks the main interface to edit that event; New asks for an add view with
    // 0, the script and false.
    view->CellClicked(view->RowOf(THVTID(trigger)), 2);
    view->btnNew->click();
    EXPECT_EQ(main.Texts(), QStringList({QStringLiteral("CreateEditEventView %1").arg(trigger),
                                         QStringLiteral("CreateAddEventView 0 %1 false").arg(script)}));
    // Delete: "No" sends nothing, "Yes" deletes and the row goes.
    calls();
    TDialogScript::PushAnswer(QMessageBox::No);
    // Column 3 deletes, after a confirmation. Its default button is No (checked below), and No
    // sends no request.
    view->CellClicked(view->RowOf(THVTID(cyclic)), 3);
    EXPECT_TRUE(calls().isEmpty());
    TDialogScript::PushAnswer(QMessageBox::Yes);
    view->CellClicked(view->RowOf(THVTID(cyclic)), 3);
    EXPECT_EQ(calls(), QStringList({QStringLiteral("HVT_DeleteEvent %1").arg(cyclic)}));
    EXPECT_EQ(TDialogScript::Log().back().Default, QMessageBox::No);
    ASSERT_TRUE(until([&] { return view->RowOf(THVTID(cyclic)) == nullptr; }));

    HVT_DeleteEvent(trigger);
    // The trigger goes first, then the script; the view opened on the script closes once it is
    // gone.
    HVT_DeleteScript(script, true);
    EXPECT_TRUE(until([&] { return !view->isVisible(); }));
}

TEST_F(DiagnosticViews, ThreadInfoShowsARunForHalfASecondAfterItsExecution)
{
    auto* view = open<TfrmViewThreadInfo>();
    EXPECT_EQ(calls(), QStringList({"HVT_GetScriptThreads []"}));
    ASSERT_FALSE(view->Rows().empty());
    qint64 tick = 1000;
    // Injected clocks make the timing exact: the tick count for the half-second hold, Unix time
    // for the age check.
    view->TickClock = [&] { return tick; };
    view->UnixClock = [] { return qint64(1700000100); };
    const int thread = view->Rows().front().ThreadID;
    const qint64 before = view->OverallCount();
    const qint64 ranBefore = view->Rows().front().ExecuteCount;
    EXPECT_EQ(view->RowTexts(0)[1], "Idle");

    view->MessageSink(THVTMessage(0, SE_RUNNING, {QVariant(), "/scripts/x.php", thread, qint64(1700000000)}));
    EXPECT_NE(view->RowTexts(0)[1], "Idle");
    EXPECT_EQ(view->RowTexts(0)[2], "/scripts/x.php");
    // Started more than a minute ago: marked.
    EXPECT_EQ(view->vtThreads->topLevelItem(0)->background(0).color(), QColor(0xFF, 0xC0, 0xC0));
    view->MessageSink(THVTMessage(0, SE_EXECUTE, {QVariant(), QVariant(), thread}));
    // The run stays shown 400 ms after SE_EXECUTE. At 501 ms, just past half a second, the row
    // turns Idle and both counts grow by one.
    tick += 400;
    view->Tick();
    EXPECT_EQ(view->RowTexts(0)[2], "/scripts/x.php");
    tick += 101;
    view->Tick();
    EXPECT_EQ(view->RowTexts(0)[1], "Idle");
    EXPECT_EQ(view->RowTexts(0)[2], "");
    EXPECT_EQ(view->Rows().front().ExecuteCount, ranBefore + 1);
    EXPECT_EQ(view->OverallCount(), before + 1);
    EXPECT_EQ(view->lblOverall->text(), QStringLiteral("Overall Count: %1").arg(before + 1));
}

TEST_F(DiagnosticViews, TimerInfoSortsByTheChosenColumn)
{
    auto* view = open<TfrmViewTimerInfo>();
    EXPECT_EQ(calls(), QStringList({"HVT_GetTimers []"}));
    ASSERT_GE(view->Rows().size(), 2u) << "the demo home has fewer than two timers";
    auto column = [&](int c) {
        QStringList out;
        for (int i = 0; i < view->vtTimers->topLevelItemCount(); ++i)
            out << view->vtTimers->topLevelItem(i)->text(c);
        return out;
    };
    auto sortedCopy = [](QStringList l, bool ascending) {
        std::stable_sort(l.begin(), l.end(), [&](const QString& a, const QString& b) {
            const int c = a.compare(b, Qt::CaseInsensitive);
            return ascending ? c < 0 : c > 0;
        });
        return l;
    };
    // Column 1 starts ascending, compared without case. Choosing the same column again turns it
    // descending.
    EXPECT_EQ(column(1), sortedCopy(column(1), true));
    view->SortBy(1);
    EXPECT_FALSE(view->Ascending());
    EXPECT_EQ(column(1), sortedCopy(column(1), false));
    view->SortBy(2); // numeric, keeps the direction
    QList<int> ids;
    for (const QString& t : column(2))
        ids << t.toInt();
    // Column 2 sorts by number and keeps the descending direction; is_sorted on the reversed range
    // proves the order is descending.
    EXPECT_TRUE(std::is_sorted(ids.rbegin(), ids.rend()));
    for (int i = 0; i < int(view->Rows().size()); ++i)
        if (view->Rows()[size_t(i)].Interval == 0) {
            // A timer with interval 0 shows "Off" in column 4.
            EXPECT_EQ(view->RowTexts(i)[4], "Off");
        }
    view->btnUpdate->click();
    EXPECT_EQ(calls(), QStringList({"HVT_GetTimers []"}));
}

TEST_F(DiagnosticViews, RpcRequestsCountPollsWithoutListingThemAndMaskPasswords)
{
    auto* view = open<TfrmViewRPC>(); // registers as the request observer
    // The clock is frozen at its real value, so the elapsed time comes only from the step added
    // below.
    qint64 now = view->Clock();
    view->Clock = [&] { return now; };
    HVT_GetKernelVersion();
    HVT_SetSecurity(0, QStringLiteral("hunter2")); // refused by the server; the request is what counts
    // A poll is counted in Requests() but not listed, so the total exceeds the listed rows by at
    // least one.
    view->AddRequest("HVT_GetSnapshotChanges", "{}");
    view->MessageSink(THVTMessage(1, OM_CHANGENAME, {"x"}));
    view->MessageSink(THVTMessage(1, OM_CHANGENAME, {"y"}));
    view->Drain();
    QStringList listed;
    for (int i = 0; i < view->vtRequests->topLevelItemCount(); ++i) {
        listed << view->vtRequests->topLevelItem(i)->text(1);
        EXPECT_FALSE(view->vtRequests->topLevelItem(i)->toolTip(1).contains("hunter2"));
    }
    EXPECT_TRUE(listed.contains("HVT_GetKernelVersion"));
    EXPECT_TRUE(listed.contains("HVT_SetSecurity"));
    EXPECT_FALSE(listed.contains("HVT_GetSnapshotChanges"));
    EXPECT_GE(view->Requests(), listed.size() + 1);
    // Message hits count by message kind: the two OM_CHANGENAME messages make one row showing 2.
    EXPECT_EQ(view->vtMessageHits->topLevelItem(0)->text(0), GetMessageName(OM_CHANGENAME));
    EXPECT_EQ(view->vtMessageHits->topLevelItem(0)->text(1), "2");

    // 3725 seconds is 1 h 2 min 5 s, hence "01:02:05". The message rate reading 0.00 agrees with 2
    // messages over 3725 s (about 0.0005/s) at two decimals.
    now += 3725 * 1000;
    view->UpdateStatus();
    EXPECT_EQ(view->lblLogTime->text(), "Logtime: 01:02:05");
    EXPECT_TRUE(view->lblCounts->text().startsWith(
        QStringLiteral("Requests: %1, Messages: 2").arg(view->Requests())));
    EXPECT_TRUE(view->lblRates->text().endsWith("rpc-req/s, 0.00 hvt-msg/s"));
    // Clearing empties the request list and the request hits but leaves the message hits.
    view->actClear->trigger();
    EXPECT_EQ(view->vtRequests->topLevelItemCount(), 0);
    EXPECT_EQ(view->vtRequestHits->topLevelItemCount(), 0);
    EXPECT_EQ(view->vtMessageHits->topLevelItemCount(), 1); // kept
}

TEST(DiagnosticRegistry, RpcDebugOnlyWithTheDebugSwitch)
{
    THookScope hooks;
    for (bool debug : {false, true}) {
        // The registry is cleared before each pass, and cleared again with the arguments reset
        // afterwards, so neither pass nor later tests see leftover views.
        TViewHandler::instance().clear();
        QStringList args{QStringLiteral("console"), QStringLiteral("/127.0.0.1:3777")};
        if (debug)
            args << QStringLiteral("/debug");
        SetProgramArguments(args);
        RegisterDiagnosticViews();
        QStringList ids;
        for (const TView& v : TViewHandler::instance().Views())
            ids << QStringLiteral("%1@%2").arg(v.Id).arg(v.Position);
        // The RPC debug view is registered, at position 20, only with /debug. The event and
        // status-variable hooks are set in both passes.
        EXPECT_EQ(ids, debug ? QStringList({"timerinfo@11", "phpinfo@12", "rpcdebug@20"})
                             : QStringList({"timerinfo@11", "phpinfo@12"}));
        EXPECT_TRUE(TMainExtensions::instance().EventView);
        EXPECT_TRUE(TMainExtensions::instance().StatusVariablesView);
    }
    TViewHandler::instance().clear();
    SetProgramArguments({});
}
