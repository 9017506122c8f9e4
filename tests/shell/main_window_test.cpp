// The main window against a connected demo server: message distribution,
// the unregister and rename rules, caption renames, docking, the close query,
// Escape, the empty docking area, the "Add View" dialog and the banner.
#include "core/rpc_calls.h"
#include "shell/add_view.h"
#include "shell/modified_objects.h"
#include "shell/view_container.h"
#include "shell/view_website.h"
#include "tests/shell/shell_fixture.h"
#include "viewkit/busy.h"
#include "viewkit/platform.h"
#include "viewkit/soap_loading.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

namespace {

class TFakeLocationView : public QWidget, public ILocationView
{
public:
    explicit TFakeLocationView(TTreeView mode) : fMode(mode)
    {
        setWindowTitle(QStringLiteral("Location Tree"));
        setToolTip(QStringLiteral("Location Tree (%1)").arg(int(mode)));
    }
    void MessageSink(const THVTMessage&) override {}
    TTreeView GetTreeView() override { return fMode; }
    void SetTreeView(TTreeView mode) override
    {
        fMode = mode;
        setToolTip(QStringLiteral("Location Tree (%1)").arg(int(mode)));
    }

private:
    TTreeView fMode;
};

int countCalls(const DemoServerProcess& server, const QString& method)
{
    return int(server.recordedMethods().count(method));
}

THVTMessage marker()
{
    return THVTMessage(0xFFFE, KL_CUSTOM, {QStringLiteral("test"), QStringLiteral("marker")});
}

} // namespace

// Shared start for most tests. EXPECT is used rather than ASSERT because gtest's fatal assertions
// only compile in functions returning void, and this one returns a reference. A failed connection
// is reported together with the message box texts.
class MainWindowTest : public ShellFixture
{
protected:
    TfrmMain& connected()
    {
        EXPECT_TRUE(startServer());
        TfrmMain& w = startConsole({address()});
        EXPECT_TRUE(w.Connected()) << boxTexts().join(QLatin1Char('\n')).toStdString();
        return w;
    }
};

