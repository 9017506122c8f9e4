// The command palette in a console connected to the demo server: the keys,
// commands that reach the real operations (a dialog whose cancel and confirm
// the server's record shows, a view, another server), objects opened and
// shown in the location tree, and the index following the change stream.
#include "core/hvt_soap_proxy.h"
#include "core/rpc_calls.h"
#include "dialogs/add_category.h"
#include "dialogs/location_frame.h"
#include "dialogs/register.h"
#include "shell/command_palette.h"
#include "shell/view_container.h"
#include "tests/shell/shell_fixture.h"
#include "tree/register.h"
#include "tree/view_locations.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

QStringList shownTitles(const TCommandPalette& p)
{
    QStringList titles;
    for (int i = 0; i < p.ResultList()->topLevelItemCount(); ++i)
        titles << p.ResultList()->topLevelItem(i)->text(0);
    return titles;
}

std::vector<THVTID> shownObjects(const TCommandPalette& p)
{
    std::vector<THVTID> ids;
    for (const TCommandPalette::TRow& row : p.Rows())
        if (row.IsObject)
            ids.push_back(row.Id);
    return ids;
}

TfrmViewLocations* treeOf(TfrmMain& w, TTreeView mode)
{
    for (TViewContainer* c : w.Containers())
        if (auto* t = qobject_cast<TfrmViewLocations*>(c->View()); t && t->GetTreeView() == mode)
            return t;
    return nullptr;
}

} // namespace

class PaletteTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        RegisterTreeViews();
        RegisterObjectDialogs();
    }

    TfrmMain& connected()
    {
        EXPECT_TRUE(startServer());
        TfrmMain& w = startConsole({address()});
        EXPECT_TRUE(w.Connected()) << boxTexts().join(QLatin1Char('\n')).toStdString();
        w.show();
        QApplication::setActiveWindow(&w);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        return w;
    }

    // Opens the palette with its menu action and types the text.
    TCommandPalette& typed(TfrmMain& w, const QString& text)
    {
        QAction* action = w.findChild<QAction*>(s("actCommandPalette"));
        EXPECT_TRUE(action && action->isEnabled());
        action->trigger();
        TCommandPalette* p = w.CommandPalette();
        EXPECT_TRUE(p && p->isVisible());
        QTest::keyClicks(p->SearchEdit(), text);
        return *p;
    }

    // Presses a key in the palette's field and lets the chosen command run.
    void press(TCommandPalette& p, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(p.SearchEdit(), key, modifiers);
        QTest::qWait(50);
    }

    QStringList methodsSince(qsizetype& mark)
    {
        const QStringList all = server->recordedMethods();
        const QStringList out = all.mid(mark);
        mark = all.size();
        return out;
    }
};

TEST_F(PaletteTest, KeysOpenChooseAndClose)
{
    TfrmMain& w = connected();
    w.CreateLocationView(tvLogical);
    TfrmViewLocations* tree = treeOf(w, tvLogical);
    ASSERT_NE(tree, nullptr);
    const qsizetype views = w.Containers().size();

    // Ctrl+K from a line edit, which would take the key for itself.
    QLineEdit* filter = tree->quickFilterEdit();
    filter->setText(s("abc"));
    filter->setFocus();
    filter->setCursorPosition(0);
    QTest::keyClick(filter, Qt::Key_K, Qt::ControlModifier);
    TCommandPalette* p = w.CommandPalette();
    ASSERT_TRUE(p && p->isVisible());
    EXPECT_EQ(filter->text(), s("abc"));

    // Nothing typed: the commands, views first.
    EXPECT_EQ(shownTitles(*p).value(0), s("Welcome Page"));
    EXPECT_TRUE(shownTitles(*p).contains(s("Reset layout")));

    QTest::keyClicks(p->SearchEdit(), s("add cat"));
    EXPECT_EQ(shownTitles(*p).value(0), s("Add Category"));
    EXPECT_EQ(p->CurrentRow(), 0);
    QTest::keyClick(p->SearchEdit(), Qt::Key_Up);
    EXPECT_EQ(p->CurrentRow(), 0) << "stays on the first row";
    const int rows = p->ResultList()->topLevelItemCount();
    ASSERT_GE(rows, 2);
    QTest::keyClick(p->SearchEdit(), Qt::Key_Down);
    EXPECT_EQ(p->CurrentRow(), 1);
    for (int i = 0; i < rows + 2; ++i)
        QTest::keyClick(p->SearchEdit(), Qt::Key_Down);
    EXPECT_EQ(p->CurrentRow(), rows - 1) << "stays on the last row";
    QTest::keyClick(p->SearchEdit(), Qt::Key_PageUp);
    EXPECT_EQ(p->CurrentRow(), std::max(0, rows - 11));

    // Escape closes the palette, not the view below it.
    QTest::keyClick(p->SearchEdit(), Qt::Key_Escape);
    EXPECT_FALSE(p->isVisible());
    EXPECT_EQ(w.Containers().size(), views);

    // Reopened empty.
    TCommandPalette& again = typed(w, QString());
    EXPECT_TRUE(again.SearchEdit()->text().isEmpty());
    QTest::keyClick(again.SearchEdit(), Qt::Key_Escape);
}

