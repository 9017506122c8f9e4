// The demo server's archive control, in-process: settings staged and applied
// with the instance, values recorded only while logging is applied, the
// queries, deletions and transfers the console makes, re-aggregation's
// messages, the record bound, and the archive surviving a restart through
// the journal as well as through the state file.
#include "demoserver/demo_server.h"

#include <gtest/gtest.h>

#include <filesystem>

using demo::DemoServer;
using demo::RpcError;
using nlohmann::json;

namespace {

demo::ServerConfig config()
{
    demo::ServerConfig c;
    c.seed = 7;
    c.seedGiven = true;
    c.phpBinary = "/nonexistent/php";
    return c;
}

class ArchiveTest : public ::testing::Test
{
protected:
    ArchiveTest() : ArchiveTest(config()) {}
    explicit ArchiveTest(demo::ServerConfig c) : server(std::move(c))
    {
        archive = server.call("HVT_GetInstanceListByModuleID", {demo::modid::ArchiveControl})[0];
        server.store().clock = [this] { return now; };
        mark();
    }

    json call(const std::string& method, json params) { return server.call(method, std::move(params)); }
    int variable(int type) { return call("HVT_CreateVariable", {type}).get<int>(); }
    void write(int id, json value)
    {
        static const char* setters[] = {"SetValueBoolean", "SetValueInteger", "SetValueFloat",
                                        "SetValueString"};
        const int type = server.store().get(static_cast<THVTID>(id)).variable().varType;
        call(setters[type], {id, std::move(value)});
    }
    void logged(int id, bool on = true)
    {
        call("AC_SetLoggingStatus", {archive, id, on});
        call("HVT_ApplyChanges", {archive});
    }
    std::string error(const std::string& method, json params)
    {
        try {
            server.call(method, std::move(params));
        } catch (const RpcError& e) {
            return e.what();
        }
        return {};
    }
    void mark()
    {
        position = json::parse(call("HVT_GetSnapshot", json::array()).get<std::string>())["timestamp"];
    }
    // Log messages of the archive since the last mark: (kind, text).
    std::vector<std::pair<int, std::string>> archiveLog()
    {
        std::vector<std::pair<int, std::string>> out;
        for (const json& r : call("HVT_GetSnapshotChanges", {position}))
            if (r["SenderID"] == archive && r["Message"].get<int>() >= KL_MESSAGE &&
                r["Message"].get<int>() <= KL_CUSTOM)
                out.push_back({r["Message"].get<int>(), r["Data"][1].get<std::string>()});
        mark();
        return out;
    }
    std::vector<int64_t> times(const json& records)
    {
        std::vector<int64_t> out;
        for (const json& r : records)
            out.push_back(r["TimeStamp"].get<int64_t>());
        return out;
    }
    json row(int id)
    {
        for (const json& r : call("AC_GetAggregationVariables", {archive, true}))
            if (r["VariableID"] == id)
                return r;
        return nullptr;
    }

