// The location tree view without a server: context-menu rules, select mode,
// type-ahead, header clicks, filters from the toolbar, marks and Copy ObjectID,
// Search ID under filters, what a mode switch keeps, and the picker's columns.
#include "tests/support/hook_scope.h"
#include "tests/tree/tree_fixture.h"
#include "tree/select_tree.h"
#include "tree/view_locations.h"
#include "viewkit/console_context.h"
#include "viewkit/message_dlg.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Root holds the categories Kitchen (1), Living (2) and Lounge (3), the core instance Archive (20)
// and the image Plan (30). Kitchen holds the device Lamp (10) with its boolean State (11), the
// script Run (12) and a link (13) to 11. Each test gets a fresh mirror, registered globally, and a
// view in logical mode.
class ViewLocationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TreeFixture f;
        f.category(1, 0, "Kitchen");
        f.category(2, 0, "Living");
        f.category(3, 0, "Lounge");
        f.instance(10, 1, "Lamp", mtDevice);
        f.variable(11, 10, "State", vtBoolean, true);
        f.script(12, 1, "Run", "12.hvt.php");
        f.link(13, 1, "Link", 11);
        f.instance(20, 0, "Archive", mtCore);
        f.media(30, 0, "Plan", mtImage, "plan.png");
        proxy = f.load();
        SetHVTProxy(proxy.get());
        view = std::make_unique<TfrmViewLocations>();
        view->SetTreeView(tvLogical);
    }
    void TearDown() override
    {
        // The view is dropped while its proxy is still registered. The proxy member is destroyed
        // only after TearDown.
        view.reset();
        SetHVTProxy(nullptr);
    }

    THookScope hooks;

    // Enabled and visible state of the context menu's items, by caption.
    std::map<QString, std::pair<bool, bool>> menuFor(THVTID id, TNodeGroup group = TNodeGroup::None)
    {
        // For group nodes the id argument is ignored and the group's node is used instead.
        TLocationNode* node =
            group == TNodeGroup::None ? view->model()->nodeOf(id) : view->model()->groupNode(group);
        std::unique_ptr<QMenu> menu(view->contextMenuFor(node));
        std::map<QString, std::pair<bool, bool>> items;
        // Submenus are flattened into one map, so a caption repeated in a submenu overwrites the
        // earlier entry. The pair is (enabled, visible).
        std::function<void(QMenu*)> walk = [&](QMenu* m) {
            for (QAction* a : m->actions()) {
                if (a->isSeparator())
                    continue;
                items[a->text()] = {a->isEnabled(), a->isVisible()};
                if (a->menu())
                    walk(a->menu());
            }
        };
        // Reading a caption that is not in the map with operator[] inserts {false, false}, so an
        // absent item counts as disabled and hidden. Tests that need the item to exist use count.
        walk(menu.get());
        return items;
    }

    // The proxy is declared before the view, so the view is destroyed first.
    std::unique_ptr<THVTSOAPProxy> proxy;
    std::unique_ptr<TfrmViewLocations> view;
};

