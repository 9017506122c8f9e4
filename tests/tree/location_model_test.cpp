// The location tree's model over small mirrors: building in the three modes,
// the ordering, filters, every incremental message, pictures and colours.
#include "tests/tree/tree_fixture.h"
#include "tree/location_model.h"
#include "tree/tree_icons.h"
#include "viewkit/status_colours.h"
#include "viewkit/theme.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QPalette>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>

namespace {

using json = nlohmann::json;

// Ids used by the standard fixture:
//   1 Kitchen (category)            2 Living (category, position 1)
//   10 Lamp (device under 1)        11 State (bool var under 10)
//   12 Temp (float var under 1)     13 Run (script under 1)
//   14 On change event under 13 triggered by 12
//   20 Archive (core, parent 1: misplaced)   21 Port (I/O)   22 Splitter (splitter, connected to 21)
//   23 Sensor (device connected to 22, under 2)   24 Config (configurator)
//   30 Floor plan (image media at root)   31 Manual (document media under 2)
//   40 Link to Temp (link under 2 -> 12)
TreeFixture standardFixture()
{
    TreeFixture f;
    f.category(1, 0, "Kitchen");
    f.category(2, 0, "Living", 1);
    f.instance(10, 1, "Lamp", mtDevice);
    f.variable(11, 10, "State", vtBoolean, true);
    f.variable(12, 1, "Temp", vtFloat, 21.5);
    f.script(13, 1, "Run", "13.hvt.php");
    // The name is in the "Unnamed Object (ID: n)" form, so the list and cell-text tests expect the
    // event's description and path in its place.
    f.triggerEvent(14, 13, "Unnamed Object (ID: 14)", evtOnChange, 12);
    // A core instance under a category: the logical build reports it as misplaced and still files
    // it in the Core group.
    f.instance(20, 1, "Archive", mtCore, 0, 102, "Archive Control");
    f.instance(21, 0, "Port", mtIO, 0, 102, "Serial Port");
    f.instance(22, 0, "Splitter", mtSplitter, 21);
    f.instance(23, 2, "Sensor", mtDevice, 22);
    f.instance(24, 0, "Config", mtConfigurator);
    f.media(30, 0, "Floor plan", mtImage, "plan.png");
    f.media(31, 2, "Manual", mtDocument, "manual.pdf");
    f.link(40, 2, "Link to Temp", 12);
    return f;
}

class LocationModelTest : public ::testing::Test
{
protected:
    // Every test starts from the standard fixture. A test can call load again with a fixture of
    // its own.
    void SetUp() override { load(standardFixture()); }

    void load(const TreeFixture& f)
    {
        // The old model goes first so that it never outlives the proxy whose pointer it was built
        // on.
        model.reset();
        proxy = f.load();
        model = std::make_unique<TLocationModel>(proxy.get());
        // The tester checks every structural change and signal of the model against Qt's model
        // rules, and a breach fails the test at once.
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The model follows the mirror's change events by itself.
    }

    // Delivers a message through the proxy's sink, the same way a change from the server arrives.
    void send(THVTID id, int message, QVariantList data = {})
    {
        proxy->MessageSink(THVTMessage(id, message, std::move(data)));
    }

    // Names of a node's children, in order ("#id" for a missing object).
    QStringList childNames(const TLocationNode* n)
    {
        QStringList out;
        for (const auto& c : n->children)
            out << model->cellText(c.get(), TLocationModel::colName);
        return out;
    }
    std::vector<THVTID> childIds(const TLocationNode* n)
    {
        std::vector<THVTID> out;
        for (const auto& c : n->children)
            out.push_back(c->id);
        return out;
    }
    QVariant cell(THVTID id, int column, int role)
    {
        // Rebuilds the index from the node's row under its parent's index. The id must have a node
        // in the current mode, or nodeOf returns null.
        return model->index(model->nodeOf(id)->row, column, model->indexOf(model->nodeOf(id)->parent))
            .data(role);
    }

