// The location tree's structure without any widget or application object:
// each mirror change event becomes the observer calls an item model needs,
// with the move destination counted the way beginMoveRows counts it, and
// cells reported only for the columns that show what changed.
#include "core/hvt_soap_proxy.h"
#include "tests/tree/tree_fixture.h"
#include "tree/location_structure.h"

#include <gtest/gtest.h>

#include <ostream>

// gtest prints the values of failed expectations through a PrintTo overload for their type. With
// this overload, QString text (and so each entry of the compared logs) appears quoted and
// readable, and an empty or space-padded string stays visible.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Writes every observer call as one line; nodes by id, groups by name, the
// invisible top as "top".
class Recorder : public ILocationObserver
{
public:
    // The recorder keeps a reference to the test's pointer, not a copy. The structure takes the
    // observer in its constructor, so the recorder exists first while the pointer is still null,
    // and it sees the structure once the test assigns it. name() dereferences that pointer, so no
    // call may reach the recorder before the assignment.
    explicit Recorder(const TLocationStructure*& structure) : fStructure(structure) {}

    void beginReset() override { log << QStringLiteral("reset"); }
    void beginInsert(TLocationNode* parent, int row) override
    {
        log << QStringLiteral("insert %1.%2").arg(name(parent)).arg(row);
    }
    void beginRemove(TLocationNode* parent, int row) override
    {
        log << QStringLiteral("remove %1.%2").arg(name(parent)).arg(row);
    }
    // The destination is logged as the structure passes it, counted before the moved row is taken
    // out. Moving Attic from row 0 past Living at row 2 logs "move 0.0 -> 0.3".
    bool beginMove(TLocationNode* from, int row, TLocationNode* to, int destination) override
    {
        log << QStringLiteral("move %1.%2 -> %3.%4").arg(name(from)).arg(row).arg(name(to)).arg(destination);
        return true;
    }
    void beginLayoutChange() override { log << QStringLiteral("layout"); }
    // first and last form an inclusive column range. The cases read 0 as name, 3-4 as value and
    // time, 5 as status, and 0-6 as the whole row.
    void cellsChanged(TLocationNode* node, int first, int last) override
    {
        log << QStringLiteral("cells %1 %2-%3").arg(name(node)).arg(first).arg(last);
    }
    void rowHiddenChanged(TLocationNode* node, bool hidden) override
    {
        log << QStringLiteral("%1 %2").arg(hidden ? QStringLiteral("hide") : QStringLiteral("show"),
                                           name(node));
    }
    void expandWanted(TLocationNode* node) override { log << QStringLiteral("expand %1").arg(name(node)); }

    QStringList log;

private:
    // The root check runs first and compares pointers. In logical mode node 0 is a visible row
    // under the invisible top and prints as "0", while in list mode objects sit directly under the
    // top and print as "top.N".
    QString name(const TLocationNode* n) const
    {
        if (n == fStructure->rootNode())
            return QStringLiteral("top");
        if (n->group == TNodeGroup::Core)
            return QStringLiteral("Core");
        if (n->group == TNodeGroup::Media)
            return QStringLiteral("Media");
        return QString::number(n->id);
    }
    // Bound to a local pointer of the test, so a Recorder must not outlive that variable.
    const TLocationStructure*& fStructure;
};

// 0 root: 1 Attic, 2 Kitchen, 3 Living (categories); Kitchen holds
// 10 Lamp (device) with 11 State, 12 Temp (float), 13 Run (script) with the
// trigger events 15 on Kitchen\Lamp\State and 14 on Kitchen\Temp, in this
// order (same trigger type: by the trigger variables' paths).
TreeFixture fixture()
{
    TreeFixture f;
    f.category(1, 0, "Attic");
    f.category(2, 0, "Kitchen");
    f.category(3, 0, "Living");
    f.instance(10, 2, "Lamp", mtDevice);
    f.variable(11, 10, "State", vtBoolean, true);
    f.variable(12, 2, "Temp", vtFloat, 21.5);
    f.script(13, 2, "Run", "13.hvt.php");
    // Renaming Lamp to Zoo turns event 15's path into Kitchen\Zoo\State, which sorts after
    // Kitchen\Temp. That is why the last case expects row 0 of 13 to move to destination 2.
    f.triggerEvent(14, 13, "Alarm", evtOnChange, 12);
    f.triggerEvent(15, 13, "Alarm", evtOnChange, 11);
    return f;
}