TEST_F(ViewLocationsTest, ContextMenuRules)
{
    // The category cannot be opened and has no variable-only items such as Search references.
    auto category = menuFor(1);
    EXPECT_TRUE(category["Add Category"].first);
    EXPECT_FALSE(category["Open Object"].first);
    EXPECT_TRUE(category["Delete Object"].first);
    EXPECT_FALSE(category["Search references"].second);
    EXPECT_FALSE(category["Execute Object"].second);

    // The root (0) can be neither deleted, sorted nor duplicated.
    auto root = menuFor(0);
    EXPECT_FALSE(root["Delete Object"].first);
    EXPECT_FALSE(root["Sort Object"].first);
    EXPECT_FALSE(root["Duplicate Object"].first);

    auto variable = menuFor(11);
    EXPECT_TRUE(variable["Modify variable"].first);
    EXPECT_TRUE(variable["Modify variable"].second);
    EXPECT_TRUE(variable["Search references"].second);

    auto link = menuFor(13);
    EXPECT_FALSE(link["Add Link"].first);
    EXPECT_FALSE(link["Link Object"].first);
    EXPECT_TRUE(link["Jump to source object"].second);
    // count checks presence; an absent caption read through operator[] would only look disabled.
    EXPECT_EQ(menuFor(12).count("Execute script"), 1u);
    EXPECT_EQ(menuFor(10).count("Test commands"), 1u);

    // The Core Instances group accepts instances and objects but not categories, and has no object
    // id to open or copy. Archive (20) sits below it.
    auto core = menuFor(0, TNodeGroup::Core);
    EXPECT_TRUE(core["Add Instance"].first);
    EXPECT_TRUE(core["Add Object"].first);
    EXPECT_FALSE(core["Add Category"].first);
    EXPECT_FALSE(core["Open Object"].first);
    EXPECT_FALSE(core["Copy ObjectID"].first);
    EXPECT_FALSE(menuFor(20)["Duplicate Object"].first); // below "Core Instances"
    EXPECT_FALSE(menuFor(20)["Add Variable"].first);

    // The Media group offers only adding media.
    auto media = menuFor(0, TNodeGroup::Media);
    EXPECT_TRUE(media["Add Media"].first);
    EXPECT_FALSE(media["Add Instance"].first);
}

TEST_F(ViewLocationsTest, SelectModeConfiguresTheWindow)
{
    // Only variables may be picked; no variable types are given.
    view->ConfigureTree(tmSelect, TObjectTypes{otVariable}, TVarTypes{});
    EXPECT_TRUE(view->tree()->isColumnHidden(TLocationModel::colType));
    EXPECT_TRUE(view->tree()->isColumnHidden(TLocationModel::colValue));
    EXPECT_FALSE(view->tree()->isColumnHidden(TLocationModel::colName));
    EXPECT_EQ(view->size(), QSize(500, 550));
    auto variable = menuFor(11);
    EXPECT_FALSE(variable["Open Object"].first);
    EXPECT_FALSE(variable["Delete Object"].first);
    EXPECT_TRUE(variable["Copy ObjectID"].first);
    // Not allowed, several rows, allowed.
    QSignalSpy picked(view.get(), &TfrmViewLocations::picked);
    // Kitchen (1) is a category, so picking it shows the refusal and emits nothing. Picking State
    // (11) emits picked once with that id.
    view->selectIds({1});
    view->pickFromSelection();
    view->SetCurrentSelected(11);
    view->pickFromSelection();
    // The refusal is the only dialog text recorded in the whole test.
    EXPECT_EQ(TDialogScript::Texts(), QStringList{"Selected object is not allowed!"});
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).value<THVTID>(), 11);
    EXPECT_EQ(view->Selected(), 11);
}

TEST_F(ViewLocationsTest, TypeAheadMovesAmongSiblings)
{
    // Starting on Kitchen, 'l' and 'L' both match Living and Lounge, so matching ignores case.
    // Each press moves to the next matching sibling.
    view->selectIds({1});
    view->TypeAhead(QLatin1Char('l'));
    EXPECT_EQ(view->selectedNodes().front()->id, 2);
    view->TypeAhead(QLatin1Char('L'));
    EXPECT_EQ(view->selectedNodes().front()->id, 3);
    view->TypeAhead(QLatin1Char('l')); // wraps to the first match
    EXPECT_EQ(view->selectedNodes().front()->id, 2);
    view->TypeAhead(QLatin1Char('x')); // no match: stays
    EXPECT_EQ(view->selectedNodes().front()->id, 2);
}

