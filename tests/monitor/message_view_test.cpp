/*
 * Tests the message log at three levels: the row model with its filter, trim and kind removal;
 * rows built from messages, with locale-dependent timestamps; and the view, with its filters,
 * limit, quick filter, long messages, object opening and key handling. Dialogs are answered
 * through TDialogScript and main-window calls are recorded by TRecordingMain, so tests check the
 * texts those record. The last test runs a demo server and follows a logged message through the
 * change stream and the mirror into the view.
 */
#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "monitor/message_log_model.h"
#include "monitor/register.h"
#include "monitor/view_message.h"
#include "tests/support/demo_server_process.h"
#include "tests/support/hook_scope.h"
#include "tests/support/recording_main.h"
#include "viewkit/console_context.h"
#include "viewkit/message_dlg.h"
#include "viewkit/view_registry.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

THVTMessage logMsg(int kind, const QString& sender, const QString& text, THVTID senderID = 0,
                   qint64 time = 1700000000)
{
    // The payload is sender, text, time.
    return THVTMessage(senderID, kind, {sender, text, time});
}

QStringList messagesShown(const TfrmViewMessage& v)
{
    QStringList texts;
    for (int r = 0; r < v.Model()->rowCount(); ++r)
        texts << v.Model()->row(r).Message;
    return texts;
}

void selectRow(TfrmViewMessage& v, int row)
{
    // Selects the whole row and makes it current; the view enables its row actions (Expand, Open)
    // from this selection.
    v.List()->selectionModel()->setCurrentIndex(
        v.Model()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

class MessageView : public ::testing::Test
{
protected:
    // Declared before the view, so the hooks are in place when the view is built and outlive it,
    // since members are destroyed in reverse order.
    THookScope hooks;
    TfrmViewMessage view;
};

} // namespace

TEST(MessageLogModel, RowsFilterAndTrimKeepTheModelConsistent)
{
    TMessageLogModel model;
    // With Fatal reporting, the tester aborts on the first inconsistent model signal during any
    // change below.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (int i = 0; i < 10; ++i)
        model.append(TLogRow::fromMessage(
            logMsg(i % 2 ? KL_ERROR : KL_MESSAGE, QStringLiteral("s"), QString::number(i))));
    model.setFilter([](const TLogRow& r) { return r.Message.toInt() % 3 == 0; }); // 0 3 6 9
    EXPECT_EQ(model.rowCount(), 4);
    // Trimming counts all stored rows, filtered ones too: keeping 5 leaves 5 to 9, of which only 6
    // and 9 pass the filter.
    model.trimTo(5); // rows 5..9 remain, of them 6 and 9 visible
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.row(0).Message, QStringLiteral("6"));
    // Append returns the visible index of the new row or -1 when the filter hides it: 12 passes
    // and lands after 6 and 9 at index 2; 13 does not pass.
    EXPECT_EQ(model.append(TLogRow::fromMessage(logMsg(KL_MESSAGE, {}, QStringLiteral("12")))), 2);
    EXPECT_EQ(model.append(TLogRow::fromMessage(logMsg(KL_MESSAGE, {}, QStringLiteral("13")))), -1);
    // Kinds are removed from all stored rows, hidden ones included: rowCount counts visible rows,
    // totalRows counts stored ones.
    model.removeKinds([](int k) { return k == KL_ERROR; }); // drops 7 9 (and 5)
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.totalRows(), 4u); // 6 8 12 13
    model.setFilter({});
    EXPECT_EQ(model.rowCount(), 4);
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(MessageLogModel, RowTextFromMessage)
{
    const TLogRow r = TLogRow::fromMessage(logMsg(KL_WARNING, QStringLiteral("Sender"),
                                                  QStringLiteral("\r\n\t  text\nsecond line \x01\r\n"), 42));
    // Whitespace and the control byte are trimmed from both ends; the inner line break stays.
    EXPECT_EQ(r.Message, QStringLiteral("text\nsecond line"));
    EXPECT_EQ(r.Sender, QStringLiteral("Sender"));
    EXPECT_EQ(r.SenderID, 42);
    EXPECT_EQ(r.Kind, KL_WARNING);
    EXPECT_EQ(r.DateTime, LogDateTimeText(1700000000));
    // Short data does not break the row.
    const TLogRow empty = TLogRow::fromMessage(THVTMessage(0, KL_MESSAGE, {}));
    EXPECT_TRUE(empty.Message.isEmpty());
}

