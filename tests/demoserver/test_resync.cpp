// Re-sync of the console's mirror after a lost change stream: the difference
// from a fresh snapshot, applied as messages, leaves the mirror equal to a
// fresh load whatever happened in between; the recovery retries with a
// growing delay and, once the server is back, brings the mirror in line and
// lets the change reader go on.
#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "core/mirror_diff.h"
#include "core/mirror_resync.h"
#include "tests/demoserver/random_client.h"
#include "tests/support/demo_server_process.h"
#include "tests/support/mirror_compare.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

using demo::DemoServer;
using demo::ServerConfig;
using mirror_compare::expectSameMirror;
using nlohmann::json;

namespace {

// Counts the typed events a diff causes and checks that every one of them
// finds the mirror in a state a view can follow.
class TEventCheck : public IMirrorListener
{
public:
    explicit TEventCheck(THVTSOAPProxy& proxy) : fProxy(proxy) {}
    void objectAdded(THVTID id) override
    {
        ++added;
        EXPECT_NE(fProxy.GetObject(id), nullptr);
    }
    void objectRemoved(THVTID id, THVTID) override
    {
        ++removed;
        EXPECT_EQ(fProxy.GetObject(id), nullptr);
        // Nothing is left below a removed object: a view drops its subtree.
        for (const auto& o : fProxy.ObjectList)
            if (o && o->ObjectID != 0) {
                EXPECT_NE(o->ParentID, id) << "object " << o->ObjectID << " left below " << id;
            }
    }
    void parentChanged(const TMirrorMove& move) override
    {
        ++moved;
        // Never a cycle: the walk up from the new place reaches the root.
        THVTID at = move.newParent;
        for (int depth = 0; at != 0 && depth < 70000; ++depth) {
            ASSERT_NE(at, move.id) << "object " << move.id << " below itself";
            const THVTObject* o = fProxy.GetObject(at);
            if (!o)
                break;
            at = o->ParentID;
        }
    }
    int added = 0, removed = 0, moved = 0;

private:
    THVTSOAPProxy& fProxy;
};

void load(THVTSOAPProxy& mirror, const std::string& text)
{
    if (mirror.ObjectsLoaded())
        mirror.UnloadSnapshot();
    mirror.LoadSnapshotText(text.data(), text.size());
}

// Brings `mirror` to `text` through a diff and checks the result; returns
// the number of messages it took.
size_t resyncTo(THVTSOAPProxy& mirror, const std::string& text)
{
    THVTSOAPProxy fresh;
    load(fresh, text);
    const TMirrorDiff diff = ComputeMirrorDiff(mirror, fresh);
    TEventCheck check(mirror);
    mirror.AddChangeListener(&check);
    ApplyMirrorDiff(mirror, diff);
    mirror.RemoveChangeListener(&check);
    EXPECT_EQ(check.added, int(diff.Added.size()));
    EXPECT_EQ(check.removed, int(diff.Removed.size()));
    expectSameMirror(mirror, fresh);
    // Nothing is left to do: the comparison sees every field it changed.
    EXPECT_TRUE(ComputeMirrorDiff(mirror, fresh).IsEmpty());
    EXPECT_EQ(diff.Position, fresh.SnapshotTimestamp());
    return diff.Messages.size() + diff.VariableLocks.size() + diff.ProfileReadOnly.size();
}

std::string snapshotText(DemoServer& server)
{
    return server.call("HVT_GetSnapshot").get<std::string>();
}

class ResyncAfterRandomSessions : public ::testing::TestWithParam<uint64_t>
{
};

} // namespace

// Whatever a session did while the stream was lost, the diff brings a mirror
// of the old state to the new one.
TEST_P(ResyncAfterRandomSessions, DiffLeavesTheMirrorEqualToAFreshLoad)
{
    ServerConfig config;
    config.seed = GetParam();
    config.seedGiven = true;
    config.phpBinary = "/nonexistent/php";
    config.demo = GetParam() % 2 == 1;
    config.testMethods = true;
    DemoServer server(config);
    demo_test::RandomClient client(server, GetParam() * 104729);

    THVTSOAPProxy mirror;
    load(mirror, snapshotText(server));
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 80; ++i)
            client.step();
        SCOPED_TRACE("round " + std::to_string(round));
        resyncTo(mirror, snapshotText(server));
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ResyncAfterRandomSessions, ::testing::Values(1u, 2u, 3u, 4u));

