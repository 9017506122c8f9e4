// The stream keeps a client's copy right: after random sequences of
// operations, a copy made from the first snapshot plus every change record
// equals a fresh snapshot. The journal keeps the saved state right: a server
// started on the files a crash would leave holds what the live one holds.
#include "demoserver/demo_server.h"
#include "tests/demoserver/mirror_replayer.h"
#include "tests/demoserver/random_client.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <unistd.h>

using demo::DemoServer;
using demo::RpcError;
using demo::ServerConfig;
using demo_test::RandomClient;
using nlohmann::json;

namespace {

json snapshot(DemoServer& server)
{
    return json::parse(server.call("HVT_GetSnapshot").get<std::string>());
}

// Children per object as the fresh snapshot's parents say.
std::map<int, std::set<int>> childrenOf(const json& document)
{
    std::map<int, std::set<int>> out;
    for (const auto& [key, entry] : document["objects"].items()) {
        int id = std::stoi(key.substr(2));
        if (id != 0)
            out[entry["parentID"].get<int>()].insert(id);
    }
    return out;
}

void expectSameChildren(const std::map<int, std::set<int>>& a, const std::map<int, std::set<int>>& b)
{
    auto nonEmpty = [](const std::map<int, std::set<int>>& m) {
        std::map<int, std::set<int>> out;
        for (const auto& [k, v] : m)
            if (!v.empty())
                out[k] = v;
        return out;
    };
    EXPECT_EQ(nonEmpty(a), nonEmpty(b));
}

class ReplayInvariant : public ::testing::TestWithParam<uint64_t>
{
};

} // namespace

TEST_P(ReplayInvariant, SnapshotPlusStreamEqualsFreshSnapshot)
{
    ServerConfig config;
    config.seed = GetParam();
    config.seedGiven = true;
    config.phpBinary = "/nonexistent/php"; // keeps syntax checks out of the stream's timing
    config.demo = GetParam() % 2 == 0;
    config.testMethods = true;
    DemoServer server(config);

    const json first = snapshot(server);
    MirrorReplayer mirror(first);
    RandomClient client(server, GetParam() * 7919);
    int accepted = 0;
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 60; ++i)
            accepted += client.step() ? 1 : 0;
        if (round == 2) { // a burst between ordinary changes, in one poll with them
            server.call("HVT_CreateVariable", {vtInteger});
            server.call("DEMO_EmitBurst", {3000, 7});
        }
        // Poll like a client: everything after the position it knows.
        mirror.applyAll(server.call("HVT_GetSnapshotChanges", {mirror.position()}));
        const json fresh = snapshot(server);
        const json copy = mirror.document();
        // On a difference, show only what differs (the documents are large).
        ASSERT_EQ(copy["objects"], fresh["objects"])
            << "round " << round << ": " << json::diff(copy["objects"], fresh["objects"]).dump();
        ASSERT_EQ(copy["profiles"], fresh["profiles"])
            << "round " << round << ": " << json::diff(copy["profiles"], fresh["profiles"]).dump();
        ASSERT_EQ(mirror.position(), fresh["timestamp"].get<uint32_t>());
        expectSameChildren(mirror.children(), childrenOf(fresh));
    }
    // The sequences must exercise the server, not only its refusals.
    EXPECT_GT(accepted, 150);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ReplayInvariant, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

namespace {

json stateFileOf(const std::string& folder)
{
    std::ifstream in(folder + "/settings.json");
    json state = json::parse(in);
    state.erase("journal"); // the generation differs by design
    return state;
}

} // namespace

TEST_P(ReplayInvariant, StateFilePlusJournalEqualsTheLiveState)
{
    namespace fs = std::filesystem;
    const fs::path work = fs::temp_directory_path() /
                          ("hvt-journal-" + std::to_string(::getpid()) + "-" + std::to_string(GetParam()));
    fs::remove_all(work);
    ServerConfig config;
    config.seed = GetParam();
    config.seedGiven = true;
    config.phpBinary = "/nonexistent/php";
    config.demo = GetParam() % 2 == 0;
    config.dataDir = (work / "live").string();
    DemoServer server(config);
    RandomClient client(server, GetParam() * 104729);
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 50; ++i)
            client.step();
        if (round == 1)
            server.saveNow(); // a fold in between: the journal starts a new generation
        // The files as a crash now would leave them (every answered call is on disk).
        const fs::path crashed = work / ("crashed" + std::to_string(round));
        fs::copy(config.dataDir, crashed, fs::copy_options::recursive);
        ServerConfig again = config;
        again.dataDir = crashed.string();
        DemoServer restarted(again); // replays the journal and folds it in
        server.saveNow();
        ASSERT_EQ(stateFileOf(crashed.string()), stateFileOf(config.dataDir))
            << "round " << round << ": "
            << json::diff(stateFileOf(crashed.string()), stateFileOf(config.dataDir)).dump();
    }
    fs::remove_all(work);
}