// Date and time in the user's locale, the time with seconds: the short time
// format with the seconds added, or, where that format's separator is words,
// the long format without the time zone.
TEST(MessageLogModel, DateAndTimeFollowTheLocale)
{
    const QLocale before;
    // Built from a local date and time, so the expected texts hold in any time zone.
    const qint64 time = QDateTime(QDate(2024, 3, 5), QTime(17, 6, 7)).toSecsSinceEpoch(); // local time
    const struct
    {
        QLocale locale;
        const char* text;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "3/5/24 5:06:07 PM"}, // 12-hour clock
        {QLocale(QLocale::German, QLocale::Germany), "05.03.24 17:06:07"},
        {QLocale(QLocale::Finnish, QLocale::Finland), "5.3.2024 17.06.07"}, // its own separator
        {QLocale(QLocale::French, QLocale::Canada), "2024-03-05 17 h 06 min 07 s"},
    };
    for (const auto& c : cases) {
        // The default locale is what LogDateTimeText follows, both when called directly and when a
        // row is built.
        QLocale::setDefault(c.locale);
        EXPECT_EQ(LogDateTimeText(time), QString::fromUtf8(c.text)) << c.locale.name().toStdString();
        EXPECT_EQ(TLogRow::fromMessage(logMsg(KL_MESSAGE, {}, {}, 0, time)).DateTime,
                  QString::fromUtf8(c.text));
    }
    QLocale::setDefault(before);
}

TEST_F(MessageView, KindsAndFiltersDecideWhatIsLogged)
{
    // Debug messages and object messages such as OM_CHANGENAME are not listed; of these five, only
    // the last three appear.
    view.MessageSink(logMsg(KL_DEBUG, QStringLiteral("d"), QStringLiteral("debug")));
    view.MessageSink(THVTMessage(1, OM_CHANGENAME, {QStringLiteral("x")}));
    view.MessageSink(logMsg(KL_MESSAGE, QStringLiteral("a"), QStringLiteral("verbose")));
    view.MessageSink(logMsg(KL_CUSTOM, QStringLiteral("a"), QStringLiteral("custom")));
    view.MessageSink(logMsg(KL_SUCCESS, QStringLiteral("a"), QStringLiteral("ok")));
    EXPECT_EQ(messagesShown(view),
              (QStringList{QStringLiteral("verbose"), QStringLiteral("custom"), QStringLiteral("ok")}));

    // Unticking the status filter removes KL_SUCCESS rows already listed and drops new KL_ERROR
    // ones. Ticking it again does not bring the dropped message back.
    view.actFilterStatus->trigger(); // untick: existing status rows go
    EXPECT_EQ(messagesShown(view), (QStringList{QStringLiteral("verbose"), QStringLiteral("custom")}));
    view.MessageSink(logMsg(KL_ERROR, QStringLiteral("a"), QStringLiteral("error while unticked")));
    view.actFilterStatus->trigger(); // tick again: only new ones come in
    view.MessageSink(logMsg(KL_ERROR, QStringLiteral("a"), QStringLiteral("error")));
    EXPECT_EQ(messagesShown(view),
              (QStringList{QStringLiteral("verbose"), QStringLiteral("custom"), QStringLiteral("error")}));

    view.MessageSink(logMsg(KL_MESSAGE, QStringLiteral("a"), QStringLiteral("verbose 2")));
    view.actFilterVerbose->trigger();
    EXPECT_EQ(messagesShown(view), (QStringList{QStringLiteral("custom"), QStringLiteral("error")}));

    // The view starts running, so only Stop is enabled; while stopped, messages are dropped.
    EXPECT_FALSE(view.actStart->isEnabled());
    view.actStop->trigger();
    EXPECT_TRUE(view.actStart->isEnabled());
    EXPECT_FALSE(view.actStop->isEnabled());
    view.MessageSink(logMsg(KL_CUSTOM, QStringLiteral("a"), QStringLiteral("while stopped")));
    view.actStart->trigger();
    view.MessageSink(logMsg(KL_CUSTOM, QStringLiteral("a"), QStringLiteral("after start")));
    EXPECT_EQ(messagesShown(view).last(), QStringLiteral("after start"));
    // custom, error and after start: the dropped messages are not restored.
    EXPECT_EQ(view.Model()->rowCount(), 3);
    view.actClear->trigger();
    EXPECT_EQ(view.Model()->rowCount(), 0);
}

