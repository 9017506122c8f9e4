// The generic configuration form against the demo home's forms: every
// element type shown, read back, marked changed and applied; the loading
// rules; editable lists; the test center's scripts and commands.
#include "config/config_form.h"
#include "config/config_form_list.h"
#include "config/connect_qr_dialog.h"
#include "config/fix_encoding_dialog.h"
#include "config/generic_configuration.h"
#include "tests/config/config_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

using json = nlohmann::json;

// What a control shows, as text.
QString shown(TfrmPGeneric& page, const QString& name)
{
    // Looks the control up by object name first; a missing control yields "<missing>", so a wrong
    // name fails the expectation instead of dereferencing null.
    QWidget* w = page.findChild<QWidget*>(name);
    if (!w)
        return "<missing>";
    // Checked before the control's own type: when a line edit named "Edit" plus the control name
    // exists, its text is what is reported, whatever kind of widget the control itself is.
    if (auto* edit = page.findChild<QLineEdit*>("Edit" + name))
        return edit->text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    // QAbstractSpinBox covers both integer and float spinners, and its text carries the spinner's
    // formatting, e.g. 12.5 with two digits reads "12.50".
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
        return s->text();
    if (auto* c = qobject_cast<QCheckBox*>(w))
        return c->isChecked() ? "checked" : "unchecked";
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentIndex() < 0 ? "<none>" : c->currentText();
    // Lists are compared by row count only, e.g. "3 rows".
    if (auto* l = qobject_cast<TFormList*>(w))
        return QString::number(l->Rows().size()) + " rows";
    // Any other widget kind gives "<?>", which no expected value matches.
    return "<?>";
}

// setText alone does not emit textEdited, so the signal is emitted by hand to reach whatever the
// page connected to user edits, as real typing would.
void type(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    emit edit->textEdited(text);
}

} // namespace

// Adds helpers to build a generic page for an instance and to read back what its Apply sent to the
// server.
class FormTest : public ConfigTest
{
protected:
    // The last configuration the server was sent.
    json lastConfiguration()
    {
        // A default json is null, so with no HVT_SetConfiguration recorded the result is null, not
        // an empty object; later calls overwrite earlier ones, so only the last one counts.
        json last;
        for (const json& c : server->recordedCalls())
            if (c.value("method", std::string()) == "HVT_SetConfiguration")
                last = json::parse(c["params"][1].get<std::string>());
        return last;
    }

    TfrmPGeneric* makePage(TTestHost& h, THVTID id)
    {
        // The form description comes from the server for this instance, so the page is built as
        // the demo home defines it.
        const QString form = HVT_GetConfigurationForm(id);
        // The static_cast relies on CreateGenericPage returning a TfrmPGeneric; the values passed
        // are an empty object.
        auto* page = static_cast<TfrmPGeneric*>(
            TPropertyPageHandler::instance().CreateGenericPage(&h, id, form, QStringLiteral("{}")));
        // Hosting shows the page, which is what loads it, so controls must not be read before
        // this.
        h.host(page);
        return page;
    }
};

