// The add-object chooser, add category, add script, add and edit link and
// edit object: the exact server calls of each confirmed dialog, none when it
// is cancelled, the name check and the common settings.
#include "dialogs/add_category.h"
#include "dialogs/add_link.h"
#include "dialogs/add_object.h"
#include "dialogs/add_script.h"
#include "dialogs/edit_object.h"
#include "dialogs/location_frame.h"
#include "dialogs/object_dialogs.h"
#include "tests/dialogs/dialogs_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTest>

namespace {

// The message each add dialog here shows when OK is clicked with an empty name.
const char* kEmptyName = "Name field is empty!";

// The six common-settings calls for a new object.
QStringList commonSettings(int id, const QString& name, int parent, const QString& info = QString(),
                           const QString& icon = QString(), bool hidden = false, bool disabled = false)
{
    // Same order as the dialogs send: name, parent, info, icon, hidden, disabled. For example,
    // commonSettings(5, "K", 2) ends with "HVT_SetHidden 5 false" and "HVT_SetDisabled 5 false".
    const QString i = QString::number(id);
    return {"HVT_SetName " + i + " " + name,
            "HVT_SetParent " + i + " " + QString::number(parent),
            "HVT_SetInfo " + i + " " + info,
            "HVT_SetIcon " + i + " " + icon,
            "HVT_SetHidden " + i + (hidden ? " true" : " false"),
            "HVT_SetDisabled " + i + (disabled ? " true" : " false")};
}

} // namespace

TEST_F(DialogsTest, AddCategoryChecksTheNameThenCreatesWithTheCommonSettings)
{
    const int rooms = category("Rooms");
    open();
    answer<TfrmAddCategory>([&](TfrmAddCategory& d) {
        TfrmLocationFrame& f = *d.frmLocation;
        // No parent was passed, so the location is the root, shown as "None".
        EXPECT_EQ(f.Location(), 0);
        EXPECT_EQ(f.edLocation->text(), "None");
        // OK with an empty name shows one message and leaves the result Rejected, so the dialog
        // has not closed.
        d.btnOK->click(); // no name yet: the dialog stays open
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_EQ(TDialogScript::Texts(), QStringList{kEmptyName});
        f.edName->setText("Kitchen");
        // The location picker opened by the next click takes this id.
        picks.push_back(THVTID(rooms));
        f.btnSelectLocation->click();
        EXPECT_EQ(f.edLocation->text(), "Rooms");
        // A new description has no stored line breaks to follow, so it is sent with carriage
        // return plus line feed.
        f.mmDescription->setPlainText("first\nsecond");
        f.edIcon->setText("Bulb");
        // An unticked "visible" box is sent as hidden true.
        f.chkVisible->setChecked(false);
        d.btnOK->click();
        return d.result();
    });
    const THVTID id = AddCategory(nullptr, 0);
    ASSERT_NE(id, 0);
    EXPECT_EQ(calls(), QStringList{"HVT_CreateCategory"} +
                           commonSettings(id, "Kitchen", rooms, "first\r\nsecond", "Bulb", true, false));
    EXPECT_EQ(offered, (std::vector<THVTID>{0})); // from the root: the picker starts at the last pick

    // Cancelled: nothing on the server, no id.
    answer<TfrmAddCategory>([](TfrmAddCategory& d) {
        d.frmLocation->edName->setText("Never");
        return int(QDialog::Rejected);
    });
    // Even with a parent given, a cancelled dialog returns 0.
    EXPECT_EQ(AddCategory(nullptr, rooms), 0);
    EXPECT_EQ(calls(), QStringList());
}

