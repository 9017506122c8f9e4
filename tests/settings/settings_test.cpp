// Expert options, security options and the module list, each through the
// main-window slot that opens it, by the calls the demo server recorded.
#include "settings/expert_options.h"
#include "settings/module_list.h"
#include "settings/register.h"
#include "settings/security_options.h"
#include "tests/dialogs/dialogs_fixture.h"
#include "viewkit/main_extensions.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

namespace {

// The order in which the expert options dialog reads and writes its fifteen options. The test
// builds the expected call lists from it and uses its size to skip the reads before comparing the
// writes.
const QStringList kOptionOrder = {"BackupCount",        "LogfileCount",      "SaveInterval",
                                  "ThreadCount",        "ThreadQueueLimit",  "MessageRingBufferSize",
                                  "ArchiveRecordLimit", "LogfileVerbose",    "VariableWatch",
                                  "ScriptWatch",        "MessageQueueWatch", "SettingsWatch",
                                  "ConnectWatch",       "DiscoveryWatch",    "CompatibilityRequired"};

// Registers the settings views so that the main-extension slots used below open these dialogs, and
// turns on unattended mode for the dialog script before each test.
class SettingsTest : public DialogsTest
{
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        RegisterSettingsViews();
        TDialogScript::SetUnattended(true);
    }
};

// Answers the password prompt: the texts typed, then OK (or Cancel).
int typePassword(TfrmSecurityPassword& d, const QString& first, const QString& second, bool ok = true)
{
    // Both fields must mask what is typed; this is checked before any text goes in.
    EXPECT_EQ(d.edPassword->echoMode(), QLineEdit::Password);
    // edRepeat is null in the current-password prompt, which has a single field.
    if (d.edRepeat) {
        EXPECT_EQ(d.edRepeat->echoMode(), QLineEdit::Password);
    }
    d.edPassword->setText(first);
    if (d.edRepeat)
        d.edRepeat->setText(second);
    // The cancel path returns Rejected without pressing anything, as if the prompt were dismissed;
    // nothing was confirmed.
    if (!ok)
        return QDialog::Rejected;
    d.btnOK->click();
    // After OK the result is Accepted only if the dialog accepted the entries; on a mismatch it
    // stays open and the result is not Accepted.
    return d.result();
}

} // namespace

TEST_F(SettingsTest, ExpertOptionsReadAllAndWriteCheckedBoxesAsMinusOne)
{
    HVT_SetOption("LogfileVerbose", 1); // stored as 1: shown checked, written back as -1
    // The number box must show 12, and the OK pass must write 12 back unchanged.
    HVT_SetOption("BackupCount", 12);
    open();

    // Cancel: everything read, nothing written.
    answer<TfrmExpertOptions>([](TfrmExpertOptions& d) {
        d.show();
        EXPECT_TRUE(d.CheckFor("LogfileVerbose")->isChecked());
        EXPECT_FALSE(d.CheckFor("ScriptWatch")->isChecked());
        EXPECT_EQ(d.NumberFor("BackupCount")->value(), 12);
        d.btnCancel->click();
        return d.result();
    });
    // The slot opens the dialog and runs the answer pushed above. A cancelled dialog must leave
    // exactly the fifteen reads, in table order, and no writes.
    TMainExtensions::instance().AddExpertOptionsView(nullptr);
    QStringList reads;
    for (const QString& o : kOptionOrder)
        reads << "HVT_GetOption " + o;
    EXPECT_EQ(calls(), reads);

    // OK: all fifteen written in table order, the dialog stays open.
    bool stillOpen = false;
    answer<TfrmExpertOptions>([&](TfrmExpertOptions& d) {
        d.show();
        d.CheckFor("ScriptWatch")->setChecked(true);
        d.NumberFor("SaveInterval")->setValue(25);
        // An Ok is queued for the confirmation box that OK raises; the dialog is then expected to
        // still be visible, and the answer closes it with Rejected.
        TDialogScript::PushAnswer(QMessageBox::Ok);
        d.btnOK->click();
        stillOpen = d.isVisible();
        return int(QDialog::Rejected);
    });
    TMainExtensions::instance().AddExpertOptionsView(nullptr);
    EXPECT_TRUE(stillOpen);
    // mid skips the first kOptionOrder.size() entries, which are the reads, so only the writes are
    // compared.
    const QStringList written = calls().mid(kOptionOrder.size());
    // A checked box is written as -1 and an unchecked one as 0: ScriptWatch turns -1 because it
    // was ticked, and LogfileVerbose was stored as 1 and comes back as -1. MessageRingBufferSize
    // is read from the server rather than written as a literal.
    const QStringList expected = {"HVT_SetOption BackupCount 12",
                                  "HVT_SetOption LogfileCount 7",
                                  "HVT_SetOption SaveInterval 25",
                                  "HVT_SetOption ThreadCount 10",
                                  "HVT_SetOption ThreadQueueLimit 500",
                                  "HVT_SetOption MessageRingBufferSize " +
                                      QString::number(HVT_GetOption("MessageRingBufferSize")),
                                  "HVT_SetOption ArchiveRecordLimit 10000",
                                  "HVT_SetOption LogfileVerbose -1",
                                  "HVT_SetOption VariableWatch 0",
                                  "HVT_SetOption ScriptWatch -1",
                                  "HVT_SetOption MessageQueueWatch 0",
                                  "HVT_SetOption SettingsWatch 0",
                                  "HVT_SetOption ConnectWatch 0",
                                  "HVT_SetOption DiscoveryWatch 0",
                                  "HVT_SetOption CompatibilityRequired 0"};
    EXPECT_EQ(written, expected);
    EXPECT_EQ(TDialogScript::Texts().last(), "Saved. Please restart Halvetra to apply all changes!");
}

