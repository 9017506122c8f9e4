// The tree's commands against the demo server: the exact server calls and
// questions of delete, paste, drag and drop, sorting, linking, Search ID and
// Copy ObjectID, and the picker.
#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "core/rpc_calls.h"
#include "tests/support/demo_server_process.h"
#include "tests/support/hook_scope.h"
#include "tests/support/modal_keys.h"
#include "tests/support/recording_main.h"
#include "tree/object_references.h"
#include "tree/select_tree.h"
#include "tree/sort_objects.h"
#include "tree/view_locations.h"
#include "viewkit/console_context.h"
#include "viewkit/message_dlg.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using json = nlohmann::json;

// Module ids the demo server knows. The first three are passed to HVT_CreateInstance; kUtils finds
// the utility instance by its module.
const char* kSerialPort = "{6D0A3B8E-2F41-4C9D-8E57-A1B3C5D7E902}";
const char* kGateway = "{A81C5E2F-9D46-4B3A-B7E0-2F5C8D1A6E49}";
const char* kLight = "{C4E2A9D7-1B58-4F3E-8A06-D9B7E1C3F528}";
const char* kUtils = "{B69010EA-96D5-46DF-B885-24821B8C8DBD}";

class TreeCommandsTest : public ::testing::Test
{
protected:
    // Each test gets its own demo server process and points the RPC layer at it; a failed start
    // ends the test inside SetUp.
    void SetUp() override
    {
        server = std::make_unique<DemoServerProcess>();
        ASSERT_TRUE(server->start()) << server->errorString().toStdString();
        InitializeRPC(server->host(), server->port(), false, 0, QString(), QString(), QString());
        // What the view asks of the main window is recorded; the picker is
        // the real one.
        main.SelectTree = [](TObjectTypes allowed, TVarTypes allowedVars, THVTID& id) {
            return SelectTree(nullptr, allowed, allowedVars, id);
        };
        SetMainInterface(&main);
    }

    void TearDown() override
    {
        // The view goes first since it reads the proxy; the global pointer is cleared before the
        // proxy it points to is destroyed.
        view.reset();
        SetHVTProxy(nullptr);
        proxy.reset();
    }

    // The helpers call the server directly. Since they run before open(), their calls fall before
    // the mark and are not counted. position is sent only when it is nonzero.
    int category(const QString& name, int parent, int position = 0)
    {
        const int id = HVT_CreateCategory();
        HVT_SetName(id, name);
        HVT_SetParent(id, parent);
        if (position)
            HVT_SetPosition(id, position);
        return id;
    }
    // id must come from one of the HVT_Create calls; the object is named and placed under parent.
    int object(int id, const QString& name, int parent)
    {
        HVT_SetName(id, name);
        HVT_SetParent(id, parent);
        return id;
    }
    int instance(const char* module, const QString& name)
    {
        return object(HVT_CreateInstance(QString::fromLatin1(module)), name, 0);
    }

    // Loads the server's current state and opens a tree on it; the calls
    // made so far are not counted.
    void open(TTreeView mode = tvLogical)
    {
        // Each open builds a new mirror from a fresh snapshot, so objects created since the last
        // open are seen.
        proxy = std::make_unique<THVTSOAPProxy>();
        const std::string text = HVT_GetSnapshot().toStdString();
        proxy->LoadSnapshotText(text.data(), text.size());
        SetHVTProxy(proxy.get());
        TCoreModuleIDs ids;
        const TInstanceIDs utils = proxy->GetInstanceListByModuleID(QString::fromLatin1(kUtils));
        // The utility instance is the first of its module's list, or 0 when the server has none.
        ids.UtilsControlID = utils.empty() ? 0 : utils.front();
        SetCoreModuleIDs(ids);
        view = std::make_unique<TfrmViewLocations>();
        view->SetTreeView(mode);
        // The mark is taken last, so the snapshot fetch and whatever the view does while being
        // built are excluded from calls().
        mark = server->recordedCalls().size();
    }

    // The calls since open(), as "method p1 p2 ...", without polls.
    QStringList calls()
    {
        QStringList out;
        const auto all = server->recordedCalls();
        for (qsizetype i = mark; i < all.size(); ++i) {
            const json& c = all[i];
            const std::string method = c.value("method", std::string());
            // Polls are dropped; they are not part of any command under test.
            if (method == "HVT_GetSnapshotChanges")
                continue;
            QString line = QString::fromStdString(method);
            // String params are added raw and all others as JSON text, so an id reads 7 and a
            // boolean reads false, as in "HVT_DeleteScript 7 false".
            for (const json& p : c.value("params", json::array()))
                line += QLatin1Char(' ') +
                        QString::fromStdString(p.is_string() ? p.get<std::string>() : p.dump());
            out << line;
        }
        return out;
    }