TEST_F(FormTest, EveryElementTypeShowsReadsBackAndAppliesOnlyWhatChanged)
{
    RegisterConfigForm();
    open();
    // The picker answer below and the Target case's expected value both use this script's ID.
    const THVTID id = instanceOf("Demo Scene Table");
    const THVTID script = objectNamed("Hello World");
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    // The content ends in CRLF, so the expected base64 shows the file is written byte for byte,
    // line ending included.
    file.write("{\"rooms\": 2}\r\n");
    file.close();

    // Each case holds the text shown after loading, one edit, and the exact object Apply must
    // send: only the keys that edit touched.
    struct Case
    {
        const char* control;
        const char* loaded; // what the control shows after loading
        std::function<void(TfrmPGeneric&)> change;
        json written; // what apply sends afterwards
    };
    const Case cases[] = {
        {"ItemTitle",
         "Scenes",
         [](TfrmPGeneric& p) { type(p.findChild<QLineEdit*>("ItemTitle"), "Hall \"A\" $x"); },
         {{"Title", "Hall \"A\" $x"}}},
        {"ItemPin",
         "",
         [](TfrmPGeneric& p) { type(p.findChild<QLineEdit*>("ItemPin"), "1234"); },
         {{"Pin", "1234"}}},
        {"ItemLevel",
         "40",
         [](TfrmPGeneric& p) { p.findChild<QSpinBox*>("ItemLevel")->setValue(41); },
         {{"Level", 41}}},
        // A float spinner writes a float, read back from its text.
        {"ItemGain",
         "1.25",
         [](TfrmPGeneric& p) { p.findChild<QDoubleSpinBox*>("ItemGain")->stepUp(); },
         {{"Gain", 1.26}}},
        {"ItemBusAddress",
         "2A",
         [](TfrmPGeneric& p) { type(p.findChild<QLineEdit*>("ItemBusAddress"), "ff"); },
         {{"BusAddress", 255}}},
        {"ItemRefresh",
         "30",
         [](TfrmPGeneric& p) { p.findChild<QSpinBox*>("ItemRefresh")->setValue(60); },
         {{"Refresh", 60}}},
        {"ItemEnabled",
         "checked",
         [](TfrmPGeneric& p) { p.findChild<QCheckBox*>("ItemEnabled")->click(); },
         {{"Enabled", false}}},
        {"ItemCurve",
         "Linear",
         [](TfrmPGeneric& p) {
             // setCurrentIndex does not emit activated, so the signal is emitted by hand to make
             // the page treat it as a user choice; option 2 writes Curve 0.5.
             auto* c = p.findChild<QComboBox*>("ItemCurve");
             c->setCurrentIndex(2);
             emit c->activated(2);
         },
         {{"Curve", 0.5}}},
        // An option standing for several keys writes those keys instead of its own.
        {"ItemPreset",
         "<none>",
         [](TfrmPGeneric& p) {
             // Option 1 of the preset stands for Level 90 and Enabled true, and the expected write
             // holds those two keys and no Preset key.
             auto* c = p.findChild<QComboBox*>("ItemPreset");
             c->setCurrentIndex(1);
             emit c->activated(1);
         },
         {{"Level", 90}, {"Enabled", true}}},
        {"ItemTarget",
         "None",
         [](TfrmPGeneric& p) { p.findChild<QPushButton*>("ItemTarget")->click(); },
         {{"Target", script}}},
        {"ItemColor",
         "",
         [](TfrmPGeneric& p) { p.findChild<QPushButton*>("ResetItemColor")->click(); },
         {{"Color", -1}}},
        {"ItemLayout",
         "0.00 kb",
         [&](TfrmPGeneric& p) {
             // The file name is queued as the answer for the file dialog before the click opens
             // it.
             TDialogScript::PushInput(file.fileName());
             p.findChild<QPushButton*>("ItemLayout")->click();
         },
         {{"Layout", QByteArray("{\"rooms\": 2}\r\n").toBase64().toStdString()}}},
        {"ItemScenes",
         "3 rows",
         [](TfrmPGeneric& p) { p.findChild<QPushButton*>("AddItemScenes")->click(); },
         {{"Scenes", json::array({{{"Scene", "Evening"},
                                   {"Level", 30},
                                   {"Fade", 5.0},
                                   {"Mode", 2},
                                   {"Color", -1},
                                   {"Script", 0}},
                                  {{"Scene", "Morning"},
                                   {"Level", 70},
                                   {"Fade", 2.0},
                                   {"Mode", 1},
                                   {"Color", 16766720},
                                   {"Script", 0}},
                                  {{"Scene", "New scene"},
                                   {"Level", 50},
                                   {"Fade", 1.5},
                                   {"Mode", 0},
                                   {"Color", -1},
                                   {"Script", 0}},
                                  {{"Scene", "New scene"},
                                   {"Level", 50},
                                   {"Fade", 1.5},
                                   {"Mode", 0},
                                   {"Color", -1},
                                   {"Script", 0}}})
                         .dump()}}},
    };
    // A fresh host and page for each case, so the messages and edits of one case never reach the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        TTestHost h;
        TfrmPGeneric* page = makePage(h, id);
        // Before the edit the page must show the loaded value and report no changes.
        EXPECT_EQ(shown(*page, c.control), c.loaded);
        EXPECT_FALSE(page->HasChanges());
        // Set for every case because the Target case opens the object picker, which takes its
        // answer from picks.
        picks = {script};
        c.change(*page);
        EXPECT_TRUE(page->HasChanges());
        // The host keeps every message the page sends, and the last one must be IM_CHANGESETTINGS.
        ASSERT_FALSE(h.Messages.empty()) << "the view hears of the change";
        EXPECT_EQ(h.Messages.back().Message, IM_CHANGESETTINGS);
        page->Apply();
        // Only the changed keys: e.g. stepping Gain up from 1.25 sends {"Gain": 1.26} and nothing
        // else.
        EXPECT_EQ(lastConfiguration(), c.written);
        // Discards the applied change on the server so the next case loads the same demo values
        // again.
        HVT_ResetChanges(id);
    }
    // Untouched, a page writes nothing; its status line names the status.
    TTestHost h;
    TfrmPGeneric* page = makePage(h, id);
    // An untouched page still sends a configuration, an empty object; as the last call, it
    // replaces the previous cases' configurations in lastConfiguration.
    page->Apply();
    EXPECT_EQ(lastConfiguration(), json::object());
    EXPECT_EQ(page->StatusText(), "Scene table is ready");
}

