/*
 * Checks THVTSOAPProxy::MessageSink, which applies change messages to a mirror already loaded from
 * a snapshot. runCases loads a fresh fixture for every case, feeds the case's messages in order,
 * counts how many reach OnSnapshotChanges, and then runs the case's check. The message data is a
 * positional QVariantList whose layout differs per message kind; the cases pin those layouts down
 * by the fields they expect to change. Messages with bad data or an unknown target are expected to
 * be dropped while later messages still apply, and every message is forwarded either way.
 */
#include "tests/core/snapshot_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds a message from sender, message code and positional data; data defaults to empty for
// messages that carry none.
THVTMessage msg(THVTID sender, int message, QVariantList data = {})
{
    return THVTMessage(sender, message, std::move(data));
}

// UTF-8 QString shorthand so expected texts stay short.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// A named sequence of messages applied in order, plus a check run on the resulting mirror.
struct Case
{
    const char* name;
    std::vector<THVTMessage> messages;
    std::function<void(const THVTSOAPProxy&)> check;
};

// Every case gets its own loaded fixture, so earlier cases' changes never leak into later ones.
void runCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = loadFixture();
        int forwarded = 0;
        // Counts forwarded messages without inspecting them; the lambda captures forwarded by
        // reference.
        p->OnSnapshotChanges = [&](const THVTMessage&) { ++forwarded; };
        for (const THVTMessage& m : c.messages)
            p->MessageSink(m);
        // Forwarding happens for every message, including those dropped as invalid or addressed to
        // unknown objects.
        EXPECT_EQ(forwarded, int(c.messages.size())) << "every message reaches the views";
        c.check(*p);
    }
}

} // namespace

