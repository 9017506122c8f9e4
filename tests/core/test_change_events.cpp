// The mirror's typed change events: which event each message gives, the
// positions reported for a parent change as the server sends it, and the
// listener list's rules (order, removal during a call, raw forwarding after).
#include "tests/core/snapshot_fixture.h"

#include <gtest/gtest.h>

namespace {

// Tests the typed change events of THVTSOAPProxy. Recorder turns each listener callback into one
// text line, fieldNames spells a field set as names joined by '|', and msg builds a THVTMessage.
// In the table test, each case loads a fresh fixture, registers a Recorder plus a counter on
// OnSnapshotChanges, and feeds its messages through MessageSink. It then compares the log and
// checks that every raw message was still forwarded. The second test has listeners remove and add
// others, or throw, during a call, and checks that listeners run in order before the raw callback.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

QString fieldNames(TMirrorFields fields)
{
    // Names come out in this table's order, whatever order the fields were set in; expected
    // strings such as "Value|Updated" depend on it.
    static const std::pair<TMirrorField, const char*> names[] = {
        {TMirrorField::Name, "Name"},
        {TMirrorField::Info, "Info"},
        {TMirrorField::Type, "Type"},
        {TMirrorField::Summary, "Summary"},
        {TMirrorField::Position, "Position"},
        {TMirrorField::ReadOnly, "ReadOnly"},
        {TMirrorField::Hidden, "Hidden"},
        {TMirrorField::Icon, "Icon"},
        {TMirrorField::Ident, "Ident"},
        {TMirrorField::Disabled, "Disabled"},
        {TMirrorField::Children, "Children"},
        {TMirrorField::Record, "Record"},
        {TMirrorField::Status, "Status"},
        {TMirrorField::Connection, "Connection"},
        {TMirrorField::Value, "Value"},
        {TMirrorField::Updated, "Updated"},
        {TMirrorField::Profile, "Profile"},
        {TMirrorField::Action, "Action"},
        {TMirrorField::ScriptFile, "ScriptFile"},
        {TMirrorField::Broken, "Broken"},
        {TMirrorField::Executed, "Executed"},
        {TMirrorField::EventRun, "EventRun"},
        {TMirrorField::EventActive, "EventActive"},
        {TMirrorField::EventLimit, "EventLimit"},
        {TMirrorField::EventScript, "EventScript"},
        {TMirrorField::Trigger, "Trigger"},
        {TMirrorField::TriggerValue, "TriggerValue"},
        {TMirrorField::TriggerExecution, "TriggerExecution"},
        {TMirrorField::Cyclic, "Cyclic"},
        {TMirrorField::Schedule, "Schedule"},
        {TMirrorField::Conditions, "Conditions"},
        {TMirrorField::MediaFile, "MediaFile"},
        {TMirrorField::Available, "Available"},
        {TMirrorField::MediaContent, "MediaContent"},
        {TMirrorField::Target, "Target"},
    };
    QStringList out;
    // Each field present adds its name; an empty set gives an empty string.
    for (const auto& [field, name] : names)
        if (fields.has(field))
            out << QString::fromLatin1(name);
    return out.join(QLatin1Char('|'));
}

// Writes every event as one line.
class Recorder : public IMirrorListener
{
public:
    void objectAdded(THVTID id) override { log << QStringLiteral("added %1").arg(id); }
    void objectRemoved(THVTID id, THVTID parent) override
    {
        log << QStringLiteral("removed %1 from %2").arg(id).arg(parent);
    }
    void parentChanged(const TMirrorMove& m) override
    {
        log << QStringLiteral("moved %1 %2[%3] -> %4[%5]")
                   .arg(m.id)
                   .arg(m.oldParent)
                   .arg(m.oldIndex)
                   .arg(m.newParent)
                   .arg(m.newIndex);
    }
    void objectChanged(THVTID id, TMirrorFields fields) override
    {
        log << QStringLiteral("changed %1 %2").arg(id).arg(fieldNames(fields));
    }
    void profileAdded(const QString& name, int index) override
    {
        log << QStringLiteral("profile added %1 %2").arg(name).arg(index);
    }
    void profileChanged(const QString& name, int index) override
    {
        log << QStringLiteral("profile changed %1 %2").arg(name).arg(index);
    }
    void profileRemoved(const QString& name, int index) override
    {
        log << QStringLiteral("profile removed %1 %2").arg(name).arg(index);
    }

