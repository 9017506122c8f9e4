// The function dialogs against the demo server, by the calls it records:
// change gateway (which parent goes when), execute instance with a function
// of each parameter type, and add code, whose output the server's php-cli
// runs. (Kept beside the function cache tests: the dialogs are its users.)
#include "config/change_gateway.h"
#include "config/execute_instance.h"
#include "core/php_code.h"
#include "script/add_code.h"
#include "script/function_cache.h"
#include "script/function_parameters.h"
#include "tests/dialogs/dialogs_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTreeWidget>

#include <map>
#include <optional>

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Module ids for HVT_CreateInstance on the demo server. Gateway instances are the parents that
// light instances connect to. Each of the other modules supplies functions with the parameter
// types used by the execute tests.
const QString kGateway = QStringLiteral("{A81C5E2F-9D46-4B3A-B7E0-2F5C8D1A6E49}");
const QString kLight = QStringLiteral("{C4E2A9D7-1B58-4F3E-8A06-D9B7E1C3F528}");
const QString kThermostat = QStringLiteral("{F2D8B4A6-3E91-4C57-9B0D-E6A1C8F4B273}");
const QString kShutter = QStringLiteral("{5B9E3C1A-8F27-4D64-A3E5-7C0B2D8F1E96}");
const QString kSerial = QStringLiteral("{6D0A3B8E-2F41-4C9D-8E57-A1B3C5D7E902}");

// Runs generated code with php-cli after a stub of `function` that prints
// its arguments as JSON; nullopt when php is not installed.
std::optional<nlohmann::json> argumentsInPhp(const QString& function, const QString& code)
{
    // An empty path means no php executable was found. Callers then skip the PHP checks.
    const QString php = QStandardPaths::findExecutable(QStringLiteral("php"));
    if (php.isEmpty())
        return std::nullopt;
    QProcess p;
    // -n ignores any php.ini. short_open_tag=1 is needed because the dialogs' code opens with a
    // bare "<?".
    p.start(php, {"-n", "-d", "short_open_tag=1"});
    // Prepends a stub function of the given name that echoes its variadic arguments as JSON, then
    // closes PHP so the generated code opens its own block. Unescaped unicode and slashes keep
    // strings byte-equal to the C++ text. Preserved zero fractions keep 0.0 distinct from 0.
    p.write(("<?php function " + function +
             "(...$a) { echo json_encode($a, JSON_UNESCAPED_UNICODE | JSON_UNESCAPED_SLASHES | "
             "JSON_PRESERVE_ZERO_FRACTION); } ?>" +
             code)
                .toUtf8());
    // Closing stdin tells php the script is complete, so it runs and exits.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    // With exceptions off, output that isn't JSON parses to a discarded value. That value is still
    // returned, so the comparison fails rather than the check being skipped.
    return nlohmann::json::parse(p.readAllStandardOutput().toStdString(), nullptr, false);
}

// A text that breaks naive quoting in every way PHP allows.
const QString kHostile = QStringLiteral("it's \"$x\" {$y} ?> \\ */ \n<b>");

// Clears the function cache and the recorded dialog message texts before each test. Each test then
// triggers its own list fetches, and TDialogScript::Texts() holds only that test's messages.
class FunctionDialogsTest : public DialogsTest
{
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        TFunctionCache::instance().ResetForTests();
        TDialogScript::Reset();
    }
    void TearDown() override
    {
        TFunctionCache::instance().ResetForTests();
        DialogsTest::TearDown();
    }

    // Creates a named instance of `module` and returns its id. The names are what the gateway
    // dialog lists and sorts by.
    int instance(const QString& module, const QString& name)
    {
        const int id = HVT_CreateInstance(module);
        HVT_SetName(id, name);
        return id;
    }

    // The gateway dialog of an instance, answered by `act` (its result).
    void changeGateway(int id, std::function<int(TfrmChangeGateway&)> act)
    {
        // The answer is registered first, because ShowChangeGateway opens the dialog and returns
        // only after `act` has run.
        answer<TfrmChangeGateway>(std::move(act));
        ShowChangeGateway(nullptr, THVTID(id));
    }
};

// Finds the row whose first column shows the instance id. Returns nullptr when that id isn't
// listed.
QTreeWidgetItem* row(TfrmChangeGateway& d, int id)
{
    for (int i = 0; i < d.lvInstances->topLevelItemCount(); ++i)
        if (d.lvInstances->topLevelItem(i)->data(0, Qt::DisplayRole).toInt() == id)
            return d.lvInstances->topLevelItem(i);
    return nullptr;
}