TEST(MessageSink, ObjectMessages)
{
    runCases({
        {"register names the new object",
         {msg(60, OM_REGISTER, {int(otVariable)})},
         [](const THVTSOAPProxy& p) {
             // OM_REGISTER takes the object type as data[0]. The new object starts under root 0
             // with the default name "Unnamed Object (ID: 60)" and goes to the end of the object
             // list.
             const THVTObject* o = p.GetObject(60);
             ASSERT_TRUE(o);
             EXPECT_EQ(o->ObjectType, otVariable);
             EXPECT_EQ(o->ParentID, 0);
             EXPECT_EQ(o->ObjectName, s("Unnamed Object (ID: 60)"));
             EXPECT_EQ(p.GetObjectList().back(), 60);
         }},
        {"unregister removes object and kind record",
         {msg(13, OM_UNREGISTER)},
         [](const THVTSOAPProxy& p) {
             // Unregistering empties both the object slot and the variable slot to HVT_NOID.
             // Lookups for other identifiers must still hit their own records, and 13 drops out of
             // the variable list.
             EXPECT_FALSE(p.GetObject(13));
             EXPECT_FALSE(p.GetVariable(13));
             EXPECT_EQ(p.Objects[13], HVT_NOID);
             EXPECT_EQ(p.Variables[13], HVT_NOID);
             EXPECT_TRUE(p.GetVariable(12)) << "other slots stay valid";
             EXPECT_EQ(p.GetVariableList(), (TVariableIDs{12, 14, 15, 16}));
         }},
        {"unregister after a type change still frees the kind record",
         {msg(13, OM_CHANGETYPE, {int(otCategory)}), msg(13, OM_UNREGISTER)},
         [](const THVTSOAPProxy& p) {
             // The variable record is freed even though the object's type was changed to category
             // first.
             EXPECT_FALSE(p.GetObject(13));
             EXPECT_FALSE(p.GetVariable(13));
         }},
        {"simple object fields",
         {msg(10, OM_CHANGEPARENT, {11}), msg(10, OM_CHANGENAME, {s("Cellar")}),
          msg(10, OM_CHANGEINFO, {s("info")}), msg(10, OM_CHANGESUMMARY, {s("sum")}),
          msg(10, OM_CHANGEPOSITION, {7}), msg(10, OM_CHANGEREADONLY, {true}),
          msg(10, OM_CHANGEHIDDEN, {true}), msg(10, OM_CHANGEICON, {s("Bulb")}),
          msg(10, OM_CHANGEIDENT, {s("ident")}), msg(10, OM_CHANGEDISABLED, {true}),
          msg(10, OM_CHANGETYPE, {int(otLink)})},
         [](const THVTSOAPProxy& p) {
             // Each OM_CHANGE* message sets one field from data[0]; OM_CHANGETYPE accepts otLink
             // here.
             const THVTObject* o = p.GetObject(10);
             EXPECT_EQ(o->ParentID, 11);
             EXPECT_EQ(o->ObjectName, s("Cellar"));
             EXPECT_EQ(o->ObjectInfo, s("info"));
             EXPECT_EQ(o->ObjectSummary, s("sum"));
             EXPECT_EQ(o->ObjectPosition, 7);
             EXPECT_TRUE(o->ObjectIsReadOnly && o->ObjectIsHidden && o->ObjectIsDisabled);
             EXPECT_EQ(o->ObjectIcon, s("Bulb"));
             EXPECT_EQ(o->ObjectIdent, s("ident"));
             EXPECT_EQ(o->ObjectType, otLink);
         }},
        {"child added once, removed",
         {msg(11, OM_CHILDADDED, {12}), msg(11, OM_CHILDADDED, {99}), msg(11, OM_CHILDREMOVED, {12}),
          msg(11, OM_CHILDADDED, {11})},
         [](const THVTSOAPProxy& p) {
             // Children start as {12, 13}. Re-adding 12 does not duplicate it, 99 is appended even
             // though no such object exists, 12 is then removed, and 11 adding itself is ignored,
             // giving {13, 99}.
             EXPECT_EQ(p.GetObject(11)->ChildrenIDs, (THVTIDs{13, 99}));
         }},
        {"unknown sender changes nothing",
         {msg(777, OM_CHANGENAME, {s("x")})},
         [](const THVTSOAPProxy& p) {
             // A message for an unregistered sender does not create the object.
             EXPECT_FALSE(p.GetObject(777));
             EXPECT_EQ(p.GetObjectList().size(), 14u);
         }},
        {"bad data is discarded, the rest of the stream still applies",
         {msg(10, OM_CHANGENAME, {}), msg(10, OM_CHANGETYPE, {42}), msg(10, OM_CHANGEPARENT, {70000}),
          msg(10, OM_CHANGENAME, {s("ok")})},
         [](const THVTSOAPProxy& p) {
             // Empty data, unknown type 42 and parent 70000 are each dropped. The last name still
             // applies, and type otCategory and parent 0 are unchanged.
             EXPECT_EQ(p.GetObject(10)->ObjectName, s("ok"));
             EXPECT_EQ(p.GetObject(10)->ObjectType, otCategory);
             EXPECT_EQ(p.GetObject(10)->ParentID, 0);
         }},
    });
}