    QStringList log;
};

// data defaults to empty for messages that carry no arguments, which is also how the "bad data"
// case sends OM_CHANGENAME without a name.
THVTMessage msg(THVTID sender, int message, QVariantList data = {})
{
    return THVTMessage(sender, message, std::move(data));
}

} // namespace

// Fixture: 10 Kitchen lists 11, 14, 15, 16, 20, 40, 50; 11 Sensor lists 12, 13.
// Profiles in order: Level, level, ~Temperature.
TEST(ChangeEvents, EachMessageGivesItsEvent)
{
    struct Case
    {
        const char* why;
        std::vector<THVTMessage> messages;
        QStringList events;
    };
    // The move case reports 14 at index 1 of Kitchen even though OM_CHILDREMOVED already unlisted
    // it, and reports -1 in 11 because it is not yet listed there. In the next case, 15 is third
    // in Kitchen (index 2) and is listed after 10 in root (index 1). In the profile case, "New" is
    // appended at index 3, creating the existing "Level" is a change at 0, "level" is removed at
    // 1, and deleting "nope" gives nothing.
    const Case cases[] = {
        {"register, then its kind record",
         {msg(60, OM_REGISTER, {int(otInstance)}),
          msg(60, IM_CREATE, {s("{X}"), s("Dimmer"), int(mtDevice)})},
         {s("added 60"), s("changed 60 Record")}},
        {"unregister names the parent it had", {msg(13, OM_UNREGISTER)}, {s("removed 13 from 11")}},
        {"a move as the server sends it: unlist, change parent, list",
         {msg(10, OM_CHILDREMOVED, {14}), msg(14, OM_CHANGEPARENT, {11}), msg(11, OM_CHILDADDED, {14})},
         {s("changed 10 Children"), s("moved 14 10[1] -> 11[-1]"), s("changed 11 Children")}},
        {"a parent change while still listed and already listed",
         {msg(0, OM_CHILDADDED, {15}), msg(15, OM_CHANGEPARENT, {0})},
         {s("changed 0 Children"), s("moved 15 10[2] -> 0[1]")}},
        {"value update with and without a change",
         {msg(12, VM_UPDATE, {22.5, true, 21.5, 1000}), msg(12, VM_UPDATE, {22.5, false, 22.5, 1001})},
         {s("changed 12 Value|Updated"), s("changed 12 Updated")}},
        {"object fields",
         {msg(10, OM_CHANGENAME, {s("Cellar")}), msg(10, OM_CHANGEPOSITION, {3}),
          msg(10, OM_CHANGEHIDDEN, {true}), msg(10, OM_CHANGEICON, {s("Bulb")}),
          msg(10, OM_CHANGETYPE, {int(otLink)})},
         {s("changed 10 Name"), s("changed 10 Position"), s("changed 10 Hidden"), s("changed 10 Icon"),
          s("changed 10 Type")}},
        {"kind records",
         {msg(11, IM_CHANGESTATUS, {200}), msg(11, DM_CONNECT, {11}),
          msg(13, VM_CHANGEPROFILENAME, {s(""), s("x")}), msg(20, SM_BROKEN, {true}),
          msg(20, SE_EXECUTE, {0, 0, 0, 99}), msg(40, MM_UPDATE, {s("C"), 1, 2}),
          msg(50, LM_CHANGETARGET, {13})},
         {s("changed 11 Status"), s("changed 11 Connection"), s("changed 13 Profile"), s("changed 20 Broken"),
          s("changed 20 Executed"), s("changed 40 MediaContent"), s("changed 50 Target")}},
        {"event parts, entries that do not exist change nothing",
         {msg(31, EM_CHANGECYCLIC, {int(cdtDay), 1, 0, 0, int(cttOnce), 0}),
          msg(32, EM_ADDSCHEDULEGROUP, {3, 1}), msg(32, EM_CHANGESCHEDULEACTION, {9, s("x"), 0, s("")}),
          msg(30, EM_REMOVECONDITION, {9}), msg(30, EM_REMOVECONDITION, {1}),
          msg(30, EM_CHANGETRIGGER, {int(evtOnChange), 12})},
         {s("changed 31 Cyclic"), s("changed 32 Schedule"), s("changed 30 Conditions"),
          s("changed 30 Trigger")}},
        {"nothing for unknown objects, bad data, repeated listing, messages without effect",
         {msg(999, OM_CHANGENAME, {s("x")}), msg(10, OM_CHANGENAME), msg(10, OM_CHILDADDED, {11}),
          msg(10, OM_CHILDREMOVED, {12}), msg(12, VM_DELETE), msg(0, KL_MESSAGE, {s("a"), s("b"), 1}),
          msg(12, SM_CHANGEFILE, {s("not a script")})},
         {}},
        {"profiles with their places",
         {msg(0, PM_CREATE, {s("New"), int(vtFloat)}), msg(0, PM_CREATE, {s("Level"), int(vtInteger)}),
          msg(0, PM_CHANGEDIGITS, {s("New"), 2}), msg(0, PM_ASSOCIATIONREMOVED, {s("level"), 5.0}),
          msg(0, PM_DELETE, {s("level")}), msg(0, PM_DELETE, {s("nope")})},
         {s("profile added New 3"), s("profile changed Level 0"), s("profile changed New 3"),
          s("profile removed level 1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh mirror per case keeps earlier cases from shifting child or profile indexes.
        auto p = loadFixture();
        Recorder r;
        p->AddChangeListener(&r);
        int forwarded = 0;
        // Counts forwarded raw messages; even the cases that give no typed event expect one per
        // message.
        p->OnSnapshotChanges = [&](const THVTMessage&) { ++forwarded; };
        for (const THVTMessage& m : c.messages)
            p->MessageSink(m);
        EXPECT_EQ(r.log, c.events);
        EXPECT_EQ(forwarded, int(c.messages.size())) << "the raw messages still reach the views";
        // r is destroyed before p at the end of each iteration, so it is unregistered here first.
        p->RemoveChangeListener(&r);
    }
}

TEST(ChangeEvents, ListenersInOrderBeforeTheRawMessage)
{
    auto p = loadFixture();
    QStringList order;

    // The first listener removes the second and adds a third during the call:
    // the second hears nothing more, the third only from the next message on.
    struct Listener : IMirrorListener
    {
        std::function<void()> onChange;
        void objectChanged(THVTID, TMirrorFields) override { onChange(); }
    } first, second, third;
    first.onChange = [&] {
        order << s("first");
        // This happens while the mirror is calling first, so second must not be called for this
        // same message.
        p->RemoveChangeListener(&second);
        p->AddChangeListener(&third);
    };
    second.onChange = [&] { order << s("second"); };
    third.onChange = [&] {
        order << s("third");
        // The throw happens inside MessageSink's listener loop; the test expects "raw" to still
        // follow and the name change to hold.
        throw std::runtime_error("a listener that fails"); // discarded
    };
    p->AddChangeListener(&first);
    p->AddChangeListener(&second);
    p->OnSnapshotChanges = [&](const THVTMessage&) { order << s("raw"); };

    p->MessageSink(msg(10, OM_CHANGENAME, {s("A")}));
    // second was removed before its turn, and third, added during the call, is not yet called.
    EXPECT_EQ(order, (QStringList{s("first"), s("raw")}));
    order.clear();
    p->MessageSink(msg(10, OM_CHANGENAME, {s("B")}));
    EXPECT_EQ(order, (QStringList{s("first"), s("third"), s("raw")}));
    // The failing listener did not undo the update: the mirror's name is the new one.
    EXPECT_EQ(p->GetObject(10)->ObjectName, s("B"));
    p->RemoveChangeListener(&first);
    p->RemoveChangeListener(&third);
    order.clear();
    p->MessageSink(msg(10, OM_CHANGENAME, {s("C")}));
    // With every listener removed, only the raw callback is left.
    EXPECT_EQ(order, QStringList{s("raw")});
}