// During a run of messages (a slice of a large poll) the log messages are
// kept back and shown at its end with one insertion; the limit applies as if
// they had come one by one.
TEST_F(MessageView, RunOfMessagesIsShownAtItsEndWithinTheLimit)
{
    THVTSOAPProxy mirror;
    SetHVTProxy(&mirror);
    // The view follows the batches of the proxy that was global when it was built, so clearing the
    // global proxy afterwards does not stop it.
    TfrmViewMessage following; // follows the runs of the mirror it was made with
    SetHVTProxy(nullptr);
    QAbstractItemModelTester tester(following.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    following.MessageSink(logMsg(KL_MESSAGE, QStringLiteral("s"), QStringLiteral("before")));
    QSignalSpy inserted(following.Model(), &QAbstractItemModel::rowsInserted);

    mirror.BeginMessageBatch();
    // The VM_UPDATE messages are not log messages and add no rows.
    for (int i = 1; i <= 1500; ++i) {
        following.MessageSink(logMsg(KL_MESSAGE, QStringLiteral("s"), QString::number(i)));
        following.MessageSink(THVTMessage(1, VM_UPDATE, {i, true, 0, 1700000000}));
    }
    EXPECT_EQ(messagesShown(following), QStringList{QStringLiteral("before")});
    mirror.EndMessageBatch();
    EXPECT_EQ(inserted.count(), 1);
    const QStringList shown = messagesShown(following);
    // The default limit of 1000 applied to 1501 rows keeps the last 1000, from 501 to 1500;
    // "before" and 1 to 500 go.
    ASSERT_EQ(shown.size(), 1000);
    EXPECT_EQ(shown.first(), QStringLiteral("501"));
    EXPECT_EQ(shown.last(), QStringLiteral("1500"));

    // Outside a run every message shows at once.
    following.MessageSink(logMsg(KL_MESSAGE, QStringLiteral("s"), QStringLiteral("after")));
    EXPECT_EQ(messagesShown(following).last(), QStringLiteral("after"));
    // The 1001st row trims the oldest, so the count stays at 1000.
    EXPECT_EQ(following.Model()->rowCount(), 1000);
}

TEST_F(MessageView, LimitDropsOldestRowsAndIsAskedFor)
{
    // The limit starts on at 1000: 1001 messages drop the first, so row 0 shows "2".
    ASSERT_TRUE(view.actLimit->isChecked());
    for (int i = 1; i <= 1001; ++i)
        view.MessageSink(logMsg(KL_MESSAGE, QStringLiteral("s"), QString::number(i)));
    EXPECT_EQ(view.Model()->rowCount(), 1000);
    EXPECT_EQ(view.Model()->row(0).Message, QStringLiteral("2"));

    view.actLimit->trigger(); // off: nothing else changes
    EXPECT_FALSE(view.actLimit->isChecked());
    EXPECT_TRUE(TDialogScript::Texts().isEmpty());

    struct Case
    {
        std::optional<QString> input;
        bool limitOn;
        int limit;
        int rows;
        bool error;
    } cases[] = {
        {QStringLiteral("abc"), true, 1000, 1000, true}, // not a number: limit kept, stays on
        {QStringLiteral("-5"), true, 1000, 1000, true},
        {std::nullopt, false, 1000, 1000, false}, // Cancel switches it off again
        {QStringLiteral(" 10 "), true, 10, 10, false},
        {QStringLiteral("0"), true, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.value_or(QStringLiteral("<cancel>")).toStdString());
        // Each case starts with the limit and auto-scroll off and queues one dialog answer, so
        // triggering the action opens the query. Row counts carry over from case to case: " 10 "
        // trims to 10 rows, then "0" empties the list.
        TDialogScript::Reset();
        view.actLimit->setChecked(false);
        view.actAutoScroll->setChecked(false);
        TDialogScript::PushInput(c.input);
        view.actLimit->trigger();
        EXPECT_EQ(view.actLimit->isChecked(), c.limitOn);
        EXPECT_EQ(view.Limit(), c.limit);
        EXPECT_EQ(view.Model()->rowCount(), c.rows);
        // Auto-scroll turns on only when a valid limit was entered.
        EXPECT_EQ(view.actAutoScroll->isChecked(), c.input && !c.error);
        EXPECT_EQ(TDialogScript::Log().size(), c.error ? 2u : 1u); // the query, then the error
    }
}

TEST_F(MessageView, DisablingAutoScrollDisablesTheLimit)
{
    // Turning auto-scroll off also turns the limit off and shows one notice. With no limit, 1100
    // rows stay, and turning auto-scroll back on leaves the limit off.
    view.actAutoScroll->trigger();
    EXPECT_FALSE(view.actLimit->isChecked());
    ASSERT_EQ(TDialogScript::Texts().size(), 1);
    EXPECT_TRUE(TDialogScript::Texts()[0].startsWith(QStringLiteral("Disabling autoscroll automatically")));
    for (int i = 0; i < 1100; ++i)
        view.MessageSink(logMsg(KL_MESSAGE, {}, QString::number(i)));
    EXPECT_EQ(view.Model()->rowCount(), 1100);
    view.actAutoScroll->trigger(); // on again: the limit stays off
    EXPECT_FALSE(view.actLimit->isChecked());
}

TEST_F(MessageView, QuickFilterMatchesSenderAndTextCaseInsensitively)
{
    view.MessageSink(logMsg(KL_MESSAGE, QStringLiteral("Heating"), QStringLiteral("Valve OPEN")));
    view.MessageSink(logMsg(KL_MESSAGE, QStringLiteral("Light"), QStringLiteral("on")));
    // The match text is cut to 255 characters: a word beyond that is not found.
    view.MessageSink(
        logMsg(KL_MESSAGE, QStringLiteral("Long"), QString(300, QLatin1Char('x')) + QStringLiteral("tail")));

    struct Case
    {
        const char* text;
        int rows;
    } cases[] = {{"valve", 1}, {"HEATING|valve", 1}, {"light|on", 1}, {"o?en", 1},
                 {"tail", 0},  {"nothing", 0},       {"", 3}};
    for (const Case& c : cases) {
        view.edQuickFilter->setText(QString::fromLatin1(c.text));
        // The quick-filter action is checked exactly when the field holds text.
        EXPECT_EQ(view.actQuickFilter->isChecked(), *c.text != 0) << c.text;
        EXPECT_EQ(view.Model()->rowCount(), c.rows) << c.text;
    }
    view.edQuickFilter->setText(QStringLiteral("light"));
    view.MessageSink(logMsg(KL_MESSAGE, QStringLiteral("light"), QStringLiteral("new")));
    view.MessageSink(logMsg(KL_MESSAGE, QStringLiteral("other"), QStringLiteral("new")));
    // The filter also holds for new messages: "light|new" passes and "other|new" does not, giving
    // the old Light row plus one.
    EXPECT_EQ(view.Model()->rowCount(), 2);
    view.actQuickFilter->trigger(); // toggle off: all rows again
    EXPECT_EQ(view.Model()->rowCount(), 5);
    // The longest text the field takes still makes a valid pattern.
    view.edQuickFilter->setText(QString(400, QLatin1Char('a')));
    // The field keeps 253 characters. That pattern matches no row and raises no error dialog.
    EXPECT_EQ(view.edQuickFilter->text().size(), 253);
    EXPECT_EQ(view.Model()->rowCount(), 0);
    EXPECT_TRUE(TDialogScript::Texts().isEmpty());
}

TEST_F(MessageView, LongMessagesCollapseExpandAndCopyWhole)
{
    const QString exact(255, QLatin1Char('a'));
    const QString longer = QString(255, QLatin1Char('b')) + QLatin1Char('c');
    // 255 characters are shown whole; 256 show the first 255 plus "...", and only such rows enable
    // Expand.
    view.MessageSink(logMsg(KL_MESSAGE, QStringLiteral("s"), exact));
    view.MessageSink(logMsg(KL_MESSAGE, QStringLiteral("s"), longer));
    const QModelIndex msgCol1 = view.Model()->index(1, TMessageLogModel::colMessage);
    EXPECT_EQ(view.Model()->data(view.Model()->index(0, 2)).toString(), exact);
    EXPECT_EQ(view.Model()->data(msgCol1).toString(), QString(255, QLatin1Char('b')) + QStringLiteral("..."));

    selectRow(view, 0);
    EXPECT_FALSE(view.actExpand->isEnabled());
    selectRow(view, 1);
    EXPECT_TRUE(view.actExpand->isEnabled());
    EXPECT_FALSE(view.actExpand->isChecked());
    view.actCopy->trigger();
    // Copy takes the whole message, not the cut one, as "date | sender | message".
    EXPECT_EQ(QApplication::clipboard()->text(),
              view.Model()->row(1).DateTime + QStringLiteral(" | s | ") + longer);
    view.actExpand->trigger();
    EXPECT_EQ(view.Model()->data(msgCol1).toString(), longer);
    EXPECT_TRUE(view.actExpand->isChecked());
    view.actExpand->trigger();
    EXPECT_FALSE(view.actExpand->isChecked());
}

TEST_F(MessageView, OpenGoesThroughTheMainWindowByObjectKind)
{
    THVTSOAPProxy mirror;
    const std::string snapshot =
        R"({"objects":{"ID0":{"parentID":0,"type":0,"ident":"","name":"Root","info":"","icon":"","summary":"",)"
        R"("position":0,"hidden":false,"disabled":false,"readOnly":false,"data":{}}},"profiles":{},"timestamp":1})";
    // A snapshot holding only the root; the objects are then registered with types through
    // messages, as the change stream would send them.
    mirror.LoadSnapshotText(snapshot.data(), snapshot.size());
    struct
    {
        int id;
        THVTObjectType type;
        int create;
    } objects[] = {{10, otInstance, IM_CREATE},
                   {11, otVariable, VM_CREATE},
                   {12, otScript, SM_CREATE},
                   {13, otEvent, EM_CREATE},
                   {14, otCategory, 0}};
    for (const auto& o : objects) {
        const THVTID id = THVTID(o.id);
        mirror.MessageSink(THVTMessage(id, OM_REGISTER, {int(o.type)}));
        if (o.create == IM_CREATE)
            mirror.MessageSink(THVTMessage(id, o.create, {QStringLiteral("{X}"), QStringLiteral("M"), 0}));
        else if (o.create)
            mirror.MessageSink(THVTMessage(id, o.create, {0}));
    }
    TRecordingMain main;
    SetHVTProxy(&mirror);
    SetMainInterface(&main);
    for (int id : {10, 11, 12, 13, 14, 0, 99})
        view.MessageSink(logMsg(KL_NOTIFY, QStringLiteral("s"), QString::number(id), THVTID(id)));

    std::vector<bool> openable;
    for (int row = 0; row < 7; ++row) {
        selectRow(view, row);
        openable.push_back(view.actOpen->isEnabled());
        view.OpenRow();
    }
    SetHVTProxy(nullptr);
    SetMainInterface(nullptr);
    // Instances, variables, scripts and events can be opened. The category, the root (0) and
    // unknown 99 cannot.
    EXPECT_EQ(openable, (std::vector<bool>{true, true, true, true, false, false, false}));
    EXPECT_EQ(main.Texts(), (QStringList{QStringLiteral("CreateEditInstanceView 10"),
                                         QStringLiteral("CreateExecuteVariableView 11"),
                                         QStringLiteral("CreateEditScriptView 12 0 0"),
                                         QStringLiteral("CreateEditEventView 13")}));
    // Only 99, which the mirror does not know, produces a dialog; the category and the root
    // produce neither a call nor a dialog.
    EXPECT_EQ(TDialogScript::Texts(), QStringList{QStringLiteral("Object #99 is not available anymore!")});
}

TEST_F(MessageView, RegisteredAtPositionOne)
{
    RegisterMonitorViews();
    const TView* v = TViewHandler::instance().FindById(kViewMessages);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Title, QStringLiteral("View Messages"));
    EXPECT_EQ(v->Position, 1);
    EXPECT_EQ(v->Image, QStringLiteral("utilities_terminal"));
    EXPECT_EQ(v->Description, QStringLiteral("Shows/Filters Kernel, Verbose, Debug and Custom Messages"));
    // ViewClass builds a new widget each time; the unique_ptr owns it here.
    std::unique_ptr<QWidget> w(v->ViewClass());
    EXPECT_NE(dynamic_cast<IWindow*>(w.get()), nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Message View"));
}

TEST_F(MessageView, RowKeysActWhileTheListHasFocus)
{
    view.MessageSink(logMsg(KL_MESSAGE, QStringLiteral("s"), QString(300, QLatin1Char('k'))));
    view.show();
    view.activateWindow();
    // The window must be active so the key clicks reach the focused widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.List()->setFocus();
    selectRow(view, 0);
    // Space on the list expands the long row, and Ctrl+C copies its whole text.
    QTest::keyClick(view.List(), Qt::Key_Space);
    EXPECT_FALSE(view.Model()->row(0).Collapsed);
    QApplication::clipboard()->clear();
    QTest::keyClick(view.List(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QApplication::clipboard()->text().endsWith(QString(300, QLatin1Char('k'))));
    // The same keys in the quick-filter field are plain typing.
    view.edQuickFilter->setFocus();
    QTest::keyClick(view.edQuickFilter, Qt::Key_Space);
    EXPECT_EQ(view.edQuickFilter->text(), QStringLiteral(" "));
    view.edQuickFilter->clear();
    // Typing and clearing the field does not toggle the row back.
    EXPECT_FALSE(view.Model()->row(0).Collapsed);
}

// The whole path: a message logged on the server comes through the change
// stream and the mirror into the view.
TEST_F(MessageView, FollowsTheServersChangeStream)
{
    DemoServerProcess server({QStringLiteral("--demo")});
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    InitializeRPC(server.host(), server.port(), false, 0, QString(), QString(), QString());
    THVTSOAPProxy mirror;
    mirror.SetPollInterval(50);
    mirror.OnSnapshotChanges = [this](const THVTMessage& m) { view.MessageSink(m); };
    mirror.LoadAll();
    // The server logs this as KL_CUSTOM. The row keeps the inner CR LF but loses the whitespace at
    // both ends.
    CallRPC(QStringLiteral("HVT_LogMessage"), {"Doorbell", "  Front door\r\nrang twice \n"});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (int r = 0; r < view.Model()->rowCount(); ++r)
                if (view.Model()->row(r).Sender == QStringLiteral("Doorbell"))
                    return true;
            return false;
        },
        10000));
    // The reader is stopped before the last row is read, and that row is taken to be the Doorbell
    // message.
    mirror.StopChangesReader();
    const TLogRow& row = view.Model()->row(view.Model()->rowCount() - 1);
    EXPECT_EQ(row.Kind, KL_CUSTOM);
    EXPECT_EQ(row.Message, QStringLiteral("Front door\r\nrang twice"));
}