TEST(MessageSink, KindMessages)
{
    runCases({
        {"instance create, status, connect",
         {msg(60, OM_REGISTER, {int(otInstance)}),
          msg(60, IM_CREATE, {s("{GUID}"), QString(300, QLatin1Char('n')), int(mtIO)}),
          msg(11, IM_CHANGESTATUS, {104}), msg(11, DM_CONNECT, {60}), msg(11, IM_DELETE)},
         [](const THVTSOAPProxy& p) {
             // IM_CREATE data is {module ID, module name, module type}. The 300-character name is
             // cut to 255, the new instance gets status 101 and no connection, and IM_DELETE on 11
             // leaves it in place.
             const THVTInstance* i = p.GetInstance(60);
             ASSERT_TRUE(i);
             EXPECT_EQ(i->InstanceStatus, 101);
             EXPECT_EQ(i->ConnectionID, 0);
             EXPECT_EQ(i->ModuleInfo.ModuleName.size(), 255);
             EXPECT_EQ(i->ModuleInfo.ModuleType, mtIO);
             EXPECT_EQ(p.GetInstance(11)->InstanceStatus, 104);
             EXPECT_EQ(p.GetInstance(11)->ConnectionID, 60);
             EXPECT_EQ(p.GetInstanceListByModuleID(s("{GUID}")), TInstanceIDs{60});
         }},
        {"disconnect",
         {msg(11, DM_CONNECT, {60}), msg(11, DM_DISCONNECT)},
         [](const THVTSOAPProxy& p) { EXPECT_EQ(p.GetInstance(11)->ConnectionID, 0); }},
        {"kind create needs its object",
         {msg(61, VM_CREATE, {int(vtInteger)})},
         [](const THVTSOAPProxy& p) { EXPECT_FALSE(p.GetVariable(61)); }},
        {"variable create and updates",
         {msg(60, OM_REGISTER, {int(otVariable)}), msg(60, VM_CREATE, {int(vtFloat)}),
          msg(60, VM_UPDATE, {2.5, true, 0, 1000}), msg(13, VM_UPDATE, {99, false, 0, 2000}),
          msg(14, VM_UPDATE, {s("new"), true, 0, 3000}), msg(15, VM_UPDATE, {false, true, 0, 4000}),
          msg(12, VM_CHANGEPROFILENAME, {s("custom"), s("default")}),
          msg(12, VM_CHANGEPROFILEACTION, {5, 6})},
         [](const THVTSOAPProxy& p) {
             // VM_UPDATE data is {value, changed flag, …, time}. With the flag true, as here, both
             // the changed and the updated time take 1000.
             const THVTVariable* v = p.GetVariable(60);
             ASSERT_TRUE(v);
             EXPECT_DOUBLE_EQ(v->VariableValue.ValueFloat, 2.5);
             EXPECT_EQ(v->VariableChanged, 1000);
             EXPECT_EQ(v->VariableUpdated, 1000);
             // [1] false: only the update time moves.
             const THVTVariable* level = p.GetVariable(13);
             // The value also stays 25 when [1] is false, even though 99 was sent.
             EXPECT_EQ(level->VariableValue.ValueInteger, 25);
             EXPECT_EQ(level->VariableUpdated, 2000);
             EXPECT_EQ(level->VariableChanged, 90);
             EXPECT_EQ(p.GetVariable(14)->VariableValue.ValueString, s("new"));
             EXPECT_FALSE(p.GetVariable(15)->VariableValue.ValueBoolean);
             // VM_CHANGEPROFILENAME is {custom, default} and VM_CHANGEPROFILEACTION is {custom
             // action, action}, in that order.
             EXPECT_EQ(p.GetVariable(12)->VariableCustomProfile, s("custom"));
             EXPECT_EQ(p.GetVariable(12)->VariableProfile, s("default"));
             EXPECT_EQ(p.GetVariable(12)->VariableCustomAction, 5);
             EXPECT_EQ(p.GetVariable(12)->VariableAction, 6);
         }},
        {"script create, file, broken, execute",
         {msg(60, OM_REGISTER, {int(otScript)}), msg(60, SM_CREATE, {int(stPHPScript)}),
          msg(20, SM_CHANGEFILE, {s("x.php")}), msg(20, SM_BROKEN, {true}),
          msg(20, SE_EXECUTE, {0, 0, 0, 555})},
         [](const THVTSOAPProxy& p) {
             // A newly created script gets the file name "<id>.hvt.php", here "60.hvt.php".
             // SE_EXECUTE data[3] becomes LastExecute.
             ASSERT_TRUE(p.GetScript(60));
             EXPECT_EQ(p.GetScript(60)->ScriptFile, s("60.hvt.php"));
             EXPECT_EQ(p.GetScript(20)->ScriptFile, s("x.php"));
             EXPECT_TRUE(p.GetScript(20)->IsBroken);
             EXPECT_EQ(p.GetScript(20)->LastExecute, 555);
         }},
        {"media",
         {msg(60, OM_REGISTER, {int(otMedia)}), msg(60, MM_CREATE, {int(mtSound)}),
          msg(40, MM_CHANGEFILE, {s("a.wav")}), msg(40, MM_AVAILABLE, {false}),
          msg(40, MM_UPDATE, {s("FFFF"), 99, 1234567})},
         [](const THVTSOAPProxy& p) {
             // MM_UPDATE data is {CRC text, size, last update}.
             ASSERT_TRUE(p.GetMedia(60));
             EXPECT_EQ(p.GetMedia(60)->MediaType, mtSound);
             const THVTMedia* m = p.GetMedia(40);
             EXPECT_EQ(m->MediaFile, s("a.wav"));
             EXPECT_FALSE(m->IsAvailable);
             EXPECT_EQ(m->MediaCRC, s("FFFF"));
             EXPECT_EQ(m->MediaSize, 99);
             EXPECT_EQ(m->LastUpdate, 1234567);
         }},
        {"link",
         {msg(60, OM_REGISTER, {int(otLink)}), msg(60, LM_CREATE), msg(50, LM_CHANGETARGET, {13}),
          msg(50, LM_DELETE)},
         [](const THVTSOAPProxy& p) {
             // A new link starts with target 0. LM_DELETE after the retarget leaves link 50 and
             // its target 13.
             ASSERT_TRUE(p.GetLink(60));
             EXPECT_EQ(p.GetLink(60)->TargetID, 0);
             EXPECT_EQ(p.GetLink(50)->TargetID, 13);
         }},
        {"delete messages change nothing",
         {msg(13, VM_DELETE), msg(20, SM_DELETE), msg(30, EM_DELETE), msg(40, MM_DELETE), msg(11, IM_DELETE)},
         [](const THVTSOAPProxy& p) {
             // None of the kind DELETE messages removes a record; only OM_UNREGISTER frees kind
             // records, as the earlier case shows.
             EXPECT_TRUE(p.GetVariable(13) && p.GetScript(20) && p.GetEvent(30) && p.GetMedia(40) &&
                         p.GetInstance(11));
         }},
    });
}

