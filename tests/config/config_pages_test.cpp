// The WebHook, WebOAuth and event control pages: what they stage on the
// server for each edit, by the calls the demo server recorded.
#include "config/pages/event_control.h"
#include "config/pages/web_hook_control.h"
#include "config/pages/web_oauth_control.h"
#include "config/register.h"
#include "tests/config/config_fixture.h"

#include <QLineEdit>
#include <QTreeWidget>

namespace {
using json = nlohmann::json;
}

// Builds a registered module page in the fixture's host and stages add dialogs; each test then
// reads the server calls that one edit produced.
class PagesTest : public ConfigTest
{
protected:
    template <class P> P* makePage(const QString& module)
    {
        // Registration is what lets GetPropertPage find the module's page.
        RegisterConfigViews();
        const THVTID id = instanceOf(module);
        const TPropertyPage* entry = TPropertyPageHandler::instance().GetPropertPage(module);
        EXPECT_NE(entry, nullptr);
        // dynamic_cast yields null when the registered page is not a P, which fails the
        // expectation below.
        auto* page = dynamic_cast<P*>(TPropertyPageHandler::instance().CreatePage(*entry, &host, id));
        EXPECT_NE(page, nullptr);
        host.host(page);
        // Drains the calls made while loading, so tests count only the calls caused by their own
        // edits.
        calls();
        return page;
    }
    // Answers the add dialog with a name and a script (0: none picked).
    template <class D> void addItem(const QString& text, THVTID script, bool ok = true)
    {
        // The handler sets the key and, for a non-zero script, the picker's answer, then runs the
        // picker before deciding.
        answer<D>([=, this](D& d) {
            d.SetKeyText(text);
            if (script)
                picks = {script};
            d.SelectScript();
            if (!ok) {
                d.reject();
                return int(QDialog::Rejected);
            }
            d.accept();
            // accept can refuse and leave the dialog open, so the dialog's own result is returned
            // rather than Accepted.
            return d.result();
        });
    }
    // Fields 0 to 2 are the call name, the ID and the property name; section(' ', 3, -1) keeps the
    // rest with its spaces, so the JSON stays whole.
    json stagedTable(const QString& call)
    {
        // "HVT_SetProperty <id> <name> <string>"
        return json::parse(call.section(' ', 3, -1).toStdString());
    }
};

TEST_F(PagesTest, WebHookAddsWithItsPrefixAndDeletes)
{
    open();
    auto* page = makePage<TfrmPWebHookControl>("WebHook Control");
    const QString id = n(page->InstanceID());
    const THVTID script = objectNamed("Good Night");
    ASSERT_EQ(page->List()->topLevelItemCount(), 1);
    EXPECT_EQ(page->List()->topLevelItem(0)->text(0), "/hook/doorbell");

    // Quotes and a backslash in the name check how the staged JSON escapes them.
    addItem<TfrmWebHookControl_AddItem>("alarm \"x\\y", script);
    page->AddItem();
    QStringList made = calls();
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(made[0].startsWith("HVT_SetProperty " + id + " Hooks "));
    json table = stagedTable(made[0]);
    ASSERT_EQ(table.size(), 2u);
    // The page adds the "/hook/" prefix to the typed name.
    EXPECT_EQ(table[1], json({{"Hook", "/hook/alarm \"x\\y"}, {"TargetID", script}}));
    EXPECT_TRUE(page->HasChanges());
    // Read back unchanged, quotes and backslashes included.
    page->UpdateGUI();
    EXPECT_EQ(page->List()->topLevelItem(1)->text(0), "/hook/alarm \"x\\y");
    calls();

    // Cancelled and refused dialogs stage nothing.
    addItem<TfrmWebHookControl_AddItem>("other", script, false);
    page->AddItem();
    // The first accept is refused for an empty hook and the second for a missing script; each
    // refusal shows a message.
    answer<TfrmWebHookControl_AddItem>([](TfrmWebHookControl_AddItem& d) {
        d.accept(); // empty hook: refused, the dialog stays open
        EXPECT_EQ(d.result(), int(QDialog::Rejected));
        d.SetKeyText("x");
        d.accept(); // no script
        EXPECT_EQ(TDialogScript::Texts(),
                  QStringList({"Hook must not be empty!", "ScriptID must not be empty!"}));
        return int(QDialog::Rejected);
    });
    page->AddItem();
    // Neither the cancelled dialog nor the refused one staged a call.
    EXPECT_TRUE(calls().isEmpty());

    // Each delete is confirmed with Yes; the second removes the last hook.
    TDialogScript::PushAnswer(QMessageBox::Yes);
    page->DeleteItem(0);
    TDialogScript::PushAnswer(QMessageBox::Yes);
    page->DeleteItem(0);
    made = calls();
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(made[1], "HVT_SetProperty " + id + " Hooks []")
        << "deleting the last hook stages an empty array";
}

