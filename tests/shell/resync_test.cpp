// The console recovers a lost change stream by itself: with the location
// tree open, the server is killed, its data changed by another process and
// the server started again on the same address. The console reconnects, its
// mirror equals a fresh load, the tree keeps its expanded nodes and shows
// the changes, and views with unsaved edits of changed objects are named.
// The status bar tells which server, how, and how the stream is doing.
// The demo server's headers first: they use a name that Qt's headers define
// as a macro.
#include "demoserver/demo_server.h"

#include "core/mirror_resync.h"
#include "shell/connection_status_bar.h"
#include "shell/stream_recovery_bar.h"
#include "shell/view_container.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/mirror_compare.h"
#include "tree/location_tree.h"
#include "tree/register.h"
#include "tree/view_locations.h"

#include <QAbstractItemModelTester>
#include <QLabel>

namespace {

class ResyncTest : public ShellFixture
{
protected:
    TfrmViewLocations* tree(TfrmMain& w)
    {
        for (TViewContainer* c : w.Containers())
            if (auto* t = qobject_cast<TfrmViewLocations*>(c->View()))
                return t;
        return nullptr;
    }
    static bool expanded(TfrmViewLocations* t, THVTID id)
    {
        TLocationNode* node = t->model()->nodeOf(id);
        return node && t->tree()->isExpanded(t->model()->indexOf(node));
    }
    static void expand(TfrmViewLocations* t, THVTID id)
    {
        TLocationNode* node = t->model()->nodeOf(id);
        ASSERT_NE(node, nullptr) << id;
        t->tree()->expand(t->model()->indexOf(node));
    }
    static QString shownName(TfrmViewLocations* t, THVTID id)
    {
        TLocationNode* node = t->model()->nodeOf(id);
        return node ? t->model()->cellText(node, 0) : QString();
    }
};

} // namespace