    static QString n(int id) { return QString::number(id); }

    THookScope hooks;
    TRecordingMain main;
    std::unique_ptr<DemoServerProcess> server;
    std::unique_ptr<THVTSOAPProxy> proxy;
    std::unique_ptr<TfrmViewLocations> view;
    qsizetype mark = 0;
};

TEST_F(TreeCommandsTest, DeleteAsksAndDeletesTheDeepestFirst)
{
    const int a = category(QStringLiteral("A"), 0);
    const int b = category(QStringLiteral("B"), a);
    const int v = object(HVT_CreateVariable(vtInteger), QStringLiteral("V"), b);
    const int s = object(HVT_CreateScript(0), QStringLiteral("S"), a);
    open();

    // "No" to the children question: nothing happens.
    view->selectIds({THVTID(a)});
    // Two answers are queued: Yes to deleting the object and No to deleting its children. The No
    // cancels everything.
    TDialogScript::PushAnswer(QMessageBox::Yes);
    TDialogScript::PushAnswer(QMessageBox::No);
    view->DeleteSelected(true);
    EXPECT_EQ(calls(), QStringList());
    EXPECT_EQ(TDialogScript::Texts(),
              (QStringList{"Do you really want to delete this object?",
                           "Selected objects have child objects, which will be deleted aswell. Continue?"}));

    TDialogScript::Reset();
    TDialogScript::PushAnswer(QMessageBox::Yes);
    TDialogScript::PushAnswer(QMessageBox::Yes);
    view->DeleteSelected(true);
    // Contents go before their containers: V inside B, then B, then S, and finally A. Each
    // category is deleted only after what it holds.
    EXPECT_EQ(calls(), (QStringList{"HVT_DeleteVariable " + n(v), "HVT_DeleteCategory " + n(b),
                                    "HVT_DeleteScript " + n(s) + " false", "HVT_DeleteCategory " + n(a)}));

    // The root is refused.
    TDialogScript::Reset();
    // The mark moves past the deletions, so the next check sees only what the root case sends.
    mark = server->recordedCalls().size();
    view->selectIds({0});
    view->DeleteSelected(false);
    EXPECT_EQ(TDialogScript::Texts(), QStringList{"Cannot delete root!"});
    EXPECT_EQ(calls(), QStringList());
}

TEST_F(TreeCommandsTest, ReturnOnADeleteQuestionDeletesNothing)
{
    const int a = category(QStringLiteral("A"), 0);
    category(QStringLiteral("B"), a);
    open();
    view->selectIds({THVTID(a)});
    // Real boxes, each answered with Return.
    hooks.Set(TDialogScript::SetUnattended, false, true);
    TModalKeys keys(Qt::Key_Return);
    view->DeleteSelected(true);
    // Past the first question (scripted Yes), Return on the children question.
    TDialogScript::PushAnswer(QMessageBox::Yes);
    view->DeleteSelected(true);
    EXPECT_EQ(calls(), QStringList());
    EXPECT_EQ(
        TDialogScript::Texts(),
        (QStringList{"Do you really want to delete this object?", "Do you really want to delete this object?",
                     "Selected objects have child objects, which will be deleted aswell. Continue?"}));
    EXPECT_EQ(keys.Presses(), 2);
    for (const auto& shown : TDialogScript::Log())
        EXPECT_EQ(shown.Default, QMessageBox::No) << shown.Text.toStdString();
}

TEST_F(TreeCommandsTest, RenameSendsTheNameOnlyWhenItChanged)
{
    const int v = object(HVT_CreateVariable(vtInteger), QStringLiteral("V"), 0);
    const int w = object(HVT_CreateVariable(vtInteger), QStringLiteral("W"), 0);
    open();
    TLocationTree* tree = view->tree();
    const QModelIndex name =
        view->model()->indexOf(view->model()->nodeOf(THVTID(v)), TLocationModel::colName);
    // Starting an edit selects V, renames it, and hands back the line editor placed on V's name
    // cell.
    const auto startEditing = [&] {
        view->selectIds({THVTID(v)});
        view->RenameSelected();
        auto* editor = qobject_cast<QLineEdit*>(tree->indexWidget(name));
        EXPECT_NE(editor, nullptr);
        return editor;
    };
    // Moving the current index ends editing: the editor is gone and, with the text unchanged,
    // nothing is sent.
    const auto clickElsewhere = [&] {
        tree->setCurrentIndex(view->model()->indexOf(view->model()->nodeOf(THVTID(w))));
    };

    QLineEdit* editor = startEditing();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "V");
    clickElsewhere();
    EXPECT_EQ(tree->indexWidget(name), nullptr);
    EXPECT_EQ(calls(), QStringList());

    editor = startEditing();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("V2"));
    clickElsewhere();
    EXPECT_EQ(calls(), QStringList{"HVT_SetName " + n(v) + " V2"});
}