// The second argument of DockView floats the view (see the docking test), so C is floating. It
// still receives messages in the order it was opened.
TEST_F(MainWindowTest, MessagesReachOpenViewsInOpeningOrder)
{
    TfrmMain& w = connected();
    QStringList log;
    auto* a = new TRecordingView(QStringLiteral("A"), log);
    auto* b = new TRecordingView(QStringLiteral("B"), log);
    auto* c = new TRecordingView(QStringLiteral("C"), log);
    w.DockView(a);
    TViewContainer* containerB = w.DockView(b);
    w.DockView(c, true);
    // Each recording view appends its name to the shared log when a message reaches it.
    w.MessageSink(marker());
    EXPECT_EQ(log, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));

    // A closed view gets nothing more; the others keep their order.
    containerB->close();
    log.clear();
    w.MessageSink(marker());
    EXPECT_EQ(log, (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
}

// The rename is made directly on the server. Once the client's mirror shows the new name, the
// docked view must have counted at least one more message.
TEST_F(MainWindowTest, ServerChangesReachTheViewsLive)
{
    TfrmMain& w = connected();
    const THVTID script = proxy->GetScriptList().front();
    auto* view = new TObjectView(script);
    w.DockView(view);
    const int before = view->Messages;
    HVT_SetName(script, QStringLiteral("Renamed on the server"));
    EXPECT_TRUE(WaitFor(
        [&] { return proxy->GetObject(script)->ObjectName == QLatin1String("Renamed on the server"); }));
    EXPECT_GT(view->Messages, before);
}

// Unregistering object 500 closes both its edit view and its debug view, and keeps the view of
// 501. The edit view is modified, yet no box may appear, because there is nothing left to save to.
TEST_F(MainWindowTest, UnregisterClosesEveryViewOfThatObject)
{
    TfrmMain& w = connected();
    auto* edit = new TObjectView(500);
    edit->Modified = true; // the object is gone: nothing to ask
    auto* debug = new TDebugObjectView(500);
    auto* other = new TObjectView(501);
    w.DockView(edit);
    w.DockView(debug);
    TViewContainer* otherContainer = w.DockView(other);
    const int containers = w.Containers().size();

    w.MessageSink(THVTMessage(500, OM_UNREGISTER, {0}));
    // Lets any close delivered through the event loop finish before the containers are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.Containers().size(), containers - 2);
    EXPECT_TRUE(w.Containers().contains(otherContainer));
    // A closed container's view also leaves the list of created views, so both lists stay the same
    // length.
    EXPECT_EQ(w.CreatedViews().size(), w.Containers().size());
    EXPECT_TRUE(boxTexts().isEmpty());
}

TEST_F(MainWindowTest, RenameMessageChangesCaptionsAndCaptionEditsRenameTheObject)
{
    TfrmMain& w = connected();
    const THVTID script = proxy->GetScriptList().front();
    const QString name = proxy->GetObject(script)->ObjectName;
    // The hook builds the edit view with the object's current name, so the caption starts out as
    // that name.
    TMainExtensions::instance().EditScriptView = [&](THVTID id, int, int) -> QWidget* {
        return new TObjectView(id, proxy->GetObject(id)->ObjectName);
    };
    w.CreateEditScriptView(script, -1, -1);
    TViewContainer* container = w.ActiveContainer();
    ASSERT_NE(container, nullptr);
    // The container's help context is the object id it edits.
    EXPECT_EQ(container->HelpContext(), script);
    EXPECT_EQ(container->Caption(), name);
    // Opening it again only brings the open view to the front.
    w.CreateEditScriptView(script, -1, -1);
    // The welcome view plus the one script view: the second call opened nothing new.
    EXPECT_EQ(w.Containers().size(), 2);

    // The user renames the tab: the object is renamed on the server, and the
    // server's rename message that follows sends nothing more.
    TDialogScript::PushInput(QStringLiteral("Renamed by caption"));
    container->EditCaption();
    EXPECT_TRUE(
        WaitFor([&] { return proxy->GetObject(script)->ObjectName == QLatin1String("Renamed by caption"); }));
    // Waits for one more poll of the change stream. If the client answered the server's rename
    // message with another HVT_SetName, the count would reach 2 here.
    QTest::qWait(700); // one more poll of the change stream
    EXPECT_EQ(countCalls(*server, QStringLiteral("HVT_SetName")), 1);
    const auto calls = server->recordedCalls();
    const auto setName = std::find_if(calls.begin(), calls.end(),
                                      [](const nlohmann::json& c) { return c["method"] == "HVT_SetName"; });
    ASSERT_NE(setName, calls.end());
    // The recorded call carries exactly the object id and the new name.
    EXPECT_EQ((*setName)["params"], nlohmann::json::array({script, "Renamed by caption"}));

    // A rename made elsewhere changes the caption through the message.
    HVT_SetName(script, QStringLiteral("From elsewhere"));
    EXPECT_TRUE(WaitFor([&] { return container->Caption() == QLatin1String("From elsewhere"); }));
    QTest::qWait(300);
    // The second call is the test's own HVT_SetName. The caption change caused by the message must
    // not send a third.
    EXPECT_EQ(countCalls(*server, QStringLiteral("HVT_SetName")), 2);
}

// A docked view joins the tab group of the active container. A floating view does not become
// active for this purpose, so B joins A's group rather than floating.
TEST_F(MainWindowTest, NewViewsBecomeTabsOfTheActiveGroupOrFloat)
{
    TfrmMain& w = connected();
    const QList<TViewContainer*> start = w.Containers();
    ASSERT_EQ(start.size(), 1); // the welcome view; no message view in this build
    TViewContainer* a = w.DockView(new TObjectView(1));
    EXPECT_EQ(w.ActiveContainer(), a);
    EXPECT_TRUE(w.tabifiedDockWidgets(start.first()).contains(a));
    TViewContainer* floating = w.DockView(new TObjectView(2), true);
    EXPECT_TRUE(floating->isFloating());
    TViewContainer* b = w.DockView(new TObjectView(3));
    EXPECT_TRUE(w.tabifiedDockWidgets(a).contains(b));
    EXPECT_FALSE(b->isFloating());

    // Lookup is by object id: 1 brings A to the front, and 99 matches no view.
    EXPECT_TRUE(w.ActivateObjectView(1));
    EXPECT_EQ(w.ActiveContainer(), a);
    EXPECT_FALSE(w.ActivateObjectView(99));
    // Debug views are not what the object views look for.
    w.DockView(new TDebugObjectView(77));
    EXPECT_FALSE(w.ActivateObjectView(77));

    // Resetting docks the floating view and tabs every container with the first, leaving count
    // minus one tabified with it.
    w.ResetLayout();
    EXPECT_FALSE(floating->isFloating());
    EXPECT_EQ(w.tabifiedDockWidgets(start.first()).size(), w.Containers().size() - 1);
    // Stable, distinct names for saving layouts.
    QStringList names;
    for (TViewContainer* c : w.Containers())
        names << c->objectName();
    names.removeDuplicates();
    EXPECT_EQ(names.size(), w.Containers().size());
}

// There is at most one location view per mode. The second logical request makes the existing one
// active instead of calling the hook.
TEST_F(MainWindowTest, LocationViewOfAModeIsOpenedOnce)
{
    TfrmMain& w = connected();
    int created = 0;
    TMainExtensions::instance().LocationView = [&](TTreeView mode) -> QWidget* {
        ++created;
        return new TFakeLocationView(mode);
    };
    w.CreateLocationView(tvLogical);
    TViewContainer* logical = w.ActiveContainer();
    w.CreateLocationView(tvPhysical);
    w.CreateLocationView(tvLogical);
    EXPECT_EQ(created, 2);
    EXPECT_EQ(w.ActiveContainer(), logical);
}

// Both location tabs carry the same title. Their tooltips carry the mode number, so logical reads
// 0, physical 1 and list 2.
TEST_F(MainWindowTest, TabsShowTheViewsTooltip)
{
    TfrmMain& w = connected();
    TMainExtensions::instance().LocationView = [](TTreeView mode) -> QWidget* {
        return new TFakeLocationView(mode);
    };
    w.CreateLocationView(tvLogical);
    TViewContainer* logical = w.ActiveContainer();
    w.CreateLocationView(tvPhysical);
    TViewContainer* physical = w.ActiveContainer();
    // The docking area's tab bars are direct children of the window. The tab of a container is
    // found by the dock widget address held in the tab's data.
    const auto tabTip = [&](TViewContainer* c) {
        for (QTabBar* bar : w.findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly))
            for (int i = 0; i < bar->count(); ++i)
                if (bar->tabData(i).value<quintptr>() ==
                    reinterpret_cast<quintptr>(static_cast<QDockWidget*>(c)))
                    return bar->tabToolTip(i);
        return QStringLiteral("(no tab)");
    };
    // Both tabs read "Location Tree"; the tooltips tell them apart.
    EXPECT_TRUE(WaitFor([&] { return tabTip(logical) == QStringLiteral("Location Tree (0)"); }, 5000))
        << tabTip(logical).toStdString();
    EXPECT_EQ(tabTip(physical), QStringLiteral("Location Tree (1)"));
    // Changing the mode through the interface must reach the tab tooltip too.
    dynamic_cast<ILocationView*>(physical->View())->SetTreeView(tvList);
    EXPECT_TRUE(WaitFor([&] { return tabTip(physical) == QStringLiteral("Location Tree (2)"); }, 5000))
        << tabTip(physical).toStdString();
}