    std::unique_ptr<THVTSOAPProxy> proxy;
    std::unique_ptr<TLocationModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(LocationModelTest, LogicalBuildPlacesGroupsAndReportsMisplacedInstances)
{
    // build returns the ids of instances found in a place their kind does not belong. Here that is
    // only 20, a core instance whose parent is Kitchen.
    const std::vector<THVTID> misplaced = model->build(tvLogical);
    EXPECT_EQ(misplaced, std::vector<THVTID>{20});
    const TLocationNode* top = model->rootNode();
    // The top level has a fixed order: Root first, then the groups, whichever of them the fixture
    // fills.
    EXPECT_EQ(childNames(top), (QStringList{"Root", "I/O Instances", "Splitter Instances", "Core Instances",
                                            "Configurator Instances", "Media Files"}));
    EXPECT_EQ(childIds(model->groupNode(TNodeGroup::Core)), std::vector<THVTID>{20});
    EXPECT_EQ(childIds(model->groupNode(TNodeGroup::IO)), std::vector<THVTID>{21});
    EXPECT_EQ(childIds(model->groupNode(TNodeGroup::Splitter)), std::vector<THVTID>{22});
    EXPECT_EQ(childIds(model->groupNode(TNodeGroup::Configurator)), std::vector<THVTID>{24});
    EXPECT_EQ(childIds(model->groupNode(TNodeGroup::Media)), std::vector<THVTID>{30});
    // Position first (Living has 1), then kind, then name.
    EXPECT_EQ(childIds(model->nodeOf(0)), (std::vector<THVTID>{1, 2}));
    // Lamp, Temp and Run are an instance, a variable and a script, so kind decides their order.
    // State and the event sit one level deeper, under 10 and 13.
    EXPECT_EQ(childIds(model->nodeOf(1)), (std::vector<THVTID>{10, 12, 13}));
    EXPECT_EQ(childIds(model->nodeOf(2)), (std::vector<THVTID>{23, 31, 40})); // device stays in the hierarchy
    EXPECT_EQ(model->nodeOf(14)->parent, model->nodeOf(13));
    // Six top-level nodes (Root and five groups) plus the fifteen objects of the fixture.
    EXPECT_EQ(model->nodeCount(), 6 + 15);
}

TEST_F(LocationModelTest, PhysicalBuildFollowsConnections)
{
    model->build(tvPhysical);
    const TLocationNode* top = model->rootNode();
    EXPECT_EQ(childNames(top), (QStringList{"Unconnected Instances", "I/O Instances"}));
    EXPECT_EQ(model->nodeOf(0), top->children[0].get());
    // Unconnected collects the instances whose connection is 0. Port opens the I/O group, and the
    // chain 21, 22, 23 nests by connection.
    EXPECT_EQ(childIds(model->nodeOf(0)), (std::vector<THVTID>{20, 24, 10}));
    EXPECT_EQ(childIds(model->groupNode(TNodeGroup::IO)), std::vector<THVTID>{21});
    EXPECT_EQ(childIds(model->nodeOf(21)), std::vector<THVTID>{22});
    EXPECT_EQ(childIds(model->nodeOf(22)), std::vector<THVTID>{23});
    // The physical mode holds instances only, so variables, scripts and categories have no node.
    EXPECT_EQ(model->nodeOf(12), nullptr); // only instances
    // Devices show their parent path, other instances their name alone.
    EXPECT_EQ(model->cellText(model->nodeOf(23), 0), "Sensor (Living)");
    EXPECT_EQ(model->cellText(model->nodeOf(22), 0), "Splitter");
}

TEST_F(LocationModelTest, ListBuildHasEveryObjectButCategories)
{
    model->build(tvList);
    // The fifteen objects minus the two categories. There is no Root and there are no group nodes
    // in this mode.
    EXPECT_EQ(model->rootNode()->children.size(), 13u);
    EXPECT_EQ(model->nodeOf(1), nullptr);
    EXPECT_EQ(model->nodeOf(0), nullptr);
    // Parent paths join names with a backslash, from the top down.
    EXPECT_EQ(model->cellText(model->nodeOf(11), 0), "State (Kitchen\\Lamp)");
    EXPECT_EQ(model->cellText(model->nodeOf(21), 0), "Port");
    // The unnamed event shows its description and parent path.
    EXPECT_EQ(model->cellText(model->nodeOf(14), 0),
              "On Variable Change for Variable \"Kitchen\\Temp\" (Kitchen\\Run)");
}

// Ordering of two objects in the logical mode, ascending: sign of compare().
TEST(LocationModelCompare, TableOfCases)
{
    TreeFixture f;
    f.category(1, 0, "Bravo");
    f.category(2, 0, "alpha");
    // A position of -1 sorts before the default 0, so Zulu precedes alpha despite its name.
    f.category(3, 0, "Zulu", -1);
    f.variable(4, 0, "aaa", vtInteger, 1);
    f.category(5, 0, "alpha");
    f.variable(6, 0, "V1", vtInteger, 1);
    f.variable(7, 1, "V2", vtInteger, 1);
    f.triggerEvent(10, 0, "E", evtOnUpdate, 6);
    f.triggerEvent(11, 0, "E", evtOnChange, 6);
    f.triggerEvent(12, 0, "E", evtOnChange, 7); // trigger path Bravo\V2 > V1
    f.cyclicEvent(13, 0, "E", cdtDay, cttOnce);
    f.cyclicEvent(14, 0, "A", cdtDay, cttMinute);
    f.cyclicEvent(15, 0, "B", cdtWeek, cttOnce);
    f.script(16, 0, "aaa", "x.php");
    f.link(17, 0, "aaa", 1);
    f.media(18, 0, "aaa", mtImage, "a.png");
    auto proxy = f.load();
    TLocationModel model(proxy.get());
    model.build(tvLogical);

    struct Case
    {
        THVTID a, b;
        int expected;
        const char* why;
    };
    const Case cases[] = {
        {1, 2, 1, "names compare without case"},
        {3, 2, -1, "position before name"},
        {2, 4, -1, "category before variable"},
        {4, 16, -1, "variable before script"},
        {16, 10, -1, "script before event"},
        {10, 18, -1, "event before media"},
        {18, 17, -1, "media before link"},
        {2, 5, -1, "equal position, kind and name: by id"},
        {5, 2, 1, "and the other way round"},
        {10, 11, -1, "trigger types in order"},
        {11, 12, 1, "same trigger type: trigger variable paths (V1 after Bravo\\V2)"},
        {12, 13, -1, "trigger events before cyclic events"},
        {14, 13, 1, "cyclic: same date type, then time type (names ignored)"},
        {13, 15, -1, "cyclic: date type first"},
    };
    for (const Case& c : cases) {
        // The nodes carry only an id, so compare must look everything else up in the mirror by
        // that id.
        TLocationNode a, b;
        a.id = c.a;
        b.id = c.b;
        EXPECT_EQ(model.compare(&a, &b), c.expected) << c.why;
    }
    TLocationNode missing, present;
    missing.id = 999;
    present.id = 1;
    // An id unknown to the mirror compares as equal to anything rather than failing.
    EXPECT_EQ(model.compare(&missing, &present), 0) << "missing objects are equal";
}

TEST(LocationModelCompare, ListColumnsHaveTheirOwnRules)
{
    TreeFixture f;
    // Variable 1 shows the text "20" and variable 2 shows "3", which lets the value column prove
    // that texts compare as strings.
    f.variable(1, 0, "b", vtInteger, 20, 1000);
    f.variable(2, 0, "A", vtInteger, 3, 500);
    f.script(3, 0, "c", "z.php", true, 2000);
    f.instance(4, 0, "d", mtDevice, 0, 104);
    f.link(5, 0, "e", 1);
    auto proxy = f.load();
    TLocationModel model(proxy.get());
    model.build(tvList);
    struct Case
    {
        int column;
        THVTID a, b;
        int expected;
    };
    const Case cases[] = {
        {0, 1, 2, 1},  // names without case
        {1, 2, 1, 1},  // ids
        {2, 1, 3, -1}, // kind first
        {2, 4, 1, -1}, // instance before variable
        {3, 1, 2, -1}, // value texts: "20" < "3"
        {4, 2, 1, -1}, // timestamps
        {4, 4, 2, -1}, // instances before any time
        {5, 3, 4, -1}, // error before inactive
        {5, 4, 1, -1}, // inactive before none
        {5, 1, 2, -1}, // equal status: by id
    };
    for (const Case& c : cases) {
        // setSortOrder switches the column that compare uses without a rebuild, so each case runs
        // against the same tree.
        model.setSortOrder(c.column, Qt::AscendingOrder);
        TLocationNode a, b;
        a.id = c.a;
        b.id = c.b;
        EXPECT_EQ(model.compare(&a, &b), c.expected) << "column " << c.column << ": " << c.a << " vs " << c.b;
    }
}

TEST_F(LocationModelTest, TopLevelRanksIgnoreTheDirectionAndListSortsBothWays)
{
    // The sort is descending on the name column, yet Root and the groups keep their fixed ranks.
    // Only the categories below Root reverse, to 2, 1.
    model->setSortOrder(0, Qt::DescendingOrder);
    model->build(tvLogical);
    EXPECT_EQ(childNames(model->rootNode()).first(), "Root");
    EXPECT_EQ(childNames(model->rootNode()).last(), "Media Files");
    EXPECT_EQ(childIds(model->nodeOf(0)), (std::vector<THVTID>{2, 1}));

    model->setSortOrder(1, Qt::DescendingOrder);
    model->build(tvList);
    // Descending by id puts the highest id, the link 40, first.
    EXPECT_EQ(model->rootNode()->children.front()->id, 40);
    model->setSortOrder(1, Qt::AscendingOrder);
    // sortAll re-sorts the existing nodes in place. Ascending by id, 10 comes first because the
    // categories 1 and 2 are not in the list.
    model->sortAll();
    EXPECT_EQ(model->rootNode()->children.front()->id, 10);
}

TEST_F(LocationModelTest, RenameMovesOneNodeToItsPlace)
{
    model->build(tvLogical);
    QSignalSpy moved(model.get(), &QAbstractItemModel::rowsMoved);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy layout(model.get(), &QAbstractItemModel::layoutChanged);
    // Lamp stays ahead of Temp and Run even with the name "ZZZ", because kind ranks above name.
    send(10, OM_CHANGENAME, {QStringLiteral("ZZZ")}); // instance still before variable and script
    EXPECT_EQ(moved.count(), 0);
    send(1, OM_CHANGENAME, {QStringLiteral("Zebra")}); // Kitchen -> Zebra, position 0 stays before Living
    EXPECT_EQ(moved.count(), 0);
    // Position 5 now outranks Living's 1, so this is the first message that has to move a row.
    send(1, OM_CHANGEPOSITION, {5});
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(childIds(model->nodeOf(0)), (std::vector<THVTID>{2, 1}));
    send(1, OM_CHANGEPOSITION, {0});
    EXPECT_EQ(moved.count(), 2);
    EXPECT_EQ(childIds(model->nodeOf(0)), (std::vector<THVTID>{1, 2}));
    // Four messages have arrived so far and four dataChanged signals were seen. The order changed
    // only through moves, never through a reset or a layout change.
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(layout.count(), 0);

    // While a name is edited the node stays where it is.
    model->setEditingId(1);
    // The position change is stored, but the node being edited keeps its row so that the edit
    // field does not jump.
    send(1, OM_CHANGEPOSITION, {5});
    EXPECT_EQ(childIds(model->nodeOf(0)), (std::vector<THVTID>{1, 2}));
    model->setEditingId(-1);
    // Once editing ends, sortAll applies the pending position 5, and Kitchen moves behind Living.
    model->sortAll();
    EXPECT_EQ(childIds(model->nodeOf(0)), (std::vector<THVTID>{2, 1}));
}

TEST_F(LocationModelTest, ListModeReplacesByTheSortColumn)
{
    model->setSortOrder(TLocationModel::colValue, Qt::AscendingOrder);
    model->build(tvList);
    QSignalSpy moved(model.get(), &QAbstractItemModel::rowsMoved);
    send(12, VM_UPDATE, {99.5, true, 21.5, 1000});
    send(11, VM_UPDATE, {false, true, true, 1000});
    // Each of the two updates may move its row at most once.
    EXPECT_LE(moved.count(), 2);
    const auto& top = model->rootNode()->children;
    // precedes must hold for no adjacent pair in reverse, so the list stays sorted by value after
    // the updates.
    for (size_t i = 1; i < top.size(); ++i)
        EXPECT_FALSE(model->precedes(top[i].get(), top[i - 1].get())) << i;
}

TEST_F(LocationModelTest, RegisterAndUnregister)
{
    model->build(tvLogical);
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    // The new category has no parent yet and lands under Root.
    send(50, OM_REGISTER, {int(otCategory)});
    ASSERT_NE(model->nodeOf(50), nullptr);
    EXPECT_EQ(model->nodeOf(50)->parent, model->nodeOf(0));
    EXPECT_EQ(inserted.count(), 1);
    send(50, OM_CHANGENAME, {QStringLiteral("Aardvark")});
    // With the default position 0 and the name "Aardvark", it sorts ahead of Kitchen. Living stays
    // behind it through its position 1.
    EXPECT_EQ(childIds(model->nodeOf(0)).front(), 50);
    send(50, OM_CHANGEPARENT, {2});
    EXPECT_EQ(model->nodeOf(50)->parent, model->nodeOf(2));
    EXPECT_EQ(childIds(model->nodeOf(2)).front(), 50);

    // Unregistering removes the node with everything below it.
    send(13, OM_UNREGISTER);
    EXPECT_EQ(model->nodeOf(13), nullptr);
    EXPECT_EQ(model->nodeOf(14), nullptr);
    EXPECT_EQ(removed.count(), 1);
    // One node was added (50) and two removed (13 and the event 14 below it).
    EXPECT_EQ(model->nodeCount(), 6 + 15 + 1 - 2);

    // Other modes take what their build takes.
    model->build(tvPhysical);
    send(51, OM_REGISTER, {int(otVariable)});
    // In the physical mode a variable gets no node, and a new instance starts among the
    // unconnected ones.
    EXPECT_EQ(model->nodeOf(51), nullptr);
    send(52, OM_REGISTER, {int(otInstance)});
    EXPECT_EQ(model->nodeOf(52)->parent, model->nodeOf(0));
    model->build(tvList);
    send(53, OM_REGISTER, {int(otCategory)});
    // The list mode leaves categories out here as well.
    EXPECT_EQ(model->nodeOf(53), nullptr);
}

TEST_F(LocationModelTest, GroupPlacementOnCreateAndParentChange)
{
    model->build(tvLogical);
    // A new core instance goes into its group once its module is known.
    send(60, OM_REGISTER, {int(otInstance)});
    // IM_CREATE carries the module's kind. Only once the kind is known as core does the node move
    // into the Core group.
    send(60, IM_CREATE, {QStringLiteral("{X}"), QStringLiteral("Mailer"), int(mtCore)});
    EXPECT_EQ(model->nodeOf(60)->parent, model->groupNode(TNodeGroup::Core));
    send(60, OM_CHANGEPARENT, {1});
    // A parent change does not take a core instance out of its group.
    EXPECT_EQ(model->nodeOf(60)->parent, model->groupNode(TNodeGroup::Core));
    // New media at the root goes to "Media Files"; moved under a category it follows.
    send(61, OM_REGISTER, {int(otMedia)});
    send(61, MM_CREATE, {int(mtImage)});
    EXPECT_EQ(model->nodeOf(61)->parent, model->groupNode(TNodeGroup::Media));
    send(61, OM_CHANGEPARENT, {2});
    EXPECT_EQ(model->nodeOf(61)->parent, model->nodeOf(2));
    // Media back at the root returns to Media Files rather than to Root.
    send(61, OM_CHANGEPARENT, {0});
    EXPECT_EQ(model->nodeOf(61)->parent, model->groupNode(TNodeGroup::Media));
    // A device stays in the hierarchy.
    send(62, OM_REGISTER, {int(otInstance)});
    send(62, IM_CREATE, {QStringLiteral("{Y}"), QStringLiteral("Dimmer"), int(mtDevice)});
    EXPECT_EQ(model->nodeOf(62)->parent, model->nodeOf(0));
    // Moving a node below itself is refused.
    send(1, OM_CHANGEPARENT, {10});
    EXPECT_EQ(model->nodeOf(1)->parent, model->nodeOf(0));
}

TEST_F(LocationModelTest, ConnectAndDisconnectMoveInThePhysicalMode)
{
    model->build(tvPhysical);
    QSignalSpy expand(model.get(), &TLocationModel::expandRequested);
    // Connecting Lamp moves it under the splitter, and the model asks once for that parent to be
    // expanded.
    send(10, DM_CONNECT, {22});
    EXPECT_EQ(model->nodeOf(10)->parent, model->nodeOf(22));
    EXPECT_EQ(expand.count(), 1);
    send(23, DM_DISCONNECT);
    // A disconnected device goes back among the unconnected instances.
    EXPECT_EQ(model->nodeOf(23)->parent, model->nodeOf(0));
    // The logical mode only repaints.
    model->build(tvLogical);
    send(23, DM_CONNECT, {22});
    // The logical tree ignores connections, so Sensor stays under Living.
    EXPECT_EQ(model->nodeOf(23)->parent, model->nodeOf(2));
}

TEST_F(LocationModelTest, IgnoredMessagesChangeNothing)
{
    model->build(tvLogical);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    send(12, OM_CHANGEICON, {QStringLiteral("x")});
    send(12, KL_MESSAGE, {QStringLiteral("x")});
    // The id 999 has no object, so a rename of it is dropped without a signal.
    send(999, OM_CHANGENAME, {QStringLiteral("x")});
    EXPECT_EQ(changed.count(), 0);
    // Only the change of the event's active state repaints, once.
    send(14, EM_CHANGEACTIVE, {false});
    EXPECT_EQ(changed.count(), 1);
}

// During a run of messages (a slice of a large poll) changed cells are kept
// back and reported at its end: a few rows one by one, many rows of one
// parent as one range; rows change only after what was kept back is out.
TEST_F(LocationModelTest, ChangedCellsOfARunAreReportedAtItsEnd)
{
    model->build(tvList);
    QStringList seen;
    QObject::connect(model.get(), &QAbstractItemModel::dataChanged, model.get(),
                     [&](const QModelIndex& a, const QModelIndex& b) {
                         seen << QStringLiteral("changed %1..%2 col %3..%4")
                                     .arg(model->nodeFromIndex(a)->id)
                                     .arg(model->nodeFromIndex(b)->id)
                                     .arg(a.column())
                                     .arg(b.column());
                     });
    QObject::connect(model.get(), &QAbstractItemModel::rowsMoved, model.get(),
                     [&] { seen << QStringLiteral("moved"); });
    QObject::connect(model.get(), &QAbstractItemModel::rowsRemoved, model.get(),
                     [&] { seen << QStringLiteral("removed"); });

    // From here until EndMessageBatch, changed cells are held back and nothing is emitted.
    proxy->BeginMessageBatch();
    for (int i = 0; i < 50; ++i)
        send(12, VM_UPDATE, {20.0 + i, true, 0.0, 1000 + i});
    send(11, VM_UPDATE, {false, true, true, 1000});
    EXPECT_TRUE(seen.isEmpty());
    proxy->EndMessageBatch();
    // Fifty updates of one variable collapse into one report for its value and time columns
    // (3..4), plus one report for variable 11.
    EXPECT_EQ(seen.size(), 2) << seen.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("changed 12..12 col 3..4")));
    EXPECT_TRUE(seen.contains(QStringLiteral("changed 11..11 col 3..4")));
    // Even though the report came once, the cell shows the value of the last update.
    EXPECT_EQ(cell(12, TLocationModel::colValue, Qt::DisplayRole).toString(), proxy->GetValueFormatted(12));

