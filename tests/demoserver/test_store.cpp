// The demo server's store and method table, in-process: messages and their
// order, parameter checks, identifiers, profiles, configuration and the
// utils-control functions.
#include "demoserver/base64.h"
#include "demoserver/content_files.h"
#include "demoserver/demo_server.h"
#include "demoserver/journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>

using demo::DemoServer;
using demo::RpcError;
using demo::ServerConfig;
using nlohmann::json;

namespace {

// Every server in these tests is built from this: a fixed seed with seedGiven set, so identifiers
// repeat from run to run, and a PHP binary path that does not exist.
ServerConfig config(uint64_t seed = 42)
{
    ServerConfig c;
    c.seed = seed;
    c.seedGiven = true;
    c.phpBinary = "/nonexistent/php";
    return c;
}

// The messages after `position` as (message, sender, data) triples.
struct Msg
{
    // Mirrors the "Message", "SenderID" and "Data" fields of one record returned by
    // HVT_GetSnapshotChanges.
    int message;
    int sender;
    json data;
    // Field-wise equality lets whole vectors of records be compared in one EXPECT_EQ.
    bool operator==(const Msg& o) const
    {
        return message == o.message && sender == o.sender && data == o.data;
    }
};

// Lets gtest print a record that differs, with its data as JSON text.
std::ostream& operator<<(std::ostream& os, const Msg& m)
{
    return os << "{" << m.message << ", " << m.sender << ", " << m.data.dump() << "}";
}

class StoreTest : public ::testing::Test
{
protected:
    // Marking in the constructor moves the position past everything the server sent while
    // starting, so the first since() returns only what the test itself caused.
    StoreTest() : server(config()) { mark(); }

    void mark() { position = lastPosition(); }
    // The snapshot's "timestamp" is the position of the newest record; asking for changes from it
    // returns nothing until something happens.
    uint32_t lastPosition()
    {
        return json::parse(server.call("HVT_GetSnapshot").get<std::string>())["timestamp"];
    }
    // Returns the records after the current position and then moves the position to the newest, so
    // each call sees only what happened since the previous call.
    std::vector<Msg> since()
    {
        std::vector<Msg> out;
        for (const auto& r : server.call("HVT_GetSnapshotChanges", {position}))
            out.push_back({r["Message"], r["SenderID"], r["Data"]});
        mark();
        return out;
    }
    // Returns 0 when the call succeeds, otherwise the JSON-RPC error code, keeping the error text
    // in lastError for checks on its wording.
    int rpcError(const std::string& method, json params)
    {
        try {
            server.call(method, params);
        } catch (const RpcError& e) {
            lastError = e.what();
            return e.code;
        }
        return 0;
    }
    // Takes the first utils-control instance; index 0 relies on the server having one from its
    // start.
    int utils() { return server.call("HVT_GetInstanceListByModuleID", {demo::modid::UtilsControl})[0]; }

    DemoServer server;
    uint32_t position = 0;
    std::string lastError;
};

} // namespace

TEST_F(StoreTest, CreateMoveDeleteEmitMessagesInMirrorOrder)
{
    // A new category is registered with its type, then added as a child of the root, id 0, which
    // is the sender of that record.
    int cat = server.call("HVT_CreateCategory");
    EXPECT_EQ(since(), (std::vector<Msg>{{OM_REGISTER, cat, {otCategory}}, {OM_CHILDADDED, 0, {cat}}}));

    // A variable puts VM_CREATE with its variable type between registration and being added to the
    // root.
    int var = server.call("HVT_CreateVariable", {vtFloat});
    EXPECT_EQ(since(),
              (std::vector<Msg>{
                  {OM_REGISTER, var, {otVariable}}, {VM_CREATE, var, {vtFloat}}, {OM_CHILDADDED, 0, {var}}}));

    // A move sends three records: removed from the old parent (sender 0), the parent change
    // (sender the object), added to the new parent (sender the category).
    server.call("HVT_SetParent", {var, cat});
    EXPECT_EQ(since(),
              (std::vector<Msg>{
                  {OM_CHILDREMOVED, 0, {var}}, {OM_CHANGEPARENT, var, {cat}}, {OM_CHILDADDED, cat, {var}}}));

    // A category with a child cannot go; its child first.
    EXPECT_EQ(rpcError("HVT_DeleteCategory", {cat}), demo::RPC_SERVER_ERROR);
    // The refusal text names the children as the reason.
    EXPECT_NE(lastError.find("child"), std::string::npos);
    // A refused delete leaves no records behind.
    EXPECT_TRUE(since().empty());

    // Deleting runs in reverse of creating: the kind's delete record, then removal from the
    // parent, then unregistering, each with empty data for the first and last.
    server.call("HVT_DeleteVariable", {var});
    EXPECT_EQ(since(), (std::vector<Msg>{{VM_DELETE, var, json::array()},
                                         {OM_CHILDREMOVED, cat, {var}},
                                         {OM_UNREGISTER, var, json::array()}}));
    server.call("HVT_DeleteCategory", {cat});
    EXPECT_EQ(since(), (std::vector<Msg>{{OM_CHILDREMOVED, 0, {cat}}, {OM_UNREGISTER, cat, json::array()}}));
}

TEST_F(StoreTest, KindCreateMessagesAndDefaults)
{
    // One creating method per row: its parameters, the kind-specific create record it must send
    // second, and that record's data.
    struct Case
    {
        const char* method;
        json params;
        int createMessage;
        json createData;
    };
    const Case cases[] = {
        {"HVT_CreateScript", {stPHPScript}, SM_CREATE, {stPHPScript}},
        {"HVT_CreateEvent", {etCyclic}, EM_CREATE, {etCyclic}},
        {"HVT_CreateMedia", {mtImage}, MM_CREATE, {mtImage}},
        {"HVT_CreateLink", json::array(), LM_CREATE, json::array()},
        {"HVT_CreateInstance",
         {demo::modid::DummyModule},
         IM_CREATE,
         {demo::modid::DummyModule, "Dummy Module", mtDevice}},
    };
    // Every kind follows the same three-record shape: register, the kind's create record, then
    // added to the root.
    for (const auto& c : cases) {
        int id = server.call(c.method, c.params);
        auto msgs = since();
        ASSERT_GE(msgs.size(), 3u) << c.method;
        // The register record's type is taken from the record itself, so this checks its sender
        // and that its data holds exactly one value.
        EXPECT_EQ(msgs[0], (Msg{OM_REGISTER, id, json::array({msgs[0].data[0]})}));
        EXPECT_EQ(msgs[1], (Msg{c.createMessage, id, c.createData})) << c.method;
        EXPECT_EQ(msgs[2], (Msg{OM_CHILDADDED, 0, {id}})) << c.method;
        json object = server.call("HVT_GetObject", {id});
        // The default name embeds the new id, e.g. id 12345 gives "Unnamed Object (ID: 12345)".
        EXPECT_EQ(object["ObjectName"], "Unnamed Object (ID: " + std::to_string(id) + ")");
        // New ids fall within 10000 to 59999.
        EXPECT_GE(id, 10000);
        EXPECT_LE(id, 59999);
    }
    // A new script has its identifier as file name.
    int script = server.call("HVT_CreateScript", {0});
    json snap = json::parse(server.call("HVT_GetSnapshot").get<std::string>());
    EXPECT_EQ(snap["objects"]["ID" + std::to_string(script)]["data"]["file"],
              std::to_string(script) + ".hvt.php");
}