TEST_F(ResyncTest, KilledServerWithChangedDataComesBackInSyncAndTheTreeKeepsItsState)
{
    RegisterTreeViews();
    QTemporaryDir data;
    const QStringList dataArgs{QStringLiteral("--data"), data.path()};
    ASSERT_TRUE(startServer(QStringList{QStringLiteral("--demo")} + dataArgs));
    const int port = server->port();
    TfrmMain& w = startConsole({address(), QStringLiteral("/locationview")});
    ASSERT_TRUE(w.Connected());
    ASSERT_NE(w.Resync(), nullptr);
    w.Resync()->SetDelays(100, 400);
    w.show();
    TfrmViewLocations* t = tree(w);
    ASSERT_NE(t, nullptr);
    QAbstractItemModelTester tester(t->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);

    // A category two levels deep with objects in it: the tree shows it open.
    const int outer = CallRPC(QStringLiteral("HVT_CreateCategory")).get<int>();
    const int inner = CallRPC(QStringLiteral("HVT_CreateCategory")).get<int>();
    CallRPC(QStringLiteral("HVT_SetParent"), {inner, outer});
    const int kept = CallRPC(QStringLiteral("HVT_CreateVariable"), {vtInteger}).get<int>();
    const int removed = CallRPC(QStringLiteral("HVT_CreateVariable"), {vtBoolean}).get<int>();
    CallRPC(QStringLiteral("HVT_SetParent"), {kept, inner});
    CallRPC(QStringLiteral("HVT_SetParent"), {removed, inner});
    CallRPC(QStringLiteral("HVT_SetName"), {kept, "Temperatur"});
    ASSERT_TRUE(WaitFor([&] {
        const THVTObject* o = proxy->GetObject(THVTID(removed));
        return o && o->ParentID == inner && shownName(t, THVTID(kept)) == QStringLiteral("Temperatur");
    }));
    expand(t, THVTID(outer));
    expand(t, THVTID(inner));
    t->selectIds({THVTID(kept)});
    auto selectedIds = [t] {
        std::vector<THVTID> ids;
        for (TLocationNode* node : t->selectedNodes())
            ids.push_back(node->id);
        return ids;
    };
    ASSERT_EQ(selectedIds(), std::vector<THVTID>{THVTID(kept)});

    // Views with unsaved edits of objects that will change or go.
    auto* renamedView = new TObjectView(THVTID(kept), QStringLiteral("Edits of Temperatur"), otVariable);
    renamedView->Modified = true;
    w.DockView(renamedView);
    auto* goneView = new TObjectView(THVTID(removed), QStringLiteral("Edits of the removed one"), otVariable);
    goneView->Modified = true;
    w.DockView(goneView);

    server->kill();
    ASSERT_TRUE(WaitFor([&] { return w.pSnapshotReaderDied->isVisibleTo(&w); }, 15000));
    ASSERT_TRUE(WaitFor([&] { return w.pStreamRecovery->isVisibleTo(&w); }));
    EXPECT_TRUE(w.pStreamRecovery->Text().contains(QStringLiteral("Reason:")))
        << w.pStreamRecovery->Text().toStdString();
    // The information box of the lost stream came first, as before.
    EXPECT_TRUE(WaitFor([&] {
        return boxTexts().join(QString()).contains(
            QStringLiteral("Connection to the Halvetra server was interrupted"));
    }));

    // Meanwhile another process adds, renames and removes objects.
    int added = 0;
    {
        demo::ServerConfig config;
        config.dataDir = data.path().toStdString();
        config.phpBinary = "/nonexistent/php";
        demo::DemoServer other(config);
        other.call("HVT_SetName", {kept, "Vorlauftemperatur"});
        other.call("HVT_DeleteVariable", {removed});
        added = other.call("HVT_CreateCategory").get<int>();
        other.call("HVT_SetParent", {added, inner});
        other.call("HVT_SetName", {added, "Neu"});
    }
    int synced = 0;
    QObject::connect(w.Resync(), &TMirrorResync::Synced, &w, [&] { ++synced; });
    server = std::make_unique<DemoServerProcess>(
        dataArgs + QStringList{QStringLiteral("--port"), QString::number(port)});
    ASSERT_TRUE(server->start()) << server->errorString().toStdString();
    ASSERT_TRUE(WaitFor([&] { return synced == 1; }, 30000)) << w.Resync()->Reason().toStdString();

    // The mirror is what a fresh load gives.
    {
        const std::string text = CallRPC(QStringLiteral("HVT_GetSnapshot")).get<std::string>();
        THVTSOAPProxy fresh;
        fresh.LoadSnapshotText(text.data(), text.size());
        mirror_compare::expectSameMirror(*proxy, fresh);
    }
    // The tree shows the changes where they happened and kept its state.
    EXPECT_TRUE(expanded(t, THVTID(outer)));
    EXPECT_TRUE(expanded(t, THVTID(inner)));
    EXPECT_EQ(shownName(t, THVTID(kept)), QStringLiteral("Vorlauftemperatur"));
    EXPECT_EQ(t->model()->nodeOf(THVTID(removed)), nullptr);
    ASSERT_NE(t->model()->nodeOf(THVTID(added)), nullptr);
    EXPECT_EQ(t->model()->nodeOf(THVTID(added))->parent, t->model()->nodeOf(THVTID(inner)));
    EXPECT_EQ(selectedIds(), std::vector<THVTID>{THVTID(kept)});

    // The banner goes; the edits of the renamed object are kept and named,
    // the view of the deleted one closed as on a live message.
    EXPECT_FALSE(w.pSnapshotReaderDied->isVisibleTo(&w));
    EXPECT_TRUE(w.ContainerOf(renamedView));
    EXPECT_TRUE(renamedView->Modified);
    EXPECT_EQ(w.ContainerOf(goneView), nullptr);
    const QStringList clashes = w.pStreamRecovery->Clashes();
    ASSERT_EQ(clashes.size(), 2) << clashes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(
        clashes.filter(QStringLiteral("Edits of Temperatur")).first().contains(QStringLiteral("kept")));
    EXPECT_TRUE(clashes.filter(QStringLiteral("removed one")).first().contains(QStringLiteral("deleted")));
    EXPECT_TRUE(w.pStreamRecovery->isVisibleTo(&w));
    w.pStreamRecovery->Dismiss();
    EXPECT_FALSE(w.pStreamRecovery->isVisibleTo(&w));

    // The stream is live again from the fresh position.
    CallRPC(QStringLiteral("HVT_SetName"), {inner, "Heizung"});
    EXPECT_TRUE(WaitFor([&] { return shownName(t, THVTID(inner)) == QStringLiteral("Heizung"); }));
    EXPECT_TRUE(WaitFor([&] { return w.sbConnection->lblStream->text() == QStringLiteral("Live"); }));
}