TEST_F(TreeCommandsTest, CutPasteMovesOnlyTheTopmostMarkedObjects)
{
    const int a = category(QStringLiteral("A"), 0);
    const int c = category(QStringLiteral("C"), a);
    const int t = category(QStringLiteral("T"), 0);
    open();
    // A and its child C are both marked; pasting onto T then moves only A, since C goes along with
    // its parent.
    view->selectIds({THVTID(a), THVTID(c)});
    view->MarkSelection(taCut);
    EXPECT_EQ(view->treeAction(), taCut);

    view->selectIds({THVTID(c)});
    EXPECT_THROW(view->Paste(), std::exception); // C is below a marked object... and marked itself
    view->selectIds({THVTID(t)});
    view->Paste();
    EXPECT_EQ(calls(), QStringList{"HVT_SetParent " + n(a) + " " + n(t)});
}

TEST_F(TreeCommandsTest, MarkingRefusesSpecialObjects)
{
    const int port = instance(kSerialPort, QStringLiteral("Port"));
    const int a = category(QStringLiteral("A"), 0);
    open();
    // The root is refused with an exception and leaves no mark. A selection holding an I/O
    // instance is refused without one, and an empty selection marks nothing either.
    view->selectIds({0});
    EXPECT_THROW(view->MarkSelection(taCopy), std::runtime_error);
    EXPECT_EQ(view->treeAction(), taNone);
    EXPECT_TRUE(view->treeActionIDs().empty());
    view->selectIds({THVTID(a), THVTID(port)});
    view->MarkSelection(taCopy); // silently nothing
    EXPECT_EQ(view->treeAction(), taNone);
    EXPECT_TRUE(view->treeActionIDs().empty());
    view->selectIds({});
    view->MarkSelection(taCut); // needs a selection
    EXPECT_EQ(view->treeAction(), taNone);
}

TEST_F(TreeCommandsTest, CopyPasteDuplicatesAndLinkPasteMakesFourCalls)
{
    const int a = category(QStringLiteral("A"), 0);
    const int x = object(HVT_CreateVariable(vtBoolean), QStringLiteral("X"), a);
    const int t = category(QStringLiteral("T"), 0);
    open();
    const int utils = CoreModuleIDs().UtilsControlID;

    // Pasted onto itself: next to itself, into its parent.
    view->selectIds({THVTID(x)});
    view->MarkSelection(taCopy);
    // X pasted with X itself selected lands next to it, in A. UC_DuplicateObject receives the
    // utility instance, X and A, then false.
    view->Paste();
    EXPECT_EQ(calls().value(0), QStringLiteral("UC_DuplicateObject %1 %2 %3 false").arg(utils).arg(x).arg(a));

    mark = server->recordedCalls().size();
    view->MarkSelection(taLink);
    view->selectIds({THVTID(t)});
    view->Paste();
    // A link paste takes four calls: create the link, set its target to X, place it under T, and
    // copy X's name. The link id is read from the second call's first parameter.
    const QStringList made = calls();
    ASSERT_EQ(made.size(), 4) << made.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(made[0], "HVT_CreateLink");
    const QString link = made[1].section(QLatin1Char(' '), 1, 1);
    EXPECT_EQ(made[1], "HVT_SetLinkTargetID " + link + " " + n(x));
    EXPECT_EQ(made[2], "HVT_SetParent " + link + " " + n(t));
    EXPECT_EQ(made[3], "HVT_SetName " + link + " X");
    // Marks stay: a second paste repeats it.
    mark = server->recordedCalls().size();
    view->Paste();
    EXPECT_EQ(calls().size(), 4);
}