TEST_F(StoreTest, SettersEmitOnlyWhenTheValueChanges)
{
    int id = server.call("HVT_CreateCategory");
    since();
    // Of these four calls only the first name change and the position change alter anything; the
    // repeated name and hidden=false on a new category send nothing.
    server.call("HVT_SetName", {id, "Kitchen"});
    server.call("HVT_SetName", {id, "Kitchen"});
    server.call("HVT_SetHidden", {id, false});
    server.call("HVT_SetPosition", {id, 3});
    EXPECT_EQ(since(), (std::vector<Msg>{{OM_CHANGENAME, id, {"Kitchen"}}, {OM_CHANGEPOSITION, id, {3}}}));
    // Moving to the current parent is no change either.
    server.call("HVT_SetParent", {id, 0});
    EXPECT_TRUE(since().empty());
}

TEST_F(StoreTest, ValueWritesCarryNewChangedOldAndTime)
{
    int v = server.call("HVT_CreateVariable", {vtInteger});
    since();
    // Value writes behave unlike the setters: the second, equal write still sends VM_UPDATE, with
    // data [new, changed, old, time].
    server.call("SetValueInteger", {v, 5});
    server.call("SetValueInteger", {v, 5});
    auto msgs = since();
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].message, VM_UPDATE);
    // First write: 5 over the initial 0, so changed is true and old is 0; the second has changed
    // false and old 5.
    EXPECT_EQ(msgs[0].data[0], 5);
    EXPECT_EQ(msgs[0].data[1], true);
    EXPECT_EQ(msgs[0].data[2], 0);
    EXPECT_TRUE(msgs[0].data[3].is_number_integer());
    EXPECT_EQ(msgs[1].data[1], false);
    EXPECT_EQ(msgs[1].data[2], 5);

    // Floats stay floats on the wire, even when written as whole numbers.
    int f = server.call("HVT_CreateVariable", {vtFloat});
    // 20 arrives as a JSON integer but the update carries it as a float because the variable is of
    // float type.
    server.call("SetValueFloat", {f, 20});
    auto update = since().back();
    EXPECT_TRUE(update.data[0].is_number_float());

    // Writing the wrong kind is refused and changes nothing.
    EXPECT_EQ(rpcError("SetValueString", {v, "x"}), demo::RPC_SERVER_ERROR);
    // 1 << 40 (1099511627776) as an integer value is refused too.
    EXPECT_EQ(rpcError("SetValueInteger", {v, 1LL << 40}), demo::RPC_SERVER_ERROR);
    // Neither refused write sent a record.
    EXPECT_TRUE(since().empty());
}

TEST_F(StoreTest, ParameterChecksGiveJsonRpcErrors)
{
    struct Case
    {
        const char* method;
        json params;
        int code;
    };
    // Wrong count or wrong JSON type of a parameter gives INVALID_PARAMS, an unknown method
    // METHOD_NOT_FOUND, and a well-formed call the store refuses gives SERVER_ERROR.
    const Case cases[] = {
        {"HVT_SetName", {1}, demo::RPC_INVALID_PARAMS},                  // too few
        {"HVT_SetName", {1, "a", 2}, demo::RPC_INVALID_PARAMS},          // too many
        {"HVT_SetName", {"1", "a"}, demo::RPC_INVALID_PARAMS},           // string for integer
        {"HVT_SetHidden", {0, 1}, demo::RPC_INVALID_PARAMS},             // integer for boolean
        {"HVT_SetPosition", {0, 1.5}, demo::RPC_INVALID_PARAMS},         // float for integer
        {"HVT_GetFunctions", {"HVT_SetName"}, demo::RPC_INVALID_PARAMS}, // string for array
        {"HVT_SetEventTriggerValue", {1, json::object()}, demo::RPC_INVALID_PARAMS},
        {"HVT_NoSuchMethod", json::array(), demo::RPC_METHOD_NOT_FOUND},
        {"HVT_SetName", {70000, "a"}, demo::RPC_SERVER_ERROR}, // id out of range
        {"HVT_SetName", {12, "a"}, demo::RPC_SERVER_ERROR},    // no such object
        {"HVT_DeleteVariable", {0}, demo::RPC_SERVER_ERROR},   // the root
        {"HVT_CreateVariable", {vtArray}, demo::RPC_SERVER_ERROR},
        {"HVT_CreateInstance", {"{00000000-0000-0000-0000-000000000000}"}, demo::RPC_SERVER_ERROR},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rpcError(c.method, c.params), c.code) << c.method << " " << c.params.dump();
    // The error text counts parameters from 1 and names both the parameter and the method.
    rpcError("HVT_SetName", {"1", "a"});
    EXPECT_EQ(lastError, "Invalid params: parameter 1 (ObjectID) of HVT_SetName must be an integer");
}

TEST_F(StoreTest, IdentifiersAreReproducibleFromTheSeed)
{
    // Two servers with seed 7 must hand out the same ids in the same order; seed 8 must give a
    // different sequence.
    DemoServer a(config(7)), b(config(7)), c(config(8));
    std::vector<int> idsA, idsB, idsC;
    for (int i = 0; i < 20; ++i) {
        idsA.push_back(a.call("HVT_CreateCategory"));
        idsB.push_back(b.call("HVT_CreateCategory"));
        idsC.push_back(c.call("HVT_CreateCategory"));
    }
    EXPECT_EQ(idsA, idsB);
    EXPECT_NE(idsA, idsC);
    // Within one sequence of twenty no id repeats.
    EXPECT_EQ(std::set<int>(idsA.begin(), idsA.end()).size(), idsA.size());
}

TEST_F(StoreTest, ChangeBufferIsBoundedAndSaysSo)
{
    // A buffer of only five records, so four creations overflow it.
    ServerConfig small = config();
    small.bufferSize = 5;
    DemoServer s(small);
    const uint32_t start = json::parse(s.call("HVT_GetSnapshot").get<std::string>())["timestamp"];
    // Four categories at two records each bring the newest position to start + 8.
    for (int i = 0; i < 4; ++i)
        s.call("HVT_CreateCategory"); // two records each
    // From start + 3 the records 4 to 8 are asked for, exactly the five still kept.
    json kept = s.call("HVT_GetSnapshotChanges", {start + 3});
    EXPECT_EQ(kept.size(), 5u);
    try {
        // From start eight records would be needed but only five are kept, so the call fails and
        // says why.
        s.call("HVT_GetSnapshotChanges", {start});
        FAIL() << "an old position must fail";
    } catch (const RpcError& e) {
        EXPECT_NE(std::string(e.what()).find("older than the message buffer"), std::string::npos) << e.what();
    }
    // A position beyond the newest is refused too.
    EXPECT_THROW(s.call("HVT_GetSnapshotChanges", {start + 100}), RpcError);
    // The newest position answers with nothing new.
    EXPECT_TRUE(s.call("HVT_GetSnapshotChanges", {start + 8}).empty());
}