TEST_F(FormTest, LoadingFollowsTheDefaultsTheOptionsAndTheDigits)
{
    // Four elements: a two-digit float spinner, a select whose second option has no label, an
    // interval box, and an element without a name at index 3.
    const char* form = R"({"elements": [
        {"type": "NumberSpinner", "name": "Gain", "caption": "Gain", "digits": 2},
        {"type": "Select", "name": "Mode", "caption": "Mode", "options": [{"label": "A", "value": 1}, {"value": 2}]},
        {"type": "IntervalBox", "name": "Poll", "caption": "s"},
        {"type": "ValidationTextBox", "caption": "unnamed"}]})";
    // Built directly with no host and instance 0; the fourth argument holds the defaults, which
    // pin Poll to 15.
    TfrmPGeneric page(nullptr, 0, form, R"({"Poll": 15})", TfrmPGeneric::TMode::Values);
    // Mode 7 matches no option, Poll 60 is overruled by the default 15, and Unknown has no
    // element, so it is ignored here.
    page.LoadConfig({{"Gain", 12.5}, {"Mode", 7}, {"Poll", 60}, {"Unknown", 1}});

    EXPECT_EQ(shown(page, "ItemGain"), "12.50");
    // A value that is not among the options: nothing chosen, and a warning.
    EXPECT_EQ(shown(page, "ItemMode"), "<none>");
    // Only option "A" remains, because the option with just a value is dropped.
    EXPECT_EQ(page.findChild<QComboBox*>("ItemMode")->count(), 1) << "options without label are skipped";
    EXPECT_EQ(page.findChild<QLabel*>("HintItemMode")->text(), "Current value '7' is not available");
    EXPECT_FALSE(page.findChild<QLabel*>("HintItemMode")->isHidden());
    // A value the defaults dictate is shown disabled and written without a change.
    EXPECT_EQ(shown(page, "ItemPoll"), "15");
    EXPECT_FALSE(page.findChild<QSpinBox*>("ItemPoll")->isEnabled());
    // Poll is written from the default although nothing was edited.
    EXPECT_EQ(page.SaveConfig(), json({{"Poll", 15}}));

    // An element without a name writes its key as "_" and its index.
    auto* unnamed = page.findChild<QLineEdit*>("Item_3");
    // The unnamed element is found as "Item_3", so its key in the configuration is "_3".
    ASSERT_NE(unnamed, nullptr);
    type(unnamed, "x");
    // With two digits one step is 0.01: 12.50 becomes 12.51.
    page.findChild<QDoubleSpinBox*>("ItemGain")->stepUp();
    // nlohmann::json objects compare regardless of the order in which keys were inserted, so the
    // key order here is free.
    EXPECT_EQ(page.SaveConfig(), json({{"Poll", 15}, {"_3", "x"}, {"Gain", 12.51}}));
}