TEST_F(TreeCommandsTest, LinkObjectThroughThePicker)
{
    const int x = object(HVT_CreateVariable(vtBoolean), QStringLiteral("X"), 0);
    const int t = category(QStringLiteral("T"), 0);
    open();
    view->selectIds({THVTID(x)});
    // The picker refuses the I/O group and takes the category.
    TDialogScript::PushDialog([&](QDialog& d) {
        auto& picker = dynamic_cast<TfrmSelectTree&>(d);
        picker.view()->SetCurrentSelected(THVTID(t));
        picker.Pick();
        return d.result();
    });
    // LinkSelected asks for a target through main.SelectTree, so the real picker opens and is
    // driven above. The third call places the new link under T, and the selection moves to T.
    view->LinkSelected();
    const QStringList made = calls();
    ASSERT_EQ(made.size(), 4) << made.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(made[2].endsWith(" " + n(t)));
    EXPECT_EQ(view->Selected(), t);
}

TEST_F(TreeCommandsTest, PickerHonoursAllowedKinds)
{
    const int x = object(HVT_CreateVariable(vtInteger), QStringLiteral("X"), 0);
    const int y = object(HVT_CreateVariable(vtBoolean), QStringLiteral("Y"), 0);
    open();
    TVarTypes bools;
    bools.insert(vtBoolean);
    // Only boolean variables are allowed, and integer X is preselected. Pick refuses it with a
    // message and leaves result 0; after moving to Y it accepts. The picker hides the type column.
    TfrmSelectTree picker(TObjectTypes{otVariable}, bools, THVTID(x));
    picker.Pick();
    EXPECT_EQ(TDialogScript::Texts(), QStringList{"Selected object is not allowed!"});
    EXPECT_EQ(picker.result(), 0);
    picker.view()->SetCurrentSelected(THVTID(y));
    picker.Pick();
    EXPECT_EQ(picker.result(), int(QDialog::Accepted));
    EXPECT_EQ(picker.SelectedID(), y);
    EXPECT_TRUE(picker.view()->tree()->isColumnHidden(TLocationModel::colType));
}

TEST_F(TreeCommandsTest, DragAndDropInBothModes)
{
    const int a = category(QStringLiteral("A"), 0);
    const int c = category(QStringLiteral("C"), a);
    const int t = category(QStringLiteral("T"), 0);
    const int port = instance(kSerialPort, QStringLiteral("Port"));
    const int gateway = instance(kGateway, QStringLiteral("Gateway"));
    const int light = instance(kLight, QStringLiteral("Light"));
    HVT_ConnectInstance(gateway, port);
    open();
    // m is taken once and still used after SetTreeView, so the same model serves both modes.
    TLocationModel* m = view->model();
    EXPECT_FALSE(view->CanDropOn({THVTID(a)}, m->nodeOf(c))); // onto its own child
    EXPECT_TRUE(view->CanDropOn({THVTID(a), THVTID(c)}, m->nodeOf(t)));
    // Dropping A and C on T sends a single call, since C comes along under A.
    view->DropObjects({THVTID(a), THVTID(c)}, m->nodeOf(t));
    EXPECT_EQ(calls(), QStringList{"HVT_SetParent " + n(a) + " " + n(t)});

    view->SetTreeView(tvPhysical);
    mark = server->recordedCalls().size();
    // In physical mode each CanDropOn asks the server HVT_IsInstanceCompatible, so both the
    // refused and the accepted check show in calls(). Dropping the gateway on the root disconnects
    // it without asking.
    EXPECT_FALSE(view->CanDropOn({THVTID(light)}, m->nodeOf(port)));
    EXPECT_TRUE(view->CanDropOn({THVTID(light)}, m->nodeOf(gateway)));
    view->DropObjects({THVTID(light)}, m->nodeOf(gateway));
    view->DropObjects({THVTID(gateway)}, m->nodeOf(0));
    EXPECT_EQ(calls(), (QStringList{"HVT_IsInstanceCompatible " + n(light) + " " + n(port),
                                    "HVT_IsInstanceCompatible " + n(light) + " " + n(gateway),
                                    "HVT_ConnectInstance " + n(light) + " " + n(gateway),
                                    "HVT_DisconnectInstance " + n(gateway)}));
}