TEST_F(ViewLocationsTest, HeaderClicksSortOnlyTheList)
{
    // In logical mode a header click only shows the message, and the sort column stays 0.
    view->HeaderClicked(1);
    EXPECT_EQ(TDialogScript::Texts(), QStringList{"Sorting is only possible in ListView Mode"});
    EXPECT_EQ(view->model()->sortColumn(), 0);
    view->SetTreeView(tvList);
    // In list mode the first click on column 1 sorts ascending, which puts 10 first. A second
    // click on the same column turns the order to descending, which puts 30 first.
    view->HeaderClicked(1);
    EXPECT_EQ(view->model()->sortColumn(), 1);
    EXPECT_EQ(view->model()->rootNode()->children.front()->id, 10);
    view->HeaderClicked(1);
    EXPECT_EQ(view->model()->sortOrder(), Qt::DescendingOrder);
    EXPECT_EQ(view->model()->rootNode()->children.front()->id, 30);
    // Each mode keeps its own sorting.
    view->SetTreeView(tvLogical);
    EXPECT_EQ(view->model()->sortColumn(), 0);
    view->SetTreeView(tvList);
    EXPECT_EQ(view->model()->sortColumn(), 1);
    EXPECT_EQ(view->model()->sortOrder(), Qt::DescendingOrder);
}

TEST_F(ViewLocationsTest, ToolbarFilters)
{
    // Typing into the quick filter ticks its action by itself, and clearing the text unticks it.
    // Rows that do not match (Living) are hidden, and the ancestors of a match, such as Lamp 10,
    // are expanded.
    view->quickFilterEdit()->setText(QStringLiteral("stat"));
    EXPECT_TRUE(view->quickFilterAction()->isChecked());
    EXPECT_TRUE(view->model()->nodeOf(11)->shown);
    EXPECT_FALSE(view->model()->nodeOf(2)->shown);
    EXPECT_TRUE(view->tree()->isRowHidden(view->model()->nodeOf(2)->row,
                                          view->model()->indexOf(view->model()->nodeOf(0))));
    EXPECT_TRUE(view->tree()->isExpanded(view->model()->indexOf(view->model()->nodeOf(10))));
    view->quickFilterEdit()->clear();
    EXPECT_FALSE(view->quickFilterAction()->isChecked());
    EXPECT_TRUE(view->model()->nodeOf(2)->shown);

    // Unticking Instances marks 10 as not shown, but its child 11 gets no hidden row of its own.
    // The second trigger ticks the kind again.
    view->filterAction(otInstance)->trigger();
    EXPECT_FALSE(view->model()->nodeOf(10)->shown);
    EXPECT_FALSE(view->model()->nodeOf(11)->rowHidden); // goes with its parent
    view->filterAction(otInstance)->trigger();
    EXPECT_TRUE(view->model()->nodeOf(10)->shown);

    // Columns menu: Info starts hidden.
    EXPECT_FALSE(view->columnAction(TLocationModel::colInfo)->isChecked());
    // Ticking the Info column shows it in the tree.
    view->columnAction(TLocationModel::colInfo)->trigger();
    EXPECT_FALSE(view->tree()->isColumnHidden(TLocationModel::colInfo));
    EXPECT_EQ(view->columnAction(TLocationModel::colStatus)->text(), "Status");
}

TEST_F(ViewLocationsTest, MarksAndCopyObjectID)
{
    // Marking a selection that holds the root throws runtime_error and leaves the mode at taNone.
    view->selectIds({0});
    EXPECT_THROW(view->MarkSelection(taCopy), std::runtime_error);
    EXPECT_EQ(view->treeAction(), taNone);
    view->selectIds({11, 20});
    view->MarkSelection(taCut); // a core instance clears the marks silently
    EXPECT_EQ(view->treeAction(), taNone);
    // A valid mark keeps the mode and the selected ids in the order they were selected.
    view->selectIds({11, 12});
    view->MarkSelection(taLink);
    EXPECT_EQ(view->treeAction(), taLink);
    EXPECT_EQ(view->treeActionIDs(), (std::vector<THVTID>{11, 12}));
    // Each id is followed by its path in a comment, and the entries are joined by a comma and
    // CRLF.
    view->CopyObjectIDs();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "11 /*[Kitchen\\Lamp\\State]*/,\r\n12 /*[Kitchen\\Run]*/");
    // Rename needs exactly one row.
    view->RenameSelected();
    // Earlier the selection was two rows, now it is empty. Each case records one message and
    // renames nothing.
    view->selectIds({});
    view->RenameSelected();
    EXPECT_EQ(TDialogScript::Texts(),
              (QStringList{"You can only rename one object at once!", "No object selected!"}));
}