// With no handlers installed, each call shows the same information box. The add-category view
// returns 0, the select form returns 1, and the tree picker returns false without touching the id,
// which stays 5: three boxes in all.
TEST_F(MainWindowTest, EmptySlotsSayTheFunctionIsNotAvailable)
{
    TfrmMain& w = connected();
    EXPECT_EQ(w.CreateAddCategoryView(0), 0);
    EXPECT_EQ(w.CreateSelectForm(), 1);
    THVTID id = 5;
    EXPECT_FALSE(w.CreateSelectTree({}, {}, id));
    EXPECT_EQ(id, 5);
    ASSERT_EQ(TDialogScript::Log().size(), 3u);
    for (const auto& shown : TDialogScript::Log()) {
        EXPECT_EQ(shown.Type, TMsgDlgType::Information);
        EXPECT_EQ(shown.Text, QStringLiteral("This function is not available in this build."));
    }
}

// An id of 0 offers the last pick, so after choosing 42 the next call with 0 offers 42. An
// explicit 7 is offered as given, giving the expected sequence 0, 42, 7.
TEST_F(MainWindowTest, ObjectPickerStartsAtTheLastPick)
{
    TfrmMain& w = connected();
    QList<THVTID> offered;
    TMainExtensions::instance().SelectTree = [&](QWidget*, TObjectTypes, TVarTypes, THVTID& id) {
        offered << id;
        id = 42;
        return true;
    };
    THVTID id = 0;
    EXPECT_TRUE(w.CreateSelectTree({otVariable}, {}, id));
    EXPECT_EQ(id, 42);
    THVTID next = 0;
    w.CreateSelectTree({}, {}, next);
    THVTID given = 7;
    w.CreateSelectTree({}, {}, given);
    EXPECT_EQ(offered, (QList<THVTID>{0, 42, 7}));
}

// Cancel keeps the view without saving. Yes with one failure queued tries a save that fails, so
// the view stays. A second Yes saves and closes, giving two save calls in all.
TEST_F(MainWindowTest, ClosingAModifiedViewAsksToSave)
{
    TfrmMain& w = connected();
    auto* view = new TObjectView(10);
    view->Modified = true;
    TViewContainer* c = w.DockView(view);

    TDialogScript::PushAnswer(QMessageBox::Cancel);
    EXPECT_FALSE(c->close());
    view->FailuresLeft = 1;
    TDialogScript::PushAnswer(QMessageBox::Yes); // the save fails: the view stays
    EXPECT_FALSE(c->close());
    EXPECT_EQ(view->SaveCalls, 1);
    TDialogScript::PushAnswer(QMessageBox::Yes);
    EXPECT_TRUE(c->close());
    EXPECT_EQ(view->SaveCalls, 2);
    EXPECT_EQ(TDialogScript::Texts().first(), QStringLiteral("Do you want to save changes?"));
}

// The save dialog lists the modified views and saves them in order. The save of 101 fails once and
// shows an error box followed by the Abort/Retry/Ignore question. Ignore skips 101 and goes on to
// close. Retry saves 101 again, succeeding because only one failure was set. Abort stops at once,
// so 102 is never saved and the window stays open.
TEST_F(MainWindowTest, CloseQuerySavesTheTickedViewsWithAbortRetryIgnore)
{
    struct Case
    {
        QMessageBox::StandardButton answer;
        bool closes;
        int secondSaves;
        bool thirdSaved;
    };
    const Case cases[] = {
        {QMessageBox::Ignore, true, 1, true},
        {QMessageBox::Retry, true, 2, true},
        {QMessageBox::Abort, false, 1, false},
    };
    ASSERT_TRUE(startServer());
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        // Each case starts a new window against the same server.
        freshMirror();
        TfrmMain& w = startConsole({address()});
        ASSERT_TRUE(w.Connected());
        TObjectView* views[3];
        for (int i = 0; i < 3; ++i) {
            views[i] = new TObjectView(THVTID(100 + i));
            views[i]->Modified = true;
            w.DockView(views[i]);
        }
        views[1]->FailuresLeft = 1;
        // An unmodified view is not listed, so the dialog has three rows.
        w.DockView(new TObjectView(200)); // not modified: not listed
        int rows = 0;
        // Reads the row count before pressing Save, because the dialog's contents are only
        // reachable while the dialog is shown.
        TDialogScript::PushDialog([&](QDialog& dialog) {
            auto& d = static_cast<TfrmModifiedObjects&>(dialog);
            rows = d.lvObjects->topLevelItemCount();
            d.btnSave->click();
            return d.result();
        });
        TDialogScript::PushAnswer(c.answer);
        QSignalSpy finished(&w, &TfrmMain::Finished);
        EXPECT_EQ(w.close(), c.closes);
        EXPECT_EQ(rows, 3);
        // The Finished signal is emitted only when the close goes through.
        EXPECT_EQ(finished.count(), c.closes ? 1 : 0);
        EXPECT_EQ(views[0]->SaveCalls, 1);
        EXPECT_EQ(views[1]->SaveCalls, c.secondSaves);
        EXPECT_EQ(views[2]->SaveCalls, c.thirdSaved ? 1 : 0);
        ASSERT_FALSE(TDialogScript::Log().empty());
        EXPECT_EQ(TDialogScript::Log().front().Type, TMsgDlgType::Error);
        EXPECT_EQ(TDialogScript::Texts().front(), QStringLiteral("Save failed for 101"));
    }
}

