// The icon selector (list and text field following each other, the frame's
// "Select", "More?") and the skin-icon browser against the demo server's
// skins.
#include "dialogs/icon_select_ex.h"
#include "dialogs/icon_selector.h"
#include "dialogs/item_selector.h"
#include "dialogs/location_frame.h"
#include "resources/object_icons.h"
#include "tests/dialogs/dialogs_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

bool hasPreview(const TfrmIconSelector& d)
{
    return !d.imgPreview->pixmap().isNull();
}

} // namespace

TEST(IconSelectorTest, ListHoldsNoneTheBuiltInNamesTransparentAgainAndCustom)
{
    TfrmIconSelector d;
    const int builtIn = int(BuiltInObjectIconNames().size());
    ASSERT_EQ(builtIn, 134);
    ASSERT_EQ(d.cbIcons->count(), builtIn + 3);
    EXPECT_EQ(d.cbIcons->itemText(0), "(None)");
    EXPECT_EQ(d.cbIcons->itemText(1), "Aircraft");
    EXPECT_EQ(d.cbIcons->itemText(builtIn), "XBMC");
    EXPECT_EQ(d.cbIcons->itemText(builtIn + 1), "Transparent");
    EXPECT_EQ(d.cbIcons->itemText(builtIn + 2), "(Custom)");
    EXPECT_EQ(d.cbIcons->currentIndex(), 0); // an empty preset
}

TEST(IconSelectorTest, TypedTextSelectsTheMatchingEntry)
{
    const int transparent = int(BuiltInObjectIconNames().indexOf("Transparent")) + 1;
    struct Case
    {
        const char* typed;
        const char* selected;
        int index; // -1: not checked
        bool preview;
    } cases[] = {
        {"wc", "WC", -1, true}, // case is ignored
        {"WindSpeed", "WindSpeed", -1, true},
        {"Nope", "(Custom)", -1, false}, // no entry: custom, no picture
        {"", "(None)", 0, false},
        {"transparent", "Transparent", transparent, true}, // the first of the two
    };
    TfrmIconSelector d(QStringLiteral("Bulb"));
    EXPECT_EQ(d.cbIcons->currentText(), "Bulb"); // the preset is matched on showing
    for (const Case& c : cases) {
        d.edName->setText(c.typed);
        EXPECT_EQ(d.cbIcons->currentText(), c.selected) << c.typed;
        if (c.index >= 0) {
            EXPECT_EQ(d.cbIcons->currentIndex(), c.index) << c.typed;
        }
        EXPECT_EQ(hasPreview(d), c.preview) << c.typed;
        EXPECT_EQ(d.IconName(), c.typed); // the text stays as typed
    }
}

TEST(IconSelectorTest, ChosenEntryFillsTheText)
{
    TfrmIconSelector d(QStringLiteral("Something"));
    EXPECT_EQ(d.cbIcons->currentText(), "(Custom)");
    d.cbIcons->setCurrentIndex(d.cbIcons->findText("Sun"));
    EXPECT_EQ(d.IconName(), "Sun");
    EXPECT_TRUE(hasPreview(d));
    d.cbIcons->setCurrentIndex(d.cbIcons->count() - 1); // "(Custom)" keeps the text
    EXPECT_EQ(d.IconName(), "Sun");
    EXPECT_FALSE(hasPreview(d));
    d.cbIcons->setCurrentIndex(0); // "(None)" empties it
    EXPECT_EQ(d.IconName(), "");
    EXPECT_FALSE(hasPreview(d));
    // The second "Transparent" writes its name; the list keeps that entry.
    d.cbIcons->setCurrentIndex(d.cbIcons->count() - 2);
    EXPECT_EQ(d.IconName(), "Transparent");
    EXPECT_EQ(d.cbIcons->currentIndex(), d.cbIcons->count() - 2);
}

TEST(IconSelectorTest, FrameSelectCopiesTheChosenTextBack)
{
    TfrmLocationFrame frame;
    frame.SetIcon("Moon");
    QString preset;
    TDialogScript::PushDialog([&](QDialog& dialog) {
        auto& d = static_cast<TfrmIconSelector&>(dialog);
        preset = d.IconName();
        d.edName->setText("wc");
        return int(QDialog::Accepted);
    });
    frame.btnSelectIcon->click();
    EXPECT_EQ(preset, "Moon");
    EXPECT_EQ(frame.Icon(), "wc");
    TDialogScript::PushDialog([](QDialog& dialog) {
        static_cast<TfrmIconSelector&>(dialog).edName->setText("Sun");
        return int(QDialog::Rejected);
    });
    frame.btnSelectIcon->click();
    EXPECT_EQ(frame.Icon(), "wc");
}