TEST_F(PaletteTest, EnterRunsCommands)
{
    TfrmMain& w = connected();
    qsizetype mark = server->recordedMethods().size();

    // An add operation opens its dialog; cancelled, nothing is sent.
    bool asked = false;
    TDialogScript::PushDialog([&](QDialog& dialog) {
        asked = qobject_cast<TfrmAddCategory*>(&dialog) != nullptr;
        return int(QDialog::Rejected);
    });
    press(typed(w, s("add cat")), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([] { return TDialogScript::PendingAnswers() == 0; }));
    EXPECT_TRUE(asked);
    EXPECT_EQ(methodsSince(mark), QStringList());

    // Confirmed, the category is created.
    TDialogScript::PushDialog([](QDialog& dialog) {
        auto* d = qobject_cast<TfrmAddCategory*>(&dialog);
        if (!d)
            return int(QDialog::Rejected);
        d->frmLocation->edName->setText(s("From the palette"));
        d->Confirm();
        return d->result();
    });
    press(typed(w, s("add cat")), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([] { return TDialogScript::PendingAnswers() == 0; }));
    EXPECT_EQ(methodsSince(mark),
              (QStringList{s("HVT_CreateCategory"), s("HVT_SetName"), s("HVT_SetParent"), s("HVT_SetInfo"),
                           s("HVT_SetIcon"), s("HVT_SetHidden"), s("HVT_SetDisabled")}));

    // A registered view opens, in the mode the command names.
    press(typed(w, s("tree phys")), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return treeOf(w, tvPhysical) != nullptr; }));

    // Another stored server: this window closes and a console for it starts.
    TServerEntry other;
    other.name = s("Holiday home");
    other.host = s("127.0.0.1");
    other.port = 1;
    servers->AddServer(other, QString());
    TCommandPalette& p = typed(w, s("holiday"));
    ASSERT_EQ(shownTitles(p).value(0), s("Switch to Holiday home (http://127.0.0.1:1)"));
    press(p, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }));
    ASSERT_FALSE(started.isEmpty());
    EXPECT_EQ(started.last().mid(1), QStringList{s("/127.0.0.1:1")});
}

TEST_F(PaletteTest, ObjectsOpenAndShowInTheTree)
{
    TfrmMain& w = connected();
    THVTID variable = 0;
    for (THVTID id : proxy->GetVariableList())
        if (const THVTObject* o = proxy->GetObject(id);
            !o->ObjectName.isEmpty() && o->ParentID != 0 && !o->ObjectIsHidden) {
            variable = id;
            break;
        }
    ASSERT_NE(variable, 0);
    ASSERT_FALSE(proxy->GetLinkList().empty());
    const THVTID link = proxy->GetLinkList().front();

    // Alt+Enter: a logical tree opens with the object as its selection.
    ASSERT_EQ(treeOf(w, tvLogical), nullptr);
    TCommandPalette& p = typed(w, QStringLiteral("#%1").arg(variable));
    ASSERT_EQ(shownObjects(p), std::vector<THVTID>{variable});
    press(p, Qt::Key_Return, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return treeOf(w, tvLogical) != nullptr; }));
    TfrmViewLocations* tree = treeOf(w, tvLogical);
    ASSERT_EQ(tree->selectedNodes().size(), 1u);
    EXPECT_EQ(tree->selectedNodes().front()->id, variable);
    EXPECT_EQ(w.ActiveContainer(), w.ContainerOf(tree));

    // Typing the object's name finds it too (among others of that name).
    const QString name = proxy->GetObject(link)->ObjectName;
    TCommandPalette& byName = typed(w, name);
    const std::vector<THVTID> found = shownObjects(byName);
    EXPECT_NE(std::find(found.begin(), found.end(), link), found.end()) << name.toStdString();
    QTest::keyClick(byName.SearchEdit(), Qt::Key_Escape);

    // Enter opens the object's own dialog; cancelled, nothing is sent (the
    // tree built above may have moved misplaced instances to the root).
    qsizetype mark = server->recordedMethods().size();
    bool asked = false;
    TDialogScript::PushDialog([&](QDialog&) {
        asked = true;
        return int(QDialog::Rejected);
    });
    press(typed(w, QStringLiteral("#%1").arg(link)), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([] { return TDialogScript::PendingAnswers() == 0; }));
    EXPECT_TRUE(asked);
    EXPECT_EQ(methodsSince(mark), QStringList());
}

TEST_F(PaletteTest, IndexFollowsTheChangeStream)
{
    TfrmMain& w = connected();
    // The index exists from the first use on and listens while hidden.
    QTest::keyClick(typed(w, QString()).SearchEdit(), Qt::Key_Escape);
    auto found = [&](const char* text) {
        TCommandPalette& p = typed(w, s(text));
        const std::vector<THVTID> shown = shownObjects(p);
        QTest::keyClick(p.SearchEdit(), Qt::Key_Escape);
        return QList<THVTID>(shown.begin(), shown.end());
    };
    auto mirrorName = [&](THVTID id) {
        const THVTObject* o = proxy->GetObject(id);
        return o ? o->ObjectName : QString();
    };

    const THVTID id = THVTID(HVT_CreateCategory());
    auto first = [&](const char* text) { return found(text).value(0, 0); };
    auto has = [&](const char* text) {
        const QList<THVTID> ids = found(text);
        return ids.contains(id);
    };
    HVT_SetName(id, s("Palette Probe"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mirrorName(id) == s("Palette Probe"); }));
    EXPECT_EQ(first("palette probe"), id);

    HVT_SetName(id, s("Renamed Probe"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mirrorName(id) == s("Renamed Probe"); }));
    EXPECT_EQ(first("renamed probe"), id);
    EXPECT_FALSE(has("palette probe"));

    HVT_DeleteCategory(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return proxy->GetObject(id) == nullptr; }));
    EXPECT_FALSE(has("renamed probe"));
}