TEST_F(StoreTest, BurstMethodOnlyWhenAskedForAndItsRecordsInOrder)
{
    // Off by default: a server that plays a real one never offers it.
    EXPECT_EQ(rpcError("DEMO_EmitBurst", {10, 0}), demo::RPC_METHOD_NOT_FOUND);

    ServerConfig withTests = config();
    withTests.testMethods = true;
    // Fifty records: a burst of 7 fits, one of 51 does not.
    withTests.bufferSize = 50;
    DemoServer s(withTests);
    const json locked = s.call("HVT_CreateVariable", {vtInteger});
    const json a = s.call("HVT_CreateVariable", {vtInteger});
    const json b = s.call("HVT_CreateVariable", {vtInteger});
    s.call("HVT_CreateVariable", {vtFloat});
    // Locks one variable directly in the store, bypassing RPC, so the burst must skip it; the
    // float variable is skipped as well, leaving a and b.
    s.store().getKind(locked.get<THVTID>(), otVariable).variable().locked = true;
    std::vector<THVTID> targets{a.get<THVTID>(), b.get<THVTID>()};
    // Sorted so the expected targets alternate in id order.
    std::sort(targets.begin(), targets.end());
    const uint32_t start = json::parse(s.call("HVT_GetSnapshot").get<std::string>())["timestamp"];

    // Seven records with a log message every third; the result is the position of the last one,
    // start + 7.
    const json last = s.call("DEMO_EmitBurst", {7, 3});
    EXPECT_EQ(last.get<uint32_t>(), start + 7);
    const json records = s.call("HVT_GetSnapshotChanges", {start});
    ASSERT_EQ(records.size(), 7u);
    // Records 3 and 6 are log messages; the others count 1..5 over the two
    // unlocked integer variables in id order.
    int next = 1;
    for (size_t i = 0; i < records.size(); ++i) {
        const json& r = records[i];
        // (i + 1) % 3 == 0 picks records 3 and 6; with seven records that gives two log records
        // and five updates.
        if ((i + 1) % 3 == 0) {
            EXPECT_EQ(r["Message"], KL_MESSAGE);
            EXPECT_EQ(r["SenderID"], 0);
            EXPECT_EQ(r["Data"][0], "Burst");
            EXPECT_EQ(r["Data"][1], "Burst record " + std::to_string(i + 1) + " of 7");
            continue;
        }
        EXPECT_EQ(r["Message"], VM_UPDATE);
        // Updates count 1 to 5 and alternate between the two targets: 1, 3 and 5 go to the lower
        // id, 2 and 4 to the higher.
        EXPECT_EQ(r["SenderID"], targets[size_t(next - 1) % 2]) << "record " << i + 1;
        EXPECT_EQ(r["Data"][0], next) << "record " << i + 1;
        ++next;
    }
    // Five updates were seen, so next ends at 6.
    EXPECT_EQ(next, 6);

    // A burst must fit the buffer, or a client before it would lose records.
    EXPECT_THROW(s.call("DEMO_EmitBurst", {51, 0}), RpcError);
    EXPECT_EQ(s.call("HVT_GetSnapshotChanges", {start + 7}).size(), 0u);
}

TEST_F(StoreTest, BuiltinProfilesAreReadOnlyAndAssociationsStaySorted)
{
    json snap = json::parse(server.call("HVT_GetSnapshot").get<std::string>());
    // Built-in profiles have names starting with "~" and are read-only.
    for (const char* name : {"~Switch", "~Temperature", "~Intensity.100", "~HexColor", "~UnixTimestamp"}) {
        ASSERT_TRUE(snap["profiles"].contains(name)) << name;
        EXPECT_EQ(snap["profiles"][name]["readOnly"], true);
    }
    EXPECT_EQ(rpcError("HVT_SetVariableProfileDigits", {"~Temperature", 2}), demo::RPC_SERVER_ERROR);
    EXPECT_EQ(rpcError("HVT_DeleteVariableProfile", {"~Switch"}), demo::RPC_SERVER_ERROR);
    // A new profile may not take a "~" name either.
    EXPECT_EQ(rpcError("HVT_CreateVariableProfile", {"~Mine", 1}), demo::RPC_SERVER_ERROR);

    server.call("HVT_CreateVariableProfile", {"Levels", vtInteger});
    // "levels" is a second profile next to "Levels".
    server.call("HVT_CreateVariableProfile", {"levels", vtInteger}); // names are case-sensitive
    // Associations are kept sorted by value: High at 3, Low at 1, Mid at 2, Mid renamed Medium at
    // the same value (a change), and the empty name at 3 removes High, leaving Low then Medium.
    server.call("HVT_SetVariableProfileAssociation", {"Levels", 3.0, "High", "", 0xFF0000});
    server.call("HVT_SetVariableProfileAssociation", {"Levels", 1.0, "Low", "", -1});
    server.call("HVT_SetVariableProfileAssociation", {"Levels", 2.0, "Mid", "", -1});
    server.call("HVT_SetVariableProfileAssociation", {"Levels", 2.0, "Medium", "", -1});
    server.call("HVT_SetVariableProfileAssociation", {"Levels", 3.0, "", "", -1}); // removes
    json profile = server.call("HVT_GetVariableProfile", {"Levels"});
    ASSERT_EQ(profile["associations"].size(), 2u);
    EXPECT_EQ(profile["associations"][0]["name"], "Low");
    EXPECT_EQ(profile["associations"][1]["name"], "Medium");
    auto msgs = since();
    std::vector<int> kinds;
    for (const auto& m : msgs)
        kinds.push_back(m.message);
    // Two creates, three adds, one change and one removal, in call order.
    EXPECT_EQ(kinds, (std::vector<int>{PM_CREATE, PM_CREATE, PM_ASSOCIATIONADDED, PM_ASSOCIATIONADDED,
                                       PM_ASSOCIATIONADDED, PM_ASSOCIATIONCHANGED, PM_ASSOCIATIONREMOVED}));
    // A profile create record carries the name and the variable type.
    EXPECT_EQ(msgs[0].data, (json{"Levels", vtInteger}));

    // A profile of another type does not fit a variable.
    int v = server.call("HVT_CreateVariable", {vtBoolean});
    EXPECT_EQ(rpcError("HVT_SetVariableCustomProfile", {v, "Levels"}), demo::RPC_SERVER_ERROR);
    server.call("HVT_SetVariableCustomProfile", {v, "~Switch"});
    // The profile record's data is the custom profile name followed by an empty string.
    EXPECT_EQ(since().back(), (Msg{VM_CHANGEPROFILENAME, v, {"~Switch", ""}}));
}