TEST_F(ResyncTest, RetryNowAndTheRestartStayInTheBanner)
{
    ASSERT_TRUE(startServer({QStringLiteral("--demo")}));
    TfrmMain& w = startConsole({address()});
    ASSERT_TRUE(w.Connected());
    w.Resync()->SetDelays(60000, 60000); // only "Retry now" makes an attempt here
    server->kill();
    ASSERT_TRUE(WaitFor([&] { return w.Resync()->State() == TMirrorResync::TState::Waiting; }, 15000));
    EXPECT_TRUE(w.pStreamRecovery->Text().contains(QStringLiteral("Retry now")));
    EXPECT_TRUE(WaitFor(
        [&] { return w.sbConnection->lblStream->text().startsWith(QStringLiteral("Reconnecting")); }));

    auto* status = w.pStreamRecovery->findChild<QLabel*>(QStringLiteral("lblRecoveryStatus"));
    ASSERT_NE(status, nullptr);
    Q_EMIT status->linkActivated(QStringLiteral("retry"));
    EXPECT_TRUE(WaitFor([&] {
        return w.Resync()->Attempts() == 1 && w.Resync()->State() == TMirrorResync::TState::Waiting;
    }));
    EXPECT_EQ(w.Resync()->CurrentDelayMs(), 60000);

    // The restart is still the banner's click (after the box of the lost
    // stream, which must not take the answer meant for the question).
    ASSERT_TRUE(WaitFor([&] {
        return boxTexts().join(QString()).contains(
            QStringLiteral("Connection to the Halvetra server was interrupted"));
    }));
    TDialogScript::PushAnswer(QMessageBox::Yes);
    w.SnapshotReaderDiedClicked();
    EXPECT_EQ(started.size(), 1);
    EXPECT_TRUE(TerminationRequested());
}

TEST_F(ResyncTest, StatusBarNamesTheServerAndHowItIsReached)
{
    ASSERT_TRUE(startServer({QStringLiteral("--demo")}));
    TfrmMain& w = startConsole({address()});
    ASSERT_TRUE(w.Connected());
    TConnectionStatusBar* bar = w.sbConnection;
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisibleTo(&w));
    const QString where = QStringLiteral("%1:%2").arg(server->host()).arg(server->port());
    EXPECT_TRUE(bar->lblServer->text().contains(where)) << bar->lblServer->text().toStdString();
    EXPECT_EQ(bar->lblSecurity->text(), QStringLiteral("Plain HTTP"));
    EXPECT_TRUE(WaitFor([&] { return bar->lblLatency->text().contains(QStringLiteral(" ms")); }))
        << bar->lblLatency->text().toStdString();
    EXPECT_EQ(bar->lblStream->text(), QStringLiteral("Live"));

    // A stored server's name, over TLS with its certificate pinned.
    freshMirror();
    ASSERT_TRUE(startServer({QStringLiteral("--demo"), QStringLiteral("--tls")}));
    TServerEntry entry;
    entry.name = QStringLiteral("Ferienhaus");
    entry.host = server->host();
    entry.port = server->port();
    entry.useSSL = true;
    entry.certificateSha256 = server->certificateSha256();
    servers->AddServer(entry, QString());
    TfrmMain& pinned = startConsole({address()});
    ASSERT_TRUE(pinned.Connected()) << boxTexts().join(QLatin1Char('\n')).toStdString();
    bar = pinned.sbConnection;
    EXPECT_TRUE(bar->lblServer->text().startsWith(QStringLiteral("Ferienhaus")))
        << bar->lblServer->text().toStdString();
    EXPECT_EQ(bar->lblSecurity->text(), QStringLiteral("TLS pinned"));
    QString tip = bar->lblSecurity->toolTip();
    EXPECT_TRUE(tip.remove(QLatin1Char(':')).contains(server->certificateSha256().toUpper()))
        << tip.toStdString();
}