TEST_F(ViewLocationsTest, FilterItemsAreCheckMarks)
{
    // A ticked item with a picture shows a sunken picture instead of a mark.
    for (int kind = otInstance; kind <= otLink; ++kind) {
        // The loop runs over the integer values from otInstance to otLink, so each kind in that
        // range needs a filter action.
        QAction* a = view->filterAction(THVTObjectType(kind));
        EXPECT_TRUE(a->isCheckable()) << kind;
        EXPECT_TRUE(a->icon().isNull()) << kind;
    }
}

TEST_F(ViewLocationsTest, SearchIDSaysWhichFilterHidesTheObject)
{
    // "Instances" unticked hides the lamp and its state variable 11.
    view->filterAction(otInstance)->trigger();
    // The scripted input answers the ID prompt. The No answer declines the offer to show
    // instances, so nothing is selected and the filter stays off.
    TDialogScript::PushInput(QStringLiteral("11"));
    TDialogScript::PushAnswer(QMessageBox::No);
    view->SearchID();
    const QString kindQuestion =
        "Your current filter (Instances) hides the desired object. Do you want to show "
        "these objects to properly highlight the object?";
    EXPECT_EQ(TDialogScript::Texts(), (QStringList{"ID:", kindQuestion}));
    EXPECT_TRUE(view->selectedNodes().empty());
    EXPECT_FALSE(view->filterAction(otInstance)->isChecked());

    // Both filters hide it: the kinds first, then the quick filter.
    TDialogScript::Reset();
    // Now Variables and Instances are unticked, and the quick filter "Run" matches only the script
    // (12). The kind question comes first, then the quick-filter question, and each Yes lifts one
    // of them before 11 is selected.
    view->filterAction(otVariable)->trigger();
    view->quickFilterEdit()->setText(QStringLiteral("Run"));
    TDialogScript::PushInput(QStringLiteral("11"));
    TDialogScript::PushAnswer(QMessageBox::Yes);
    TDialogScript::PushAnswer(QMessageBox::Yes);
    view->SearchID();
    EXPECT_EQ(
        TDialogScript::Texts(),
        (QStringList{"ID:",
                     "Your current filter (Variables, Instances) hides the desired object. Do you want to "
                     "show these objects to properly highlight the object?",
                     "Your current quick filter hides the desired object. Do you want to disable the quick "
                     "filter to properly highlight the object?"}));
    EXPECT_TRUE(view->filterAction(otInstance)->isChecked());
    EXPECT_TRUE(view->filterAction(otVariable)->isChecked());
    EXPECT_FALSE(view->quickFilterAction()->isChecked());
    ASSERT_EQ(view->selectedNodes().size(), 1u);
    EXPECT_EQ(view->selectedNodes().front()->id, 11);
    EXPECT_TRUE(view->model()->nodeOf(11)->shown);
}