TEST(IconSelectorTest, WhiteTopLeftSquareIsPaintedBlack)
{
    QImage white(32, 32, QImage::Format_ARGB32);
    white.fill(qRgba(255, 255, 255, 0));
    white.setPixel(10, 10, qRgba(255, 255, 255, 255));
    const QImage blackened = TfrmIconSelectEx::Prepared(white);
    EXPECT_EQ(blackened.pixel(10, 10), qRgba(0, 0, 0, 255)); // the shape keeps its alpha
    EXPECT_EQ(qAlpha(blackened.pixel(0, 0)), 0);

    QImage coloured = white;
    coloured.setPixel(31, 31, qRgba(200, 40, 40, 255)); // one pixel that is not white
    EXPECT_EQ(TfrmIconSelectEx::Prepared(coloured).pixel(10, 10), qRgba(255, 255, 255, 255));
}

TEST(ItemSelectorTest, PresetsTheGivenItemOrTheFirst)
{
    TfrmItemSelector d;
    d.SetItems({"main", "beta", "stable"}, "beta");
    EXPECT_EQ(d.SelectedItem(), "beta");
    d.SetItems({"main", "beta"}, "gone");
    EXPECT_EQ(d.SelectedIndex(), 0);
    EXPECT_FALSE(d.cbItems->isEditable());
}

TEST_F(DialogsTest, SkinBrowserListsTheSkinsIconsAndPreviewsThem)
{
    open();
    const int skins = CoreModuleIDs().SkinControlID;
    ASSERT_NE(skins, 0);
    const QString s = n(skins);
    TfrmIconSelectEx d(QStringLiteral("Moon"));
    d.Load();
    EXPECT_EQ(calls(), (QStringList{"SC_GetSkinList " + s, "SC_GetSkin " + s + " Halvetra Dark",
                                    "SC_GetSkin " + s + " Halvetra Light"}));
    ASSERT_EQ(d.SkinCount(), 2);
    QStringList icons;
    for (int i = 0; i < d.cbIcon->count(); ++i)
        icons << d.cbIcon->itemText(i);
    EXPECT_EQ(icons, (QStringList{"Bulb", "Cloud", "Door", "Lock", "Moon", "Power", "Shutter", "Sun",
                                  "Temperature", "Window"}));
    EXPECT_EQ(d.IconName(), "Moon");
    EXPECT_EQ(d.lvSkins->topLevelItem(0)->text(1), "Yes");
    EXPECT_EQ(d.lvSkins->topLevelItem(1)->text(1), "No");

    // Only the skin that has the icon is asked; its white icon is shown black.
    d.btnPreview->click();
    EXPECT_EQ(calls(), QStringList{"SC_GetSkinIconContent " + s + " Halvetra Dark Moon"});
    const QImage moon = d.PreviewImage(0);
    ASSERT_FALSE(moon.isNull());
    EXPECT_EQ(moon.size(), QSize(32, 32));
    EXPECT_EQ(moon.pixel(6, 16), qRgba(0, 0, 0, 255)); // inside the crescent
    EXPECT_TRUE(d.PreviewImage(1).isNull());
    EXPECT_EQ(d.lvSkins->topLevelItem(0)->text(1), "");

    // Another icon drops the previews; both skins have a bulb, the light one
    // in colour.
    d.cbIcon->setCurrentIndex(d.cbIcon->findText("Bulb"));
    EXPECT_TRUE(d.PreviewImage(0).isNull());
    EXPECT_EQ(d.lvSkins->topLevelItem(1)->text(1), "Yes");
    d.btnPreview->click();
    EXPECT_EQ(calls(), (QStringList{"SC_GetSkinIconContent " + s + " Halvetra Dark Bulb",
                                    "SC_GetSkinIconContent " + s + " Halvetra Light Bulb"}));
    const QImage bulb = d.PreviewImage(1);
    ASSERT_FALSE(bulb.isNull());
    EXPECT_NE(qRgb(qRed(bulb.pixel(16, 13)), qGreen(bulb.pixel(16, 13)), qBlue(bulb.pixel(16, 13))),
              qRgb(0, 0, 0));
    EXPECT_EQ(calls(), QStringList()); // nothing changed on the server
}

TEST_F(DialogsTest, MoreTakesTheSkinIconIntoTheSelector)
{
    open();
    TfrmIconSelector selector(QStringLiteral("NotThere"));
    answer<TfrmIconSelectEx>([](TfrmIconSelectEx& d) {
        d.Load();
        EXPECT_EQ(d.IconName(), "Bulb"); // not in any skin: the first entry
        d.cbIcon->setCurrentIndex(d.cbIcon->findText("Door"));
        return int(QDialog::Accepted);
    });
    selector.btnMore->click();
    EXPECT_EQ(selector.IconName(), "Door");
    EXPECT_EQ(selector.cbIcons->currentText(), "(Custom)"); // not a built-in name

    answer<TfrmIconSelectEx>([](TfrmIconSelectEx& d) {
        d.Load();
        d.cbIcon->setCurrentIndex(d.cbIcon->findText("Window"));
        return int(QDialog::Accepted);
    });
    selector.btnMore->click();
    EXPECT_EQ(selector.cbIcons->currentText(), "Window"); // built in: its own entry
}