TEST_F(TreeCommandsTest, SortDialogSendsChangedPositions)
{
    const int a = category(QStringLiteral("A"), 0);
    const int b = category(QStringLiteral("B"), 0, 3);
    const int c = category(QStringLiteral("C"), 0);
    open();
    view->selectIds({THVTID(a)});
    // B has position 3 while A and C have 0, so B comes last in the dialog. Setting C's row to 7
    // puts C after B.
    TDialogScript::PushDialog([&](QDialog& d) {
        auto& sort = dynamic_cast<TfrmSortObjects&>(d);
        // Rows by position, kind, name; the root's other children come along.
        std::vector<THVTID> order;
        for (const auto& r : sort.rows())
            order.push_back(r.ID);
        EXPECT_LT(std::find(order.begin(), order.end(), a), std::find(order.begin(), order.end(), c));
        EXPECT_EQ(order.back(), b);
        const auto cRow = std::find(order.begin(), order.end(), c) - order.begin();
        sort.SetPosition(int(cRow), 7);
        EXPECT_EQ(sort.rows().back().ID, c);
        sort.ResetToDefault(); // b and c back to 0, both changed
        sort.Save();
        return d.result();
    });
    view->SortSelected();
    EXPECT_EQ(calls(), (QStringList{"HVT_SetPosition " + n(b) + " 0", "HVT_SetPosition " + n(c) + " 0"}));
}

TEST_F(TreeCommandsTest, CopyObjectIDAndSearchIDRoundTrip)
{
    const int a = category(QStringLiteral("A]*/"), 0);
    const int v = object(HVT_CreateVariable(vtInteger), QStringLiteral("V"), a);
    open();
    view->selectIds({THVTID(a), THVTID(v)});
    view->CopyObjectIDs();
    const QString text = QGuiApplication::clipboard()->text();
    EXPECT_EQ(text, QStringLiteral("%1 /*[A]*/,\r\n%2 /*[A\\V]*/").arg(a).arg(v));

    // The answer is cut to five characters: a five-digit id survives.
    view->selectIds({});
    // The pasted answer is the whole copied line. With an id shorter than five digits, the first
    // five characters take in the space and comment start, so the selection is checked only for
    // five-digit ids.
    TDialogScript::PushInput(QStringLiteral("%1 /*[A\\V]*/").arg(v));
    view->SearchID();
    if (v >= 10000) {
        ASSERT_EQ(view->selectedNodes().size(), 1u);
        EXPECT_EQ(view->selectedNodes().front()->id, v);
    }
    // Not a number, out of range, not found.
    TDialogScript::Reset();
    TDialogScript::PushInput(QStringLiteral("abc"));
    TDialogScript::PushInput(QStringLiteral("70000"));
    TDialogScript::PushInput(QStringLiteral("65534"));
    // One SearchID call uses all three queued answers: after a non-number or an out-of-range id,
    // the box is shown again.
    view->SearchID();
    QStringList shown = TDialogScript::Texts();
    shown.removeAll(QStringLiteral("ID:")); // the input boxes themselves
    EXPECT_EQ(shown,
              (QStringList{"'abc' is not a valid integer value",
                           "ID is out of range. Allowed Range is 0 to 60000", "Object could not be found!"}));
    EXPECT_EQ(calls(), QStringList());
}

TEST_F(TreeCommandsTest, MisplacedCoreInstanceGoesBackToTheRoot)
{
    const int a = category(QStringLiteral("A"), 0);
    // The utility instance already exists on the demo server; it is moved under A before the tree
    // is opened.
    const int utils = HVT_GetInstanceListByModuleID(QString::fromLatin1(kUtils)).at(0).get<int>();
    HVT_SetParent(utils, a);
    open();
    // open() places the core instance in the Core group despite its parent A. Switching to logical
    // mode then sends it back to the root with one SetParent.
    EXPECT_EQ(view->model()->nodeOf(THVTID(utils))->parent, view->model()->groupNode(TNodeGroup::Core));
    view->SetTreeView(tvLogical);
    EXPECT_EQ(calls(), QStringList{"HVT_SetParent " + n(utils) + " 0"});
}