TEST_F(ViewLocationsTest, ModeSwitchKeepsSelectionAndExpandedNodes)
{
    // A port, a gateway on it and a lamp on the gateway, the lamp in the
    // kitchen: the lamp and the I/O group exist in both trees.
    view.reset();
    // Port (40) has no connection, Gateway (41) connects to 40, and Lamp (42) connects to 41 while
    // living in Kitchen. State (43) is below Lamp.
    TreeFixture f;
    f.category(1, 0, "Kitchen");
    f.instance(40, 0, "Port", mtIO);
    f.instance(41, 0, "Gateway", mtSplitter, 40);
    f.instance(42, 1, "Lamp", mtDevice, 41);
    f.variable(43, 42, "State", vtBoolean, true);
    proxy = f.load();
    SetHVTProxy(proxy.get());
    view = std::make_unique<TfrmViewLocations>();
    view->SetTreeView(tvLogical);
    // m and tree are kept across the mode switches, so the test relies on SetTreeView reusing the
    // same model and tree.
    TLocationModel* m = view->model();
    TLocationTree* tree = view->tree();
    const auto expanded = [&](const TLocationNode* n) { return tree->isExpanded(m->indexOf(n)); };
    tree->expand(m->indexOf(m->groupNode(TNodeGroup::IO)));
    tree->expand(m->indexOf(m->nodeOf(1)));
    tree->expand(m->indexOf(m->nodeOf(42)));
    view->selectIds({42, 43});
    // NoUpdate makes 42 the current row without changing the two-row selection.
    tree->selectionModel()->setCurrentIndex(m->indexOf(m->nodeOf(42)), QItemSelectionModel::NoUpdate);

    // In the physical tree State (43) does not appear, so only 42 stays selected. The gateway
    // above the current row is expanded to show it.
    view->SetTreeView(tvPhysical);
    EXPECT_TRUE(expanded(m->groupNode(TNodeGroup::IO)));
    ASSERT_EQ(view->selectedNodes().size(), 1u); // the variable is not in this tree
    EXPECT_EQ(view->selectedNodes().front()->id, 42);
    EXPECT_EQ(m->nodeFromIndex(tree->currentIndex())->id, 42);
    EXPECT_TRUE(expanded(m->nodeOf(41))); // the current row is brought into view

    // Back in the logical tree, the I/O group and Kitchen are still expanded, but Lamp's expansion
    // was lost on the way.
    view->SetTreeView(tvLogical);
    EXPECT_TRUE(expanded(m->groupNode(TNodeGroup::IO)));
    EXPECT_TRUE(expanded(m->nodeOf(1)));
    EXPECT_FALSE(expanded(m->nodeOf(42))); // the physical tree could not keep it
    EXPECT_EQ(m->nodeFromIndex(tree->currentIndex())->id, 42);
    EXPECT_TRUE(expanded(m->nodeOf(0)));
}

TEST_F(ViewLocationsTest, NameShowsItsPathAndTheModeIsNamed)
{
    TLocationModel* m = view->model();
    // The name tooltip is the backslash-separated path from below the root, so the root's own name
    // is not part of it.
    EXPECT_EQ(m->data(m->indexOf(m->nodeOf(11), TLocationModel::colName), Qt::ToolTipRole).toString(),
              "Kitchen\\Lamp\\State");
    // Group nodes have no path, so their tooltip is an invalid value.
    EXPECT_FALSE(m->data(m->indexOf(m->groupNode(TNodeGroup::Core)), Qt::ToolTipRole).isValid());
    // Two trees read "Location Tree"; the tooltip (their tab's) names the mode.
    EXPECT_EQ(view->windowTitle(), "Location Tree");
    EXPECT_EQ(view->toolTip(), "Location Tree (Logical Treeview)");
    view->SetTreeView(tvList);
    EXPECT_EQ(view->toolTip(), "Location Tree (Listview)");
}