TEST(MessageSink, EventMessagesAndInsertionOrders)
{
    runCases({
        {"event fields",
         {msg(60, OM_REGISTER, {int(otEvent)}), msg(60, EM_CREATE, {int(etCyclic)}),
          msg(30, EM_UPDATE, {11, 22}), msg(30, EM_CHANGEACTIVE, {false}), msg(30, EM_CHANGELIMIT, {3}),
          msg(30, EM_CHANGESCRIPT, {s("echo 1;")}), msg(30, EM_CHANGETRIGGER, {int(evtOnValue), 12}),
          msg(30, EM_CHANGETRIGGERVALUE, {7}), msg(30, EM_CHANGETRIGGEREXECUTION, {false}),
          msg(31, EM_CHANGECYCLIC, {int(cdtMonth), 3, 16, 6, int(cttMinute), 5}),
          msg(31, EM_CHANGECYCLICDATEFROM, {1, 2, 2025}), msg(31, EM_CHANGECYCLICDATETO, {3, 4, 2026}),
          msg(31, EM_CHANGECYCLICTIMEFROM, {1, 2, 3}), msg(31, EM_CHANGECYCLICTIMETO, {4, 5, 6})},
         [](const THVTSOAPProxy& p) {
             // Date messages carry {day, month, year} and time messages {hour, minute, second}. So
             // {1, 2, 2025} sets Year 2025 and {4, 5, 6} sets Hour 4.
             ASSERT_TRUE(p.GetEvent(60));
             EXPECT_EQ(p.GetEvent(60)->EventType, etCyclic);
             const THVTEvent* e = p.GetEvent(30);
             EXPECT_EQ(e->LastRun, 11);
             EXPECT_EQ(e->NextRun, 22);
             EXPECT_FALSE(e->EventActive);
             EXPECT_EQ(e->EventLimit, 3);
             EXPECT_EQ(e->EventScript, s("echo 1;"));
             EXPECT_EQ(e->TriggerType, evtOnValue);
             EXPECT_EQ(e->TriggerVariableID, 12);
             EXPECT_EQ(e->TriggerValue.typeId(), QMetaType::LongLong);
             EXPECT_FALSE(e->TriggerSubsequentExecution);
             const THVTEvent* c = p.GetEvent(31);
             EXPECT_EQ(c->CyclicDateType, cdtMonth);
             EXPECT_EQ(c->CyclicDateValue, 3);
             EXPECT_EQ(c->CyclicDateDay, 16);
             EXPECT_EQ(c->CyclicDateDayValue, 6);
             EXPECT_EQ(c->CyclicTimeType, cttMinute);
             EXPECT_EQ(c->CyclicTimeValue, 5);
             EXPECT_EQ(c->CyclicDateFrom.Year, 2025);
             EXPECT_EQ(c->CyclicDateTo.Month, 4);
             EXPECT_EQ(c->CyclicTimeFrom.Second, 3);
             EXPECT_EQ(c->CyclicTimeTo.Hour, 4);
         }},
        {"schedule actions, groups and points by id",
         {msg(32, EM_ADDSCHEDULEACTION, {3, s("Eco"), 5, s("")}),
          msg(32, EM_ADDSCHEDULEACTION, {0, s("First"), 1, s("")}),
          msg(32, EM_CHANGESCHEDULEACTION, {2, s("Off2"), 9, s("x")}), msg(32, EM_REMOVESCHEDULEACTION, {1}),
          msg(32, EM_ADDSCHEDULEGROUP, {0, 1}), msg(32, EM_CHANGESCHEDULEGROUP, {2, 64}),
          msg(32, EM_REMOVESCHEDULEGROUP, {1}), msg(32, EM_ADDSCHEDULEGROUPPOINT, {2, 5, 8, 0, 0, 2}),
          msg(32, EM_ADDSCHEDULEGROUPPOINT, {2, 3, 6, 0, 0, 1}),
          msg(32, EM_ADDSCHEDULEGROUPPOINT, {9, 1, 6, 0, 0, 1}),
          msg(32, EM_CHANGESCHEDULEGROUPPOINT, {2, 5, 9, 30, 0, 3}),
          msg(32, EM_ADDSCHEDULEGROUPPOINT, {2, 4, 1, 0, 0, 1}),
          msg(32, EM_REMOVESCHEDULEGROUPPOINT, {2, 4})},
         [](const THVTSOAPProxy& p) {
             // Actions and groups are matched by ID and kept in ascending ID order, so the added
             // ID 0 lands first. Point data is {group, point, hour, minute, second, action}. A
             // point for missing group 9 is dropped, and group 2 ends with points 3 and 5.
             const THVTEvent* e = p.GetEvent(32);
             ASSERT_EQ(e->ScheduleActions.size(), 3u);
             EXPECT_EQ(e->ScheduleActions[0].ID, 0);
             EXPECT_EQ(e->ScheduleActions[1].ID, 2);
             EXPECT_EQ(e->ScheduleActions[1].Name, s("Off2"));
             EXPECT_EQ(e->ScheduleActions[1].Color, 9);
             EXPECT_EQ(e->ScheduleActions[2].ID, 3);
             ASSERT_EQ(e->ScheduleGroups.size(), 2u);
             EXPECT_EQ(e->ScheduleGroups[0].ID, 0);
             EXPECT_EQ(e->ScheduleGroups[1].Days, 64);
             const auto& pts = e->ScheduleGroups[1].Points;
             ASSERT_EQ(pts.size(), 2u);
             EXPECT_EQ(pts[0].ID, 3);
             EXPECT_EQ(pts[1].ID, 5);
             EXPECT_EQ(pts[1].Start.Hour, 9);
             EXPECT_EQ(pts[1].Start.Minute, 30);
             EXPECT_EQ(pts[1].ActionID, 3);
         }},
        {"conditions and rules are appended",
         {msg(30, EM_ADDCONDITION, {5, 1, int(eoNAND)}), msg(30, EM_CHANGECONDITION, {1, 0, int(eoNOR)}),
          msg(30, EM_ADDCONDITIONVARIABLERULE, {5, 1, 13, int(ecEqual), s("on")}),
          msg(30, EM_ADDCONDITIONVARIABLERULE, {5, 2, 13, int(ecNotEqual), 4}),
          msg(30, EM_CHANGECONDITIONVARIABLERULE, {5, 2, 12, int(ecGreater), 1.5}),
          msg(30, EM_REMOVECONDITIONVARIABLERULE, {5, 1}),
          msg(30, EM_ADDCONDITIONDATERULE, {5, 1, int(ecEqual), 1, 2, 2000}),
          msg(30, EM_CHANGECONDITIONDATERULE, {5, 1, int(ecSmaller), 3, 4, 2001}),
          msg(30, EM_ADDCONDITIONTIMERULE, {5, 1, int(ecEqual), 1, 2, 3}),
          msg(30, EM_ADDCONDITIONTIMERULE, {5, 2, int(ecEqual), 1, 2, 3}),
          msg(30, EM_CHANGECONDITIONTIMERULE, {5, 1, int(ecGreaterOrEqual), 4, 5, 6}),
          msg(30, EM_REMOVECONDITIONTIMERULE, {5, 2}), msg(30, EM_REMOVECONDITIONDATERULE, {1, 2})},
         [](const THVTSOAPProxy& p) {
             // The existing condition 1 is changed in place to NOR, and the final removal empties
             // its date rules. The new condition 5 is appended after it. Variable rules are
             // {condition, rule, variable, comparison, value}; after add 1, add 2, change 2 and
             // remove 1, only rule 2 remains, with 1.5 as a Double.
             const auto& cs = p.GetEvent(30)->EventConditions;
             ASSERT_EQ(cs.size(), 2u);
             EXPECT_EQ(cs[0].Operation, eoNOR);
             EXPECT_TRUE(cs[0].DateRules.empty());
             const THVTEventCondition& c = cs[1];
             EXPECT_EQ(c.ID, 5);
             EXPECT_EQ(c.ParentID, 1);
             EXPECT_EQ(c.Operation, eoNAND);
             ASSERT_EQ(c.VariableRules.size(), 1u);
             EXPECT_EQ(c.VariableRules[0].ID, 2);
             EXPECT_EQ(c.VariableRules[0].VariableID, 12);
             EXPECT_EQ(c.VariableRules[0].Comparison, ecGreater);
             EXPECT_EQ(c.VariableRules[0].Value.toDouble(), 1.5);
             ASSERT_EQ(c.DateRules.size(), 1u);
             EXPECT_EQ(c.DateRules[0].Comparison, ecSmaller);
             EXPECT_EQ(c.DateRules[0].Value.Year, 2001);
             ASSERT_EQ(c.TimeRules.size(), 1u);
             EXPECT_EQ(c.TimeRules[0].Value.Second, 6);
         }},
        {"remove condition",
         {msg(30, EM_REMOVECONDITION, {1})},
         [](const THVTSOAPProxy& p) { EXPECT_TRUE(p.GetEvent(30)->EventConditions.empty()); }},
    });
}