TEST_F(StoreTest, ConfigurationIsStagedThenAppliedOrReset)
{
    int io = server.call("HVT_CreateInstance", {demo::modid::SerialPort});
    // Status 104 while the port is closed; the test later expects 102 after it is opened and
    // applied.
    EXPECT_EQ(server.call("HVT_GetInstance", {io})["InstanceStatus"], 104); // closed until opened
    since();
    EXPECT_FALSE(server.call("HVT_HasChanges", {io}).get<bool>());
    // SetProperty only stages: HasChanges turns true, GetProperty already returns the staged
    // value, and IM_CHANGESETTINGS carries true.
    server.call("HVT_SetProperty", {io, "Open", true});
    EXPECT_TRUE(server.call("HVT_HasChanges", {io}).get<bool>());
    EXPECT_EQ(server.call("HVT_GetProperty", {io, "Open"}), true);
    EXPECT_EQ(since(), (std::vector<Msg>{{IM_CHANGESETTINGS, io, {true}}}));

    // Applying first sends IM_CHANGESETTINGS with false, and among the later records the status
    // change to 102.
    server.call("HVT_ApplyChanges", {io});
    auto msgs = since();
    ASSERT_FALSE(msgs.empty());
    EXPECT_EQ(msgs[0], (Msg{IM_CHANGESETTINGS, io, {false}}));
    EXPECT_NE(std::find(msgs.begin(), msgs.end(), Msg{IM_CHANGESTATUS, io, {102}}), msgs.end());

    // A staged configuration (as the generic form writes it) and a reset.
    server.call("HVT_SetConfiguration", {io, R"({"BaudRate": 115200, "Parity": "Even"})"});
    json cfg = json::parse(server.call("HVT_GetConfiguration", {io}).get<std::string>());
    EXPECT_EQ(cfg["BaudRate"], 115200);
    // Reset drops what was staged, so BaudRate is back at its default 9600 and nothing is pending.
    server.call("HVT_ResetChanges", {io});
    cfg = json::parse(server.call("HVT_GetConfiguration", {io}).get<std::string>());
    EXPECT_EQ(cfg["BaudRate"], 9600);
    EXPECT_FALSE(server.call("HVT_HasChanges", {io}).get<bool>());

    // Unknown properties and wrong kinds stage nothing.
    EXPECT_EQ(rpcError("HVT_SetConfiguration", {io, R"({"BaudRate": 19200, "Nope": 1})"}),
              demo::RPC_SERVER_ERROR);
    EXPECT_EQ(rpcError("HVT_SetProperty", {io, "BaudRate", "fast"}), demo::RPC_SERVER_ERROR);
    EXPECT_EQ(rpcError("HVT_SetConfiguration", {io, "not json"}), demo::RPC_SERVER_ERROR);
    EXPECT_FALSE(server.call("HVT_HasChanges", {io}).get<bool>());
}

TEST_F(StoreTest, GatewaysConnectOnlyCompatibleInstances)
{
    int io = server.call("HVT_CreateInstance", {demo::modid::ClientSocket});
    int gateway = server.call("HVT_CreateInstance", {demo::modid::DemoGateway});
    int light = server.call("HVT_CreateInstance", {demo::modid::DemoLight});
    // The light module is compatible with the gateway module only, so connecting it straight to
    // the socket is refused.
    EXPECT_EQ(server.call("HVT_GetCompatibleModules", {demo::modid::DemoLight}),
              json{demo::modid::DemoGateway});
    EXPECT_TRUE(server.call("HVT_IsInstanceCompatible", {light, gateway}).get<bool>());
    EXPECT_FALSE(server.call("HVT_IsInstanceCompatible", {light, io}).get<bool>());
    EXPECT_EQ(rpcError("HVT_ConnectInstance", {light, io}), demo::RPC_SERVER_ERROR);
    since();
    // Each connection sends DM_CONNECT from the instance that was connected, with the instance it
    // now hangs on.
    server.call("HVT_ConnectInstance", {light, gateway});
    server.call("HVT_ConnectInstance", {gateway, io});
    EXPECT_EQ(since(), (std::vector<Msg>{{DM_CONNECT, light, {gateway}}, {DM_CONNECT, gateway, {io}}}));

    // The device acts only while the path to an open I/O instance exists.
    EXPECT_EQ(rpcError("DLT_SwitchMode", {light, true}), demo::RPC_SERVER_ERROR);
    EXPECT_NE(lastError.find("not open"), std::string::npos) << lastError;
    server.call("HVT_SetProperty", {io, "Open", true});
    server.call("HVT_ApplyChanges", {io});
    server.call("DLT_SwitchMode", {light, true});
    // The light's state variable is found by its ident under the light instance.
    int state = server.call("HVT_GetObjectIDByIdent", {"STATE", light});
    EXPECT_EQ(server.call("GetValue", {state}), true);

    // A device's status variables make deleting it wait for them.
    EXPECT_EQ(rpcError("HVT_DeleteInstance", {light}), demo::RPC_SERVER_ERROR);
    // Deleting the gateway disconnects what hangs on it first.
    since();
    // Deleting the gateway disconnects the light from it first, then the gateway itself, before
    // the rest of the deletion.
    server.call("HVT_DeleteInstance", {gateway});
    auto msgs = since();
    ASSERT_GE(msgs.size(), 4u);
    EXPECT_EQ(msgs[0], (Msg{DM_DISCONNECT, light, json::array()}));
    EXPECT_EQ(msgs[1], (Msg{DM_DISCONNECT, gateway, json::array()}));
}

TEST_F(StoreTest, FormsUseEveryElementKindAndFunctionsAreDescribed)
{
    // Gathers element types from every module form's "elements" and "actions", plus the edit types
    // used in list columns.
    std::set<std::string> elements, columnEdits;
    for (const auto& m : server.modules().modules()) {
        for (const char* part : {"elements", "actions"})
            for (const auto& e : m.form.value(part, json::array())) {
                elements.insert(e["type"].get<std::string>());
                for (const auto& c : e.value("columns", json::array()))
                    if (c.contains("edit"))
                        columnEdits.insert(c["edit"]["type"].get<std::string>());
            }
    }
    for (const char* type : {"Label",
                             "ValidationTextBox",
                             "PasswordTextBox",
                             "NumberSpinner",
                             "IntervalBox",
                             "CheckBox",
                             "Select",
                             "Button",
                             "HorizontalSlider",
                             "SelectObject",
                             "SelectCategory",
                             "SelectInstance",
                             "SelectVariable",
                             "SelectScript",
                             "SelectEvent",
                             "SelectMedia",
                             "SelectLink",
                             "SelectColor",
                             "SelectFile",
                             "List"})
        EXPECT_TRUE(elements.count(type)) << type;
    // Column edits use at least six distinct types.
    EXPECT_GE(columnEdits.size(), 6u);

    int light = server.call("HVT_CreateInstance", {demo::modid::DemoLight});
    json form = json::parse(server.call("HVT_GetConfigurationForm", {light}).get<std::string>());
    EXPECT_TRUE(form.contains("status"));
    // The light's form has a status part and German translations.
    EXPECT_TRUE(form["translations"].contains("de"));
    int dummy = server.call("HVT_CreateInstance", {demo::modid::DummyModule});
    // A module without a form answers with the text "{}".
    EXPECT_EQ(server.call("HVT_GetConfigurationForm", {dummy}), "{}");

    json names = server.call("HVT_GetFunctionList", {light});
    EXPECT_EQ(names, (json{"DLT_SetIntensity", "DLT_SwitchMode"}));
    // Id 0 gives the function list of the whole server, more than a hundred names.
    json all = server.call("HVT_GetFunctionList", {0});
    EXPECT_GT(all.size(), 100u);
    // HVT_GetFunctions takes one parameter, an array of names, hence the nested array;
    // descriptions come back in request order.
    json described =
        server.call("HVT_GetFunctions", json::array({json::array({"DLT_SwitchMode", "HVT_SetName"})}));
    ASSERT_EQ(described.size(), 2u);
    // Each parameter and the result are described by name, type and an enumeration, empty here.
    auto param = [](const char* name, int type) {
        return json::object({{"Description", name}, {"Type_", type}, {"Enumeration", json::array()}});
    };
    json expected = json::object(
        {{"FunctionName", "DLT_SwitchMode"},
         {"Parameters", json::array({param("InstanceID", vtInteger), param("Status", vtBoolean)})},
         {"Result", param("Result", vtBoolean)}});
    EXPECT_EQ(described[0], expected);
    // HVT_SetName's second parameter is described as "Name".
    EXPECT_EQ(described[1]["Parameters"][1]["Description"], "Name");
    // One unknown name fails the whole call.
    EXPECT_EQ(rpcError("HVT_GetFunctions", {{"NoSuchFunction"}}), demo::RPC_SERVER_ERROR);
}