// data defaults to empty for messages without payload, such as OM_UNREGISTER below.
THVTMessage msg(THVTID id, int message, QVariantList data = {})
{
    return THVTMessage(id, message, std::move(data));
}

} // namespace

TEST(LocationStructure, EventsBecomeObserverCalls)
{
    struct Case
    {
        const char* why;
        TTreeView mode;
        int sortColumn;
        std::vector<THVTMessage> messages;
        // The exact observer calls expected, in order, after the case's messages; an empty list
        // means the messages must cause no call at all.
        QStringList calls;
    };
    // Zoo sorts after and Aardvark before the three root categories Attic, Kitchen and Living.
    // Renaming Attic at row 0 to Zoo sends it past Living at row 2, giving destination 3. Renaming
    // Living to Aardvark targets row 0, which is also the destination.
    const QString zoo = QStringLiteral("Zoo"), aardvark = QStringLiteral("Aardvark");
    // In VM_UPDATE data the second entry tells whether the value changed: with true, value and
    // time (3-4) repaint; with false, only time (4). In the list case the rename of 12 repaints
    // only names, including event 14's path through 12, and the update to 0.5 moves 12 from row 4
    // up to row 3.
    const Case cases[] = {
        {"a value update repaints value and time, nothing moves",
         tvLogical,
         0,
         {msg(12, VM_UPDATE, {22.0, true, 21.5, 5})},
         {"cells 12 3-4"}},
        {"an update without a change repaints the time",
         tvLogical,
         0,
         {msg(12, VM_UPDATE, {21.5, false, 21.5, 6})},
         {"cells 12 4-4"}},
        {"moving down: the destination is one past the target",
         tvLogical,
         0,
         {msg(1, OM_CHANGENAME, {zoo})},
         {"move 0.0 -> 0.3", "cells 1 0-0"}},
        {"moving up: the destination is the target",
         tvLogical,
         0,
         {msg(3, OM_CHANGENAME, {aardvark})},
         {"move 0.2 -> 0.0", "cells 3 0-0"}},
        {"a status shows in the name and status columns",
         tvLogical,
         0,
         {msg(10, IM_CHANGESTATUS, {200})},
         {"cells 10 0-0", "cells 10 5-5"}},
        {"fields no cell shows",
         tvLogical,
         0,
         {msg(12, OM_CHANGEICON, {zoo}), msg(12, OM_CHANGEDISABLED, {true}), msg(2, OM_CHILDREMOVED, {12})},
         {}},
        {"an inactive event changes the whole row",
         tvLogical,
         0,
         {msg(14, EM_CHANGEACTIVE, {false})},
         {"cells 14 0-6"}},
        {"a new object, then its parent",
         tvLogical,
         0,
         {msg(50, OM_REGISTER, {int(otCategory)}), msg(50, OM_CHANGEPARENT, {3}),
          msg(3, OM_CHILDADDED, {50})},
         {"insert 0.3", "move 0.3 -> 3.0", "expand 3"}},
        {"a core instance goes into its group once its module is known",
         tvLogical,
         0,
         {msg(60, OM_REGISTER, {int(otInstance)}),
          msg(60, IM_CREATE, {QStringLiteral("{X}"), QStringLiteral("Mailer"), int(mtCore)})},
         {"insert 0.3", "move 0.3 -> Core.0", "cells 60 0-6"}},
        {"unregister removes the node with its subtree",
         tvLogical,
         0,
         {msg(13, OM_UNREGISTER)},
         {"remove 2.2"}},
        {"the list re-places by its sort column only",
         tvList,
         TLocationColumns::colValue,
         {msg(12, OM_CHANGENAME, {aardvark}), msg(12, VM_UPDATE, {0.5, true, 21.5, 7})},
         {"cells 14 0-0", "cells 12 0-0", "move top.4 -> top.3", "cells 12 3-4"}},
        {"events that show and sort by a path through a renamed object follow it",
         tvLogical,
         0,
         {msg(10, OM_CHANGENAME, {zoo})},
         {"move 13.0 -> 13.2", "cells 15 0-0", "cells 10 0-0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case gets a freshly loaded mirror and structure, so no case sees another's changes.
        auto proxy = fixture().load();
        const TLocationStructure* current = nullptr;
        Recorder recorder(current);
        TLocationStructure structure(proxy.get(), &recorder);
        current = &structure;
        // The sort order is set before build, so the first build already orders the list case by
        // its value column.
        structure.setSortOrder(c.sortColumn, Qt::AscendingOrder);
        structure.build(c.mode);
        // Calls made by build itself are dropped; only the reactions to the case's messages are
        // compared.
        recorder.log.clear();
        for (const THVTMessage& m : c.messages)
            proxy->MessageSink(m);
        EXPECT_EQ(recorder.log, c.calls);
    }
}

TEST(LocationStructure, NothingChangesBeforeTheFirstBuild)
{
    auto proxy = fixture().load();
    const TLocationStructure* current = nullptr;
    Recorder recorder(current);
    TLocationStructure structure(proxy.get(), &recorder);
    current = &structure;
    // These messages reach the mirror but not the structure: node 50 exists only after build,
    // which reads it from the mirror.
    proxy->MessageSink(msg(50, OM_REGISTER, {int(otCategory)}));
    proxy->MessageSink(msg(0, OM_CHILDADDED, {50}));
    proxy->MessageSink(msg(12, OM_CHANGENAME, {QStringLiteral("x")}));
    EXPECT_TRUE(recorder.log.isEmpty());
    EXPECT_EQ(structure.nodeOf(50), nullptr);
    structure.build(tvLogical);
    EXPECT_NE(structure.nodeOf(50), nullptr);
}

TEST(LocationStructure, QuickFilterFollowsRenames)
{
    auto proxy = fixture().load();
    const TLocationStructure* current = nullptr;
    Recorder recorder(current);
    TLocationStructure structure(proxy.get(), &recorder);
    current = &structure;
    structure.build(tvLogical);
    // The text matches regardless of case: "stat" selects State and, after the rename, Static.
    structure.setFilter(TObjectTypes::all(HVT_OBJECTTYPE_COUNT), QStringLiteral("stat"));
    recorder.log.clear();
    // Attic starts to match and comes back; State stops matching and takes
    // Lamp and Kitchen with it: only Kitchen's row is hidden in the view.
    proxy->MessageSink(msg(1, OM_CHANGENAME, {QStringLiteral("Static")}));
    EXPECT_TRUE(recorder.log.contains(QStringLiteral("show 1")));
    proxy->MessageSink(msg(11, OM_CHANGENAME, {QStringLiteral("On")}));
    EXPECT_TRUE(structure.nodeOf(2)->rowHidden);
    // shown is each node's filter result, while rowHidden is set only where the view must hide a
    // row. So Lamp and State below the hidden Kitchen keep rowHidden false.
    for (THVTID id : {1, 10, 11, 12, 13})
        EXPECT_FALSE(structure.nodeOf(id)->rowHidden) << id;
    EXPECT_TRUE(structure.nodeOf(1)->shown);
    EXPECT_FALSE(structure.nodeOf(2)->shown);
    EXPECT_FALSE(structure.nodeOf(10)->shown);
}

TEST(LocationStructure, QuickFilterShowsTheNewParentOfAMatch)
{
    // A matching object that arrives below a parent the filter hid (moved
    // there or new) brings the parent back.
    auto proxy = fixture().load();
    // No observer is passed; this test reads only the nodes' shown and rowHidden flags.
    TLocationStructure structure(proxy.get());
    structure.build(tvLogical);
    structure.setFilter(TObjectTypes::all(HVT_OBJECTTYPE_COUNT), QStringLiteral("stat"));
    ASSERT_FALSE(structure.nodeOf(1)->shown);
    proxy->MessageSink(msg(11, OM_CHANGEPARENT, {1}));
    EXPECT_TRUE(structure.nodeOf(1)->shown);
    EXPECT_FALSE(structure.nodeOf(1)->rowHidden);

    // No fixture object's name contains "unnamed", so even node 0 is filtered out. The category
    // registered next matches and brings 0 back.
    structure.setFilter(TObjectTypes::all(HVT_OBJECTTYPE_COUNT), QStringLiteral("unnamed"));
    ASSERT_FALSE(structure.nodeOf(0)->shown);
    proxy->MessageSink(msg(50, OM_REGISTER, {int(otCategory)}));
    EXPECT_TRUE(structure.nodeOf(50)->shown);
    EXPECT_TRUE(structure.nodeOf(0)->shown);
    EXPECT_FALSE(structure.nodeOf(0)->rowHidden);
}