    // Every object of the list changes its info: one range over the rows.
    seen.clear();
    proxy->BeginMessageBatch();
    for (const auto& node : model->rootNode()->children)
        send(node->id, OM_CHANGEINFO, {QStringLiteral("new")});
    proxy->EndMessageBatch();
    const auto& top = model->rootNode()->children;
    // Rows of one parent that all change the same column are reported as one range, from the first
    // row to the last, in column 6.
    EXPECT_EQ(seen, QStringList{
                        QStringLiteral("changed %1..%2 col 6..6").arg(top.front()->id).arg(top.back()->id)});

    // A move or a removal first reports what was kept back, while the rows
    // are still where they were; the removed node is not reported again.
    seen.clear();
    proxy->BeginMessageBatch();
    send(11, VM_UPDATE, {true, true, false, 2000});
    send(11, OM_CHANGENAME, {QStringLiteral("AAA first")});
    send(13, SM_CHANGEFILE, {QStringLiteral("x.php")});
    send(13, OM_UNREGISTER);
    proxy->EndMessageBatch();
    // The kept-back value change of 11 goes out before its rename moves it. The script's file
    // change is reported before 13 is removed, and nothing is reported for 13 afterwards.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("changed 11..11 col 3..4"), QStringLiteral("moved"),
                                 QStringLiteral("changed 11..11 col 0..0"),
                                 QStringLiteral("changed 13..13 col 0..3"), QStringLiteral("removed")}))
        << seen.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(model->nodeOf(13), nullptr);
}

