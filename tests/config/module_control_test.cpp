// The module control page against the demo server's simulated repositories:
// what it lists (masked addresses, local and broken modules) and the calls
// of each command, confirmed and declined.
#include "config/pages/module_control.h"
#include "dialogs/item_selector.h"
#include "tests/config/maintenance_pages_fixture.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>

namespace {

const char* kModuleControl = "{7C3A6B52-0E4D-4F1B-9A28-5D61E0C2B8F4}";
const char* kLocal = "This function is not available for local repositories!";
const char* kHeatingURL = "https://installer:******@git.halvetra.com/modules/heating-extras.git";
const char* kWeatherURL = "git://git.halvetra.com/modules/weather-station.git";

using Page = TfrmPModuleControl;

} // namespace

TEST(MaskRepositoryPassword, HidesTheWholePasswordOfTheUserInformation)
{
    const struct
    {
        const char* url;
        const char* shown;
        const char* why;
    } cases[] = {
        {"https://me:secret@host/repo.git", "https://me:******@host/repo.git", "plain password"},
        {"https://me:a:b@host/repo.git", "https://me:******@host/repo.git",
         "a greedy pattern would show 'a:'"},
        {"https://me:p@ss@host/r.git", "https://me:******@host/r.git", "the last @ before the path ends it"},
        {"https://host/repo.git", "https://host/repo.git", "no user information"},
        {"https://me@host/repo.git", "https://me@host/repo.git", "a user without a password"},
        {"https://host:8443/a@b.git", "https://host:8443/a@b.git", "an @ in the path is no user information"},
        {"ssh://git:tok@host:22/x", "ssh://git:******@host:22/x", "port after the host stays"},
        {"git@host:repo.git", "git@host:repo.git", "no scheme: left alone"},
        {"https://me:secret@host", "https://me:******@host", "no path"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaskRepositoryPassword(c.url), c.shown) << c.why;
}

TEST_F(MaintenancePageTest, ModuleControlListsRepositoriesSortedWithMaskedAddresses)
{
    const THVTID mc = instanceOf(kModuleControl);
    Page* page = makePage<Page>("Module Control", mc);
    ASSERT_NE(page, nullptr);
    const QString id = n(mc);
    EXPECT_EQ(calls(),
              QStringList({"MC_GetModuleList " + id, "MC_GetModuleRepositoryInfo " + id + " Heating Extras",
                           "MC_IsModuleValid " + id + " Heating Extras",
                           "MC_GetModuleRepositoryInfo " + id + " Weather Station",
                           "MC_IsModuleValid " + id + " Weather Station",
                           "MC_GetModuleRepositoryInfo " + id + " Local Helpers",
                           "MC_IsModuleValid " + id + " Local Helpers",
                           "MC_GetModuleRepositoryInfo " + id + " Presence Simulation",
                           "MC_IsModuleValid " + id + " Presence Simulation"}));
    const QTreeWidget& list = *page->lvModules;
    EXPECT_EQ(column(list, Page::colModule),
              QStringList({"Heating Extras", "Local Helpers", "Presence Simulation", "Weather Station"}));
    EXPECT_EQ(
        column(list, Page::colURL),
        QStringList({kHeatingURL, "", "https://git.halvetra.com/modules/presence-sim.git", kWeatherURL}));
    EXPECT_EQ(column(list, Page::colBranch), QStringList({"main", "", "main", "stable"}));
    EXPECT_TRUE(page->lblError->isHidden());

    // Before any check only the broken module shows a picture in the update
    // column; a click on it shows why it does not load.
    for (int row : {0, 1, 3})
        EXPECT_TRUE(list.topLevelItem(row)->icon(Page::colUpdate).isNull()) << row;
    EXPECT_FALSE(list.topLevelItem(2)->icon(Page::colUpdate).isNull());
    page->CellClicked(2, Page::colUpdate);
    EXPECT_EQ(TDialogScript::Texts(), QStringList{"Library 'presence_sim.so' was built for kernel 5.4"});

    // A local module: no address, and its address, branch and update
    // columns say so without calling the server.
    TDialogScript::Reset();
    for (int c : {int(Page::colOpen), int(Page::colChangeBranch), int(Page::colUpdate)})
        page->CellClicked(1, c);
    EXPECT_EQ(TDialogScript::Texts(), QStringList({kLocal, kLocal, kLocal}));
    EXPECT_EQ(calls(), QStringList());
}

TEST_F(MaintenancePageTest, ModuleControlOpensOnlyWebAddressesAndCopiesTheMaskedOthers)
{
    Page* page = makePage<Page>("Module Control", instanceOf(kModuleControl));
    ASSERT_NE(page, nullptr);
    page->CellClicked(0, Page::colOpen); // https, with a password
    EXPECT_EQ(hooks.OpenedURLs, QStringList{kHeatingURL});

    QGuiApplication::clipboard()->setText("before");
    TDialogScript::PushAnswer(QMessageBox::No);
    page->CellClicked(3, Page::colOpen); // git://
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    TDialogScript::PushAnswer(QMessageBox::Yes);
    page->CellClicked(3, Page::colOpen);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kWeatherURL);
    EXPECT_EQ(hooks.OpenedURLs.size(), 1);
    EXPECT_EQ(TDialogScript::Texts().size(), 2);
}