TEST_F(SettingsTest, SecurityEnableAsksTwiceAndDisableNeedsTheCurrentPassword)
{
    open();
    bool terminated = false;
    // Enable with two of the four boxes: cancelling the prompt sends nothing,
    // a mismatch keeps the prompt open, matching entries send mode 130.
    answer<TfrmSecurityOptions>([&](TfrmSecurityOptions& d) {
        // Replacing Terminate lets the test record the close instead of ending the process.
        d.Terminate = [&] { terminated = true; };
        d.show();
        // With security off the button offers Enable, and of the three encryption boxes only
        // EncryptSettings can be changed.
        EXPECT_EQ(d.btnChange->text(), "Enable");
        EXPECT_TRUE(d.chkEncryptSettings->isEnabled());
        EXPECT_FALSE(d.chkEncryptPasswords->isEnabled());
        EXPECT_FALSE(d.chkEncryptScripts->isEnabled());
        // With these two boxes ticked, the mode sent after matching passwords is 130.
        d.chkEncryptSettings->setChecked(true);
        d.chkHardwareLocking->setChecked(true);

        answer<TfrmSecurityPassword>([](TfrmSecurityPassword& p) {
            EXPECT_EQ(p.windowTitle(), "New password");
            return typePassword(p, "s3cret", "s3cret", false);
        });
        d.btnChange->click();
        // A cancelled prompt must neither send anything nor close the console.
        EXPECT_FALSE(terminated);

        answer<TfrmSecurityPassword>([](TfrmSecurityPassword& p) {
            EXPECT_NE(typePassword(p, "s3cret", "s3cert"), int(QDialog::Accepted));
            EXPECT_TRUE(p.lblMismatch->isVisibleTo(&p));
            // After a mismatch the repeat field is emptied, so the second typePassword types both
            // entries again and they match.
            EXPECT_TRUE(p.edRepeat->text().isEmpty()); // typed again
            return typePassword(p, "s3cret", "s3cret");
        });
        // An Ok is queued for the closing notice shown after the mode is set.
        TDialogScript::PushAnswer(QMessageBox::Ok);
        d.btnChange->click();
        return d.result();
    });
    TMainExtensions::instance().SecurityOptions(nullptr);
    EXPECT_TRUE(terminated);
    // The password is masked as *** in the recorded call.
    EXPECT_EQ(calls(), QStringList({"HVT_GetSecurityMode", "HVT_SetSecurity 130 ***"}));
    EXPECT_TRUE(TDialogScript::Texts().last().startsWith("Halvetra management console will now be closed."));

    // Disable: one masked prompt; a wrong password is the server's error and
    // the dialog stays; the right one switches security off.
    answer<TfrmSecurityOptions>([&](TfrmSecurityOptions& d) {
        d.show();
        EXPECT_EQ(d.Mode(), 130);
        EXPECT_EQ(d.btnChange->text(), "Disable");
        EXPECT_FALSE(d.chkEncryptSettings->isEnabled());
        answer<TfrmSecurityPassword>([](TfrmSecurityPassword& p) {
            EXPECT_EQ(p.windowTitle(), "Current password");
            EXPECT_EQ(p.edRepeat, nullptr);
            return typePassword(p, "wrong", {});
        });
        d.btnChange->click();
        EXPECT_EQ(d.Mode(), 130);
        answer<TfrmSecurityPassword>([](TfrmSecurityPassword& p) { return typePassword(p, "s3cret", {}); });
        d.btnChange->click();
        EXPECT_EQ(d.Mode(), 0);
        EXPECT_EQ(d.btnChange->text(), "Enable");
        return int(QDialog::Rejected);
    });
    TMainExtensions::instance().SecurityOptions(nullptr);
    // Both attempts send mode 0 with the typed password. The last GetSecurityMode follows the
    // accepted change, and the dialog then shows mode 0 with Enable.
    EXPECT_EQ(calls(), QStringList({"HVT_GetSecurityMode", "HVT_SetSecurity 0 ***", "HVT_SetSecurity 0 ***",
                                    "HVT_GetSecurityMode"}));
    EXPECT_TRUE(TDialogScript::Texts().last().contains("not correct"));
    EXPECT_EQ(HVT_GetSecurityMode(), 0);
}