// An object with no id, named "Form", is listed as "Unnamed Form" in the second column. Cancel
// keeps the window open. Discard then closes it without any save.
TEST_F(MainWindowTest, CloseQueryDiscardOrCancel)
{
    TfrmMain& w = connected();
    auto* view = new TObjectView(0, QStringLiteral("Form"), otMedia);
    view->Modified = true;
    w.DockView(view);
    QString name;
    TDialogScript::PushDialog([&](QDialog& dialog) {
        auto& d = static_cast<TfrmModifiedObjects&>(dialog);
        name = d.lvObjects->topLevelItem(0)->text(1);
        d.btnCancel->click();
        return d.result();
    });
    EXPECT_FALSE(w.close());
    EXPECT_EQ(name, QStringLiteral("Unnamed Form"));
    TDialogScript::PushDialog([](QDialog& dialog) {
        static_cast<TfrmModifiedObjects&>(dialog).btnDiscard->click();
        return dialog.result();
    });
    EXPECT_TRUE(w.close());
    EXPECT_EQ(view->SaveCalls, 0);
}

// Escape on a view closes its container, possibly through a close that is still running, hence the
// two accepted outcomes. Once no container is left, Escape closes the window and emits Finished
// once.
TEST_F(MainWindowTest, EscapeClosesTheActiveViewThenTheWindow)
{
    TfrmMain& w = connected();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    TViewContainer* last = w.DockView(new TObjectView(1));
    QTest::keyClick(last->View(), Qt::Key_Escape);
    EXPECT_TRUE(last->IsClosing() || !w.Containers().contains(last));
    // The welcome view goes next, then the window itself.
    while (!w.Containers().isEmpty())
        EXPECT_TRUE(w.HandleEscape());
    QSignalSpy finished(&w, &TfrmMain::Finished);
    EXPECT_TRUE(w.HandleEscape());
    EXPECT_EQ(finished.count(), 1);
}

// A view that handles Escape itself and returns true keeps the key: the window reports it
// unhandled and leaves the container open. Once the view returns false, Escape closes it as usual.
TEST_F(MainWindowTest, ViewsCanKeepEscapeForThemselves)
{
    class TEditingView : public TObjectView, public IEscapeHandler
    {
    public:
        using TObjectView::TObjectView;
        bool HandleEscape() override { return Keep; }
        bool Keep = true;
    };
    TfrmMain& w = connected();
    auto* view = new TEditingView(3);
    TViewContainer* c = w.DockView(view);
    EXPECT_FALSE(w.HandleEscape());
    EXPECT_TRUE(w.Containers().contains(c));
    view->Keep = false;
    EXPECT_TRUE(w.HandleEscape());
    EXPECT_FALSE(w.Containers().contains(c));
}

// The /locationview switch opens exactly one location tree, in logical mode, and makes it the
// active container.
TEST_F(MainWindowTest, LocationViewSwitchOpensALogicalTree)
{
    ASSERT_TRUE(startServer());
    QList<TTreeView> modes;
    TMainExtensions::instance().LocationView = [&](TTreeView mode) -> QWidget* {
        modes << mode;
        return new TFakeLocationView(mode);
    };
    TfrmMain& w = startConsole({address(), QStringLiteral("/locationview")});
    ASSERT_TRUE(w.Connected());
    EXPECT_EQ(modes, QList<TTreeView>{tvLogical});
    ASSERT_NE(w.ActiveContainer(), nullptr);
    EXPECT_NE(dynamic_cast<ILocationView*>(w.ActiveContainer()->View()), nullptr);
}

// Closing every container leaves an empty docking area, which offers the Add View dialog. Both
// scripted dialogs reject, so the offer comes back and the area stays empty.
TEST_F(MainWindowTest, EmptyDockingAreaOffersAddView)
{
    TfrmMain& w = connected();
    w.show();
    int offered = 0;
    auto offer = [&](QDialog& dialog) {
        ++offered;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add View"));
        return int(QDialog::Rejected);
    };
    TDialogScript::PushDialog(offer);
    TDialogScript::PushDialog(offer);
    for (TViewContainer* c : w.Containers())
        c->close();
    // Within about a second, and again after a cancel.
    EXPECT_TRUE(WaitFor([&] { return offered == 1; }, 2500));
    EXPECT_TRUE(WaitFor([&] { return offered == 2; }, 2500));
    EXPECT_TRUE(w.Containers().isEmpty());
}