TEST_F(FormTest, MalformedDescriptionsSayWhatIsWrong)
{
    // Each malformed form is paired with the exact message of the exception the constructor
    // throws.
    const struct
    {
        const char* form;
        const char* error;
    } cases[] = {
        {R"({"elements": [{"caption": "x"}]})", "Malformed formfile. Missing type field for item 0"},
        {R"({"elements": [{"type": "Spinner"}]})", "Element Spinner is not supported!"},
        {R"({"elements": [{"type": "CheckBox", "name": "a"}]})", "Checkbox element needs caption"},
        {R"({"elements": [{"type": "List", "name": "l"}]})", "Missing columns array"},
        {R"({"elements": [{"type": "List", "name": "l", "columns": [{"name": "a", "width": "auto"}]}]})",
         "Missing columns label string"},
        {R"({"elements": [{"type": "List", "name": "l", "columns": [{"label": "A", "name": "a", "width": "auto",
            "edit": {"type": "List"}}]}]})",
         "Malformatted columns edit field: Type 'List' is not allowed"},
        // With "add" every column needs its value for new rows.
        {R"({"elements": [{"type": "List", "name": "l", "add": true, "columns": [
            {"label": "A", "name": "a", "width": "auto", "add": 1}, {"label": "B", "name": "b", "width": "9px"}]}]})",
         "When add is true for the List each column definition requires an add value field!"},
        {R"({"elements": [{"type": "List", "name": "l", "sort": {"column": "a", "direction": "up"},
            "columns": [{"label": "A", "name": "a", "width": "auto"}]}]})",
         "Invalid sort direction"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        try {
            // Reaching the next line means the constructor accepted the form, which is a failure
            // for every case here.
            TfrmPGeneric page(nullptr, 0, c.form, "{}", TfrmPGeneric::TMode::Values);
            ADD_FAILURE() << "built";
        } catch (const std::runtime_error& e) {
            // The whole message is compared, not a prefix.
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
    // A text that is no JSON builds an empty page and says so.
    TfrmPGeneric page(nullptr, 0, "{elements", "{}", TfrmPGeneric::TMode::Values);
    // Text that is not JSON does not throw; the page reports it in a message dialog, whose text
    // TDialogScript records.
    EXPECT_EQ(TDialogScript::Texts().value(0), "Could not load formfile.");
}