// What the function list says of a module agrees with the catalogue, and a
// module's functions are listed while it has instances.
TEST_F(StoreTest, FunctionListFollowsTheInstancesModules)
{
    // Names listed for an instance, or for the whole server when given 0.
    auto listed = [&](int id) {
        std::set<std::string> out;
        for (const json& n : server.call("HVT_GetFunctionList", {id}))
            out.insert(n.get<std::string>());
        return out;
    };
    // Modules without functions are skipped; for the others an existing instance is used, or one
    // is made.
    for (const demo::ModuleInfo& m : server.modules().modules()) {
        if (m.functions.empty())
            continue;
        SCOPED_TRACE(m.name);
        const auto existing = server.call("HVT_GetInstanceListByModuleID", {m.id});
        const int id =
            existing.empty() ? server.call("HVT_CreateInstance", {m.id}).get<int>() : existing[0].get<int>();
        std::set<std::string> expected;
        json names = json::array();
        for (const demo::FunctionDef& f : m.functions) {
            expected.insert(f.name);
            names.push_back(f.name);
        }
        EXPECT_EQ(listed(id), expected);
        const json described = server.call("HVT_GetFunctions", json::array({names}));
        ASSERT_EQ(described.size(), m.functions.size());
        // Descriptions follow the catalogue's order of functions and of parameters.
        for (size_t i = 0; i < m.functions.size(); ++i) {
            const demo::FunctionDef& f = m.functions[i];
            ASSERT_EQ(described[i]["Parameters"].size(), f.params.size()) << f.name;
            for (size_t k = 0; k < f.params.size(); ++k) {
                EXPECT_EQ(described[i]["Parameters"][k]["Description"], f.params[k].name) << f.name;
                EXPECT_EQ(described[i]["Parameters"][k]["Type_"], f.params[k].type) << f.name;
                EXPECT_EQ(described[i]["Parameters"][k]["Enumeration"], json(f.params[k].enumeration))
                    << f.name;
            }
            EXPECT_EQ(described[i]["Result"]["Type_"], f.resultType) << f.name;
        }
    }

    // The last instance of a module takes its functions out of the whole list.
    const int gateway = server.call("HVT_CreateInstance", {demo::modid::DemoGateway});
    for (const json& other : server.call("HVT_GetInstanceListByModuleID", {demo::modid::DemoGateway}))
        if (other.get<int>() != gateway)
            server.call("HVT_DeleteInstance", {other});
    EXPECT_TRUE(listed(0).count("DGW_Ping"));
    EXPECT_TRUE(listed(0).count("HVT_SetName"));
    // After the last gateway goes, its functions leave the whole list while kernel functions stay.
    server.call("HVT_DeleteInstance", {gateway});
    EXPECT_FALSE(listed(0).count("DGW_Ping"));
    EXPECT_TRUE(listed(0).count("HVT_SetName"));
}

TEST_F(StoreTest, MediaContentTravelsAsBase64WithChecksumAndSize)
{
    // A medium with no content yet has none to return.
    int m = server.call("HVT_CreateMedia", {mtDocument});
    EXPECT_EQ(rpcError("HVT_GetMediaContent", {m}), demo::RPC_SERVER_ERROR);
    since();
    server.call("HVT_SetMediaContent", {m, "SGVsbG8sIHdvcmxkIQ=="});
    auto msgs = since();
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].message, MM_UPDATE);
    // MM_UPDATE carries the checksum as eight upper-case hex digits and the size in bytes, 13
    // here, followed by MM_AVAILABLE.
    EXPECT_EQ(msgs[0].data[0], "EBE6C6E6"); // CRC-32 of "Hello, world!"
    EXPECT_EQ(msgs[0].data[1], 13);
    EXPECT_EQ(msgs[1], (Msg{MM_AVAILABLE, m, {true}}));
    EXPECT_EQ(server.call("HVT_GetMediaContent", {m}), "SGVsbG8sIHdvcmxkIQ==");
    // Text that is not Base64 is refused.
    EXPECT_EQ(rpcError("HVT_SetMediaContent", {m, "not base64!"}), demo::RPC_SERVER_ERROR);
}