TEST_F(LocationModelTest, KindFilterHidesKindsAndEverythingBelow)
{
    model->build(tvLogical);
    std::vector<std::pair<THVTID, bool>> hidden;
    QObject::connect(
        model.get(), &TLocationModel::visibilityChanged, model.get(),
        [&](const QModelIndex& i, bool h) { hidden.emplace_back(model->nodeFromIndex(i)->id, h); });
    TObjectTypes kinds = TObjectTypes::all(HVT_OBJECTTYPE_COUNT);
    kinds.remove(otInstance);
    // Every kind except instances stays allowed. The second argument leaves the quick filter
    // empty.
    model->setFilter(kinds, {});
    EXPECT_FALSE(model->nodeOf(10)->shown);
    EXPECT_FALSE(model->nodeOf(21)->shown);
    EXPECT_TRUE(model->nodeOf(1)->shown);
    EXPECT_TRUE(model->nodeOf(12)->shown);
    // Only the topmost hidden rows are hidden in the view: 10, 20, 21, 22, 23, 24.
    EXPECT_EQ(hidden.size(), 6u);
    EXPECT_FALSE(model->nodeOf(11)->rowHidden); // hidden with its parent
    hidden.clear();
    model->setFilter(TObjectTypes::all(HVT_OBJECTTYPE_COUNT), {});
    // Allowing all kinds again shows the same six rows, each reported with false.
    EXPECT_EQ(hidden.size(), 6u);
    for (auto& [id, h] : hidden)
        EXPECT_FALSE(h) << id;
}