TEST_F(TreeCommandsTest, OpenAndAddGoThroughTheMainInterface)
{
    const int a = category(QStringLiteral("A"), 0);
    const int v = object(HVT_CreateVariable(vtInteger), QStringLiteral("V"), a);
    open();
    view->selectIds({THVTID(v)});
    // The hit column picks the action: the value column opens the execute view, and the name
    // column opens the edit view.
    view->setHitColumn(TLocationModel::colValue);
    view->OpenSelected();
    view->setHitColumn(TLocationModel::colName);
    view->OpenSelected();
    // AddObject takes the selection as context: an event for V, a category at 0 with nothing
    // selected, and an instance with the Core group selected. An event with nothing selected
    // throws.
    view->AddObject(otEvent);
    view->selectIds({});
    view->AddObject(otCategory);
    EXPECT_THROW(view->AddObject(otEvent), std::runtime_error);
    TLocationNode* core = view->model()->groupNode(TNodeGroup::Core);
    view->selectIds({});
    view->tree()->selectionModel()->select(view->model()->indexOf(core),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->AddObject(otInstance);
    EXPECT_EQ(main.Texts(),
              (QStringList{"CreateExecuteVariableView " + n(v), "CreateEditVariableView " + n(v),
                           "CreateAddEventView 0 " + n(v) + " false", "CreateAddCategoryView 0",
                           "CreateAddInstanceView 0 (Core)"}));
}

TEST_F(TreeCommandsTest, SearchReferencesJumpsToTheReferencingScript)
{
    const int v = object(HVT_CreateVariable(vtInteger), QStringLiteral("V"), 0);
    const int s = object(HVT_CreateScript(0), QStringLiteral("Script"), 0);
    const int lonely = object(HVT_CreateVariable(vtInteger), QStringLiteral("Lonely"), 0);
    HVT_SetScriptContent(s, QStringLiteral("<?php\nSetValue(%1, 5);\n").arg(v));
    open();

    view->selectIds({THVTID(lonely)});
    // A variable no script mentions gets a message box and no dialog.
    view->SearchReferences();
    EXPECT_EQ(TDialogScript::Texts(), QStringList{"No references found!"});

    // The script is hidden by the quick filter: the user agrees to drop it.
    view->quickFilterEdit()->setText(QStringLiteral("V"));
    view->selectIds({THVTID(v)});
    // The filter "V" hides the script named Script, so jumping to it requires dropping the filter,
    // which the queued Yes allows.
    ASSERT_FALSE(view->model()->nodeOf(THVTID(s))->shown);
    TDialogScript::Reset();
    TDialogScript::PushDialog([&](QDialog& d) {
        auto& refs = dynamic_cast<TfrmObjectReferences&>(d);
        EXPECT_EQ(refs.list()->topLevelItemCount(), 1);
        EXPECT_EQ(refs.list()->topLevelItem(0)->text(2), "2");
        refs.PickRow(0);
        return d.result();
    });
    TDialogScript::PushAnswer(QMessageBox::Yes);
    view->SearchReferences();
    // The Yes question is the only box shown. Afterwards the filter is off, the script is
    // selected, and the references were asked for once.
    EXPECT_EQ(TDialogScript::Texts().size(), 1);
    EXPECT_FALSE(view->quickFilterAction()->isChecked());
    ASSERT_EQ(view->selectedNodes().size(), 1u);
    EXPECT_EQ(view->selectedNodes().front()->id, s);
    EXPECT_EQ(
        calls().count(QStringLiteral("UC_FindReferences %1 %2").arg(CoreModuleIDs().UtilsControlID).arg(v)),
        1);
}

TEST_F(TreeCommandsTest, DocumentsOpenFromAPrivateTemporaryFile)
{
    const int doc = object(HVT_CreateMedia(mtDocument), QStringLiteral("Manual"), 0);
    HVT_SetMediaFile(doc, QStringLiteral("media/manual.pdf"), false);
    HVT_SetMediaContent(doc, QString::fromLatin1(QByteArray("%PDF-1.4 test").toBase64()));
    const int sound = object(HVT_CreateMedia(mtSound), QStringLiteral("Bell"), 0);
    open();
    QString opened;
    // The open handler is replaced for the test, so the path is recorded instead of opened.
    hooks.Set(
        TfrmViewLocations::SetOpenFileHandler, [&](const QString& path) { opened = path; }, nullptr);
    view->selectIds({THVTID(doc)});
    view->OpenSelected();
    ASSERT_FALSE(opened.isEmpty());
    const QFileInfo info(opened);
    // The temporary file keeps the media file's suffix, grants nothing to group or others, and
    // holds the decoded content fetched with one GetMediaContent call.
    EXPECT_EQ(info.suffix(), "pdf");
    EXPECT_EQ(info.permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    QFile f(opened);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("%PDF-1.4 test"));
    EXPECT_EQ(calls(), QStringList{"HVT_GetMediaContent " + n(doc)});

    view->selectIds({THVTID(sound)});
    // Sound media are not opened; only a message box results.
    view->OpenSelected();
    EXPECT_EQ(TDialogScript::Texts(), QStringList{"Only images can be previewed"});
}

} // namespace