TEST(Base64, DecodesWhatEncodersMakeAndRefusesTheRest)
{
    // Every length around the padding boundaries, with every byte value.
    std::string bytes;
    // A string holding each byte value from 0 to 255 once.
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    // Lengths 0 to 5 cover all three remainders modulo 3, so no padding, one and two padding
    // characters; 256 carries every byte value.
    for (size_t n : {0u, 1u, 2u, 3u, 4u, 5u, 256u}) {
        const std::string in = bytes.substr(0, n);
        EXPECT_EQ(demo::base64Decode(demo::base64Encode(in)), in) << n;
    }
    EXPECT_EQ(demo::base64Encode("Hello, world!"), "SGVsbG8sIHdvcmxkIQ==");

    // bytes is the decoded result, or nullopt where the decoder must refuse the text.
    const struct
    {
        const char* text;
        std::optional<std::string> bytes;
        const char* why;
    } cases[] = {
        {"QQ==", "A", "two padding characters"},
        {"QUI=", "AB", "one padding character"},
        {"QQ", "A", "padding left out"},
        {"QUI", "AB", "padding left out"},
        {"QU\r\nJD\n", "ABC", "line breaks are skipped"},
        {" Q U J D ", "ABC", "blanks are skipped"},
        {"", "", "nothing"},
        {"Q", std::nullopt, "one symbol cannot hold a byte"},
        {"QQ=", std::nullopt, "padding short of a group"},
        {"Q===", std::nullopt, "three padding characters"},
        {"QQ==QQ==", std::nullopt, "data after padding"},
        {"QU=D", std::nullopt, "padding inside a group"},
        {"QUJD!", std::nullopt, "a character outside the alphabet"},
        {"QUJ-", std::nullopt, "the URL alphabet is not this one"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(demo::base64Decode(c.text), c.bytes) << c.why;
    }
}

TEST(Journal, ReadsWholeRecordsAndStopsAtATornOne)
{
    // Three framed records; c's 300-byte payload makes its frame longer than the others.
    const std::string a = demo::Journal::frame("{\"a\":1}"), b = demo::Journal::frame("{\"b\":2}"),
                      c = demo::Journal::frame(std::string(300, 'c'));
    const std::string whole = a + b + c;
    std::string flipped = whole;
    // After this flip b's checksum no longer matches, so reading stops after a and counts the rest
    // as ignored.
    flipped[a.size() + 9] ^= 0x20; // a byte of b's payload
    const struct
    {
        std::string bytes;
        size_t records;
        const char* why;
    } cases[] = {
        {whole, 3, "intact"},
        {whole.substr(0, whole.size() - 1), 2, "last payload cut short"},
        {whole.substr(0, a.size() + b.size() + 5), 2, "last header cut short"},
        {whole + std::string(64, '\0'), 3, "zeros after the end (a file grown but not written)"},
        {flipped, 1, "a checksum that does not match ends the replay"},
        {std::string(), 0, "empty"},
    };
    // mkdtemp replaces the XXXXXX with a unique folder name.
    char folder[] = "/tmp/hvt-journal-test-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/settings.journal.1";
    for (const auto& c : cases) {
        // Each case overwrites the same journal file before it is read.
        demo::writeFileAtomic(path, c.bytes);
        auto contents = demo::Journal::read(path);
        EXPECT_EQ(contents.records.size(), c.records) << c.why;
        size_t kept = 0;
        for (const auto& r : contents.records)
            kept += demo::Journal::frame(r).size();
        // Every byte is accounted for: the frames of the records read plus the ignored bytes equal
        // the file size; with the last payload cut short, for example, a and b are kept and the
        // ignored bytes are c's frame minus one.
        EXPECT_EQ(kept + contents.ignoredBytes, c.bytes.size()) << c.why;
    }
    std::filesystem::remove_all(folder);
}

TEST_F(StoreTest, EventSettingsAreCheckedAgainstTheEventType)
{
    int cyclic = server.call("HVT_CreateEvent", {etCyclic});
    // A cyclic event refuses trigger and schedule settings, and a start hour of 25.
    EXPECT_EQ(rpcError("HVT_SetEventTrigger", {cyclic, evtOnChange, 0}), demo::RPC_SERVER_ERROR);
    EXPECT_EQ(rpcError("HVT_SetEventScheduleGroup", {cyclic, 1, 31}), demo::RPC_SERVER_ERROR);
    EXPECT_EQ(rpcError("HVT_SetEventCyclicTimeFrom", {cyclic, 25, 0, 0}), demo::RPC_SERVER_ERROR);
    since();
    // One EM_CHANGECYCLIC record carries all six cyclic values in call order.
    server.call("HVT_SetEventCyclic", {cyclic, cdtDay, 1, 0, 0, cttMinute, 5});
    EXPECT_EQ(since(), (std::vector<Msg>{{EM_CHANGECYCLIC, cyclic, {cdtDay, 1, 0, 0, cttMinute, 5}}}));

    // Conditions: add, change, and the removal forms the event editor sends.
    int var = server.call("HVT_CreateVariable", {vtBoolean});
    since();
    // Adds condition 0 with a variable rule 1 and a time rule 2, then removes them as the editor
    // does: variable rule with variable 0, time rule with -1 times, condition with index -1.
    server.call("HVT_SetEventCondition", {cyclic, 0, 0, eoAND});
    server.call("HVT_SetEventConditionVariableRule", {cyclic, 0, 1, var, ecEqual, true});
    server.call("HVT_SetEventConditionTimeRule", {cyclic, 0, 2, ecGreater, 8, 0, 0});
    server.call("HVT_SetEventConditionVariableRule", {cyclic, 0, 1, 0, 0, false});
    server.call("HVT_SetEventConditionTimeRule", {cyclic, 0, 2, 0, -1, -1, -1});
    server.call("HVT_SetEventCondition", {cyclic, 0, -1, 0});
    std::vector<int> kinds;
    for (const auto& m : since())
        kinds.push_back(m.message);
    EXPECT_EQ(kinds, (std::vector<int>{EM_ADDCONDITION, EM_ADDCONDITIONVARIABLERULE, EM_ADDCONDITIONTIMERULE,
                                       EM_REMOVECONDITIONVARIABLERULE, EM_REMOVECONDITIONTIMERULE,
                                       EM_REMOVECONDITION}));

    // Schedules: actions, groups and points, removed with the editor's values.
    int schedule = server.call("HVT_CreateEvent", {etSchedule});
    // Actions 2 and 1 and group 0 with day mask 31; the point in group 0 uses action 1.
    server.call("HVT_SetEventScheduleAction", {schedule, 2, "Eco", 0x3399FF, ""});
    server.call("HVT_SetEventScheduleAction", {schedule, 1, "Comfort", 0xFF9900, ""});
    server.call("HVT_SetEventScheduleGroup", {schedule, 0, 31});
    server.call("HVT_SetEventScheduleGroupPoint", {schedule, 0, 1, 6, 30, 0, 1});
    // A point naming action 9, which does not exist, is refused.
    EXPECT_EQ(rpcError("HVT_SetEventScheduleGroupPoint", {schedule, 0, 2, 7, 0, 0, 9}),
              demo::RPC_SERVER_ERROR);
    // Action 1 cannot be removed while a point uses it; after the point is removed with -1 times,
    // removing it works.
    EXPECT_EQ(rpcError("HVT_SetEventScheduleAction", {schedule, 1, "", 0, ""}),
              demo::RPC_SERVER_ERROR); // in use
    server.call("HVT_SetEventScheduleGroupPoint", {schedule, 0, 1, -1, -1, -1, 0});
    server.call("HVT_SetEventScheduleAction", {schedule, 1, "", 0, ""});
    // Only action 2 remains and the group has no points.
    json snap = json::parse(server.call("HVT_GetSnapshot").get<std::string>());
    json data = snap["objects"]["ID" + std::to_string(schedule)]["data"];
    ASSERT_EQ(data["scheduleActions"].size(), 1u);
    EXPECT_EQ(data["scheduleActions"][0]["id"], 2);
    EXPECT_TRUE(data["scheduleGroups"][0]["points"].empty());
}

TEST_F(StoreTest, UtilsControlDuplicatesSearchesAndRenames)
{
    int u = utils();
    int cat = server.call("HVT_CreateCategory");
    server.call("HVT_SetName", {cat, "Room"});
    int var = server.call("HVT_CreateVariable", {vtFloat});
    server.call("HVT_SetParent", {var, cat});
    server.call("SetValueFloat", {var, 21.5});
    int script = server.call("HVT_CreateScript", {0});
    server.call("HVT_SetParent", {script, cat});
    server.call("HVT_SetScriptContent", {script, "<?php\n// uses " + std::to_string(var) +
                                                     "\necho GetValue(" + std::to_string(var) + ");\n"});

    // Recursive duplicate into the original itself: the copy is not copied again.
    int copy = server.call("UC_DuplicateObject", {u, cat, cat, true});
    json copied = server.call("HVT_GetObject", {copy});
    EXPECT_EQ(copied["ObjectName"], "Room");
    EXPECT_EQ(copied["ParentID"], cat);
    ASSERT_EQ(copied["ChildrenIDs"].size(), 2u) << copied.dump();
    json copiedChildren = copied["ChildrenIDs"];
    int copiedVar = 0;
    for (const auto& c : copiedChildren)
        if (server.call("HVT_GetObject", {c})["ObjectType"] == otVariable)
            copiedVar = c;
    // The copied variable keeps the value 21.5.
    EXPECT_EQ(server.call("GetValue", {copiedVar}), 21.5);
    // The first parameter must be the utils instance; a category there is refused.
    EXPECT_EQ(rpcError("UC_DuplicateObject", {cat, cat, 0, false}),
              demo::RPC_SERVER_ERROR); // not the utils instance

    // The original script and its copy both name the variable, twice each.
    json refs = server.call("UC_FindReferences", {u, var});
    ASSERT_EQ(refs.size(), 4u);
    EXPECT_EQ(refs[0]["ObjectID"], script);
    EXPECT_EQ(refs[0]["LineNumber"], 2);
    EXPECT_EQ(refs[1]["LineContent"], "echo GetValue(" + std::to_string(var) + ");");

    json found = server.call("UC_FindInFiles", {u, {script}, "GETVALUE"});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["LineNumber"], 3);
    // An empty script list searches all scripts.
    json replaced = server.call("UC_ReplaceInFiles", {u, json::array(), "GetValue", "floatval"});
    ASSERT_GE(replaced.size(), 1u);
    EXPECT_NE(server.call("HVT_GetScriptContent", {script}).get<std::string>().find("floatval("),
              std::string::npos);

    since();
    // Renaming sends SM_CHANGEFILE with the new path; looking it up with a backslash finds the
    // same script, and the content moves with it.
    server.call("UC_RenameScript", {u, script, "rooms/room.php"});
    EXPECT_EQ(since(), (std::vector<Msg>{{SM_CHANGEFILE, script, {"rooms/room.php"}}}));
    EXPECT_EQ(server.call("HVT_GetScriptIDByFile", {"rooms\\room.php"}), script);
    EXPECT_NE(server.call("HVT_GetScriptContent", {script}).get<std::string>().find("floatval"),
              std::string::npos);
    // Paths leaving the script folder, absolute paths, hidden names and an empty name are all
    // refused.
    for (const char* bad : {"../escape.php", "/etc/passwd", "a/../../b.php", ".hidden.php", ""})
        EXPECT_EQ(rpcError("UC_RenameScript", {u, script, bad}), demo::RPC_SERVER_ERROR) << bad;
}