TEST_F(LocationModelTest, QuickFilterKeepsAncestorsOfMatches)
{
    model->build(tvLogical);
    // The match ignores case: "STA" finds State, and Lamp, Kitchen and Root stay shown as its
    // ancestors.
    model->setFilter(TObjectTypes::all(HVT_OBJECTTYPE_COUNT), QStringLiteral("STA"));
    EXPECT_TRUE(model->nodeOf(11)->shown);
    EXPECT_TRUE(model->nodeOf(10)->shown);
    EXPECT_TRUE(model->nodeOf(1)->shown);
    EXPECT_TRUE(model->nodeOf(0)->shown);
    EXPECT_FALSE(model->nodeOf(12)->shown);
    EXPECT_FALSE(model->nodeOf(2)->shown);
    // No node in the Core group matches, so the group caption is hidden as well.
    EXPECT_FALSE(model->groupNode(TNodeGroup::Core)->shown);
    // "?" stands for one character.
    model->setFilter(TObjectTypes::all(HVT_OBJECTTYPE_COUNT), QStringLiteral("t?mp"));
    EXPECT_TRUE(model->nodeOf(12)->shown);
    // The pattern can match anywhere in the name, not only at its start.
    EXPECT_TRUE(model->nodeOf(40)->shown); // "Link to Temp"
    EXPECT_FALSE(model->nodeOf(11)->shown);
    EXPECT_FALSE(model->groupNode(TNodeGroup::Configurator)->shown);
    // A later rename that starts matching shows the node and its parents.
    send(24, OM_CHANGENAME, {QStringLiteral("Temperature")});
    EXPECT_TRUE(model->nodeOf(24)->shown);
    EXPECT_TRUE(model->groupNode(TNodeGroup::Configurator)->shown);
    send(24, OM_CHANGENAME, {QStringLiteral("Config")});
    // Once nothing under Configurator matches any more, the group hides again.
    EXPECT_FALSE(model->groupNode(TNodeGroup::Configurator)->shown);
    // Too long a pattern fails and changes nothing.
    EXPECT_THROW(model->setFilter(TObjectTypes::all(HVT_OBJECTTYPE_COUNT), QString(254, QLatin1Char('x'))),
                 std::exception);
    EXPECT_EQ(model->quickFilter(), QStringLiteral("t?mp"));
    model->setFilter(TObjectTypes::all(HVT_OBJECTTYPE_COUNT), {});
    EXPECT_TRUE(model->groupNode(TNodeGroup::Configurator)->shown);
    // An empty pattern with all kinds allowed turns filtering off.
    EXPECT_FALSE(model->filterActive());
}