TEST_F(SettingsTest, ModuleListCountsEveryModuleAndShowsOnlyThoseOfListedLibraries)
{
    // The counts come from the demo server, so the test does not depend on how many libraries it
    // ships.
    const size_t libraries = HVT_GetLibraries(json::array()).size();
    const size_t modules = HVT_GetModules(json::array()).size();
    open();
    answer<TfrmModuleList>([&](TfrmModuleList& d) {
        d.show();
        EXPECT_EQ(d.tvModules->topLevelItemCount(), int(libraries));
        EXPECT_EQ(d.lblHeader->text(),
                  QString("Loaded Libraries (%1), Loaded Modules (%2)").arg(libraries).arg(modules));
        d.btnOK->click();
        return d.result();
    });
    TMainExtensions::instance().AddModuleView(nullptr);
    // Both lists are fetched with an empty filter array.
    EXPECT_EQ(calls(), QStringList({"HVT_GetLibraries []", "HVT_GetModules []"}));

    // A library without modules, a module of a missing library (counted but
    // not shown), names sorted case-insensitively, versions as major.minor.
    TfrmModuleList d;
    // Versions are major.minor of the integer: 1029 = 4 * 256 + 5 gives "4.05", 256 gives "1.00"
    // and 0 gives "0.00".
    const json libraryList = json::parse(R"([
        {"LibraryID":"{B}","Name":"beta","Author":"B","Version":1029},
        {"LibraryID":"{A}","Name":"Alpha","Author":"A","Version":256},
        {"LibraryID":"{E}","Name":"empty","Author":"E","Version":0}])");
    // "{a}" differs from "{A}" only in case, and "case differs" does not appear under Alpha, so
    // library IDs are matched with case. It and "orphan" still count among the five modules.
    const json moduleList = json::parse(R"([
        {"LibraryID":"{B}","ModuleName":"zeta"},{"LibraryID":"{B}","ModuleName":"Eta"},
        {"LibraryID":"{A}","ModuleName":"one"},{"LibraryID":"{a}","ModuleName":"case differs"},
        {"LibraryID":"{X}","ModuleName":"orphan"}])");
    // Fill takes the lists directly, so no server calls are involved.
    d.Fill(libraryList, moduleList);
    EXPECT_EQ(d.lblHeader->text(), "Loaded Libraries (3), Loaded Modules (5)");
    ASSERT_EQ(d.tvModules->topLevelItemCount(), 3);
    QStringList shown;
    for (int i = 0; i < 3; ++i) {
        const QTreeWidgetItem* lib = d.tvModules->topLevelItem(i);
        // Column 0 holds the name and column 2 the version.
        QString line = lib->text(0) + " " + lib->text(2) + ":";
        for (int c = 0; c < lib->childCount(); ++c)
            line += " " + lib->child(c)->text(0);
        shown << line;
    }
    // Libraries are sorted case-insensitively (Alpha, beta, empty), and so are modules within a
    // library (Eta before zeta). A library without modules is still listed.
    EXPECT_EQ(shown, QStringList({"Alpha 1.00: one", "beta 4.05: Eta zeta", "empty 0.00:"}));
}