TEST_F(StoreTest, KernelInformationAndOptions)
{
    // Fixed kernel answers; the console checksum is empty while no console file is configured.
    EXPECT_EQ(server.call("HVT_GetKernelVersion"), "6.3");
    EXPECT_EQ(server.call("HVT_GetLiveConsoleCRC"), "");
    EXPECT_EQ(server.call("HVT_GetOption", {"ThreadCount"}), 10);
    server.call("HVT_SetOption", {"ScriptWatch", -1});
    EXPECT_EQ(server.call("HVT_GetOption", {"ScriptWatch"}), -1);
    // Unknown option names are refused.
    EXPECT_EQ(rpcError("HVT_GetOption", {"NoSuchOption"}), demo::RPC_SERVER_ERROR);
    std::string dir = server.call("HVT_GetKernelDir");
    // The kernel folder ends with a separator.
    EXPECT_EQ(dir.back(), '/');

    json libraries = server.call("HVT_GetLibraries", {json::array()});
    json modules = server.call("HVT_GetModules", {json::array()});
    EXPECT_EQ(libraries.size(), server.modules().libraries().size());
    EXPECT_EQ(modules.size(), server.modules().modules().size());
    // Two modules are of the I/O type.
    json io = server.call("HVT_GetModuleListByType", {mtIO});
    EXPECT_EQ(io.size(), 2u);

    // Security: the password is needed to turn it off again.
    EXPECT_EQ(server.call("HVT_GetSecurityMode"), 0);
    // Mode 2 without a password is refused; mode 130 with one is accepted, and turning it off
    // needs the same password.
    EXPECT_EQ(rpcError("HVT_SetSecurity", {2, ""}), demo::RPC_SERVER_ERROR);
    server.call("HVT_SetSecurity", {130, "s3cret"});
    EXPECT_EQ(server.call("HVT_GetSecurityMode"), 130);
    EXPECT_EQ(rpcError("HVT_SetSecurity", {0, "wrong"}), demo::RPC_SERVER_ERROR);
    server.call("HVT_SetSecurity", {0, "s3cret"});
    EXPECT_EQ(server.call("HVT_GetSecurityMode"), 0);
}

TEST_F(StoreTest, DebugOutputFollowsDeviceTrafficWhileEnabled)
{
    int io = server.call("HVT_CreateInstance", {demo::modid::SerialPort});
    int gateway = server.call("HVT_CreateInstance", {demo::modid::DemoGateway});
    int light = server.call("HVT_CreateInstance", {demo::modid::DemoLight});
    server.call("HVT_SetProperty", {io, "Open", true});
    server.call("HVT_ApplyChanges", {io});
    server.call("HVT_ConnectInstance", {gateway, io});
    server.call("HVT_ConnectInstance", {light, gateway});
    // Only the KL_DEBUG records since the last call.
    auto debugFrames = [&] {
        std::vector<Msg> out;
        for (const auto& m : since())
            if (m.message == KL_DEBUG)
                out.push_back(m);
        return out;
    };
    since();
    // Switching works but sends no debug record while debugging is off.
    server.call("DLT_SwitchMode", {light, true});
    EXPECT_TRUE(debugFrames().empty()); // nothing while debugging is off

    // Debugging on for both the light and the port, with 900 as the duration.
    server.call("HVT_EnableDebug", {light, 900});
    server.call("HVT_EnableDebug", {io, 900});
    // One intensity change gives one transmit frame from the light, then one from the port it
    // passes through.
    server.call("DLT_SetIntensity", {light, 40});
    auto frames = debugFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].sender, light);
    EXPECT_EQ(frames[0].data[0], "Transmit");
    EXPECT_EQ(frames[0].data[1], "AgERKDoD"); // 02, address 1, command 11, 40, checksum 3A, 03
    EXPECT_EQ(frames[0].data[2], 1);
    EXPECT_EQ(frames[1].sender, io);
    // With the light's debugging off only the port's frame remains.
    server.call("HVT_DisableDebug", {light});
    server.call("DLT_SetIntensity", {light, 50});
    frames = debugFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].sender, io);
    // A duration of 0 is refused.
    EXPECT_EQ(rpcError("HVT_EnableDebug", {light, 0}), demo::RPC_SERVER_ERROR);
}