// Kinds are listed by their position field, not by registration order. "Later" was registered
// first with position 12, but follows "Recorder" at position 1. The built-in welcome page comes
// first.
TEST_F(MainWindowTest, AddViewListsKindsByPositionAndDocksTheChoice)
{
    TfrmMain& w = connected();
    QStringList log;
    TView later{QStringLiteral("later"),
                QStringLiteral("Later"),
                QStringLiteral("Registered first"),
                QStringLiteral("appointment"),
                12,
                [&log] { return new TRecordingView(QStringLiteral("Later"), log); }};
    TView recorder{QStringLiteral("recorder"),
                   QStringLiteral("Recorder"),
                   QStringLiteral("Records"),
                   QStringLiteral("utilities_terminal"),
                   1,
                   [&log] { return new TRecordingView(QStringLiteral("Recorder"), log); }};
    TViewHandler::instance().AddView(later);
    TViewHandler::instance().AddView(recorder);

    TfrmAddView dialog(TViewHandler::instance().Views());
    ASSERT_EQ(dialog.lvViews->count(), 3);
    EXPECT_EQ(dialog.lvViews->item(0)->text(), QStringLiteral("Welcome Page"));
    EXPECT_EQ(dialog.lvViews->item(1)->text(), QStringLiteral("Recorder"));
    EXPECT_EQ(dialog.lvViews->item(2)->text(), QStringLiteral("Later"));
    // Accepting with nothing selected shows a prompt and yields no view.
    dialog.accept();
    EXPECT_EQ(TDialogScript::Texts(), QStringList{QStringLiteral("Please select a View to create!")});
    EXPECT_EQ(dialog.SelectedView(), nullptr);

    // Choosing by id docks the new view as the active container, with the kind's title as caption.
    TDialogScript::PushDialog([](QDialog& d) {
        static_cast<TfrmAddView&>(d).SelectId(QStringLiteral("recorder"));
        d.accept();
        return d.result();
    });
    w.CreateAddView();
    ASSERT_NE(w.ActiveContainer(), nullptr);
    EXPECT_EQ(w.ActiveContainer()->Caption(), QStringLiteral("Recorder"));
}

// Show and hide calls nest through a counter: the indicator stays visible until every show is
// matched by a hide. Closing it by hand resets the counter to 0, a later hide keeps it at 0, and
// the next show makes it visible again.
TEST_F(MainWindowTest, BusyIndicatorNests)
{
    TfrmMain& w = connected();
    TfrmSOAPLoading* loading = w.frmLoading;
    ShowStatus();
    ShowStatus();
    HideStatus();
    EXPECT_TRUE(loading->isVisible());
    HideStatus();
    EXPECT_FALSE(loading->isVisible());
    ShowStatus();
    ShowStatus();
    loading->close(); // by hand
    EXPECT_EQ(loading->Counter(), 0);
    HideStatus();
    EXPECT_EQ(loading->Counter(), 0);
    ShowStatus();
    EXPECT_TRUE(loading->isVisible());
    // Balances the last show, so the counter ends at 0.
    HideStatus();
}

// Stopping the server ends the change stream, and the banner appears within 15 seconds. Answering
// No to the restart question changes nothing. Answering Yes restarts with the same arguments after
// the program name, and asks the window to end.
TEST_F(MainWindowTest, LostStreamShowsTheBannerThatRestarts)
{
    TfrmMain& w = connected();
    EXPECT_FALSE(w.pSnapshotReaderDied->isVisibleTo(&w));
    server->stop();
    EXPECT_TRUE(WaitFor([&] { return w.pSnapshotReaderDied->isVisibleTo(&w); }, 15000));
    EXPECT_EQ(
        w.pSnapshotReaderDied->text(),
        QStringLiteral("Connection to the Halvetra server has been lost. You need to restart the management "
                       "console to receive updates. Click here to restart."));

    // Clears earlier boxes so the last text below is the restart question.
    TDialogScript::Reset();
    TDialogScript::PushAnswer(QMessageBox::No);
    w.SnapshotReaderDiedClicked();
    EXPECT_TRUE(started.isEmpty());
    EXPECT_FALSE(TerminationRequested());

    TDialogScript::PushAnswer(QMessageBox::Yes);
    w.SnapshotReaderDiedClicked();
    EXPECT_EQ(TDialogScript::Texts().last(),
              QStringLiteral("Reconnecting will close all open tabs. Continue?"));
    // The question defaults to No, so pressing Return keeps the open tabs.
    EXPECT_EQ(TDialogScript::Log().back().Default, QMessageBox::No); // Return keeps the tabs
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started.first().mid(1), QStringList{address()});
    EXPECT_TRUE(TerminationRequested());
}