TEST_F(ViewLocationsTest, NameColumnFitsItsContentWithinLimits)
{
    view.reset();
    TreeFixture f;
    f.category(1, 0, "Kitchen");
    // One child name of 30 characters and one of 400; the second is longer than the column's
    // maximum width.
    f.category(2, 1, std::string(30, 'n'));
    f.category(3, 1, std::string(400, 'w'));
    proxy = f.load();
    SetHVTProxy(proxy.get());
    view = std::make_unique<TfrmViewLocations>();
    view->SetTreeView(tvLogical);
    view->resize(900, 400);
    view->show();
    QHeaderView* header = view->tree()->header();
    // With Kitchen collapsed, the column starts at its minimum width.
    EXPECT_EQ(header->sectionSize(TLocationModel::colName), TfrmViewLocations::kNameColumnMin);
    // Opening the long names widens the column up to its limit.
    view->tree()->expand(view->model()->indexOf(view->model()->nodeOf(1)));
    // The widening happens after the expand returns, so the test waits for it instead of checking
    // at once.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return header->sectionSize(TLocationModel::colName) == TfrmViewLocations::kNameColumnMax; }));
    // Once the user sizes it, it stays.
    header->resizeSection(TLocationModel::colName, 300);
    view->tree()->collapse(view->model()->indexOf(view->model()->nodeOf(1)));
    view->tree()->expand(view->model()->indexOf(view->model()->nodeOf(1)));
    QTest::qWait(20);
    EXPECT_EQ(header->sectionSize(TLocationModel::colName), 300);
}

TEST_F(ViewLocationsTest, PickerKeepsTheIdColumnInView)
{
    view.reset();
    TreeFixture f;
    f.category(1, 0, "Kitchen");
    // The 200-character name makes the columns wider than the picker.
    f.category(2, 1, std::string(200, 'x'));
    f.variable(3, 2, "Deep", vtInteger, 1);
    proxy = f.load();
    SetHVTProxy(proxy.get());
    // The picker is narrower than its columns: a row chosen at the start or
    // found later scrolls down to it, never sideways.
    for (THVTID start : {THVTID(3), THVTID(0)}) {
        // Start 3 preselects the variable when the picker is built. Start 0 finds it later, after
        // everything is expanded.
        TfrmSelectTree picker(TObjectTypes{}, TVarTypes{}, start);
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        TLocationTree* tree = picker.view()->tree();
        if (start == 0) {
            tree->expandAll();
            QTest::qWait(20); // the name column has fitted the long name
            picker.view()->SetCurrentSelected(3);
        }
        QTest::qWait(20);
        // The scrollbar has somewhere to go, yet stays at 0, and the ID cell of the picked row
        // lies inside the viewport.
        EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0) << start;
        EXPECT_EQ(tree->horizontalScrollBar()->value(), 0) << start;
        const QModelIndex picked = tree->currentIndex();
        ASSERT_TRUE(picked.isValid());
        EXPECT_EQ(picked.data(TLocationModel::IdRole).toInt(), 3);
        const QRect id = tree->visualRect(picked.siblingAtColumn(TLocationModel::colID));
        EXPECT_TRUE(tree->viewport()->rect().contains(id)) << start;
    }
}

TEST_F(ViewLocationsTest, MessagesReachTheTreeAfterItWasBuilt)
{
    view->MessageSink(THVTMessage(1, OM_CHANGEPOSITION, {9})); // mirror unchanged: nothing moves
    // From here on the proxy applies each message to its mirror and then passes it to the view.
    proxy->OnSnapshotChanges = [this](const THVTMessage& m) { view->MessageSink(m); };
    // Moving Kitchen (1) to position 9 makes it the last child of the root.
    proxy->MessageSink(THVTMessage(1, OM_CHANGEPOSITION, {9}));
    EXPECT_EQ(view->model()->nodeOf(0)->children.back()->id, 1);
    // Registering 50 as a category adds a node for it, and unregistering it removes the node
    // again.
    proxy->MessageSink(THVTMessage(50, OM_REGISTER, {int(otCategory)}));
    EXPECT_NE(view->model()->nodeOf(50), nullptr);
    proxy->MessageSink(THVTMessage(50, OM_UNREGISTER, {}));
    EXPECT_EQ(view->model()->nodeOf(50), nullptr);
}

} // namespace