    DemoServer server;
    int archive = 0;
    int64_t now = 1700000000;
    uint32_t position = 0;
};

TEST_F(ArchiveTest, SettingsAreStagedUntilTheInstanceAppliesThem)
{
    const int v = variable(vtFloat);
    EXPECT_EQ(call("AC_GetLoggingStatus", {archive, v}), false);
    EXPECT_EQ(call("AC_GetGraphStatus", {archive, v}), true);
    EXPECT_EQ(call("AC_GetAggregationType", {archive, v}), 0);

    call("AC_SetLoggingStatus", {archive, v, true});
    call("AC_SetGraphStatus", {archive, v, false});
    call("AC_SetAggregationType", {archive, v, 1});
    // The getters answer what is staged, as instance properties do; nothing is logged yet.
    EXPECT_EQ(call("AC_GetLoggingStatus", {archive, v}), true);
    EXPECT_EQ(call("AC_GetGraphStatus", {archive, v}), false);
    EXPECT_EQ(call("AC_GetAggregationType", {archive, v}), 1);
    EXPECT_EQ(call("HVT_HasChanges", {archive}), true);
    write(v, 1.5);
    EXPECT_EQ(call("AC_GetLoggedValues", {archive, v, 0, now, 0}), json::array());

    // Reset drops them; applying makes them the settings in effect.
    call("HVT_ResetChanges", {archive});
    EXPECT_EQ(call("AC_GetLoggingStatus", {archive, v}), false);
    EXPECT_EQ(call("HVT_HasChanges", {archive}), false);
    call("AC_SetLoggingStatus", {archive, v, true});
    call("AC_SetAggregationType", {archive, v, 1});
    call("HVT_ApplyChanges", {archive});
    EXPECT_EQ(call("HVT_HasChanges", {archive}), false);
    EXPECT_TRUE(server.store().archive().applied(static_cast<THVTID>(v)).logging);
    now += 10;
    write(v, 2.5);
    EXPECT_EQ(call("AC_GetLoggedValues", {archive, v, 0, now, 0}),
              (json{{{"TimeStamp", now}, {"Value", 2.5}}}));

    // Clients hear of the staged changes when they appear and when they go.
    mark();
    call("AC_SetGraphStatus", {archive, v, false});
    call("AC_SetGraphStatus", {archive, v, true}); // back to what is applied: nothing staged
    int settingsMessages = 0;
    for (const json& r : call("HVT_GetSnapshotChanges", {position}))
        if (r["Message"] == IM_CHANGESETTINGS && r["SenderID"] == archive) {
            EXPECT_EQ(r["Data"][0], settingsMessages == 0);
            ++settingsMessages;
        }
    EXPECT_EQ(settingsMessages, 2);

    // Errors name what is wrong.
    EXPECT_NE(error("AC_SetAggregationType", {archive, v, 2}).find("0 (Default) or 1 (Counter)"),
              std::string::npos);
    EXPECT_FALSE(error("AC_SetLoggingStatus", {archive, archive, true}).empty()); // not a variable
    EXPECT_FALSE(error("AC_GetGraphStatus", {archive, 1234}).empty());            // no such object
}

TEST_F(ArchiveTest, LoggedValuesByTimeWindowAndLimitNewestFirst)
{
    const int i = variable(vtInteger), b = variable(vtBoolean), s = variable(vtString);
    logged(i);
    logged(b);
    logged(s);
    const int64_t start = now;
    for (int k = 0; k < 5; ++k) {
        now = start + 100 * k;
        write(i, k);
        write(b, k % 2 == 1);
        write(s, "text " + std::to_string(k));
    }
    // The window's bounds are inclusive; the limit keeps the newest.
    EXPECT_EQ(times(call("AC_GetLoggedValues", {archive, i, start + 100, start + 300, 0})),
              (std::vector<int64_t>{start + 300, start + 200, start + 100}));
    EXPECT_EQ(times(call("AC_GetLoggedValues", {archive, i, start, start + 400, 2})),
              (std::vector<int64_t>{start + 400, start + 300}));
    // Values keep their JSON kind.
    EXPECT_EQ(call("AC_GetLoggedValues", {archive, i, start + 400, start + 400, 0})[0]["Value"], 4);
    EXPECT_EQ(call("AC_GetLoggedValues", {archive, b, start + 300, start + 300, 0})[0]["Value"], true);
    EXPECT_EQ(call("AC_GetLoggedValues", {archive, s, start, start, 0})[0]["Value"], "text 0");
    EXPECT_FALSE(error("AC_GetLoggedValues", {archive, i, 0, now, -1}).empty());

    // A span deletion takes exactly the records inside it, both bounds included.
    EXPECT_EQ(call("AC_DeleteVariableData", {archive, i, start + 100, start + 200}), 2);
    EXPECT_EQ(times(call("AC_GetLoggedValues", {archive, i, 0, now, 0})),
              (std::vector<int64_t>{start + 400, start + 300, start}));
    EXPECT_EQ(row(i)["IsValid"], false); // its aggregates still count the deleted records
    EXPECT_EQ(call("AC_DeleteVariableData", {archive, i, 0, 0}), 3);
    EXPECT_EQ(call("AC_GetLoggedValues", {archive, i, 0, now, 0}), json::array());
    EXPECT_EQ(row(i)["RecordCount"], 0); // still logged, so still listed
}

TEST_F(ArchiveTest, RowsOfThePageIncludingVariablesThatNoLongerExist)
{
    const int a = variable(vtFloat), gone = variable(vtInteger);
    variable(vtFloat); // never logged: not listed
    logged(a);
    logged(gone);
    now = 1000;
    write(a, 1.0);
    write(gone, 7);
    now = 2000;
    write(a, 2.0);
    write(gone, 8);
    call("HVT_DeleteVariable", {gone});

    const json rows = call("AC_GetAggregationVariables", {archive, true});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(row(a), (json{{"VariableID", a},
                            {"AggregationActive", true},
                            {"IsValid", true},
                            {"FirstTime", 1000},
                            {"LastTime", 2000},
                            {"RecordCount", 2},
                            {"RecordSize", 32}}));
    // A deleted variable's records stay (until a cleanup deletes them); its logging goes.
    EXPECT_EQ(row(gone)["AggregationActive"], false);
    EXPECT_EQ(row(gone)["RecordCount"], 2);
    EXPECT_EQ(call("AC_GetLoggedValues", {archive, gone, 0, now, 0}).size(), 2u);
    EXPECT_EQ(call("AC_GetAggregationVariables", {archive, false})[0]["RecordCount"], 0);
    EXPECT_EQ(call("AC_DeleteVariableData", {archive, gone, 0, 0}), 2);
    EXPECT_TRUE(row(gone).is_null());
}

TEST_F(ArchiveTest, RecordsMoveOnlyToAVariableThatIsNotLogged)
{
    const int from = variable(vtFloat), to = variable(vtFloat), busy = variable(vtFloat);
    logged(from);
    logged(busy);
    for (int k = 0; k < 3; ++k) {
        now += 60;
        write(from, double(k));
    }
    EXPECT_NE(error("AC_ChangeVariableID", {archive, from, busy}).find("is being logged"), std::string::npos);
    EXPECT_FALSE(error("AC_ChangeVariableID", {archive, from, from}).empty());
    EXPECT_FALSE(error("AC_ChangeVariableID", {archive, to, from}).empty()); // nothing to move
    EXPECT_EQ(call("AC_ChangeVariableID", {archive, from, to}), true);
    EXPECT_EQ(call("AC_GetLoggedValues", {archive, from, 0, now, 0}), json::array());
    EXPECT_EQ(call("AC_GetLoggedValues", {archive, to, 0, now, 0}).size(), 3u);
    EXPECT_EQ(row(to)["IsValid"], false);
    EXPECT_EQ(row(to)["AggregationActive"], false);
}

TEST_F(ArchiveTest, ReAggregationLogsAsItRunsAndEndsWithNotify)
{
    const int v = variable(vtFloat), text = variable(vtString);
    logged(v);
    logged(text);
    for (int k = 0; k < 600; ++k) {
        now += 300;
        write(v, double(k));
    }
    // Changing the aggregation of a variable with records makes it due.
    call("AC_SetAggregationType", {archive, v, 1});
    EXPECT_EQ(row(v)["IsValid"], true); // staged only
    call("HVT_ApplyChanges", {archive});
    EXPECT_EQ(row(v)["IsValid"], false);

    mark();
    EXPECT_EQ(call("AC_ReAggregateVariable", {archive, v}), true);
    const auto log = archiveLog();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front().first, KL_MESSAGE);
    EXPECT_NE(log.front().second.find("#" + std::to_string(v)), std::string::npos);
    EXPECT_EQ(log.back(), (std::pair<int, std::string>{KL_NOTIFY, "Reaggregation for VariableID #" +
                                                                      std::to_string(v) + " finished"}));
    for (size_t k = 0; k + 1 < log.size(); ++k)
        EXPECT_NE(log[k].first, KL_NOTIFY) << "only the end notifies: " << log[k].second;
    EXPECT_EQ(row(v)["IsValid"], true);