// Welcome links go through the installed extension hooks. Add Category passes parent 0, and Create
// Configurator passes the filter "(Configurator)". The visualization link opens the server's own
// address on 127.0.0.1.
TEST_F(MainWindowTest, WelcomeLinksGoThroughTheMainInterface)
{
    TfrmMain& w = connected();
    auto* welcome = qobject_cast<TfrmViewWelcome*>(w.Containers().first()->View());
    ASSERT_NE(welcome, nullptr);
    QList<THVTID> categoryParents;
    TMainExtensions::instance().AddCategory = [&](QWidget*, THVTID parent) {
        categoryParents << parent;
        return THVTID(0);
    };
    QString instanceFilter = QStringLiteral("unset");
    TMainExtensions::instance().AddInstance = [&](QWidget*, THVTID, const QString& filter) {
        instanceFilter = filter;
        return THVTID(0);
    };
    ASSERT_NE(welcome->Link(QStringLiteral("Add Category")), nullptr);
    emit welcome->Link(QStringLiteral("Add Category"))->clicked();
    emit welcome->Link(QStringLiteral("Create Configurator"))->clicked();
    EXPECT_EQ(categoryParents, QList<THVTID>{0});
    EXPECT_EQ(instanceFilter, QStringLiteral("(Configurator)"));

    emit welcome->Link(QStringLiteral("Open Visualization"))->clicked();
    EXPECT_EQ(hooks.OpenedURLs, QStringList{QStringLiteral("http://127.0.0.1:%1/").arg(server->port())});
    // No browser at all: the user is told, with the address to open by hand.
    hooks.Set(
        SetOpenURLHandler, [](const QString&) { return false; }, OpenURLHandler());
    emit welcome->Link(QStringLiteral("Open Visualization"))->clicked();
    EXPECT_TRUE(TDialogScript::Texts().last().startsWith(QStringLiteral("No web browser could be started.")));
    EXPECT_TRUE(
        TDialogScript::Texts().last().endsWith(QStringLiteral("http://127.0.0.1:%1/").arg(server->port())));
    emit welcome->Link(QStringLiteral("Listview"))->clicked();
    EXPECT_EQ(TDialogScript::Texts().last(), QStringLiteral("This function is not available in this build."));
}

// "Configure Visualization" leads to the instance configuration (and, with
// configurators on the server, to their picker): while that cannot open, no
// configurator is created on the server.
TEST_F(MainWindowTest, ConfigureVisualizationChangesNothingOnTheServerWhileItCannotOpen)
{
    const QString notAvailable = QStringLiteral("This function is not available in this build.");
    auto& ext = TMainExtensions::instance();
    // Returns only the server methods recorded during this click, by slicing off everything logged
    // before it.
    auto configure = [&](TfrmMain& w) {
        TDialogScript::Reset();
        auto* welcome = qobject_cast<TfrmViewWelcome*>(w.Containers().first()->View());
        const auto before = server->recordedMethods().size();
        emit welcome->Link(QStringLiteral("Configure Visualization"))->clicked();
        return server->recordedMethods().mid(before);
    };
    QList<THVTID> opened;
    // Records which object id the edit view was opened for.
    auto editView = [&](THVTID id) -> QWidget* {
        opened << id;
        return new TObjectView(id, QStringLiteral("Configurator"), otInstance);
    };

    // A server without a configurator: one would be created.
    ASSERT_TRUE(startServer({}));
    TfrmMain& w = startConsole({address()});
    ASSERT_TRUE(w.Connected());
    // Without an instance edit view nothing can open, so no server call is made and the
    // not-available box is shown instead.
    EXPECT_TRUE(configure(w).isEmpty());
    EXPECT_EQ(boxTexts(), QStringList{notAvailable});
    ext.EditInstanceView = editView;
    // With the view available, a new instance is created and named, then opened under its new
    // nonzero id.
    EXPECT_EQ(configure(w),
              (QStringList{QStringLiteral("HVT_CreateInstance"), QStringLiteral("HVT_SetName")}));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_NE(opened.front(), 0);

    // The demo home has one: the picker must be there as well.
    ASSERT_TRUE(startServer());
    freshMirror();
    // Cleared before the second console starts, so that it starts like the first.
    ext.EditInstanceView = nullptr;
    TfrmMain& demo = startConsole({address()});
    ASSERT_TRUE(demo.Connected());
    ext.EditInstanceView = editView;
    // With a configurator already on the server, the picker is needed as well. The edit view alone
    // still sends nothing.
    EXPECT_TRUE(configure(demo).isEmpty());
    EXPECT_EQ(boxTexts(), QStringList{notAvailable});
    // A picker returning 0 chooses to create one, which brings back the same two calls.
    ext.SelectConfigurator = [](QWidget*, const QString&) { return THVTID(0); }; // "create a new one"
    opened.clear();
    EXPECT_EQ(configure(demo),
              (QStringList{QStringLiteral("HVT_CreateInstance"), QStringLiteral("HVT_SetName")}));
    EXPECT_EQ(opened.size(), 1);
}