TEST_F(PagesTest, WebOAuthStoresTheClientIdAsTypedAndUndoesAFailedAdd)
{
    open();
    auto* page = makePage<TfrmPWebOAuthControl>("WebOAuth Control");
    const QString id = n(page->InstanceID());
    const THVTID script = objectNamed("Good Night");
    addItem<TfrmWebOAuthControl_AddItem>("abc", script);
    page->AddItem();
    const QStringList made = calls();
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(made[0].startsWith("HVT_SetProperty " + id + " ClientIDs "));
    EXPECT_EQ(stagedTable(made[0]).back(), json({{"ClientID", "abc"}, {"TargetID", script}}));
    EXPECT_EQ(page->List()->topLevelItemCount(), 2);

    // The server refuses the write: the list stays as it was.
    HVT_DeleteInstance(page->InstanceID());
    addItem<TfrmWebOAuthControl_AddItem>("def", script);
    // The failing write throws, and the list and the table both stay at two entries.
    EXPECT_ANY_THROW(page->AddItem());
    EXPECT_EQ(page->List()->topLevelItemCount(), 2);
    EXPECT_EQ(page->Table().size(), 2u);
}

TEST_F(PagesTest, EventControlStagesScriptsAndStatusEvents)
{
    open();
    auto* page = makePage<TfrmPEventControl>("Event Control");
    const QString id = n(page->InstanceID());
    const THVTID hello = objectNamed("Hello World");
    const THVTID night = objectNamed("Good Night");
    const THVTID gateway = instanceOf("Demo Gateway");
    // Field 0 is the startup script and field 1 the shutdown script, as the calls below show.
    EXPECT_EQ(page->ScriptID(0), hello);
    EXPECT_FALSE(page->ScriptText(0).isEmpty());
    EXPECT_EQ(page->ScriptText(1), "None");
    ASSERT_EQ(page->List()->topLevelItemCount(), 1);

    picks = {night};
    page->SelectScript(1);
    page->ResetScript(0);
    // picks is now empty, so this picker is cancelled and nothing is staged for field 2.
    page->SelectScript(2); // cancelled picker: nothing staged
    EXPECT_EQ(calls(), QStringList({"HVT_SetProperty " + id + " ShutdownScript " + n(night),
                                    "HVT_SetProperty " + id + " StartupScript 0"}));
    // offered records each picker's starting ID; both fields had no script.
    EXPECT_EQ(offered, std::vector<THVTID>({0, 0})) << "each picker starts at its field's script";

    // Adding: an instance, then a script; the same instance twice gives two rows.
    picks = {gateway, night};
    // Two pickers in a row, the instance and then the script, each taking the next ID from picks.
    page->AddStatusEvent();
    QStringList made = calls();
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(stagedTable(made[0]).back(), json({{"DeviceID", gateway}, {"ScriptID", night}}));
    EXPECT_EQ(page->StatusEvents().size(), 2u);
    // Only the instance is answered; the script picker is cancelled, so nothing is staged.
    picks = {gateway}; // the script picker is cancelled
    page->AddStatusEvent();
    EXPECT_TRUE(calls().isEmpty());

    TDialogScript::PushAnswer(QMessageBox::Yes);
    // Deleting one of the two events stages a table with one entry left.
    page->DeleteStatusEvent(0);
    made = calls();
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(stagedTable(made[0]).size(), 1u);
}
