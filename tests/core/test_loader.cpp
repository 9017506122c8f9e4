/*
 * Checks how THVTSOAPProxy loads a snapshot document built by the fixture helpers. The tests cover
 * a full load of the unchanged fixture, mutated documents that must still load, mutated documents
 * that must fail with an exact message naming the bad entry, and raw text that is not JSON plus a
 * refused second load. Each case starts from a fresh fixtureSnapshot(), applies its mutation, then
 * loads it, so no case sees another's changes.
 */
#include "tests/core/snapshot_fixture.h"

#include <gtest/gtest.h>

#include <functional>

using nlohmann::json;

namespace {

// Returns the exception text, or an empty string when the load succeeds. An unexpected success
// therefore fails the comparison against the expected message.
std::string loadError(const json& doc)
{
    try {
        loadFixture(doc);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// Message template for a per-object failure; its single %s is replaced by the offending key.
const char* const kObjectError =
    "Could not load object %s. In most cases the settings.json file is corrupted. "
    "Please shutdown the Halvetra service and restart with a settings.json from the "
    "backup folder!";

// Replaces the first %s with the key. For example "ID13" gives "Could not load object ID13. In
// most cases …". The template must contain %s; otherwise find yields npos and replace throws.
std::string objectError(const std::string& key)
{
    std::string text = kObjectError;
    return text.replace(text.find("%s"), 2, key);
}

} // namespace

// The fixture holds 14 objects counting root 0, one of each record kind, and timestamp 4242. The
// block below checks a field of every kind.
TEST(SnapshotLoader, LoadsEveryKindOfRecord)
{
    auto p = loadFixture();
    EXPECT_TRUE(p->ObjectsLoaded());
    EXPECT_EQ(p->SnapshotTimestamp(), 4242u);
    EXPECT_EQ(p->GetObjectList().size(), 14u);

    const THVTInstance* inst = p->GetInstance(11);
    ASSERT_TRUE(inst);
    EXPECT_EQ(inst->ModuleInfo.ModuleID, QStringLiteral("{AAAA-0001}"));
    EXPECT_EQ(inst->ModuleInfo.ModuleType, mtDevice);
    EXPECT_EQ(inst->InstanceStatus, 102);

    const THVTVariable* temp = p->GetVariable(12);
    ASSERT_TRUE(temp);
    EXPECT_EQ(temp->VariableValue.ValueType, vtFloat);
    EXPECT_DOUBLE_EQ(temp->VariableValue.ValueFloat, 21.5);
    EXPECT_EQ(temp->VariableUpdated, 100);
    EXPECT_EQ(temp->VariableProfile, QStringLiteral("~Temperature"));
    EXPECT_EQ(p->GetVariable(13)->VariableValue.ValueInteger, 25);
    EXPECT_EQ(p->GetVariable(14)->VariableValue.ValueString, QStringLiteral("hello"));
    EXPECT_TRUE(p->GetVariable(15)->VariableValue.ValueBoolean);
    EXPECT_EQ(p->GetVariable(16)->VariableValue.ValueType, vtArray);

    const THVTEvent* trig = p->GetEvent(30);
    ASSERT_TRUE(trig);
    EXPECT_EQ(trig->TriggerType, evtOnLimitExceed);
    EXPECT_EQ(trig->TriggerVariableID, 13);
    // A JSON integer trigger value is kept as a LongLong variant.
    EXPECT_EQ(trig->TriggerValue.typeId(), QMetaType::LongLong);
    EXPECT_EQ(trig->TriggerValue.toLongLong(), 30);
    ASSERT_EQ(trig->EventConditions.size(), 1u);
    const THVTEventCondition& c = trig->EventConditions[0];
    EXPECT_EQ(c.Operation, eoOR);
    ASSERT_EQ(c.VariableRules.size(), 1u);
    // A rule value written as a JSON float is kept as a Double variant.
    EXPECT_EQ(c.VariableRules[0].Value.typeId(), QMetaType::Double);
    ASSERT_EQ(c.DateRules.size(), 1u);
    EXPECT_EQ(c.DateRules[0].Value.Month, 12);
    ASSERT_EQ(c.TimeRules.size(), 1u);
    EXPECT_EQ(c.TimeRules[0].Value.Minute, 30);

    const THVTEvent* sched = p->GetEvent(32);
    ASSERT_TRUE(sched);
    ASSERT_EQ(sched->ScheduleGroups.size(), 2u);
    EXPECT_EQ(sched->ScheduleGroups[0].Points.at(0).Start.Hour, 7);
    EXPECT_EQ(sched->ScheduleActions.at(1).Name, QStringLiteral("Off"));

    EXPECT_EQ(p->GetMedia(40)->MediaSize, 1234);
    EXPECT_EQ(p->GetLink(50)->TargetID, 12);
    EXPECT_EQ(p->GetScript(20)->ScriptFile, QStringLiteral("20.hvt.php"));

    // Children in load order under their parents; the root's are the top level.
    EXPECT_EQ(p->GetObject(11)->ChildrenIDs, (THVTIDs{12, 13}));
    // Root 0 lists only the top-level object 10; deeper objects hang under their own parents.
    EXPECT_EQ(p->GetObject(0)->ChildrenIDs, (THVTIDs{10}));
    // Three profiles: "~Temperature" plus "Level" and "level", which differ only in case.
    EXPECT_EQ(p->GetVariableProfiles().size(), 3);
}

TEST(SnapshotLoader, EdgeCasesThatLoad)
{
    // name labels the trace, mutate edits a fresh document, and check inspects the proxy loaded
    // from it.
    struct Case
    {
        const char* name;
        std::function<void(json&)> mutate;
        std::function<void(const THVTSOAPProxy&)> check;
    };
    const Case cases[] = {
        {"cyclic event ignores trigger members",
         [](json& d) {
             // Event 31 is cyclic, so its trigger members are not read. Junk in triggerType or
             // triggerValue must not stop the load, and TriggerValue stays invalid.
             d["objects"]["ID31"]["data"]["triggerType"] = "not even a number";
             d["objects"]["ID31"]["data"]["triggerValue"] = json::object();
         },
         [](const THVTSOAPProxy& p) {
             ASSERT_TRUE(p.GetEvent(31));
             EXPECT_EQ(p.GetEvent(31)->CyclicDateValue, 2);
             EXPECT_FALSE(p.GetEvent(31)->TriggerValue.isValid());
         }},
        {"vtArray variable reads no value",
         [](json& d) { d["objects"]["ID16"]["data"]["value"] = json::object(); },
         [](const THVTSOAPProxy& p) { EXPECT_TRUE(p.GetVariable(16)); }},
        {"profiles differing in case are two profiles", [](json&) {},
         [](const THVTSOAPProxy& p) {
             // Profile lookup is case-sensitive: "Level" and "level" are separate records and
             // "LEVEL" matches neither.
             ASSERT_TRUE(p.GetVariableProfile(QStringLiteral("Level")));
             ASSERT_TRUE(p.GetVariableProfile(QStringLiteral("level")));
             EXPECT_NE(p.GetVariableProfile(QStringLiteral("Level")),
                       p.GetVariableProfile(QStringLiteral("level")));
             EXPECT_FALSE(p.GetVariableProfile(QStringLiteral("LEVEL")));
         }},
        {"object triggerValue leaves it empty",
         [](json& d) {
             // A JSON object as triggerValue is not an error; the variant is simply left invalid.
             d["objects"]["ID30"]["data"]["triggerValue"] = json::object({{"a", 1}});
         },
         [](const THVTSOAPProxy& p) { EXPECT_FALSE(p.GetEvent(30)->TriggerValue.isValid()); }},
        {"variant kinds follow JSON",
         [](json& d) {
             // The variant type follows the JSON kind: a string becomes QString and true becomes
             // Bool.
             d["objects"]["ID30"]["data"]["triggerValue"] = "text";
             d["objects"]["ID30"]["data"]["conditions"][0]["rules"]["variable"][0]["value"] = true;
         },
         [](const THVTSOAPProxy& p) {
             EXPECT_EQ(p.GetEvent(30)->TriggerValue.typeId(), QMetaType::QString);
             EXPECT_EQ(p.GetEvent(30)->EventConditions[0].VariableRules[0].Value.typeId(), QMetaType::Bool);
         }},
        {"missing parent keeps the object outside the tree",
         [](json& d) { d["objects"]["ID10"]["parentID"] = 999; },
         [](const THVTSOAPProxy& p) {
             // Parent 999 does not exist. Object 10 still loads but is not attached to the root,
             // its child 11 keeps ParentID 10, and the location path shows the broken link as
             // "INVALID PARENT".
             ASSERT_TRUE(p.GetObject(10));
             EXPECT_TRUE(p.GetObject(0)->ChildrenIDs.empty());
             EXPECT_EQ(p.GetObject(11)->ParentID, 10);
             EXPECT_EQ(p.GetLocation(11), QStringLiteral("INVALID PARENT\\Kitchen\\Sensor"));
         }},
        {"root only",
         [](json& d) {
             // Replaces the objects member with the root alone, so the object list is exactly {0}.
             d["objects"] = json{{"ID0", d["objects"]["ID0"]}};
         },
         [](const THVTSOAPProxy& p) {
             ASSERT_TRUE(p.GetObject(0));
             EXPECT_TRUE(p.GetObject(0)->ChildrenIDs.empty());
             EXPECT_EQ(p.GetObjectList(), THVTIDs{0});
         }},
        {"missing root is supplied", [](json& d) { d["objects"].erase("ID0"); },
         [](const THVTSOAPProxy& p) {
             // With ID0 erased the loader creates the root itself and still attaches 10 to it.
             ASSERT_TRUE(p.GetObject(0));
             EXPECT_EQ(p.GetObject(0)->ChildrenIDs, THVTIDs{10});
         }},
        {"self parent is not its own child", [](json& d) { d["objects"]["ID10"]["parentID"] = 10; },
         [](const THVTSOAPProxy& p) {
             // A self parent is neither added to its own children nor attached to the root. Its
             // real children keep load order.
             EXPECT_EQ(p.GetObject(10)->ChildrenIDs, (THVTIDs{11, 14, 15, 16, 20, 40, 50}));
             EXPECT_TRUE(p.GetObject(0)->ChildrenIDs.empty());
         }},
        {"key digits are read from the third to the seventh character",
         [](json& d) { d["objects"]["XY123456"] = fixtureObject(0, otCategory, "Long key"); },
         [](const THVTSOAPProxy& p) {
             // For key "XY123456", characters three to seven give "12345", so the identifier is
             // 12345. The leading letters are not checked and the trailing 6 is ignored.
             EXPECT_EQ(p.GetObject(12345)->ObjectName, QStringLiteral("Long key"));
         }},
        {"long module names are cut to 255",
         [](json& d) { d["objects"]["ID11"]["data"]["moduleName"] = std::string(300, 'm'); },
         [](const THVTSOAPProxy& p) { EXPECT_EQ(p.GetInstance(11)->ModuleInfo.ModuleName.size(), 255); }},
        {"floats may be written as integers", [](json& d) { d["objects"]["ID12"]["data"]["value"] = 21; },
         [](const THVTSOAPProxy& p) { EXPECT_DOUBLE_EQ(p.GetVariable(12)->VariableValue.ValueFloat, 21.0); }},
    };
    // A load exception is reported as a failure and that case's check is skipped; the remaining
    // cases still run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json doc = fixtureSnapshot();
        c.mutate(doc);
        std::unique_ptr<THVTSOAPProxy> p;
        try {
            p = loadFixture(doc);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        c.check(*p);
    }
}

TEST(SnapshotLoader, RejectsBrokenEntriesNamingTheKey)
{
    // An empty expected string means only the "Could not load object" prefix is checked.
    struct Case
    {
        const char* name;
        std::function<void(json&)> mutate;
        std::string expected;
    };
    // Document-level failure, used when the top-level members themselves are unusable rather than
    // one entry.
    const std::string parseError =
        "Could not parse snapshot. In most cases the settings.json file is corrupted. "
        "Please shutdown the Halvetra service and restart with a settings.json from the "
        "backup folder!";
    const Case cases[] = {
        {"missing common key", [](json& d) { d["objects"]["ID13"].erase("summary"); }, objectError("ID13")},
        {"missing data key", [](json& d) { d["objects"]["ID11"]["data"].erase("moduleType"); },
         objectError("ID11")},
        {"missing value of an integer variable", [](json& d) { d["objects"]["ID13"]["data"].erase("value"); },
         objectError("ID13")},
        {"string where an integer belongs", [](json& d) { d["objects"]["ID13"]["position"] = "1"; },
         objectError("ID13")},
        {"float where an integer belongs", [](json& d) { d["objects"]["ID13"]["data"]["value"] = 2.5; },
         objectError("ID13")},
        {"integer where a boolean belongs", [](json& d) { d["objects"]["ID15"]["hidden"] = 0; },
         objectError("ID15")},
        {"unknown object type", [](json& d) { d["objects"]["ID14"]["type"] = 7; }, objectError("ID14")},
        {"identifier out of range", [](json& d) { d["objects"]["ID70000"] = fixtureObject(0, 0, "x"); },
         objectError("ID70000")},
        {"key without digits", [](json& d) { d["objects"]["IDx"] = fixtureObject(0, 0, "x"); },
         objectError("IDx")},
        {"same identifier twice", [](json& d) { d["objects"]["XX10"] = fixtureObject(0, 0, "x"); }, ""},
        {"cyclic event without its members",
         [](json& d) { d["objects"]["ID31"]["data"].erase("cyclicTimeTo"); }, objectError("ID31")},
        {"entry is not an object", [](json& d) { d["objects"]["ID14"] = json::array(); },
         objectError("ID14")},
        {"broken profile", [](json& d) { d["profiles"]["level"].erase("digits"); },
         "Could not load profile level. In most cases the settings.json file is corrupted. Please shutdown "
         "the "
         "Halvetra service and restart with a settings.json from the backup folder!"},
        {"no objects member", [](json& d) { d.erase("objects"); }, parseError},
        {"timestamp beyond 32 bits", [](json& d) { d["timestamp"] = 1ll << 33; }, parseError},
    };
    // Every case mutates its own copy of the fixture, so an edit never carries over to the next
    // case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json doc = fixtureSnapshot();
        c.mutate(doc);
        const std::string error = loadError(doc);
        // The duplicate "XX10" collides with ID10, and the test does not fix which of the two keys
        // the message names.
        if (c.expected.empty()) {
            EXPECT_NE(error.find("Could not load object"), std::string::npos) << error;
        } else {
            EXPECT_EQ(error, c.expected);
        }
    }
}

// Truncated JSON must throw and leave the proxy unloaded. A later valid load still succeeds, and
// loading again is refused while the first load's objects stay in place.
TEST(SnapshotLoader, TextThatIsNotJsonAndSecondLoad)
{
    THVTSOAPProxy p;
    // Cut off right after the objects key, so the text is not valid JSON.
    const std::string junk = "{\"objects\": ";
    EXPECT_THROW(p.LoadSnapshotText(junk.data(), junk.size()), std::runtime_error);
    EXPECT_FALSE(p.ObjectsLoaded());

    const std::string text = fixtureSnapshot().dump();
    p.LoadSnapshotText(text.data(), text.size());
    try {
        p.LoadSnapshotText(text.data(), text.size());
        // Reached only if the second load returned normally.
        FAIL() << "second load accepted";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Do load snapshot twice");
    }
    // The refused second load left the 14 objects of the first load intact.
    EXPECT_EQ(p.GetObjectList().size(), 14u);
}