TEST_F(FormTest, ListRowsMergeWithTheFormAndEditThroughTheConfigurationDialog)
{
    open();
    const THVTID id = instanceOf("Demo Scene Table");
    // This page uses the fixture's shared host rather than a local one.
    TfrmPGeneric* page = makePage(host, id);
    auto* list = page->findChild<TFormList*>("ItemScenes");
    ASSERT_NE(list, nullptr);
    // Two configured rows and three form rows: three rows, sorted by scene,
    // each with the form's note and colour.
    ASSERT_EQ(list->Rows().size(), 3u);
    // Rows are sorted by scene, so "Evening" comes before "Morning" and "New scene".
    EXPECT_EQ(list->Rows()[0]["Scene"], "Evening");
    // rowColor comes from the form row merged into the configured row.
    EXPECT_EQ(list->Rows()[0]["rowColor"], "#FFFFC0");
    EXPECT_EQ(list->Rows()[2]["Scene"], "New scene")
        << "a form row beyond the configured ones takes the add values";
    // The row colour is also painted as the tree item's background.
    EXPECT_EQ(list->topLevelItem(0)->background(0).color(), QColor("#FFFFC0"));
    // DataTreeColumn maps data column 3 (Mode) to its tree column; the stored value is shown as
    // its option's label, and Color -1 in column 4 as "Transparent".
    EXPECT_EQ(list->topLevelItem(0)->text(TFormList::DataTreeColumn(3)), "Night")
        << "a Select cell shows its label";
    EXPECT_EQ(list->topLevelItem(0)->text(TFormList::DataTreeColumn(4)), "Transparent");

    // Editing a cell: the dialog gets the column's element; OK takes its value.
    answer<TfrmGeneric_Configuration>([](TfrmGeneric_Configuration& d) {
        // The dialog receives only the edited column's element and that cell's current value,
        // {"Level": 30}.
        EXPECT_EQ(d.Elements[0]["name"], "Level");
        EXPECT_EQ(d.Values, json({{"Level", 30}}));
        // The value is changed through the dialog's own page, as a user would.
        d.Page()->findChild<QSpinBox*>("ItemLevel")->setValue(35);
        d.accept();
        return int(QDialog::Accepted);
    });
    // Row 0, column 1 (Level) opens the configuration dialog answered above.
    list->EditCell(0, 1);
    EXPECT_EQ(list->Rows()[0]["Level"], 35);
    // Cancel keeps the cell.
    answer<TfrmGeneric_Configuration>([](TfrmGeneric_Configuration& d) {
        // The value is changed to 99 and then rejected, so the cell must keep 35.
        d.Page()->findChild<QSpinBox*>("ItemLevel")->setValue(99);
        d.reject();
        return int(QDialog::Rejected);
    });
    list->EditCell(0, 1);
    EXPECT_EQ(list->Rows()[0]["Level"], 35);

    // Deleting asks with No as the default; No keeps the row.
    TDialogScript::PushAnswer(QMessageBox::No);
    // Row 2 is the "New scene" row; answering No keeps all three rows.
    list->DeleteRow(2);
    EXPECT_EQ(list->Rows().size(), 3u);
    TDialogScript::PushAnswer(QMessageBox::Yes);
    list->DeleteRow(2);
    EXPECT_EQ(list->Rows().size(), 2u);
    // The log records the default button of the last question asked.
    EXPECT_EQ(TDialogScript::Log().back().Default, QMessageBox::No);

    // Sorting by a number column sorts by value; reversing by clicking again.
    list->SortBy(1, Qt::DescendingOrder);
    EXPECT_EQ(list->Rows()[0]["Scene"], "Morning");

    page->Apply();
    // Scenes is stored as a JSON string inside the configuration, so it is parsed a second time.
    const json written = json::parse(lastConfiguration()["Scenes"].get<std::string>());
    // Two rows after the delete; the sort put Morning first, so written[1] is Evening with the
    // edited Level 35.
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(
        written[1],
        json({{"Scene", "Evening"}, {"Level", 35}, {"Fade", 5.0}, {"Mode", 2}, {"Color", -1}, {"Script", 0}}))
        << "stored columns only, no note and no row colour";
}