TEST_F(LocationModelTest, CellTextsByKind)
{
    // The update time is cleared so that the variable's time column reads "Never".
    proxy->GetVariable(11)->VariableUpdated = 0;
    model->build(tvLogical);
    struct Case
    {
        THVTID id;
        int column;
        QString text;
    };
    // Columns: 0 name, 1 id, 2 kind, 3 value or file or target id, 4 time. Instances and links
    // have no time, so they show "N/A".
    const Case cases[] = {
        {10, 2, "Device"},
        {10, 4, "N/A"},
        {11, 2, "Boolean"},
        {11, 3, "True"},
        {11, 4, "Never"},
        {13, 2, "Script"},
        {13, 3, "13.hvt.php"},
        {14, 0, "Event: On Variable Change for Variable \"Kitchen\\Temp\""},
        {14, 2, "Event"},
        {14, 4, "Never"},
        {30, 2, "Media"},
        {30, 3, "plan.png"},
        {40, 0, "Link to Temp (Link: Kitchen\\Temp)"},
        {40, 3, "12"},
        {40, 4, "N/A"},
        {1, 1, "1"},
        {1, 2, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model->cellText(model->nodeOf(c.id), c.column), c.text) << c.id << "/" << c.column;
    // Named after its own id: the target's path; renamed: name and target.
    send(40, OM_CHANGENAME, {QStringLiteral("Link 40")});
    EXPECT_EQ(model->cellText(model->nodeOf(40), 0), "Link: Kitchen\\Temp");
    // The edit field starts with the plain name.
    model->setEditingId(40);
    EXPECT_EQ(model->cellText(model->nodeOf(40), 0), "Link 40");
    model->setEditingId(-1);
    send(14, OM_CHANGENAME, {QStringLiteral("Alarm")});
    EXPECT_EQ(model->cellText(model->nodeOf(14), 0),
              "Alarm (Event: On Variable Change for Variable \"Kitchen\\Temp\")");
    // The trigger variable without a node is "Invalid".
    model->build(tvPhysical);
    // The name is set to the object's bare id, so the text shows the description alone.
    proxy->GetObject(14)->ObjectName = QStringLiteral("14");
    TLocationNode probe;
    probe.id = 14;
    // In the physical mode the trigger variable 12 has no node, so its path reads "Invalid".
    EXPECT_EQ(model->cellText(&probe, 0), "Event: On Variable Change for Variable \"Invalid\"");
}

TEST(LocationModelPaint, ColoursAndPicturesByRule)
{
    TreeFixture f;
    f.variable(1, 0, "Locked", vtInteger, 1, 0, true);
    f.variable(2, 0, "On", vtBoolean, true);
    f.variable(3, 0, "Off", vtBoolean, false);
    f.triggerEvent(4, 0, "Idle", evtOnLimitDrop, 1, false);
    f.instance(5, 0, "Failed", mtDevice, 0, 200);
    f.instance(6, 0, "Broken", mtDevice, 0, 201);
    f.instance(7, 0, "Port", mtIO, 0, 202);
    f.instance(8, 0, "Child", mtDevice, 9);
    f.instance(9, 0, "Splitter", mtSplitter, 7);
    f.instance(10, 0, "Paused", mtDevice, 0, 104);
    f.instance(11, 0, "Behind pause", mtDevice, 10);
    f.script(12, 0, "No file", "");
    f.script(13, 0, "Broken script", "b.php", true);
    f.media(14, 0, "Gone", mtImage, "x.png", false);
    f.link(15, 0, "Dangling", 999);
    f.category(16, 0, "Hidden")["hidden"] = true;
    f.cyclicEvent(17, 0, "Tick", cdtNone, cttSecond);
    auto proxy = f.load();
    // A variable registered with no variable record: its row is still painted, and its kind text
    // is empty.
    proxy->MessageSink(THVTMessage(18, OM_REGISTER, {int(otVariable)})); // no variable record
    TLocationModel model(proxy.get());
    model.build(tvList);
    auto data = [&](THVTID id, int column, int role) {
        return model.indexOf(model.nodeOf(id), column).data(role);
    };
    auto colour = [&](THVTID id, int column, int role) { return data(id, column, role).value<QColor>(); };

    // On the default palette each state maps to a fixed RGB colour, checked cell by cell.
    EXPECT_EQ(colour(1, 0, Qt::BackgroundRole), QColor(255, 223, 192));
    EXPECT_EQ(colour(2, 3, Qt::BackgroundRole), QColor(192, 255, 192));
    EXPECT_EQ(colour(3, 3, Qt::BackgroundRole), QColor(255, 192, 192));
    EXPECT_FALSE(data(3, 0, Qt::BackgroundRole).isValid());
    EXPECT_EQ(colour(4, 2, Qt::BackgroundRole), QColor(192, 192, 192));
    EXPECT_EQ(colour(18, 1, Qt::BackgroundRole).red(), 240);
    EXPECT_EQ(model.cellText(model.nodeOf(18), 2), QString());

    EXPECT_EQ(colour(5, 0, Qt::ForegroundRole), QColor(128, 0, 0));
    EXPECT_EQ(colour(6, 0, Qt::ForegroundRole), QColor(255, 0, 0));
    // The device behind the splitter on the failing port gets a faded red, the ParentError colour.
    EXPECT_EQ(colour(8, 0, Qt::ForegroundRole), QColor(191, 127, 127));
    EXPECT_EQ(colour(12, 0, Qt::ForegroundRole), QColor(0, 128, 0));
    EXPECT_EQ(colour(13, 0, Qt::ForegroundRole), QColor(128, 0, 0));
    EXPECT_EQ(colour(14, 0, Qt::ForegroundRole), QColor(128, 0, 0));
    EXPECT_EQ(colour(15, 0, Qt::ForegroundRole), QColor(128, 0, 0));
    EXPECT_EQ(colour(2, 4, Qt::ForegroundRole),
              QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text));

    // On a dark palette the same states keep their hue and stay readable.
    const THVTID named[] = {5, 6, 8, 12, 13};
    std::map<THVTID, QColor> onLight;
    for (THVTID id : named)
        onLight[id] = colour(id, 0, Qt::ForegroundRole);
    // With the dark palette the same states must keep their hue and reach a contrast of at least
    // 4.5 against the base colour.
    QApplication::setPalette(DarkPalette());
    const QColor base = DarkPalette().color(QPalette::Base);
    for (THVTID id : named) {
        EXPECT_GE(ContrastRatio(colour(id, 0, Qt::ForegroundRole), base), 4.5) << id;
        EXPECT_EQ(colour(id, 0, Qt::ForegroundRole).hslHue(), onLight[id].hslHue()) << id;
    }
    // The tinted backgrounds turn dark, and the text on them must still reach the 4.5 contrast.
    for (auto [id, column] : {std::pair{1, 0}, {2, 3}, {3, 3}, {4, 2}}) {
        const QColor tint = colour(id, column, Qt::BackgroundRole);
        EXPECT_LT(tint.lightness(), 128) << id << ": a dark tint";
        EXPECT_GE(ContrastRatio(colour(id, column, Qt::ForegroundRole), tint), 4.5) << id;
    }
    // The default palette is put back so that later checks and tests compare against it.
    QApplication::setPalette(QPalette());

    EXPECT_EQ(model.nodeStatus(7), TNodeStatus::Error);
    // The splitter is marked as a parent error through its failing port, and the device below it
    // inherits that mark.
    EXPECT_EQ(model.nodeStatus(9), TNodeStatus::ParentError);
    EXPECT_EQ(model.nodeStatus(8), TNodeStatus::ParentError);
    EXPECT_EQ(model.nodeStatus(10), TNodeStatus::Inactive);
    // The device connected to the paused instance is marked ParentInactive.
    EXPECT_EQ(model.nodeStatus(11), TNodeStatus::ParentInactive);
    EXPECT_EQ(model.nodeStatus(13), TNodeStatus::Error);
    EXPECT_EQ(model.nodeStatus(14), TNodeStatus::Error);
    EXPECT_EQ(model.nodeStatus(15), TNodeStatus::Error);
    EXPECT_EQ(model.nodeStatus(1), TNodeStatus::None);
    const QIcon error = data(7, TLocationModel::colStatus, Qt::DecorationRole).value<QIcon>();
    EXPECT_EQ(error.cacheKey(), TreeIcon(imgError).cacheKey());
    EXPECT_EQ(data(4, 0, Qt::DecorationRole).value<QIcon>().cacheKey(),
              TreeIcon(imgTriggerEvent + 3).cacheKey());
    EXPECT_EQ(data(17, 0, Qt::DecorationRole).value<QIcon>().cacheKey(), TreeIcon(imgCyclicEvent).cacheKey());
    EXPECT_FALSE(TreeIcon(imgGroup).pixmap(16, 16).isNull());

    // In the logical mode the hidden category's name is gray, group captions coloured.
    model.build(tvLogical);
    EXPECT_EQ(colour(16, 0, Qt::ForegroundRole),
              QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text));
    EXPECT_EQ(model.indexOf(model.groupNode(TNodeGroup::Media)).data(Qt::ForegroundRole).value<QColor>(),
              QColor(128, 0, 128));
    // Select mode greys what may not be picked.
    TVarTypes bools;
    bools.insert(vtBoolean);
    // Only boolean variables may be picked. The integer variable 1 and the instance 5 are refused,
    // and refused rows are painted gray.
    model.setSelectMode(true, TObjectTypes{otVariable}, bools);
    EXPECT_TRUE(model.isAllowed(2));
    EXPECT_FALSE(model.isAllowed(1));
    EXPECT_FALSE(model.isAllowed(5));
    EXPECT_EQ(colour(5, 0, Qt::ForegroundRole),
              QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text));
}

TEST_F(LocationModelTest, DragRules)
{
    // A read-only object cannot be dragged, as the check of 12 below shows.
    proxy->GetObject(12)->ObjectIsReadOnly = true;
    model->build(tvLogical);
    EXPECT_TRUE(model->canDrag(model->nodeOf(10)));
    EXPECT_FALSE(model->canDrag(model->nodeOf(0)));
    EXPECT_FALSE(model->canDrag(model->nodeOf(12)));
    // Root, the core instance and the group captions cannot be dragged in the logical mode.
    EXPECT_FALSE(model->canDrag(model->nodeOf(20)));
    EXPECT_FALSE(model->canDrag(model->nodeOf(22))); // splitters only in the physical mode
    EXPECT_FALSE(model->canDrag(model->groupNode(TNodeGroup::IO)));
    model->build(tvPhysical);
    EXPECT_TRUE(model->canDrag(model->nodeOf(22)));
    // In the physical mode the splitter can be dragged but the I/O instance cannot.
    EXPECT_FALSE(model->canDrag(model->nodeOf(21)));
    model->build(tvList);
    // The list mode allows no dragging at all.
    EXPECT_FALSE(model->canDrag(model->nodeOf(10)));
}

} // namespace