// Clicks OK and returns the dialog's result. It has the shape of an `act`, so it can be passed
// straight to changeGateway.
int pressOK(TfrmChangeGateway& d)
{
    d.btnOK->click();
    return d.result();
}

} // namespace

TEST_F(FunctionDialogsTest, ChangeGatewayListsCompatibleParentsAndMovesTheInstance)
{
    const int a = instance(kGateway, QStringLiteral("b gateway")),
              b = instance(kGateway, QStringLiteral("A gateway"));
    const int light = instance(kLight, QStringLiteral("Light"));
    HVT_ConnectInstance(light, a);
    open();
    // Each opening of the dialog records one compatible-modules lookup for the light's module id.
    const QString compatible = QStringLiteral("HVT_GetCompatibleModules ") + kLight;

    // Cancel, and OK on the same parent, change nothing.
    changeGateway(light, [&](TfrmChangeGateway& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Change Gateway"));
        EXPECT_EQ(d.lvInstances->topLevelItemCount(), 2);
        EXPECT_EQ(d.lvInstances->topLevelItem(0)->text(1), QStringLiteral("A gateway")); // by name, any case
        EXPECT_EQ(row(d, a)->checkState(0), Qt::Checked);
        // Column 2 counts the instances each gateway serves. Gateway a serves the light, so it
        // reads 1.
        EXPECT_EQ(row(d, a)->text(2), QStringLiteral("1 instances"));
        EXPECT_EQ(row(d, b)->text(2), QStringLiteral("0 instances"));
        row(d, b)->setCheckState(0, Qt::Checked); // checking one unchecks the other
        EXPECT_EQ(row(d, a)->checkState(0), Qt::Unchecked);
        return int(QDialog::Rejected);
    });
    // OK with the current parent still checked sends no connect or disconnect. Only the two
    // lookups are recorded.
    changeGateway(light, pressOK);
    EXPECT_EQ(calls(), (QStringList{compatible, compatible}));

    // To the other gateway: the old one served only this light and goes.
    changeGateway(light, [&](TfrmChangeGateway& d) {
        row(d, b)->setCheckState(0, Qt::Checked);
        return pressOK(d);
    });
    // The order is: disconnect, connect to the new parent, then delete the old gateway, which now
    // serves nothing.
    EXPECT_EQ(calls(),
              (QStringList{compatible, "HVT_DisconnectInstance " + n(light),
                           "HVT_ConnectInstance " + n(light) + " " + n(b), "HVT_DeleteInstance " + n(a)}));

    // A splitter's dialog is about its interface.
    TfrmChangeGateway d;
    // Opened on a gateway rather than on the light, the dialog carries a different title.
    d.OpenObject(THVTID(b));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Configure Interface"));
}