TEST_F(DialogsTest, AddCategoryStopsAtTheFirstFailingCall)
{
    const int gone = category("Gone");
    open();
    HVT_DeleteCategory(gone); // the mirror still offers it as the location
    // Drains the delete call, so only the dialog's calls are counted below.
    calls();
    answer<TfrmAddCategory>([](TfrmAddCategory& d) {
        d.frmLocation->edName->setText("Orphan");
        d.btnOK->click();
        return d.result();
    });
    EXPECT_THROW(AddCategory(nullptr, gone), std::exception);
    // Creating and naming succeed. Setting the deleted parent fails, and the throw stops the
    // remaining four settings.
    const QStringList made = calls();
    ASSERT_EQ(made.size(), 3);
    EXPECT_EQ(made[0], "HVT_CreateCategory");
    EXPECT_TRUE(made[1].startsWith("HVT_SetName ")) << made[1].toStdString();
    EXPECT_TRUE(made[2].startsWith("HVT_SetParent ")) << made[2].toStdString();
}

TEST_F(DialogsTest, AddScriptOpensOnTheSettingsPageCreatesAPhpScriptAndOpensTheEditor)
{
    const int scripts = category("Scripts");
    open();
    answer<TfrmAddScript>([&](TfrmAddScript& d) {
        // When AddScript is given a parent, the dialog opens on the settings page with that parent
        // as location. Back returns to the type page.
        EXPECT_EQ(d.CurrentPage(), 1);
        EXPECT_FALSE(d.btnOK->isHidden());
        EXPECT_TRUE(d.btnNext->isHidden());
        EXPECT_TRUE(d.btnBack->isEnabled());
        EXPECT_EQ(d.frmLocation->Location(), scripts);
        d.btnBack->click();
        EXPECT_EQ(d.CurrentPage(), 0);
        EXPECT_FALSE(d.btnBack->isEnabled());
        EXPECT_TRUE(d.btnOK->isHidden());
        EXPECT_FALSE(d.btnNext->isHidden());
        EXPECT_TRUE(d.rbPHPScript->isChecked());
        // Only the PHP kind can be chosen.
        EXPECT_FALSE(d.rbBrickScript->isEnabled());
        EXPECT_FALSE(d.rbMacroScript->isEnabled());
        d.btnNext->click();
        EXPECT_EQ(d.CurrentPage(), 1);
        d.btnOK->click();
        EXPECT_EQ(TDialogScript::Texts(), QStringList{kEmptyName});
        EXPECT_EQ(d.result(), QDialog::Rejected);
        d.frmLocation->edName->setText("   "); // blanks are a name
        d.btnOK->click();
        return d.result();
    });
    const THVTID id = AddScript(nullptr, THVTID(scripts));
    ASSERT_NE(id, 0);
    // The PHP script is created with argument 0 and the blank name as typed.
    EXPECT_EQ(calls(), QStringList{"HVT_CreateScript 0"} + commonSettings(id, "   ", scripts));
    // After creating, the main window opens the script editor for the new id.
    EXPECT_EQ(main.Texts(), QStringList{"CreateEditScriptView " + n(id) + " -1 -1"});

    main.Clear();
    answer<TfrmAddScript>([](TfrmAddScript&) { return int(QDialog::Rejected); });
    EXPECT_EQ(AddScript(nullptr, 0), 0);
    EXPECT_EQ(calls(), QStringList());
    // A cancelled script dialog also leaves the main window alone.
    EXPECT_TRUE(main.Calls.empty());
}

TEST_F(DialogsTest, AddLinkTakesTheFirstPickedTargetsNameOnly)
{
    const int lamp = category("Lamp");
    const int heater = category("Heater");
    const int links = category("Links");
    open();
    answer<TfrmAddLink>([&](TfrmAddLink& d) {
        EXPECT_EQ(d.windowTitle(), "Add Link");
        EXPECT_EQ(d.CurrentPage(), 0);
        EXPECT_EQ(d.edObject->text(), "No Object selected");
        EXPECT_TRUE(d.btnOK->isHidden());
        // Each click on the button named "btnSelect" takes the next id from the front of picks.
        picks = {THVTID(lamp), THVTID(heater)};
        // The button is found by its object name.
        d.findChild<QPushButton*>("btnSelect")->click();
        EXPECT_EQ(d.frmLocation->Name(), "Lamp");
        d.findChild<QPushButton*>("btnSelect")->click();
        EXPECT_EQ(d.frmLocation->Name(), "Lamp"); // a name already there stays
        EXPECT_EQ(d.edObject->text(), "Heater");
        EXPECT_EQ(d.TargetID(), heater);
        d.btnNext->click();
        d.btnOK->click();
        return d.result();
    });
    const THVTID id = AddLink(nullptr, THVTID(links), 0);
    ASSERT_NE(id, 0);
    // The target is set right after the create call, before the common settings. The name comes
    // from the first pick.
    EXPECT_EQ(calls(), (QStringList{"HVT_CreateLink", "HVT_SetLinkTargetID " + n(id) + " " + n(heater)} +
                        commonSettings(id, "Lamp", links)));
    // The second pick started at the first one; the first at the last pick.
    EXPECT_EQ(offered, (std::vector<THVTID>{0, THVTID(lamp)}));
}