TEST_F(FormTest, TestCenterValuesReachTheScriptUnchanged)
{
    // Skipped when no php executable is on the path, since running the test center's script below
    // depends on it.
    if (QStandardPaths::findExecutable("php").isEmpty())
        GTEST_SKIP() << "php-cli is not installed";
    open();
    const THVTID id = instanceOf("Demo Scene Table");
    TfrmPGeneric* page = makePage(host, id);
    // The message mixes quotes, a PHP closing tag, a backslash, CRLF and a $_GET reference to show
    // they reach the script as literal text.
    const QString nasty = "it's \"$id\" ?> <?php echo 'x'; \\ \r\nsecond line $_GET[0]";
    type(page->findChild<QLineEdit*>("ActionMessage"), nasty);
    page->findChild<QSpinBox*>("ActionCount")->setValue(-3);
    page->findChild<QCheckBox*>("ActionLoud")->setChecked(true);
    // With its signals blocked, setting the slider fires nothing; the script must still read 40
    // from the slider itself.
    page->findChild<QSlider*>("ActionVolume")->blockSignals(true);
    page->findChild<QSlider*>("ActionVolume")->setValue(40);
    auto* mode = page->findChild<QComboBox*>("ActionMode");
    mode->setCurrentIndex(1);
    auto* recent = page->findChild<TFormList*>("ActionRecent");
    // Selecting the first row makes the script receive that row as an object, rowColor included.
    recent->setCurrentItem(recent->topLevelItem(0));

    // The body echoes every test center variable as one JSON array, so the result can be compared
    // value by value.
    const QString script = page->ActionScript("echo json_encode([$id, $Message, $Count, $Loud, $Volume, "
                                              "$Mode, $Script, $Tint, $Upload, $Recent]);");
    const json out = json::parse(HVT_RunScriptTextWait(script).toStdString());
    // Count arrives as the string "-3", Mode as the chosen option's value object, Script 0 and
    // Tint -1 as unset values, and Upload as an empty string.
    EXPECT_EQ(out, json({id,
                         nasty.toStdString(),
                         "-3",
                         true,
                         40,
                         {{"quiet", true}},
                         0,
                         -1,
                         "",
                         {{"Scene", "Evening"}, {"When", "yesterday"}, {"rowColor", "#C0E0FF"}}}));
}

TEST_F(FormTest, TestCenterOutputCommandsAndItsLockWhileChangesArePending)
{
    open();
    const THVTID id = instanceOf("Demo Scene Table");
    TfrmPGeneric* page = makePage(host, id);
    // Both buttons run scripts, so they are checked only when php is available.
    if (!QStandardPaths::findExecutable("php").isEmpty()) {
        // An address opens; a warning shows only its text.
        page->findChild<QPushButton*>("Action_10")->click();
        EXPECT_EQ(hooks.OpenedURLs, QStringList{"https://help.demo.invalid/scenes"});
        page->findChild<QPushButton*>("Action_11")->click();
        EXPECT_EQ(TDialogScript::Texts().value(0), "Scene table is busy");
    }
    // Only names from the fixed table open a dialog.
    try {
        // A "special:" name not in the fixed table throws instead of opening anything.
        page->RunAction("special:ShellExecute");
        ADD_FAILURE() << "ran";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cannot find special form with name ShellExecute");
    }

    // With unapplied changes the test center is locked.
    page->MessageSink(THVTMessage(id, IM_CHANGESETTINGS, {true}));
    EXPECT_EQ(page->TestCenterText(), "Please apply the current configuration to enable the test center");
    EXPECT_FALSE(page->findChild<QLineEdit*>("ActionMessage")->isEnabled());
    EXPECT_TRUE(page->findChild<QLineEdit*>("ItemTitle")->isEnabled());
    page->MessageSink(THVTMessage(id, IM_CHANGESETTINGS, {false}));
    EXPECT_EQ(page->TestCenterText(), "Test-Center");
    EXPECT_TRUE(page->findChild<QLineEdit*>("ActionMessage")->isEnabled());
}