TEST(MessageSink, ProfileMessages)
{
    runCases({
        {"create, texts, values, digits, icon",
         {msg(0, PM_CREATE, {s("New"), int(vtFloat)}), msg(0, PM_CHANGETEXT, {s("New"), s("<"), s(">")}),
          msg(0, PM_CHANGEVALUES, {s("New"), -1.5, 9.5, 0.5}), msg(0, PM_CHANGEDIGITS, {s("New"), 3}),
          msg(0, PM_CHANGEICON, {s("New"), s("Flame")})},
         [](const THVTSOAPProxy& p) {
             // PM_CREATE appends the name to the profile list. PM_CHANGEVALUES carries {name,
             // minimum, maximum, step}.
             EXPECT_EQ(p.GetVariableProfiles().back(), s("New"));
             const THVTVarProfile* v = p.GetVariableProfile(s("New"));
             ASSERT_TRUE(v);
             EXPECT_EQ(v->ProfileType, vtFloat);
             EXPECT_EQ(v->Prefix, s("<"));
             EXPECT_EQ(v->Suffix, s(">"));
             EXPECT_DOUBLE_EQ(v->MinValue, -1.5);
             EXPECT_DOUBLE_EQ(v->MaxValue, 9.5);
             EXPECT_DOUBLE_EQ(v->StepSize, 0.5);
             EXPECT_EQ(v->Digits, 3);
             EXPECT_EQ(v->Icon, s("Flame"));
         }},
        {"delete keeps the others findable",
         {msg(0, PM_DELETE, {s("~Temperature")}), msg(0, PM_DELETE, {s("nope")})},
         [](const THVTSOAPProxy& p) {
             // Deleting "nope" changes nothing. After a deletion the remaining profiles must still
             // be found by name, with the list order kept.
             EXPECT_FALSE(p.GetVariableProfile(s("~Temperature")));
             EXPECT_EQ(p.GetVariableProfile(s("level"))->ProfileName, s("level"));
             EXPECT_EQ(p.GetVariableProfiles(), (QStringList{s("Level"), s("level")}));
         }},
        {"associations ordered by value, ties after",
         {msg(0, PM_ASSOCIATIONADDED, {s("Level"), 10.0, s("Second ten"), s(""), 1}),
          msg(0, PM_ASSOCIATIONADDED, {s("Level"), -5.0, s("Below"), s(""), 1}),
          msg(0, PM_ASSOCIATIONADDED, {s("Level"), 99.0, s("Top"), s("i"), 1}),
          msg(0, PM_ASSOCIATIONCHANGED, {s("Level"), 10.0, s("Ten"), s("icon"), 7}),
          msg(0, PM_ASSOCIATIONREMOVED, {s("Level"), 20.0}),
          msg(0, PM_ASSOCIATIONREMOVED, {s("Level"), 20.5})},
         [](const THVTSOAPProxy& p) {
             // Associations are kept sorted by value, and an added value equal to an existing one
             // goes after it. The change at 10.0 therefore hits the earlier entry, which becomes
             // "Ten" with color 7, not "Second ten".
             const auto& a = p.GetVariableProfile(s("Level"))->Associations;
             QStringList names;
             for (const auto& x : a)
                 names << x.Name;
             EXPECT_EQ(names, (QStringList{s("Below"), s("Off"), s("Ten"), s("Second ten"), s("Top")}));
             EXPECT_EQ(a[2].Color, 7);
             EXPECT_EQ(a[2].Icon, s("icon"));
         }},
        {"unknown profile changes nothing",
         {msg(0, PM_CHANGEDIGITS, {s("LEVEL"), 9})},
         [](const THVTSOAPProxy& p) { EXPECT_EQ(p.GetVariableProfile(s("Level"))->Digits, 1); }},
    });
}