TEST_F(DialogsTest, AddLinkWithoutTargetNeedsANameAndLinksToNothing)
{
    open();
    answer<TfrmAddLink>([&](TfrmAddLink& d) {
        // Next is allowed without a target. The name check applies on the settings page.
        d.btnNext->click();
        EXPECT_EQ(d.CurrentPage(), 1);
        EXPECT_FALSE(d.btnOK->isHidden());
        d.btnOK->click();
        EXPECT_EQ(TDialogScript::Texts(), QStringList{kEmptyName});
        d.frmLocation->edName->setText("Dangling");
        d.btnOK->click();
        return d.result();
    });
    const THVTID id = AddLink(nullptr, 0, 0);
    ASSERT_NE(id, 0);
    // With no pick, the target is sent as 0.
    EXPECT_EQ(calls(), (QStringList{"HVT_CreateLink", "HVT_SetLinkTargetID " + n(id) + " 0"} +
                        commonSettings(id, "Dangling", 0)));

    // A target given by the caller is shown as if it had been picked.
    const int lamp = category("Lamp");
    open();
    answer<TfrmAddLink>([&](TfrmAddLink& d) {
        // The caller's target fills the target field and, with no name yet, the name as well.
        EXPECT_EQ(d.TargetID(), lamp);
        EXPECT_EQ(d.edObject->text(), "Lamp");
        EXPECT_EQ(d.frmLocation->Name(), "Lamp");
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(AddLink(nullptr, 0, THVTID(lamp)), 0);
    EXPECT_EQ(calls(), QStringList());
}

TEST_F(DialogsTest, EditLinkShowsTheTargetPageAloneAndSendsOnlyTheTarget)
{
    const int lamp = category("Lamp");
    const int heater = category("Heater");
    // The link is made on the server before open(), so the mirror holds it with its name and
    // target.
    const int link = HVT_CreateLink();
    HVT_SetName(link, "To lamp");
    HVT_SetLinkTargetID(link, lamp);
    open();
    answer<TfrmAddLink>([&](TfrmAddLink& d) {
        // Editing shows only the target page, with OK and without Next or Back.
        EXPECT_EQ(d.windowTitle(), "Edit Link");
        EXPECT_EQ(d.CurrentPage(), 0);
        EXPECT_FALSE(d.btnOK->isHidden());
        EXPECT_TRUE(d.btnNext->isHidden());
        EXPECT_FALSE(d.btnBack->isEnabled());
        EXPECT_EQ(d.edObject->text(), "Lamp");
        EXPECT_EQ(d.frmLocation->Name(), "To lamp");
        // A new target leaves the stored name alone.
        picks.push_back(THVTID(heater));
        d.findChild<QPushButton*>("btnSelect")->click();
        EXPECT_EQ(d.frmLocation->Name(), "To lamp");
        d.btnOK->click();
        return d.result();
    });
    EditLink(nullptr, THVTID(link));
    // Only the target is sent; name and settings are not.
    EXPECT_EQ(calls(), QStringList{"HVT_SetLinkTargetID " + n(link) + " " + n(heater)});
    // The picker starts at the link's current target.
    EXPECT_EQ(offered, (std::vector<THVTID>{THVTID(lamp)}));

    answer<TfrmAddLink>([](TfrmAddLink&) { return int(QDialog::Rejected); });
    EditLink(nullptr, THVTID(link));
    EXPECT_EQ(calls(), QStringList());
}

TEST_F(DialogsTest, EditObjectSendsEveryValueButTheRootKeepsItsPlaceAndFlags)
{
    const int rooms = category("Rooms");
    const int hall = category("Hall");
    // The stored info uses line feeds only, so the appended line below is joined with a line feed
    // too.
    HVT_SetInfo(hall, "north\nside");
    HVT_SetIcon(hall, "Door");
    open();
    answer<TfrmEditObject>([&](TfrmEditObject& d) {
        TfrmLocationFrame& f = *d.frmLocation;
        EXPECT_EQ(f.Name(), "Hall");
        EXPECT_EQ(f.Location(), 0);
        EXPECT_EQ(f.Icon(), "Door");
        EXPECT_TRUE(f.chkVisible->isChecked());
        EXPECT_TRUE(f.btnSelectLocation->isEnabled());
        // Hidden for this category. The next test shows it for a variable that has an ident.
        EXPECT_TRUE(f.edIdent->isHidden());
        picks.push_back(THVTID(rooms));
        f.btnSelectLocation->click();
        f.mmDescription->appendPlainText("and more");
        f.chkEnabled->setChecked(false);
        d.btnOK->click();
        return d.result();
    });
    EditObject(nullptr, THVTID(hall));
    const QString h = n(hall);
    // Every value is sent, unchanged ones too, and the unticked "enabled" box becomes disabled
    // true.
    EXPECT_EQ(calls(),
              (QStringList{"HVT_SetName " + h + " Hall", "HVT_SetParent " + h + " " + n(rooms),
                           "HVT_SetInfo " + h + " north\nside\nand more", "HVT_SetIcon " + h + " Door",
                           "HVT_SetHidden " + h + " false", "HVT_SetDisabled " + h + " true"}));

    // Editing the root: location, visible and enabled cannot be changed, so no parent, hidden or
    // disabled calls are expected below.
    answer<TfrmEditObject>([](TfrmEditObject& d) {
        TfrmLocationFrame& f = *d.frmLocation;
        EXPECT_FALSE(f.btnSelectLocation->isEnabled());
        EXPECT_FALSE(f.chkVisible->isEnabled());
        EXPECT_FALSE(f.chkEnabled->isEnabled());
        f.edName->setText("Home");
        f.edIcon->setText("HVT");
        d.btnOK->click();
        return d.result();
    });
    EditObject(nullptr, 0);
    // An empty info is still sent, with a trailing blank.
    EXPECT_EQ(calls(), (QStringList{"HVT_SetName 0 Home", "HVT_SetInfo 0 ", "HVT_SetIcon 0 HVT"}));

    answer<TfrmEditObject>([](TfrmEditObject& d) {
        d.frmLocation->edName->setText("Changed");
        return int(QDialog::Rejected);
    });
    EditObject(nullptr, THVTID(hall));
    EXPECT_EQ(calls(), QStringList());
}

TEST_F(DialogsTest, EditObjectShowsTheIdentAndKeepsReadOnlyObjectsInPlace)
{
    // An instance of this module. The test then expects it to have a read-only child, checked by
    // the assert below.
    const int light = HVT_CreateInstance("{C4E2A9D7-1B58-4F3E-8A06-D9B7E1C3F528}");
    open();
    THVTID status = 0;
    // The last read-only child wins if there are several.
    for (THVTID child : proxy->GetObject(THVTID(light))->ChildrenIDs)
        if (proxy->GetObject(child)->ObjectIsReadOnly)
            status = child;
    ASSERT_NE(status, 0) << "the light has no status variable";
    const QString ident = proxy->GetObject(status)->ObjectIdent;
    ASSERT_FALSE(ident.isEmpty());
    // For a read-only object, the ident is shown but cannot be edited and the location is locked.
    // Visibility can still be changed.
    answer<TfrmEditObject>([&](TfrmEditObject& d) {
        EXPECT_FALSE(d.frmLocation->edIdent->isHidden());
        EXPECT_EQ(d.frmLocation->edIdent->text(), ident);
        EXPECT_TRUE(d.frmLocation->edIdent->isReadOnly());
        EXPECT_FALSE(d.frmLocation->btnSelectLocation->isEnabled());
        EXPECT_TRUE(d.frmLocation->chkVisible->isEnabled());
        return int(QDialog::Rejected);
    });
    EditObject(nullptr, status);
}

// The description keeps the line breaks it came with; new text gets
// carriage return plus line feed.
TEST(LocationFrameTest, DescriptionKeepsItsLineBreakConvention)
{
    struct Case
    {
        const char* stored;
        const char* returned; // after a line "x" was added
    } cases[] = {
        {"a\nb", "a\nb\nx"},           // line feeds only
        {"a\rb", "a\rb\rx"},           // carriage returns only
        {"a\r\nb", "a\r\nb\r\nx"},     // both
        {"one line", "one line\r\nx"}, // nothing to go by
    };
    // A fresh frame per case. The stored text comes back unchanged until something is added.
    for (const Case& c : cases) {
        TfrmLocationFrame frame;
        frame.SetDescription(c.stored);
        EXPECT_EQ(frame.Description(), c.stored) << c.stored;
        // The added paragraph is joined with the break the stored text uses. For "one line" there
        // is none to copy, so it is joined with carriage return plus line feed.
        frame.mmDescription->appendPlainText("x");
        EXPECT_EQ(frame.Description(), c.returned) << c.stored;
    }
}

TEST_F(DialogsTest, AddObjectWaitsForAChoiceThenOpensThatKindsDialogAtTheRoot)
{
    open();
    {
        // The block makes the dialog go away before the scripted runs below.
        TfrmAddObject d;
        // OK stays disabled, and no type is selected, until an entry is clicked.
        EXPECT_FALSE(d.btnOK->isEnabled());
        EXPECT_FALSE(d.SelectedType());
        d.Button(otScript)->click();
        EXPECT_TRUE(d.btnOK->isEnabled());
        EXPECT_EQ(d.SelectedType(), otScript);
    }
    // Each kind opens its own view in the main window, at the root 0, with the arguments shown.
    const std::pair<THVTObjectType, const char*> kinds[] = {
        {otCategory, "CreateAddCategoryView 0"},   {otInstance, "CreateAddInstanceView 0 "},
        {otVariable, "CreateAddVariableView 0"},   {otScript, "CreateAddScriptView 0"},
        {otEvent, "CreateAddEventView 0 0 false"}, {otMedia, "CreateAddMediaView 0 1 false"},
        {otLink, "CreateAddLinkView 0 0"},
    };
    for (const auto& [kind, expected] : kinds) {
        main.Clear();
        // The binding is copied in by an init-capture, because C++17 cannot capture a structured
        // binding directly.
        answer<TfrmAddObject>([kind = kind](TfrmAddObject& d) {
            d.Button(kind)->click();
            d.btnOK->click();
            return d.result();
        });
        AddObject(nullptr);
        EXPECT_EQ(main.Texts(), QStringList{expected}) << kind;
    }
    // A click on an entry's picture chooses it too; cancelling opens nothing.
    main.Clear();
    answer<TfrmAddObject>([](TfrmAddObject& d) {
        // The entries' pictures are told apart by their "hvtObjectKind" property. Only the link's
        // picture is clicked.
        const QList<QWidget*> pictures = d.sbObjects->widget()->findChildren<QWidget*>();
        for (QWidget* w : pictures)
            if (w->property("hvtObjectKind").isValid() && w->property("hvtObjectKind").toInt() == otLink)
                QTest::mouseClick(w, Qt::LeftButton);
        EXPECT_EQ(d.SelectedType(), otLink);
        return int(QDialog::Rejected);
    });
    AddObject(nullptr);
    // Choosing and then cancelling opens no view and makes no server call.
    EXPECT_TRUE(main.Calls.empty());
    EXPECT_EQ(calls(), QStringList());
}