    // A string is not aggregated, but the run still ends with its notification.
    call("AC_ReAggregateVariable", {archive, text});
    EXPECT_EQ(archiveLog().back().first, KL_NOTIFY);
    EXPECT_FALSE(error("AC_ReAggregateVariable", {archive, 4321}).empty());
}

TEST_F(ArchiveTest, EachVariableKeepsAtMostTheRecordLimitDroppingTheOldest)
{
    const int v = variable(vtInteger);
    logged(v);
    for (int k = 0; k < 8; ++k) {
        now += 1;
        write(v, k);
    }
    // The limit is an instance setting: it takes effect when applied, and trims at once.
    call("HVT_SetProperty", {archive, "RecordLimit", 5});
    EXPECT_EQ(call("AC_GetLoggedValues", {archive, v, 0, now, 0}).size(), 8u);
    call("HVT_ApplyChanges", {archive});
    json values = call("AC_GetLoggedValues", {archive, v, 0, now, 0});
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(values.back()["Value"], 3);
    now += 1;
    write(v, 8);
    values = call("AC_GetLoggedValues", {archive, v, 0, now, 0});
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(values.front()["Value"], 8);
    EXPECT_EQ(values.back()["Value"], 4);
}

// Everything the archive holds comes back after a restart: from the journal
// alone (a copy of the data folder taken while the server runs), and from the
// state file written at exit.
TEST(ArchivePersistence, RestartFromJournalAndFromStateFileGivesTheSameArchive)
{
    namespace fs = std::filesystem;
    demo::ServerConfig c = config();
    c.demo = true;
    c.dataDir = ::testing::TempDir() + "archive-journal";
    const std::string copy = ::testing::TempDir() + "archive-journal-copy";
    fs::remove_all(c.dataDir);
    fs::remove_all(copy);
    json before;
    {
        DemoServer s(c);
        const int archive = s.call("HVT_GetInstanceListByModuleID", {demo::modid::ArchiveControl})[0];
        int outside = 0, lock = 0;
        s.store().forEachObject([&](const demo::DemoObject& o) {
            if (o.type == otVariable && o.name == "Outside Temperature")
                outside = o.id;
            if (o.type == otVariable && o.name == "Door Lock")
                lock = o.id;
        });
        ASSERT_NE(outside, 0);
        ASSERT_NE(lock, 0);
        // The demo home comes with days of history.
        EXPECT_GT(s.call("AC_GetLoggedValues", {archive, outside, 0, s.store().now(), 0}).size(), 200u);

        s.call("HVT_SetProperty", {archive, "RecordLimit", 250}); // trims every list
        s.call("HVT_ApplyChanges", {archive});
        s.call("AC_SetLoggingStatus", {archive, lock, true});
        s.call("AC_SetAggregationType", {archive, outside, 1});
        s.call("HVT_ApplyChanges", {archive});
        s.call("SetValueBoolean", {lock, true});
        s.call("SetValueFloat", {outside, 12.5});
        const int64_t last = s.store().now();
        s.call("AC_DeleteVariableData", {archive, outside, last - 86400, last - 3600});
        s.call("SetValueFloat", {outside, 13.5});
        {
            std::lock_guard lockStore(s.store().mutex());
            before = s.store().archive().toJson();
        }
        fs::copy(c.dataDir, copy, fs::copy_options::recursive);
    }
    demo::ServerConfig fromJournal = c;
    fromJournal.dataDir = copy;
    {
        DemoServer s(fromJournal);
        std::lock_guard lockStore(s.store().mutex());
        EXPECT_EQ(s.store().archive().toJson(), before);
    }
    DemoServer s(c);
    std::lock_guard lockStore(s.store().mutex());
    EXPECT_EQ(s.store().archive().toJson(), before);
    EXPECT_EQ(s.store().archive().recordLimit(), 250u);
}

} // namespace