// What no random session of the server's own calls makes: an id given to an
// object of another kind, a parent deleted while its child lives on, parents
// swapped, fields that no message carries, a profile re-typed.
TEST(ResyncDiff, CasesNoMessageSequenceOfTheServerMakes)
{
    ServerConfig config;
    config.seed = 5;
    config.seedGiven = true;
    config.phpBinary = "/nonexistent/php";
    config.demo = true;
    DemoServer server(config);
    const json base = json::parse(snapshotText(server));

    auto key = [](int id) { return "ID" + std::to_string(id); };
    auto firstOf = [&](const json& doc, int type) {
        for (const auto& [k, o] : doc["objects"].items())
            if (o["type"] == type && k != key(0))
                return std::stoi(k.substr(2));
        return -1;
    };
    // A category with a child, for the parent cases.
    auto withParent = [&](const json& doc) {
        for (const auto& [k, o] : doc["objects"].items())
            if (o["parentID"] != 0 && doc["objects"].contains(key(o["parentID"].get<int>())))
                return std::make_pair(o["parentID"].get<int>(), std::stoi(k.substr(2)));
        return std::make_pair(-1, -1);
    };

    struct TCase
    {
        const char* why;
        std::function<void(json&)> change;
    };
    const std::vector<TCase> cases = {
        {"a variable's id now names a script",
         [&](json& d) {
             const int v = firstOf(d, otVariable);
             json& o = d["objects"][key(v)];
             o["type"] = otScript;
             o["name"] = "Reused";
             o["data"] = {{"type", 0}, {"lastExecute", 7}, {"isBroken", true}, {"file", "x.php"}};
         }},
        {"a parent deleted, its child moved to the root",
         [&](json& d) {
             const auto [parent, child] = withParent(d);
             for (auto& [k, o] : d["objects"].items())
                 if (o["parentID"] == parent)
                     o["parentID"] = 0;
             d["objects"].erase(key(parent));
             (void)child;
         }},
        {"parent and child swap places",
         [&](json& d) {
             const auto [parent, child] = withParent(d);
             const int grand = d["objects"][key(parent)]["parentID"];
             d["objects"][key(child)]["parentID"] = grand;
             d["objects"][key(parent)]["parentID"] = child;
         }},
        {"a new subtree two levels deep",
         [&](json& d) {
             json cat = d["objects"][key(0)];
             cat["parentID"] = 0;
             cat["name"] = "Neu";
             d["objects"][key(60001)] = cat;
             cat["parentID"] = 60001;
             cat["name"] = "Darunter";
             d["objects"][key(60002)] = cat;
             json var = d["objects"][key(firstOf(d, otVariable))];
             var["parentID"] = 60002;
             d["objects"][key(60003)] = var;
         }},
        {"a variable locked, a profile made read-only and re-typed",
         [&](json& d) {
             json& v = d["objects"][key(firstOf(d, otVariable))]["data"];
             v["isLocked"] = !v["isLocked"].get<bool>();
             auto it = d["profiles"].begin();
             (*it)["readOnly"] = !(*it)["readOnly"].get<bool>();
             ++it;
             (*it)["type"] = ((*it)["type"].get<int>() + 1) % 4;
             (*it)["associations"] = json::array();
         }},
        {"an event's trigger value changes kind, 1 to 1.0",
         [&](json& d) {
             for (auto& [k, o] : d["objects"].items())
                 if (o["type"] == otEvent && o["data"]["type"] == etTrigger) {
                     o["data"]["triggerValue"] = 1;
                     return;
                 }
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.why);
        json changed = base;
        c.change(changed);
        THVTSOAPProxy mirror;
        load(mirror, base.dump());
        EXPECT_GT(resyncTo(mirror, changed.dump()), 0u);
        // And back again.
        EXPECT_GT(resyncTo(mirror, base.dump()), 0u);
    }
}

// --- the recovery against a real server process ---------------------------------

namespace {

bool waitUntil(const std::function<bool()>& done, int ms = 20000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

void loadFresh(THVTSOAPProxy& fresh)
{
    const std::string text = CallRPC(QStringLiteral("HVT_GetSnapshot")).get<std::string>();
    fresh.LoadSnapshotText(text.data(), text.size());
}

} // namespace

TEST(MirrorResync, RetriesWithADoublingDelayUpToTheLargest)
{
    DemoServerProcess server({QStringLiteral("--demo")});
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    InitializeRPC(server.host(), server.port(), false, 0, QString(), QString(), QString());
    THVTSOAPProxy mirror;
    mirror.LoadSnapshot();
    server.kill();

    TMirrorResync resync(&mirror);
    QStringList errors;
    QObject::connect(&resync, &TMirrorResync::AttemptFailed, &resync,
                     [&](const QString& error) { errors << error; });
    resync.Begin(QStringLiteral("the stream ended"));
    EXPECT_EQ(resync.State(), TMirrorResync::TState::Waiting);
    EXPECT_EQ(resync.Reason(), QStringLiteral("the stream ended"));
    EXPECT_EQ(resync.CurrentDelayMs(), 1000);
    EXPECT_LE(resync.RemainingMs(), 1000);
    std::vector<int> delays;
    for (int i = 0; i < 6; ++i) {
        resync.RetryNow();
        ASSERT_TRUE(waitUntil([&] { return errors.size() == i + 1; })) << i;
        delays.push_back(resync.CurrentDelayMs());
        EXPECT_EQ(resync.State(), TMirrorResync::TState::Waiting);
    }
    EXPECT_EQ(delays, (std::vector<int>{2000, 4000, 8000, 16000, 30000, 30000}));
    EXPECT_EQ(resync.Reason(), errors.last()); // the banner shows the latest reason
    EXPECT_EQ(resync.Attempts(), 6);
    resync.Stop();
    EXPECT_EQ(resync.State(), TMirrorResync::TState::Idle);
}

// The console's case: the server goes away, its data changes meanwhile
// (another process adds, renames, moves and removes objects), it comes back
// on the same address; the mirror ends equal to a fresh load and the reader
// follows the stream from there.
TEST(MirrorResync, ServerRestartWithChangedDataEndsInSync)
{
    QTemporaryDir data;
    const QStringList dataArgs{QStringLiteral("--data"), data.path()};
    auto first = std::make_unique<DemoServerProcess>(QStringList{QStringLiteral("--demo")} + dataArgs);
    ASSERT_TRUE(first->start()) << first->errorString().toStdString();
    const int port = first->port();
    InitializeRPC(first->host(), port, false, 0, QString(), QString(), QString());

    THVTSOAPProxy mirror;
    mirror.SetPollInterval(50);
    TMirrorResync resync(&mirror);
    resync.SetDelays(100, 400);
    mirror.OnSnapshotChangesDied = [&](THVTSOAPProxy* p) { resync.Begin(p->LastReaderError()); };
    int synced = 0;
    QObject::connect(&resync, &TMirrorResync::Synced, &resync, [&] { ++synced; });
    mirror.LoadAll();
    const int category = CallRPC(QStringLiteral("HVT_CreateCategory")).get<int>();
    const int variable = CallRPC(QStringLiteral("HVT_CreateVariable"), {vtInteger}).get<int>();
    CallRPC(QStringLiteral("HVT_SetParent"), {variable, category});
    ASSERT_TRUE(waitUntil([&] { return mirror.GetObject(THVTID(variable)) != nullptr; }));

    first->kill();
    ASSERT_TRUE(waitUntil([&] { return resync.State() != TMirrorResync::TState::Idle; }));
    EXPECT_FALSE(resync.Reason().isEmpty());

    // Another process works on the same data while the console cannot see it.
    {
        ServerConfig config;
        config.dataDir = data.path().toStdString();
        config.phpBinary = "/nonexistent/php";
        DemoServer other(config);
        other.call("HVT_SetName", {category, "Umbenannt"});
        other.call("HVT_DeleteVariable", {variable});
        const int added = other.call("HVT_CreateCategory").get<int>();
        other.call("HVT_SetParent", {added, category});
        other.call("HVT_SetName", {added, "Neu hinzugefügt"});
    }

    DemoServerProcess again(dataArgs + QStringList{QStringLiteral("--port"), QString::number(port)});
    ASSERT_TRUE(again.start()) << again.errorString().toStdString();
    ASSERT_TRUE(waitUntil([&] { return synced == 1; }, 30000)) << resync.Reason().toStdString();
    EXPECT_TRUE(mirror.ChangesReaderRunning());
    EXPECT_TRUE(mirror.LastReaderError().isEmpty());
    EXPECT_EQ(mirror.GetObject(THVTID(category))->ObjectName, QStringLiteral("Umbenannt"));
    EXPECT_EQ(mirror.GetObject(THVTID(variable)), nullptr);
    EXPECT_EQ(resync.LastDiff().Removed, std::vector<THVTID>{THVTID(variable)});
    ASSERT_EQ(resync.LastDiff().Added.size(), 1u);
    {
        THVTSOAPProxy fresh;
        loadFresh(fresh);
        expectSameMirror(mirror, fresh);
    }

    // The reader goes on from the fresh snapshot's position.
    CallRPC(QStringLiteral("HVT_SetName"), {category, "Live again"});
    ASSERT_TRUE(waitUntil(
        [&] { return mirror.GetObject(THVTID(category))->ObjectName == QStringLiteral("Live again"); }));
    mirror.OnSnapshotChangesDied = nullptr;
    mirror.StopChangesReader();
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