TEST_F(MaintenancePageTest, ModuleControlUpdateRevertsLocalChangesOnlyWhenTheUserAgrees)
{
    const THVTID mc = instanceOf(kModuleControl);
    Page* page = makePage<Page>("Module Control", mc);
    ASSERT_NE(page, nullptr);
    const QString id = n(mc);
    calls();
    page->CheckForUpdates();
    EXPECT_EQ(calls(), QStringList({"MC_IsModuleUpdateAvailable " + id + " Heating Extras",
                                    "MC_IsModuleUpdateAvailable " + id + " Local Helpers",
                                    "MC_IsModuleUpdateAvailable " + id + " Presence Simulation",
                                    "MC_IsModuleUpdateAvailable " + id + " Weather Station"}));
    const QTreeWidget& list = *page->lvModules;
    EXPECT_EQ(list.topLevelItem(0)->toolTip(Page::colUpdate), "An update is available");
    EXPECT_EQ(list.topLevelItem(1)->toolTip(Page::colUpdate),
              "Module 'Local Helpers' is not kept in a repository");
    EXPECT_EQ(list.topLevelItem(2)->toolTip(Page::colUpdate),
              "Up to date"); // the check cleared the load error
    EXPECT_EQ(list.topLevelItem(3)->toolTip(Page::colUpdate), "Up to date");

    // Declining the update, then declining to lose the local changes: no
    // change on the server, the update is still offered.
    TDialogScript::PushAnswer(QMessageBox::No);
    page->CellClicked(0, Page::colUpdate);
    EXPECT_EQ(calls(), QStringList());
    TDialogScript::PushAnswer(QMessageBox::Yes);
    TDialogScript::PushAnswer(QMessageBox::No);
    page->CellClicked(0, Page::colUpdate);
    EXPECT_EQ(calls(), QStringList{"MC_IsModuleClean " + id + " Heating Extras"});
    EXPECT_EQ(page->Rows()[0].UpdateAvailable, true);

    // Agreeing to both: revert, then update.
    TDialogScript::Reset();
    TDialogScript::PushAnswer(QMessageBox::Yes);
    TDialogScript::PushAnswer(QMessageBox::Yes);
    page->CellClicked(0, Page::colUpdate);
    EXPECT_EQ(calls(), QStringList({"MC_IsModuleClean " + id + " Heating Extras",
                                    "MC_RevertModule " + id + " Heating Extras",
                                    "MC_UpdateModule " + id + " Heating Extras"}));
    EXPECT_EQ(TDialogScript::Texts().back(), "Update succeeded");
    EXPECT_EQ(TDialogScript::Log()[0].Default, QMessageBox::No);
    EXPECT_EQ(list.topLevelItem(0)->toolTip(Page::colUpdate), "Up to date");
    EXPECT_FALSE(MC_IsModuleUpdateAvailable(mc, "Heating Extras"));
}

