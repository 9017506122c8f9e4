// The stream keeps a client's copy right: after random sequences of
// operations, a copy made from the first snapshot plus every change record
// equals a fresh snapshot. The journal keeps the saved state right: a server
// started on the files a crash would leave holds what the live one holds.
#include "demoserver/demo_server.h"
#include "tests/demoserver/mirror_replayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <unistd.h>

using demo::DemoServer;
using demo::RpcError;
using demo::ServerConfig;
using nlohmann::json;

namespace {

class RandomClient
{
public:
    RandomClient(DemoServer& server, uint64_t seed) : m_server(server), m_random(seed) {}

    // Runs one random operation; returns false when the server refused it.
    bool step()
    {
        try {
            operation();
            return true;
        } catch (const RpcError&) {
            return false;
        }
    }

private:
    int pick(int n) { return static_cast<int>(m_random() % static_cast<uint64_t>(n)); }
    bool coin() { return pick(2) == 0; }

    json objectsOfType(int type)
    {
        json ids = json::array();
        for (const auto& id : m_server.call("HVT_GetObjectList")) {
            if (type < 0 || m_server.call("HVT_GetObject", {id})["ObjectType"] == type)
                ids.push_back(id);
        }
        return ids;
    }
    int any(int type = -1)
    {
        json ids = objectsOfType(type);
        if (ids.empty())
            return type == otCategory ? 0 : 1; // 1 never exists: the call fails
        return ids[static_cast<size_t>(pick(static_cast<int>(ids.size())))].get<int>();
    }
    std::string text()
    {
        static const char* words[] = {"Lamp",        "Küche", "x\"y",     "",
                                      "Line\nbreak", "日本",  "Tab\tbed", "back\\slash"};
        return words[pick(8)];
    }