// A view that is a tab of a group shows its name once, on the tab; alone or
// floating it has its title bar. Float and close are on the tab.
TEST_F(MainWindowTest, TabbedViewsHaveNoSecondTitleBar)
{
    TfrmMain& w = connected();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Gives the layout time to apply title bar changes before they are measured.
    auto settle = [] { QTest::qWait(50); };
    // How far the view sits below the top of its container: the title bar.
    auto titleHeight = [](TViewContainer* c) { return c->View()->geometry().top(); };
    settle();
    TViewContainer* welcome = w.Containers().first();
    EXPECT_TRUE(welcome->TitleBarShown());
    EXPECT_GT(titleHeight(welcome), 8);

    TViewContainer* a = w.DockView(new TObjectView(1, QStringLiteral("A")));
    settle();
    EXPECT_FALSE(welcome->TitleBarShown());
    EXPECT_FALSE(a->TitleBarShown());
    EXPECT_LT(titleHeight(a), 4);

    // Floating brings the title bar back, for the floating view and for the
    // one left alone; docking again hides both.
    a->setFloating(true);
    settle();
    // A floating view has no custom title bar widget, only the window frame.
    EXPECT_TRUE(a->TitleBarShown()); // the window's own frame, as the platform draws it
    EXPECT_EQ(a->titleBarWidget(), nullptr);
    EXPECT_TRUE(welcome->TitleBarShown());
    EXPECT_GT(titleHeight(welcome), 8);
    a->setFloating(false);
    settle();
    EXPECT_FALSE(a->isFloating());
    EXPECT_FALSE(a->TitleBarShown());
    EXPECT_FALSE(welcome->TitleBarShown());

    // The tab floats on a double click and closes with its button.
    auto tabOf = [&w](TViewContainer* c) -> std::pair<QTabBar*, int> {
        for (QTabBar* bar : w.findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly))
            for (int i = 0; i < bar->count(); ++i)
                if (bar->isVisible() && bar->tabText(i) == c->windowTitle())
                    return {bar, i};
        return {nullptr, -1};
    };
    // The welcome tab is not the current one: it has never been laid out,
    // yet it floats over the middle of the main window, not off the screen.
    auto [bar, index] = tabOf(welcome);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->tabsClosable());
    // A double click on the tab floats that view.
    emit bar->tabBarDoubleClicked(index);
    settle();
    EXPECT_TRUE(welcome->isFloating());
    EXPECT_TRUE(welcome->TitleBarShown());
    EXPECT_TRUE(a->TitleBarShown());
    // The floated view is centred over the main window and narrower than it, even though it was
    // never laid out while hidden behind A.
    EXPECT_EQ(welcome->frameGeometry().center(), w.frameGeometry().center());
    EXPECT_LT(welcome->width(), w.width());
    welcome->setFloating(false);
    settle();
    EXPECT_FALSE(welcome->TitleBarShown());
    std::tie(bar, index) = tabOf(a);
    ASSERT_NE(bar, nullptr);
    // The tab's close button removes A, and the welcome view, now alone, shows its title bar
    // again.
    emit bar->tabCloseRequested(index);
    settle();
    EXPECT_FALSE(w.Containers().contains(a));
    EXPECT_TRUE(welcome->TitleBarShown());
}

// The /record switch sets the window to 1280×720. Opening the visualization docks a website view
// for the server's address.
TEST_F(MainWindowTest, RecordSwitchOpensTheVisualizationInAWebsiteView)
{
    ASSERT_TRUE(startServer());
    TfrmMain& w = startConsole({address(), QStringLiteral("/record")});
    ASSERT_TRUE(w.Connected());
    EXPECT_EQ(w.size(), QSize(1280, 720));
    auto* welcome = qobject_cast<TfrmViewWelcome*>(w.Containers().first()->View());
    ASSERT_NE(welcome, nullptr);
    welcome->OpenVisualization();
    auto* website = qobject_cast<TfrmViewWebsite*>(w.ActiveContainer()->View());
    ASSERT_NE(website, nullptr);
    EXPECT_EQ(website->URL(), QStringLiteral("http://127.0.0.1:%1/").arg(server->port()));
}

// The saved layout: kinds registered under fixed ids, a location tree and
// a view about one object (which is not reopened).
class LayoutTest : public MainWindowTest
{
protected:
    // Registers two kinds under fixed ids: the recorder at position 5, and a location tree under
    // the location id that always starts in logical mode. The hook serves location views of any
    // mode.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        TViewHandler::instance().AddView({QStringLiteral("recorder"), QStringLiteral("Recorder"), QString(),
                                          QStringLiteral("utilities_terminal"), 5, [this] {
                                              // Restored recorders log into the fixture's list, so
                                              // the test can check which views received a message.
                                              return new TRecordingView(QStringLiteral("Recorder"), log);
                                          }});
        TViewHandler::instance().AddView({QString(kViewLocations), QStringLiteral("Location Tree"), QString(),
                                          QStringLiteral("applications_other"), 2,
                                          [] { return new TFakeLocationView(tvLogical); }});
        TMainExtensions::instance().LocationView = [](TTreeView mode) -> QWidget* {
            return new TFakeLocationView(mode);
        };
    }

    // A new window against the same server, as on a fresh start.
    TfrmMain& restart()
    {
        freshMirror();
        TfrmMain& w = startConsole({address()});
        EXPECT_TRUE(w.Connected());
        return w;
    }

    static QStringList viewIds(TfrmMain& w)
    {
        QStringList ids;
        for (TViewContainer* c : w.Containers())
            ids << c->ViewId();
        return ids;
    }

    // Opens the recorder through the scripted Add View dialog and returns the container that
    // became active.
    TViewContainer* openRecorder(TfrmMain& w)
    {
        TDialogScript::PushDialog([](QDialog& d) {
            static_cast<TfrmAddView&>(d).SelectId(QStringLiteral("recorder"));
            d.accept();
            return d.result();
        });
        w.CreateAddView();
        return w.ActiveContainer();
    }

    // The layout is kept as a "Layout" group in the user's native settings.
    static bool layoutSaved()
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Halvetra"));
        return settings.childGroups().contains(QStringLiteral("Layout"));
    }

    QStringList log;
};