// Each case builds a fresh old and new gateway plus a light. The old parent is deleted only when
// nothing but status variables (ident "RSSI") is left under it. That variable is deleted first.
TEST_F(FunctionDialogsTest, ChangeGatewayKeepsAParentThatIsStillUsed)
{
    struct Case
    {
        const char* why;
        std::function<void(int oldParent)> prepare;
        bool uncheckAll;
        bool deleted;
    };
    // Captured by reference, so the expected calls can name the variable that a case creates.
    int statusVariable = 0;
    const Case cases[] = {
        {"serves another instance", [&](int p) { HVT_ConnectInstance(instance(kLight, "Other"), p); }, false,
         false},
        {"holds a plain variable",
         [&](int p) {
             const int v = HVT_CreateVariable(vtBoolean);
             HVT_SetParent(v, p);
         },
         false, false},
        {"holds only status variables",
         [&](int p) {
             statusVariable = HVT_CreateVariable(vtInteger);
             // The ident is set through a raw RPC call; the expected calls treat an "RSSI"
             // variable as a status variable.
             CallRPC(QStringLiteral("HVT_SetIdent"), json::array({statusVariable, "RSSI"}));
             HVT_SetParent(statusVariable, p);
         },
         false, true},
        {"unchecking all disconnects; the parent still serves another",
         [&](int p) { HVT_ConnectInstance(instance(kLight, "Other"), p); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const int oldParent = instance(kGateway, QStringLiteral("Old")), other = instance(kGateway, "New");
        const int light = instance(kLight, QStringLiteral("Light"));
        HVT_ConnectInstance(light, oldParent);
        c.prepare(oldParent);
        open();
        changeGateway(light, [&](TfrmChangeGateway& d) {
            // CheckOnly(0) leaves every row unchecked, so the light is only disconnected and no
            // connect call is expected.
            d.CheckOnly(c.uncheckAll ? 0 : THVTID(other));
            return pressOK(d);
        });
        QStringList expected{QStringLiteral("HVT_GetCompatibleModules ") + kLight,
                             "HVT_DisconnectInstance " + n(light)};
        if (!c.uncheckAll)
            expected << "HVT_ConnectInstance " + n(light) + " " + n(other);
        // A status variable is deleted before the parent that holds it.
        if (c.deleted)
            expected << "HVT_DeleteVariable " + n(statusVariable) << "HVT_DeleteInstance " + n(oldParent);
        EXPECT_EQ(calls(), expected);
    }
}

TEST_F(FunctionDialogsTest, ChangeGatewayNewParent)
{
    const int old = instance(kGateway, QStringLiteral("Old"));
    const int light = instance(kLight, QStringLiteral("Light"));
    HVT_ConnectInstance(light, old);
    open();
    // Created before the dialog opens and its calls dropped, so only the dialog's own calls are
    // checked. SetResult makes the stubbed add-instance view return this id when New is clicked.
    const int created = instance(kGateway, QStringLiteral("Created")); // what the add dialog makes
    calls();
    main.SetResult(QStringLiteral("CreateAddInstanceView"), created);
    changeGateway(light, [&](TfrmChangeGateway& d) {
        d.btnNew->click();
        EXPECT_EQ(d.CheckedID(), created);
        EXPECT_EQ(row(d, old)->checkState(0), Qt::Unchecked);
        return pressOK(d);
    });
    // The add-instance view is asked for with parent 0 and the light's module id.
    EXPECT_EQ(main.Texts().last(), "CreateAddInstanceView 0 " + kLight);
    EXPECT_EQ(calls(), (QStringList{QStringLiteral("HVT_GetCompatibleModules ") + kLight,
                                    "HVT_DisconnectInstance " + n(light),
                                    "HVT_ConnectInstance " + n(light) + " " + n(created),
                                    "HVT_DeleteInstance " + n(old)}));
}

namespace {

// One run of the execute dialog. `module` is a key into the test's id map. `arguments` and `inPhp`
// are what the generated code and PHP must show for the chosen values.
struct ExecuteCase
{
    QString module;
    QString function;
    std::function<void(TFunctionParameters&)> fill; // leaves the controls untouched when empty
    QString arguments;                              // after the instance id
    std::string inPhp;                              // the arguments after the id as PHP sees them
};

// Assumes the control in that row is a QLineEdit.
void setText(TFunctionParameters& p, int row, const QString& text)
{
    qobject_cast<QLineEdit*>(p.Control(row))->setText(text);
}

} // namespace

TEST_F(FunctionDialogsTest, ExecuteInstanceWithEachParameterType)
{
    // `choose(i)` picks entry i of the first parameter's combo box. `type` writes text into the
    // first parameter's line edit. In this dialog the instance id has no row, so row 0 is the
    // first argument after it.
    auto choose = [](int index) {
        return [index](TFunctionParameters& p) {
            qobject_cast<QComboBox*>(p.Control(0))->setCurrentIndex(index);
        };
    };
    auto type = [](const QString& text) { return [text](TFunctionParameters& p) { setText(p, 0, text); }; };
    // Untouched controls give true, 0, 0.0 and '' for boolean, integer, float and string
    // parameters. The hostile text must appear as hvt::php::Literal renders it, and PHP must read
    // back the original.
    const ExecuteCase cases[] = {
        {"light", "DLT_SwitchMode", {}, ", true", "[true]"},
        {"light", "DLT_SwitchMode", choose(1), ", false", "[false]"},
        {"light", "DLT_SetIntensity", {}, ", 0", "[0]"},
        {"light", "DLT_SetIntensity", type("-42"), ", -42", "[-42]"},
        {"thermostat", "DTH_SetMode", choose(2), ", 2", "[2]"},
        {"thermostat", "DTH_SetSetpoint", {}, ", 0.0", "[0.0]"},
        {"thermostat", "DTH_SetSetpoint", type("21.5"), ", 21.5", "[21.5]"},
        {"serial", "SPRT_SendText", {}, ", ''", "[\"\"]"},
        {"serial", "SPRT_SendText", type(kHostile), ", " + hvt::php::Literal(kHostile),
         nlohmann::json::array({kHostile.toStdString()}).dump()},
        {"shutter", "DSH_MoveUp", {}, "", "[]"},
    };
    std::map<QString, int> ids{{"light", instance(kLight, "Light")},
                               {"thermostat", instance(kThermostat, "Thermostat")},
                               {"serial", instance(kSerial, "Serial")},
                               {"shutter", instance(kShutter, "Shutter")}};
    open();
    for (const ExecuteCase& c : cases) {
        SCOPED_TRACE((c.function + c.arguments).toStdString());
        const int id = ids[c.module];
        // Returns Rejected after clicking Execute, so the script is sent by the button and not by
        // accepting the dialog.
        answer<TfrmViewExecuteInstance>([&](TfrmViewExecuteInstance& d) {
            d.cbFunction->setCurrentIndex(d.cbFunction->findText(c.function));
            if (c.fill)
                c.fill(*d.pParameters);
            d.btnExecute->click();
            return int(QDialog::Rejected);
        });
        ShowExecuteInstance(nullptr, THVTID(id));
        // The expected code is "<?", CRLF, then the call. For an instance id of 12 and the -42
        // case this gives "<?\r\nDLT_SetIntensity(12, -42);".
        const QString code = QStringLiteral("<?\r\n%1(%2%3);").arg(c.function, n(id), c.arguments);
        const QStringList got = calls();
        ASSERT_GE(got.size(), 2);
        EXPECT_TRUE(got[0] == "HVT_GetFunctionList " + n(id));
        // Checked with contains, so other calls may come between the list call and the script run.
        EXPECT_TRUE(got.contains("HVT_RunScriptTextWait " + code)) << got.join('\n').toStdString();
        // What PHP makes of it: the values as chosen.
        if (auto args = argumentsInPhp(c.function, code)) {
            nlohmann::json expected = nlohmann::json::parse(c.inPhp);
            // inPhp holds only the arguments after the id, so the instance id is put in front of
            // it.
            expected.insert(expected.begin(), id);
            EXPECT_EQ(*args, expected);
        }
    }
}

TEST_F(FunctionDialogsTest, ExecuteInstanceParametersAndCancel)
{
    const int shutter = instance(kShutter, QStringLiteral("Shutter"));
    open();
    // Only the instance id: no rows, the id the only argument; action
    // functions only; cancelling sends nothing.
    answer<TfrmViewExecuteInstance>([&](TfrmViewExecuteInstance& d) {
        QStringList listed;
        for (int i = 0; i < d.cbFunction->count(); ++i)
            listed << d.cbFunction->itemText(i);
        // Only the shutter's action functions are offered, in alphabetical order.
        EXPECT_EQ(listed, (QStringList{"DSH_MoveDown", "DSH_MoveUp", "DSH_SetPosition", "DSH_Stop"}));
        d.cbFunction->setCurrentText(QStringLiteral("DSH_Stop"));
        EXPECT_EQ(d.pParameters->RowCount(), 0);
        EXPECT_EQ(d.GenerateCode(), "<?\r\nDSH_Stop(" + n(shutter) + ");");
        d.SetCodeVisible(true);
        // The code view shows the generated text with LF line ends instead of CRLF.
        EXPECT_EQ(d.mCode->toPlainText(), d.GenerateCode().replace("\r\n", "\n"));
        return int(QDialog::Rejected);
    });
    ShowExecuteInstance(nullptr, THVTID(shutter));
    for (const QString& c : calls())
        EXPECT_FALSE(c.startsWith(QStringLiteral("HVT_RunScript"))) << c.toStdString();

    // A text that does not convert is reported and nothing is sent.
    const int light = instance(kLight, QStringLiteral("Light"));
    calls();
    // Clears the earlier messages so Texts() holds only this dialog's report.
    TDialogScript::Reset();
    answer<TfrmViewExecuteInstance>([&](TfrmViewExecuteInstance& d) {
        d.cbFunction->setCurrentText(QStringLiteral("DLT_SetIntensity"));
        setText(*d.pParameters, 0, QStringLiteral("abc"));
        d.btnExecute->click();
        return int(QDialog::Rejected);
    });
    ShowExecuteInstance(nullptr, THVTID(light));
    // The conversion failure is reported with the text as typed, and the dialog stays open until
    // it is answered.
    EXPECT_EQ(TDialogScript::Texts(), QStringList{QStringLiteral("'abc' is not a valid integer value")});
    for (const QString& c : calls())
        EXPECT_FALSE(c.startsWith(QStringLiteral("HVT_RunScript"))) << c.toStdString();
}

TEST_F(FunctionDialogsTest, AddCodeBuildsACallThatPhpRuns)
{
    // A name that would end the location comment early.
    const int light = instance(kLight, QStringLiteral("Light */ echo 'x'; /*"));
    const int serial = instance(kSerial, QStringLiteral("Serial"));
    open();

    TfrmAddCommand d;
    EXPECT_EQ(d.CurrentPage(), 0);
    // Next on the device page with no device chosen throws.
    EXPECT_THROW(d.Next(), std::runtime_error); // "No device selected!"
    d.SetDevice(THVTID(light));
    EXPECT_EQ(d.CurrentPage(), 1);
    // Three calls are recorded. The first two are the cache's refresh of the whole server's list
    // (parameter 0) and its detail fetch. The third is the light's own function list.
    const QStringList listed = calls(); // the instance's functions are cached by then
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(listed[0], QStringLiteral("HVT_GetFunctionList 0"));
    EXPECT_TRUE(listed[1].startsWith(QStringLiteral("HVT_GetFunctions ")));
    EXPECT_EQ(listed[2], "HVT_GetFunctionList " + n(light));
    EXPECT_THROW(d.Next(), std::runtime_error); // "Please select function first!"
    d.cbFunction->setCurrentText(QStringLiteral("DLT_SetIntensity"));
    ASSERT_EQ(d.pParameters->RowCount(), 2);
    // In this dialog the instance id is parameter row 0, prefilled with the chosen device.
    EXPECT_EQ(qobject_cast<QLineEdit*>(d.pParameters->Control(0))->text(), n(light)); // prefilled
    setText(*d.pParameters, 1, QStringLiteral("7"));
    d.Next();
    EXPECT_EQ(d.CurrentPage(), 2);
    const QString location = proxy->GetLocation(THVTID(light)).replace("*/", "* /");
    EXPECT_EQ(d.GetCode(), "DLT_SetIntensity(" + n(light) + " /*[" + location + "]*/, 7);");
    const QString lightCode = d.GetCode();
    // The code view puts "<?" and a blank line before the call.
    EXPECT_EQ(d.mCode->toPlainText(), "<?\n\n" + d.GetCode()); // the view shows lines

    // All functions: a hostile text for another instance picked with the
    // "Select" button of its InstanceID row.
    d.Back();
    // Two steps back from the code page return to the device page, where the all-functions choice
    // is made before going forward again.
    d.Back();
    d.rbAllFunctions->setChecked(true);
    d.Next();
    d.cbFunction->setCurrentText(QStringLiteral("SPRT_SendText"));
    // Queues the id that the picker opened by Select returns. `offered` records the id the picker
    // was started at.
    picks.push_back(THVTID(serial));
    d.pParameters->findChild<QPushButton*>(QStringLiteral("btnSelect"))->click();
    EXPECT_EQ(offered.back(), light); // the picker starts at the typed id
    setText(*d.pParameters, 1, kHostile);
    d.Next();
    const QString code = d.GetCode();
    // Runs the whole view text, so the "<?" header the view adds is part of what PHP parses.
    const auto args = argumentsInPhp(QStringLiteral("SPRT_SendText"), d.mCode->toPlainText());
    // Everything from here on needs php-cli, so the test is skipped when it is missing.
    if (!args)
        GTEST_SKIP() << "php-cli is not installed";
    EXPECT_EQ(*args, nlohmann::json::array({serial, kHostile.toStdString()})) << code.toStdString();
    // The first call's location comment stays a comment too.
    d.Back();
    d.cbFunction->setCurrentText(QStringLiteral("DLT_SetIntensity"));
    // The light call saved earlier still runs with only the id and 7 as arguments. The hostile
    // name stayed inside its comment.
    EXPECT_EQ(argumentsInPhp(QStringLiteral("DLT_SetIntensity"), "<? " + lightCode),
              nlohmann::json::array({light, 7}));
    // Read back, the call's arguments are what was chosen.
    const auto read = hvt::php::FindCalls("<?" + code, u"SPRT_SendText");
    // Parsing the generated code back finds exactly one SPRT_SendText call. Its second argument
    // decodes to the original text.
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].Arguments[1].Value.toString(), kHostile);
}

TEST_F(FunctionDialogsTest, AddCodeCancelSendsNothingAfterTheLists)
{
    const int light = instance(kLight, QStringLiteral("Light"));
    open();
    // Cancel is clicked after a function is chosen, so the dialog returns Rejected.
    answer<TfrmAddCommand>([&](TfrmAddCommand& d) {
        d.SetDevice(THVTID(light));
        d.cbFunction->setCurrentText(QStringLiteral("DLT_SwitchMode"));
        d.btnCancel->click();
        return d.result();
    });
    TfrmAddCommand d;
    EXPECT_EQ(ExecModal(d), int(QDialog::Rejected));
    const QStringList got = calls();
    // Only the three list calls are recorded. Choosing a function and cancelling sends nothing to
    // run.
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0], QStringLiteral("HVT_GetFunctionList 0"));
    EXPECT_EQ(got[2], "HVT_GetFunctionList " + n(light));
}