TEST_F(MaintenancePageTest, ModuleControlBranchAddAndDelete)
{
    const THVTID mc = instanceOf(kModuleControl);
    Page* page = makePage<Page>("Module Control", mc);
    ASSERT_NE(page, nullptr);
    const QString id = n(mc);
    calls();

    // Branch: offered in the server's order with the current one chosen;
    // cancelled, nothing changes; confirmed, the server switches.
    QStringList offered;
    answer<TfrmItemSelector>([&](TfrmItemSelector& d) {
        EXPECT_EQ(d.windowTitle(), "Branch");
        for (int i = 0; i < d.cbItems->count(); ++i)
            offered << d.cbItems->itemText(i);
        EXPECT_EQ(d.SelectedItem(), "main");
        return int(QDialog::Rejected);
    });
    page->CellClicked(0, Page::colChangeBranch);
    EXPECT_EQ(offered, QStringList({"main", "beta", "legacy-5.x"}));
    EXPECT_EQ(calls(), QStringList{"MC_GetModuleRepositoryRemoteBranchList " + id + " Heating Extras"});
    answer<TfrmItemSelector>([](TfrmItemSelector& d) {
        d.cbItems->setCurrentIndex(d.cbItems->findText("main"));
        return int(QDialog::Accepted);
    });
    page->CellClicked(3, Page::colChangeBranch);
    EXPECT_EQ(calls(), QStringList({"MC_GetModuleRepositoryRemoteBranchList " + id + " Weather Station",
                                    "MC_UpdateModuleRepositoryBranch " + id + " Weather Station main"}));
    EXPECT_EQ(page->lvModules->topLevelItem(3)->text(Page::colBranch), "main");

    // Add: cancelled, nothing; confirmed, created and listed again.
    TDialogScript::PushInput(std::nullopt);
    page->AddModule();
    EXPECT_EQ(calls(), QStringList());
    TDialogScript::PushInput(QString("https://git.halvetra.com/modules/pool-control.git"));
    page->AddModule();
    QStringList made = calls();
    ASSERT_GE(made.size(), 2);
    EXPECT_EQ(made[0], "MC_CreateModule " + id + " https://git.halvetra.com/modules/pool-control.git");
    EXPECT_EQ(made[1], "MC_GetModuleList " + id);
    EXPECT_TRUE(column(*page->lvModules, Page::colModule).contains("Pool Control"));

    // Delete: No is the default and sends nothing; Yes deletes the row.
    page->CellClicked(0, Page::colDelete);
    EXPECT_EQ(calls(), QStringList());
    TDialogScript::PushAnswer(QMessageBox::Yes);
    page->CellClicked(0, Page::colDelete);
    EXPECT_EQ(calls(), QStringList{"MC_DeleteModule " + id + " Heating Extras"});
    EXPECT_FALSE(column(*page->lvModules, Page::colModule).contains("Heating Extras"));
}

TEST_F(MaintenancePageTest, ModuleControlShowsAFailedListInTheErrorStrip)
{
    Page* page = makePage<Page>("Module Control", instanceOf(kModuleControl));
    ASSERT_NE(page, nullptr);
    // The page of an instance that is not a module control: the list call fails.
    Page other(host.get(), instanceOf("{E8C1043A-E2C2-4CC8-88DC-CBF02D45E15E}"));
    other.UpdateGUI();
    EXPECT_FALSE(other.lblError->isHidden());
    EXPECT_FALSE(other.lblError->text().isEmpty());
    EXPECT_EQ(other.lvModules->topLevelItemCount(), 0);
}