TEST_F(FormTest, ConnectCommandsOpenOnlyWebAddressesAndEncodeTheMail)
{
    open();
    const THVTID id = instanceOf("Connect Control");
    TfrmPGeneric* page = makePage(host, id);
    // The command asks the server for the address (CC_GetURL with the instance ID) and opens it.
    page->RunAction("special:ConnectURL");
    EXPECT_EQ(hooks.OpenedURLs, QStringList{"https://demo-home.connect.invalid"});
    EXPECT_EQ(calls().filter("CC_GetURL"), QStringList{"CC_GetURL " + n(id)});

    // Anything but http and https is refused.
    HVT_SetProperty(id, "URL", "file:///etc/passwd");
    HVT_ApplyChanges(id);
    EXPECT_THROW(page->RunAction("special:ConnectURL"), std::runtime_error);
    EXPECT_EQ(hooks.OpenedURLs.size(), 1);

    // Every part contains reserved characters: an "&" in the mail address, a query string in the
    // URL, and an "&" in the entry name.
    const QString mail =
        ConnectMailLink("owner&x@demo.invalid", "https://a.invalid/?q=1&r=2", {{"Vistrel & Co", 42}});
    // The recipient's "&" is percent-encoded, so it cannot split the query.
    EXPECT_TRUE(mail.startsWith("mailto:owner%26x@demo.invalid?subject=Halvetra%20Connect&body=Welcome"));
    EXPECT_TRUE(mail.contains("https%3A%2F%2Fa.invalid%2F%3Fq%3D1%26r%3D2")) << mail.toStdString();
    EXPECT_TRUE(
        mail.contains("Vistrel%20%26%20Co%3A%20halvetras%3A%2F%2Fa.invalid%2F%3Fq%3D1%26r%3D2%2F%2342"));
    // After encoding, the only literal "&" left is the one between subject and body.
    EXPECT_EQ(mail.count('&'), 1) << "only the separator of subject and body";

    EXPECT_EQ(MobileAppLink("http://h.invalid:3777", 7), "halvetra://h.invalid:3777/#7");
    const QImage code = EncodeQRCode(MobileAppLink("https://h.invalid", 7));
    ASSERT_FALSE(code.isNull());
    // Pixel (0,0) lies in the white border around the code, and (4,4) inside a black finder
    // square.
    EXPECT_EQ(code.pixelColor(0, 0), QColor(Qt::white)) << "quiet zone";
    EXPECT_EQ(code.pixelColor(4, 4), QColor(Qt::black)) << "finder pattern";
}

TEST_F(FormTest, EncodingRepairWritesOnlyTheTickedScripts)
{
    // Text whose UTF-8 bytes were read as Latin-1 and encoded again is restored: "KÃ¼che" becomes
    // "Küche"; text that needs no repair gives an empty result.
    EXPECT_EQ(RepairDoubleEncoding(QString::fromUtf8("K\u00c3\u00bcche")), QString::fromUtf8("K\u00fcche"));
    EXPECT_FALSE(RepairDoubleEncoding(QString::fromUtf8("K\u00fcche"))) << "proper Latin-1 text is left";
    EXPECT_FALSE(RepairDoubleEncoding("plain"));
    // A character outside Latin-1 such as "€" rules the repair out, even with a doubled sequence
    // present.
    EXPECT_FALSE(RepairDoubleEncoding(QString::fromUtf8("\u20ac \u00c3\u00bc"))) << "beyond Latin-1";

    open();
    const THVTID utils = instanceOf("Utils Control");
    const THVTID broken = objectNamed("Imported Greeting");
    TTestHost h;
    TfrmPGeneric* page = makePage(h, utils);
    // Drains the recorded calls, so the filter below sees only the calls made by the repair.
    calls();
    // answer<QDialog> takes whichever dialog opens, so the cast checks that it is the fix-encoding
    // dialog.
    answer<QDialog>([&](QDialog& d) {
        auto* dialog = qobject_cast<TfrmUtilControlFixEncoding*>(&d);
        EXPECT_NE(dialog, nullptr);
        // The scan must find exactly one script, the imported greeting.
        dialog->Scan();
        EXPECT_EQ(dialog->List()->topLevelItemCount(), 1);
        dialog->Repair();
        return int(QDialog::Accepted);
    });
    // Action_0 opens the fix-encoding dialog answered above.
    page->findChild<QPushButton*>("Action_0")->click();
    const QStringList made = calls().filter("HVT_SetScriptContent");
    // Exactly one script is written, and it is the broken one.
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(made[0].startsWith("HVT_SetScriptContent " + n(broken)));
    EXPECT_TRUE(
        HVT_GetScriptContent(broken).contains(QString::fromUtf8("Gr\u00fc\u00dfe aus der K\u00fcche")));
}
