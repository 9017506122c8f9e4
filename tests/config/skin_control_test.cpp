// The skin control page against the demo server's simulated skins: the list
// and the login skin as loaded, the calls of add, check, update and delete,
// and the login skin staged as a JSON string.
#include "config/pages/skin_control.h"
#include "tests/config/maintenance_pages_fixture.h"

#include <QComboBox>
#include <QLabel>

namespace {

const char* kSkinControl = "{E8C1043A-E2C2-4CC8-88DC-CBF02D45E15E}";
using Page = TfrmPSkinControl;

} // namespace

TEST_F(MaintenancePageTest, SkinControlListsSkinsAndStagesTheLoginSkinAsAJsonString)
{
    const THVTID sc = instanceOf(kSkinControl);
    const QString id = n(sc);
    HVT_SetProperty(sc, "DefaultSkin", "Halvetra Light");
    HVT_ApplyChanges(sc);
    Page* page = makePage<Page>("Skin Control", sc);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(calls(), QStringList({"SC_GetSkinList " + id, "SC_GetSkin " + id + " Halvetra Dark",
                                    "SC_GetSkin " + id + " Halvetra Light",
                                    "HVT_GetProperty " + id + " DefaultSkin"}));
    const QTreeWidget& list = *page->lvSkins;
    EXPECT_EQ(column(list, Page::colSkin), QStringList({"Halvetra Dark", "Halvetra Light"}));
    EXPECT_EQ(column(list, Page::colAuthor), QStringList({"Halvetra", "Halvetra"}));
    EXPECT_EQ(column(list, Page::colIcons), QStringList({"6", "8"}));
    EXPECT_EQ(column(list, Page::colVersion), QStringList({"2.1", "3.0"}));
    for (int row = 0; row < 2; ++row) // nothing checked yet
        EXPECT_TRUE(list.topLevelItem(row)->icon(Page::colUpdate).isNull());
    EXPECT_EQ(page->cbLoginSkin->currentText(), "Halvetra Light");
    EXPECT_TRUE(host->Received.empty()); // loading stages nothing

    // Choosing a skin stages its name as a JSON string, "Default" an empty
    // string; each marks the page changed for the view.
    page->cbLoginSkin->setCurrentIndex(page->cbLoginSkin->findText("Halvetra Dark"));
    page->cbLoginSkin->setCurrentIndex(0);
    EXPECT_EQ(calls(), QStringList({"HVT_SetProperty " + id + " DefaultSkin Halvetra Dark",
                                    "HVT_SetProperty " + id + " DefaultSkin "}));
    const auto recorded = server->recordedCalls();
    EXPECT_EQ(recorded[recorded.size() - 2]["params"][2], "Halvetra Dark");
    EXPECT_EQ(recorded.back()["params"][2], "");
    EXPECT_TRUE(page->HasChanges());
    ASSERT_EQ(host->Received.size(), 2u);
    EXPECT_EQ(host->Received[0].Message, IM_CHANGESETTINGS);

    // A login skin that is no longer installed shows "Default".
    HVT_SetProperty(sc, "DefaultSkin", "Gone Skin");
    page->UpdateGUI();
    EXPECT_EQ(page->cbLoginSkin->currentIndex(), 0);
    EXPECT_EQ(page->cbLoginSkin->count(), 3);
}

TEST_F(MaintenancePageTest, SkinControlAddsChecksUpdatesAndDeletes)
{
    const THVTID sc = instanceOf(kSkinControl);
    const QString id = n(sc);
    Page* page = makePage<Page>("Skin Control", sc);
    ASSERT_NE(page, nullptr);
    calls();

    TDialogScript::PushInput(std::nullopt);
    page->AddSkin();
    EXPECT_EQ(calls(), QStringList());
    TDialogScript::PushInput(QString("https://git.halvetra.com/skins/halvetra-classic.git"));
    page->AddSkin();
    QStringList made = calls();
    ASSERT_FALSE(made.isEmpty());
    EXPECT_EQ(made[0], "SC_CreateSkin " + id + " https://git.halvetra.com/skins/halvetra-classic.git");
    EXPECT_EQ(column(*page->lvSkins, Page::colSkin),
              QStringList({"Halvetra Classic", "Halvetra Dark", "Halvetra Light"}));

    page->CheckForUpdates();
    EXPECT_EQ(calls(), QStringList({"SC_GetSkinRepositoryInfo " + id + " Halvetra Classic",
                                    "SC_GetSkinRepositoryInfo " + id + " Halvetra Dark",
                                    "SC_GetSkinRepositoryInfo " + id + " Halvetra Light"}));
    const QTreeWidget& list = *page->lvSkins;
    EXPECT_EQ(list.topLevelItem(1)->toolTip(Page::colUpdate), "Up to date");
    EXPECT_EQ(list.topLevelItem(2)->toolTip(Page::colUpdate), "An update is available");

    // An up-to-date skin: a click does nothing. One with news: declined,
    // nothing; confirmed, updated and listed again.
    page->CellClicked(1, Page::colUpdate);
    page->CellClicked(2, Page::colUpdate);
    EXPECT_EQ(calls(), QStringList());
    TDialogScript::Reset();
    TDialogScript::PushAnswer(QMessageBox::Yes);
    page->CellClicked(2, Page::colUpdate);
    made = calls();
    ASSERT_FALSE(made.isEmpty());
    EXPECT_EQ(made[0], "SC_UpdateSkin " + id + " Halvetra Light");
    EXPECT_EQ(made[1], "SC_GetSkinList " + id);
    EXPECT_EQ(TDialogScript::Texts(),
              QStringList({"Do you really want to update this skin?", "Update succeeded"}));

    // Delete: No sends nothing; Yes deletes the row.
    page->CellClicked(0, Page::colDelete);
    EXPECT_EQ(calls(), QStringList());
    TDialogScript::PushAnswer(QMessageBox::Yes);
    page->CellClicked(0, Page::colDelete);
    EXPECT_EQ(calls(), QStringList{"SC_DeleteSkin " + id + " Halvetra Classic"});
    EXPECT_EQ(column(list, Page::colSkin), QStringList({"Halvetra Dark", "Halvetra Light"}));
}

TEST_F(MaintenancePageTest, SkinControlKeepsASkinThatCannotBeReadWithItsMessage)
{
    // The page of another instance: the list fails (error strip); a skin
    // control page whose skin vanished between the list and its details
    // keeps a stand-in row with the message behind the update column.
    const THVTID sc = instanceOf(kSkinControl);
    Page* page = makePage<Page>("Skin Control", sc);
    ASSERT_NE(page, nullptr);
    Page other(host.get(), instanceOf("{7C3A6B52-0E4D-4F1B-9A28-5D61E0C2B8F4}"));
    EXPECT_ANY_THROW(other.UpdateGUI()); // it has no "DefaultSkin" either
    EXPECT_FALSE(other.lblError->isHidden());

    SC_DeleteSkin(sc, "Halvetra Dark");
    // SC_GetSkin of a skin the list still names fails like this:
    page->CheckForUpdates();
    EXPECT_EQ(page->lvSkins->topLevelItem(0)->toolTip(Page::colUpdate),
              "Skin 'Halvetra Dark' is not installed");
    TDialogScript::Reset();
    page->CellClicked(0, Page::colUpdate);
    EXPECT_EQ(TDialogScript::Texts(), QStringList{"Skin 'Halvetra Dark' is not installed"});
    EXPECT_EQ(TDialogScript::Log()[0].Type, TMsgDlgType::Error);
}