// After closing, the welcome view, the location tree and the floating recorder come back with
// their dock names, order and arrangement. The object view of 5 is not reopened. The tree keeps
// its physical mode and stays active, because it was brought to the front last.
TEST_F(LayoutTest, ANewWindowRestoresTheViewsAndTheirArrangement)
{
    TfrmMain& w = connected();
    ASSERT_EQ(viewIds(w), QStringList{QString(kViewWelcome)});
    w.CreateLocationView(tvPhysical);
    TViewContainer* recorder = openRecorder(w);
    ASSERT_NE(recorder, nullptr);
    recorder->setFloating(true);
    w.DockView(new TObjectView(5));
    w.CreateLocationView(tvPhysical); // brings the tree to the front
    QStringList docks;
    for (TViewContainer* c : w.Containers())
        docks << c->objectName();
    // Closing the window is what saves the layout.
    ASSERT_TRUE(w.close());
    EXPECT_TRUE(layoutSaved());

    TfrmMain& again = restart();
    EXPECT_EQ(viewIds(again),
              (QStringList{QString(kViewWelcome), QString(kViewLocations), QStringLiteral("recorder")}));
    const QList<TViewContainer*> restored = again.Containers();
    ASSERT_EQ(restored.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(restored[i]->objectName(), docks[i]);
    auto* tree = dynamic_cast<ILocationView*>(restored[1]->View());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetTreeView(), tvPhysical);
    EXPECT_TRUE(again.tabifiedDockWidgets(restored[0]).contains(restored[1]));
    EXPECT_TRUE(restored[2]->isFloating());
    // Only the restored recorder logs, so the marker reached the views in their opening order
    // without extras.
    EXPECT_EQ(again.ActiveContainer(), restored[1]);
    // The restored views receive messages in the order they were opened.
    again.MessageSink(marker());
    EXPECT_EQ(log, QStringList{QStringLiteral("Recorder")});
    // Opening the tree of that mode again finds the restored one.
    again.CreateLocationView(tvPhysical);
    EXPECT_EQ(again.Containers().size(), 3);
}

// Resetting docks every view into the first container's group and removes the saved layout. The
// window is then left without closing, so nothing is saved again, and the next start shows only
// the default welcome view.
TEST_F(LayoutTest, ResetLayoutDocksEveryViewAndTheNextStartHasTheDefaults)
{
    TfrmMain& w = connected();
    openRecorder(w)->setFloating(true);
    w.CreateLocationView(tvList);
    ASSERT_TRUE(w.close());

    TfrmMain& again = restart();
    ASSERT_EQ(again.Containers().size(), 3);
    again.ResetLayout();
    const QList<TViewContainer*> all = again.Containers();
    for (TViewContainer* c : all)
        EXPECT_FALSE(c->isFloating()) << c->objectName().toStdString();
    EXPECT_EQ(again.tabifiedDockWidgets(all.first()).size(), all.size() - 1);
    EXPECT_FALSE(layoutSaved());

    // Gone without closing (the layout was not saved again): the defaults.
    TfrmMain& third = restart();
    EXPECT_EQ(viewIds(third), QStringList{QString(kViewWelcome)});
}

TEST_F(LayoutTest, ViewsAreFoundByIdNotByTitle)
{
    struct Case
    {
        const char* why;
        QStringList savedIds;
        QStringList opened;
    };
    // Saved entries carry a kind id and a dock name. Ids with no registered kind are dropped, and
    // if none remain the start views are used.
    const Case cases[] = {
        {"nothing saved: the start views", {}, {QString(kViewWelcome)}},
        {"a kind this build lacks is left out",
         {QStringLiteral("gone"), QStringLiteral("recorder")},
         {QStringLiteral("recorder")}},
        {"nothing restorable: the start views", {QStringLiteral("gone")}, {QString(kViewWelcome)}},
    };
    ASSERT_TRUE(startServer());
    // A translated title must not matter: the start finds the welcome view
    // by its id.
    std::vector<TView> kinds = TViewHandler::instance().Views();
    TViewHandler::instance().clear();
    // Each kind is copied by value, so the changed title does not alter the saved list.
    for (TView kind : kinds) {
        kind.Title = QStringLiteral("Übersetzt: ") + kind.Title;
        TViewHandler::instance().AddView(kind);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        {
            QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Halvetra"));
            settings.remove(QStringLiteral("Layout"));
            settings.beginGroup(QStringLiteral("Layout"));
            settings.beginWriteArray(QStringLiteral("Views"));
            for (int i = 0; i < c.savedIds.size(); ++i) {
                settings.setArrayIndex(i);
                settings.setValue(QStringLiteral("Id"), c.savedIds[i]);
                // Dock names follow the pattern dock_saved_<index>.
                settings.setValue(QStringLiteral("Dock"), QStringLiteral("dock_saved_%1").arg(i));
            }
            settings.endArray();
            settings.endGroup();
        }
        freshMirror();
        TfrmMain& w = startConsole({address()});
        ASSERT_TRUE(w.Connected());
        EXPECT_EQ(viewIds(w), c.opened);
    }
}