    void operation()
    {
        auto& s = m_server;
        switch (pick(38)) {
        case 0:
            s.call("HVT_CreateCategory");
            break;
        case 1:
            s.call("HVT_CreateVariable", {pick(4)});
            break;
        case 2:
            s.call("HVT_CreateScript", {0});
            break;
        case 3:
            s.call("HVT_CreateEvent", {pick(3)});
            break;
        case 4:
            s.call("HVT_CreateMedia", {pick(6)});
            break;
        case 5:
            s.call("HVT_CreateLink");
            break;
        case 6: {
            static const char* modules[] = {demo::modid::DemoLight, demo::modid::DemoGateway,
                                            demo::modid::SerialPort, demo::modid::DemoSensor,
                                            demo::modid::DemoConfigurator};
            s.call("HVT_CreateInstance", {modules[pick(5)]});
            break;
        }
        case 7:
            s.call("HVT_SetParent", {any(), any(coin() ? otCategory : -1)});
            break;
        case 8:
            s.call("HVT_SetName", {any(), text()});
            break;
        case 9:
            s.call("HVT_SetInfo", {any(), text()});
            break;
        case 10:
            s.call("HVT_SetIcon", {any(), coin() ? "Bulb" : ""});
            break;
        case 11:
            s.call("HVT_SetPosition", {any(), pick(5)});
            break;
        case 12:
            s.call("HVT_SetHidden", {any(), coin()});
            break;
        case 13:
            s.call("HVT_SetDisabled", {any(), coin()});
            break;
        case 14: {
            static const char* kinds[] = {"HVT_DeleteCategory", "HVT_DeleteInstance", "HVT_DeleteVariable",
                                          "HVT_DeleteScript",   "HVT_DeleteEvent",    "HVT_DeleteMedia",
                                          "HVT_DeleteLink"};
            int type = pick(7);
            int id = any(type);
            if (type == otScript || type == otMedia)
                s.call(kinds[type], {id, coin()});
            else
                s.call(kinds[type], {id});
            break;
        }
        case 15: {
            int v = any(otVariable);
            switch (pick(4)) {
            case 0:
                s.call("SetValueBoolean", {v, coin()});
                break;
            case 1:
                s.call("SetValueInteger", {v, pick(3)});
                break;
            case 2:
                s.call("SetValueFloat", {v, pick(3) * 0.5});
                break;
            default:
                s.call("SetValueString", {v, text()});
            }
            break;
        }
        case 16:
            s.call("SetValue", {any(otVariable), pick(3)});
            break;
        case 17: {
            static const char* profiles[] = {"",        "~Switch", "~Intensity.100", "~Temperature",
                                             "~String", "Mine"};
            s.call("HVT_SetVariableCustomProfile", {any(otVariable), profiles[pick(6)]});
            break;
        }
        case 18:
            s.call("HVT_SetVariableCustomAction", {any(otVariable), coin() ? pick(2) : any(otScript)});
            break;
        case 19:
            s.call("HVT_SetLinkTargetID", {any(otLink), any()});
            break;
        case 20: {
            int m = any(otMedia);
            if (coin())
                s.call("HVT_SetMediaFile", {m, coin() ? "media\\a.png" : "http://192.0.2.1/cam"});
            else
                s.call("HVT_SetMediaContent", {m, coin() ? "aGVsbG8=" : ""});
            break;
        }
        case 21: {
            int e = any(otEvent);
            s.call("HVT_SetEventActive", {e, coin()});
            s.call("HVT_SetEventScript", {e, text()});
            break;
        }
        case 22: {
            int e = any(otEvent);
            s.call("HVT_SetEventTrigger", {e, pick(5), any(otVariable)});
            s.call("HVT_SetEventTriggerValue", {e, coin() ? json(pick(9)) : json(2.5)});
            s.call("HVT_SetEventTriggerSubsequentExecution", {e, coin()});
            break;
        }
        case 23: {
            int e = any(otEvent);
            s.call("HVT_SetEventCyclic", {e, pick(6), pick(3), pick(3), 0, pick(5), pick(10)});
            s.call("HVT_SetEventCyclicDateFrom", {e, 1 + pick(28), 1 + pick(12), 2024});
            s.call("HVT_SetEventCyclicTimeTo", {e, pick(24), pick(60), 0});
            break;
        }
        case 24: {
            int e = any(otEvent);
            int c = pick(3);
            s.call("HVT_SetEventCondition", {e, c, coin() ? 0 : -1, pick(4)});
            break;
        }
        case 25: {
            int e = any(otEvent);
            int c = pick(3);
            switch (pick(3)) {
            case 0:
                s.call("HVT_SetEventConditionVariableRule", {e, c, pick(3), coin() ? any(otVariable) : 0,
                                                             pick(6), coin() ? json(true) : json(1.5)});
                break;
            case 1:
                s.call("HVT_SetEventConditionDateRule",
                       {e, c, pick(3), pick(6), coin() ? 1 : -1, coin() ? 2 : -1, coin() ? 2025 : -1});
                break;
            default:
                if (coin())
                    s.call("HVT_SetEventConditionTimeRule", {e, c, pick(3), pick(6), pick(24), pick(60), 0});
                else
                    s.call("HVT_SetEventConditionTimeRule", {e, c, pick(3), 0, -1, -1, -1});
            }
            break;
        }
        case 26: {
            int e = any(otEvent);
            int a = 1 + pick(3);
            s.call("HVT_SetEventScheduleAction",
                   {e, a, coin() ? "" : "State " + std::to_string(a), pick(0xFFFFFF), text()});
            break;
        }
        case 27: {
            int e = any(otEvent);
            int g = pick(3);
            if (coin())
                s.call("HVT_SetEventScheduleGroup", {e, g, pick(128)});
            else
                s.call("HVT_SetEventScheduleGroupPoint",
                       {e, g, pick(3), coin() ? -1 : pick(24), pick(60), 0, 1 + pick(3)});
            break;
        }
        case 28: {
            int i = any(otInstance);
            int p = any(otInstance);
            if (coin())
                s.call("HVT_ConnectInstance", {i, p});
            else
                s.call("HVT_DisconnectInstance", {i});
            break;
        }
        case 29: {
            int i = any(otInstance);
            switch (pick(4)) {
            case 0:
                s.call("HVT_SetProperty", {i, "Address", pick(50)});
                break;
            case 1:
                s.call("HVT_SetProperty", {i, "Open", coin()});
                break;
            case 2:
                s.call("HVT_ApplyChanges", {i});
                break;
            default:
                s.call("HVT_ResetChanges", {i});
            }
            break;
        }
        case 30:
            s.call("HVT_CreateVariableProfile", {coin() ? "Mine" : "Yours", pick(4)});
            break;
        case 31:
            switch (pick(5)) {
            case 0:
                s.call("HVT_SetVariableProfileText", {"Mine", text(), " °C"});
                break;
            case 1:
                s.call("HVT_SetVariableProfileValues", {"Mine", 0.0, 10.0 + pick(3), 0.5});
                break;
            case 2:
                s.call("HVT_SetVariableProfileDigits", {"Mine", pick(3)});
                break;
            case 3:
                s.call("HVT_SetVariableProfileIcon", {"Yours", text()});
                break;
            default:
                s.call("HVT_DeleteVariableProfile", {coin() ? "Mine" : "~Switch"});
            }
            break;
        case 32:
            s.call("HVT_SetVariableProfileAssociation",
                   {coin() ? "Mine" : "Yours", static_cast<double>(pick(4)), coin() ? "" : text(), "",
                    pick(3) - 1});
            break;
        case 33:
            s.call("UC_DuplicateObject", {utils(), any(), any(otCategory), coin()});
            break;
        case 34:
            s.call("UC_RenameScript",
                   {utils(), any(otScript), "renamed/" + std::to_string(pick(1000)) + ".php"});
            break;
        case 35:
            s.call("DLT_SwitchMode", {any(otInstance), coin()});
            break;
        case 36:
            s.call("HVT_StartSearch", {any(otInstance)});
            break;
        default:
            s.call("HVT_SetScriptContent", {any(otScript), "<?php\necho 1;\n"});
        }
    }

    int utils()
    {
        return m_server.call("HVT_GetInstanceListByModuleID", {demo::modid::UtilsControl})[0].get<int>();
    }

    DemoServer& m_server;
    std::mt19937_64 m_random;
};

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