TEST_F(StoreTest, StateFilesThatCannotBeReadStopTheStart)
{
    // A valid state file: a server with its own data folder makes a category, and the file is read
    // once that server is destroyed.
    const std::string good = [&] {
        demo::ServerConfig c = config();
        c.dataDir = ::testing::TempDir() + "state-good";
        {
            DemoServer s(c);
            s.call("HVT_CreateCategory");
        }
        return demo::readFile(c.dataDir + "/settings.json");
    }();
    json document = json::parse(good);
    auto withObjects = [&](const std::function<void(json&)>& change) {
        json d = document;
        change(d);
        return d.dump();
    };
    // Each case is a damaged state file that must stop the server from starting.
    const std::pair<const char*, std::string> cases[] = {
        {"not JSON", good.substr(0, good.size() / 2)},
        {"another file", R"({"format":"something else","version":1})"},
        {"missing key", withObjects([](json& d) { d["objects"][1].erase("name"); })},
        {"unknown module", withObjects([](json& d) {
             for (auto& o : d["objects"])
                 if (o["type"] == otInstance)
                     o["data"]["moduleID"] = "{00000000-0000-0000-0000-000000000000}";
         })},
        {"script outside its folder", withObjects([](json& d) {
             // A copied first object turned into a script whose file points outside the script
             // folder.
             d["objects"].push_back(d["objects"][0]);
             d["objects"].back()["id"] = 12345;
             d["objects"].back()["type"] = otScript;
             d["objects"].back()["data"] = {
                 {"type", 0}, {"lastExecute", 0}, {"isBroken", false}, {"file", "../../x.php"}};
         })},
        {"archive entry without id", withObjects([](json& d) {
             // An archive entry with logging but no variable id.
             d["archive"]["variables"] = {{{"logging", true}}};
         })},
    };
    for (const auto& [what, content] : cases) {
        demo::ServerConfig c = config();
        c.dataDir = ::testing::TempDir() + "state-bad";
        demo::makeDirectories(c.dataDir);
        demo::writeFileAtomic(c.dataDir + "/settings.json", content);
        try {
            // The constructor must throw, with "damaged" in the text.
            DemoServer s(c);
            ADD_FAILURE() << what << ": the server started";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("damaged"), std::string::npos) << what << ": " << e.what();
        }
        // A failed start leaves the damaged file as it was.
        EXPECT_EQ(demo::readFile(c.dataDir + "/settings.json"), content) << what;
    }
}

TEST_F(StoreTest, ConsoleFileIsOfferedWithItsChecksum)
{
    demo::ServerConfig c = config();
    c.consoleFile = ::testing::TempDir() + "console.bin";
    demo::writeFileAtomic(c.consoleFile, "Hello, world!");
    DemoServer s(c);
    // The console file's checksum and Base64 content are offered as they are computed for the same
    // bytes in the media test.
    EXPECT_EQ(s.call("HVT_GetLiveConsoleCRC"), "EBE6C6E6");
    EXPECT_EQ(s.call("HVT_GetLiveConsoleFile"), "SGVsbG8sIHdvcmxkIQ==");
    // The fixture's server has no console file, so the call is refused.
    EXPECT_EQ(rpcError("HVT_GetLiveConsoleFile", json::array()), demo::RPC_SERVER_ERROR); // none on `server`
}

TEST_F(StoreTest, SkinControlListsItsSkinsAndSendsTheirIconsAsPng)
{
    // The first skin-control instance; the skins are listed by name.
    const int skins = server.call("HVT_GetInstanceListByModuleID", {demo::modid::SkinControl})[0];
    EXPECT_EQ(server.call("SC_GetSkinList", {skins}), (json{"Halvetra Dark", "Halvetra Light"}));
    for (const std::string skin : {"Halvetra Dark", "Halvetra Light"}) {
        const json info = server.call("SC_GetSkin", {skins, skin});
        EXPECT_EQ(info["SkinName"], skin);
        ASSERT_TRUE(info["SkinIcons"].is_array());
        ASSERT_FALSE(info["SkinIcons"].empty());
        // Every icon a skin lists decodes from Base64 to bytes that start with the 8-byte PNG
        // signature.
        for (const json& icon : info["SkinIcons"]) {
            const auto png = demo::base64Decode(
                server.call("SC_GetSkinIconContent", {skins, skin, icon}).get<std::string>());
            ASSERT_TRUE(png.has_value()) << skin << " " << icon;
            EXPECT_EQ(png->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << skin << " " << icon;
        }
    }
    // Reading skins changes nothing.
    EXPECT_TRUE(since().empty());
    // An unknown skin, an icon a skin does not have and a non-skin instance are each refused.
    EXPECT_EQ(rpcError("SC_GetSkin", {skins, "Missing"}), demo::RPC_SERVER_ERROR);
    EXPECT_EQ(rpcError("SC_GetSkinIconContent", {skins, "Halvetra Dark", "Sun"}), demo::RPC_SERVER_ERROR);
    EXPECT_EQ(rpcError("SC_GetSkinList", {utils()}), demo::RPC_SERVER_ERROR); // not a skin control
}

TEST_F(StoreTest, ArchiveControlSaysWhichVariablesAreLoggedAndKeepsItAcrossRestarts)
{
    demo::ServerConfig c = config();
    c.demo = true;
    c.dataDir = ::testing::TempDir() + "archive-state";
    // Starts without an old state so the demo home's defaults apply.
    std::filesystem::remove_all(c.dataDir);
    int archive = 0, outside = 0, lock = 0;
    {
        DemoServer s(c);
        archive = s.call("HVT_GetInstanceListByModuleID", {demo::modid::ArchiveControl})[0];
        // Finds two demo variables by name.
        s.store().forEachObject([&](const demo::DemoObject& o) {
            if (o.type != otVariable)
                return;
            if (o.name == "Outside Temperature")
                outside = o.id;
            else if (o.name == "Door Lock")
                lock = o.id;
        });
        ASSERT_NE(outside, 0);
        ASSERT_NE(lock, 0);
        EXPECT_EQ(s.call("AC_GetLoggingStatus", {archive, outside}), true); // the demo home logs it
        EXPECT_EQ(s.call("AC_GetLoggingStatus", {archive, lock}), false);
        // Holds the store's mutex while changing the archive directly, outside the RPC path.
        std::lock_guard lockStore(s.store().mutex());
        s.store().archive().setLogging(static_cast<THVTID>(lock), true);
        s.store().archive().setLogging(static_cast<THVTID>(outside), false);
    }
    // The second server loads the first one's state, so the archive instance keeps its id.
    DemoServer s(c); // from the state file written at exit
    EXPECT_EQ(s.call("AC_GetLoggingStatus", {archive, lock}), true);
    EXPECT_EQ(s.call("AC_GetLoggingStatus", {archive, outside}), false);
    // A deleted variable takes its setting with it; the call names what is wrong.
    s.call("HVT_DeleteVariable", {lock});
    EXPECT_FALSE(s.store().archive().logging(static_cast<THVTID>(lock)));
    EXPECT_EQ(rpcError("AC_GetLoggingStatus", {archive, lock}), demo::RPC_SERVER_ERROR);
    // The id must be a variable and the instance must be the archive control.
    EXPECT_EQ(rpcError("AC_GetLoggingStatus", {archive, archive}), demo::RPC_SERVER_ERROR); // not a variable
    EXPECT_EQ(rpcError("AC_GetLoggingStatus", {utils(), outside}), demo::RPC_SERVER_ERROR); // not the archive
}