// Any message before a snapshot is loaded throws with this exact text instead of being dropped.
TEST(MessageSink, UnloadedMirrorRaises)
{
    THVTSOAPProxy p;
    try {
        p.MessageSink(msg(0, OM_CHANGENAME, {s("x")}));
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Proxy not loaded. This should never happen!");
    }
}

// 70000 cycles exceed the 65536 values a 16-bit slot number can hold.
TEST(MessageSink, SlotsSurviveManyCreateDeleteCycles)
{
    // More creations than 16-bit slot numbers: the list is squeezed instead of
    // wrapping the slot numbers.
    auto p = loadFixture();
    for (int i = 0; i < 70000; ++i) {
        p->MessageSink(msg(60, OM_REGISTER, {int(otCategory)}));
        p->MessageSink(msg(60, OM_UNREGISTER));
    }
    // After the cycles the same identifier can still be registered with a new type. Fixture object
    // 13 is unchanged and the list holds the 14 originals plus 60.
    p->MessageSink(msg(60, OM_REGISTER, {int(otLink)}));
    ASSERT_TRUE(p->GetObject(60));
    EXPECT_EQ(p->GetObject(60)->ObjectType, otLink);
    EXPECT_EQ(p->GetObject(13)->ObjectName, s("Level"));
    EXPECT_EQ(p->GetObjectList().size(), 15u);
}
