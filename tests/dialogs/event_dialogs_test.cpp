// The event wizard, its rule dialog and the "Event Info" overview: the exact
// server calls of each confirmed wizard and none when cancelled, the cyclic
// pattern arguments, the condition rules with their live evaluation, the
// schedule groups and states, and the overview following event messages.
#include "core/snapshot_changes_reader.h"
#include "dialogs/add_event.h"
#include "dialogs/event_condition_rule.h"
#include "dialogs/event_dialogs.h"
#include "dialogs/event_rules.h"
#include "dialogs/view_event_info.h"
#include "script/add_code.h"
#include "script/code_editor.h"
#include "script/function_cache.h"
#include "script/function_parameters.h"
#include "tests/dialogs/dialogs_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTreeWidget>

namespace {

// Formats a date as day, month and year without zero padding, matching how date arguments appear
// in the recorded calls (the 5th of March gives "5 3" followed by the year).
QString dmy(const QDate& d)
{
    return QStringLiteral("%1 %2 %3").arg(d.day()).arg(d.month()).arg(d.year());
}

} // namespace

// Adds helpers that create server objects directly and that replay the server's change stream into
// the mirror.
class EventDialogsTest : public DialogsTest
{
protected:
    int variable(THVTVarType type, const QString& name)
    {
        // Created straight on the server; the mirror sees it only after open() or follow().
        const int id = HVT_CreateVariable(type);
        HVT_SetName(id, name);
        return id;
    }

    int triggerEvent(int variableID)
    {
        // A trigger event that fires on every change of variableID.
        const int id = HVT_CreateEvent(etTrigger);
        HVT_SetEventTrigger(id, evtOnChange, variableID);
        return id;
    }

    // Brings the mirror up to date with the server's change stream and hands
    // every message to `sink` too.
    void follow(const std::function<void(const THVTMessage&)>& sink = {})
    {
        // Reads the changes after position; ParseChangeRecords advances position, so the next
        // follow reads only newer records.
        const std::string records = HVT_GetSnapshotChanges(position).dump();
        for (const THVTMessage& m : ParseChangeRecords(records.data(), records.size(), &position)) {
            // The mirror takes each message before the sink does, so a sink that reads the mirror
            // sees the update already applied.
            proxy->MessageSink(m);
            if (sink)
                sink(m);
        }
        // Moves the call mark past whatever following caused, so later checks start after it.
        calls();
    }

    void openFollowing()
    {
        open();
        // Starts the change position at the snapshot's timestamp, so follow replays only what
        // happened after the snapshot.
        position = proxy->SnapshotTimestamp();
    }

    // Change-stream position; meaningful only after openFollowing.
    quint32 position = 0;
};

// ---- trigger events ------------------------------------------------------------

TEST_F(EventDialogsTest, TriggerEventWithRulesIsCreatedUnderTheRoot)
{
    const int counter = variable(vtInteger, "Counter");
    // The value 21 lets the "> 20" rule hold in the live status.
    SetValueInteger(counter, 21);
    open();
    const QDate tomorrow = QDate::currentDate().addDays(1);
    answer<TfrmAddEvent>([&](TfrmAddEvent& w) {
        EXPECT_EQ(w.CurrentPage(), TfrmAddEvent::pgType);
        EXPECT_TRUE(w.rbTrigger->isChecked());
        EXPECT_EQ(w.GetAction(), eaExecuteCode);
        w.Next();
        EXPECT_EQ(w.CurrentPage(), TfrmAddEvent::pgTrigger);
        // Next without a trigger variable stays on the page and shows the message checked below.
        w.Next(); // no variable yet
        EXPECT_EQ(TDialogScript::Texts().last(), "No variable selected");
        // The pick is queued before the click, so the fixture's SelectTree answers with Counter.
        picks.push_back(THVTID(counter));
        w.btnSelectTriggerVariable->click();
        EXPECT_EQ(w.edTriggerVariable->text(), "Counter");
        // Limit triggers are enabled for an integer variable, and choosing one shows the trigger
        // value panel.
        EXPECT_TRUE(w.rbOnLimitExceed->isEnabled());
        w.rbOnLimitExceed->setChecked(true);
        EXPECT_FALSE(w.pnlTriggerValue->isHidden());
        w.seTriggerInteger->setValue(20);
        w.chkConditions->setChecked(true);
        w.Next();
        EXPECT_EQ(w.CurrentPage(), TfrmAddEvent::pgConditions);
        // A variable rule "> 20" holds at 21; a date rule "< tomorrow" holds today.
        answer<TfrmAddEventConditionRule>([&](TfrmAddEventConditionRule& r) {
            // The comparison stays disabled until a variable is set; each Confirm with a missing
            // field shows a message and keeps the dialog open, until the third Confirm succeeds.
            EXPECT_FALSE(r.cbVariableComparison->isEnabled());
            r.Confirm();
            EXPECT_EQ(TDialogScript::Texts().last(), "VariableID must not be empty!");
            r.SetVariable(THVTID(counter));
            r.cbVariableComparison->setCurrentIndex(ecGreater);
            r.Confirm();
            EXPECT_EQ(TDialogScript::Texts().last(), "Value must not be empty!");
            r.edValue->setText("20");
            r.Confirm();
            return r.result();
        });
        // The button opens the modal rule dialog, which takes the queued handler; the second
        // handler is queued only after the first one was used.
        w.btnNewRule->click();
        answer<TfrmAddEventConditionRule>([&](TfrmAddEventConditionRule& r) {
            r.cbType->setCurrentIndex(int(TRuleKind::Date));
            r.cbDateComparison->setCurrentIndex(ecSmaller);
            r.deValue->setDate(tomorrow);
            r.Confirm();
            return r.result();
        });
        w.btnNewRule->click();
        EXPECT_EQ(w.vtRules->topLevelItemCount(), 2);
        EXPECT_EQ(w.vtRules->topLevelItem(0)->text(0), "Counter ()");
        EXPECT_EQ(w.vtRules->topLevelItem(0)->text(1), ">");
        EXPECT_EQ(w.vtRules->topLevelItem(1)->text(0), "Current Date");
        // A light green background marks a rule that holds against the mirror.
        EXPECT_EQ(w.vtRules->topLevelItem(0)->background(3).color(), QColor(0xC0, 0xFF, 0xC0));
        // Both rules hold, so the live status says the action will start.
        EXPECT_EQ(w.LiveStatusText(), "Action will start!");
        w.Next();
        EXPECT_EQ(w.CurrentPage(), TfrmAddEvent::pgAction);
        EXPECT_TRUE(w.btnOK->isVisibleTo(&w));
        EXPECT_FALSE(w.btnNext->isVisibleTo(&w));
        w.chkShowCodeEditor->setChecked(true);
        // Quotes, an escaped quote and a comma check that the script travels as one parameter,
        // unchanged.
        w.edCode->setText("echo 'it''s', \"a,b\";");
        w.Confirm();
        return w.result();
    });
    // AddEvent returns the new event's id, or 0 when the wizard is cancelled.
    const THVTID id = AddEvent(nullptr, etTrigger, 0, false);
    ASSERT_NE(id, 0);
    const QString i = n(id);
    // The exact order: create with name and parent, the condition and then its rules, the trigger,
    // its value and subsequent execution, the script, and activation last.
    EXPECT_EQ(calls(), (QStringList{"HVT_CreateEvent 0", "HVT_SetName " + i + " ",
                                    "HVT_SetParent " + i + " 0", "HVT_SetEventCondition " + i + " 0 0 0",
                                    "HVT_SetEventConditionVariableRule " + i + " 0 0 " + n(counter) + " 2 20",
                                    "HVT_SetEventConditionDateRule " + i + " 0 0 4 " + dmy(tomorrow),
                                    "HVT_SetEventTrigger " + i + " 2 " + n(counter),
                                    "HVT_SetEventTriggerValue " + i + " 20",
                                    "HVT_SetEventTriggerSubsequentExecution " + i + " true",
                                    "HVT_SetEventScript " + i + " echo 'it''s', \"a,b\";",
                                    "HVT_SetEventActive " + i + " true"}));

    // Cancelled: nothing is sent.
    answer<TfrmAddEvent>([](TfrmAddEvent&) { return int(QDialog::Rejected); });
    EXPECT_EQ(AddEvent(nullptr, etTrigger, 0, false), 0);
    EXPECT_EQ(calls(), QStringList());
}

TEST_F(EventDialogsTest, EditingATriggerEventSendsOnlyTheRuleChanges)
{
    const int lamp = variable(vtBoolean, "Lamp");
    const int level = variable(vtFloat, "Level");
    const int script = HVT_CreateScript(0);
    // Built on the server with a boolean trigger, a parent script and a condition holding two
    // variable rules and one time rule, so the wizard loads all of them.
    const int e = triggerEvent(lamp);
    HVT_SetParent(e, script);
    HVT_SetEventTriggerValue(e, true);
    HVT_SetEventCondition(e, 3, 0, eoOR);
    HVT_SetEventConditionVariableRule(e, 3, 0, level, ecSmaller, 1.5);
    HVT_SetEventConditionVariableRule(e, 3, 4, lamp, ecEqual, false);
    HVT_SetEventConditionTimeRule(e, 3, 1, ecGreater, 6, 30, 0);
    const QString i = n(e);
    open();

    // Deleting one of the two variable rules: its removal, then the rules kept.
    answer<TfrmAddEvent>([&](TfrmAddEvent& w) {
        EXPECT_EQ(w.windowTitle(), "Edit Event");
        EXPECT_EQ(w.CurrentPage(), TfrmAddEvent::pgTrigger);
        EXPECT_TRUE(w.chkActive->isVisibleTo(&w));
        EXPECT_TRUE(w.rbOnChange->isChecked());
        EXPECT_FALSE(w.rbOnLimitDrop->isEnabled()); // a boolean has no limits
        EXPECT_EQ(w.cbTriggerBoolean->currentIndex(), 1);
        EXPECT_TRUE(w.chkConditions->isChecked());
        EXPECT_EQ(w.cbOperation->currentIndex(), 1);
        EXPECT_EQ(w.GetAction(), eaStartScript);
        w.Next();
        TDialogScript::PushAnswer(QMessageBox::Yes);
        // DeleteRule asks first; the queued Yes lets it remove one of the three rules.
        w.DeleteRule(0);
        EXPECT_EQ(w.Rules().size(), 2u);
        w.Next();
        w.Confirm();
        return w.result();
    });
    EditEvent(nullptr, THVTID(e));
    // The deleted rule is sent as a variable rule with zeroed variable and comparison at its old
    // position, and the kept rules are sent again. The parent stays the script because the action
    // is starting a script.
    EXPECT_EQ(calls(), (QStringList{"HVT_SetEventTrigger " + i + " 1 " + n(lamp),
                                    "HVT_SetEventTriggerValue " + i + " true",
                                    "HVT_SetEventTriggerSubsequentExecution " + i + " false",
                                    "HVT_SetEventCondition " + i + " 3 0 1",
                                    "HVT_SetEventConditionVariableRule " + i + " 3 0 0 0 false",
                                    "HVT_SetEventConditionVariableRule " + i + " 3 4 " + n(lamp) + " 0 false",
                                    "HVT_SetEventConditionTimeRule " + i + " 3 1 2 6 30 0",
                                    "HVT_SetParent " + i + " " + n(script), "HVT_SetEventScript " + i + " ",
                                    "HVT_SetEventActive " + i + " false"}));

    // Unchecking the conditions removes the whole condition; cancel sends nothing.
    open();
    answer<TfrmAddEvent>([&](TfrmAddEvent& w) {
        // With conditions unchecked, Next skips the conditions page and goes straight to the
        // action page.
        w.chkConditions->setChecked(false);
        w.Next();
        EXPECT_EQ(w.CurrentPage(), TfrmAddEvent::pgAction);
        w.Confirm();
        return w.result();
    });
    EditEvent(nullptr, THVTID(e));
    const QStringList sent = calls();
    EXPECT_TRUE(sent.contains("HVT_SetEventCondition " + i + " 3 -1 0")) << sent.join('\n').toStdString();
    EXPECT_FALSE(sent.join('\n').contains("Rule"));
    // A rejected edit sends nothing.
    answer<TfrmAddEvent>([](TfrmAddEvent&) { return int(QDialog::Rejected); });
    EditEvent(nullptr, THVTID(e));
    EXPECT_EQ(calls(), QStringList());
}

TEST_F(EventDialogsTest, TwoConditionsAreKeptWhenTheTriggerIsEdited)
{
    const int v = variable(vtString, "Text");
    const int e = triggerEvent(v);
    // Two conditions show the complex-conditions panel, disable adding rules and make the live
    // status "-".
    HVT_SetEventCondition(e, 0, 0, eoAND);
    HVT_SetEventCondition(e, 1, 0, eoOR);
    HVT_SetEventConditionVariableRule(e, 1, 0, v, ecEqual, "x");
    open();
    answer<TfrmAddEvent>([&](TfrmAddEvent& w) {
        EXPECT_FALSE(w.pnlComplexConditions->isHidden());
        EXPECT_FALSE(w.btnNewRule->isEnabled());
        EXPECT_EQ(w.LiveStatusText(), "-");
        w.rbOnUpdate->setChecked(true);
        w.Next();
        w.Next();
        w.Confirm();
        return w.result();
    });
    EditEvent(nullptr, THVTID(e));
    const QStringList sent = calls();
    // Only the trigger is sent again; neither condition is touched.
    EXPECT_TRUE(sent.contains("HVT_SetEventTrigger " + n(e) + " 0 " + n(v)));
    EXPECT_FALSE(sent.join('\n').contains("Condition")) << sent.join('\n').toStdString();
}

// ---- device calls ------------------------------------------------------------

namespace {

THVTPHPParameterInfo param(const char* description, THVTVarType type, QStringList enumeration = {})
{
    // Aggregate of description, variable type and optional enumeration labels.
    return {QString::fromLatin1(description), type, enumeration};
}

// Function list given to SetFunctionSource, whatever the id. HVT_Hidden shows that HVT_ functions
// are left out, and AA_Off shows the sorting.
std::vector<THVTPHPFunction> deviceFunctions(THVTID)
{
    // The first parameter, InstanceID, becomes $_HVT['TARGET'] in generated code, so only the five
    // after it get edParameter widgets.
    THVTPHPFunction say{"ZZ_Say",
                        {param("InstanceID", vtInteger), param("Text", vtString), param("Level", vtFloat),
                         param("Loud", vtBoolean), param("Voice", vtInteger, {"Low", "High"}),
                         param("Count", vtInteger)},
                        param("Result", vtBoolean)};
    THVTPHPFunction kernel{"HVT_Hidden", {param("InstanceID", vtInteger)}, {}};
    THVTPHPFunction off{"AA_Off", {param("InstanceID", vtInteger)}, {}};
    return {say, kernel, off};
}

} // namespace

TEST_F(EventDialogsTest, DeviceCallsAreGeneratedAndReadBackWithSafeLiterals)
{
    const int light = HVT_CreateInstance("{C4E2A9D7-1B58-4F3E-8A06-D9B7E1C3F528}");
    const int v = variable(vtInteger, "V");
    open();
    // The source is reset at the end of the test, so other tests do not see these functions.
    TfrmAddEvent::SetFunctionSource(deviceFunctions);
    // The expected call escapes the quote and backslash of the text with backslashes, writes 2.5
    // with a dot, writes index 1 of the boolean box as false and the enumeration index as 1.
    const QString generated = "ZZ_Say($_HVT['TARGET'], 'a\"b, \\'c\\' \\\\', 2.5, false, 1, -7);";
    answer<TfrmAddEvent>([&](TfrmAddEvent& w) {
        EXPECT_EQ(w.GetAction(), eaExecuteDevice);
        EXPECT_EQ(w.DeviceFunctionNames(), (QStringList{"AA_Off", "ZZ_Say"})) << "sorted, no HVT_";
        picks.push_back(THVTID(v));
        w.btnSelectTriggerVariable->click();
        w.Next();
        w.ChooseDeviceFunction("ZZ_Say");
        EXPECT_EQ(w.pnlParameters->findChildren<QWidget*>(QRegularExpression("^edParameter")).size(), 5);
        w.pnlParameters->findChild<QLineEdit*>("edParameter1")->setText("a\"b, 'c' \\");
        // The float is typed in the current locale, so the test works with either decimal
        // separator, yet the code always gets a dot.
        w.pnlParameters->findChild<QLineEdit*>("edParameter2")->setText(QLocale().toString(2.5));
        w.pnlParameters->findChild<QComboBox*>("edParameter3")->setCurrentIndex(1);
        w.pnlParameters->findChild<QComboBox*>("edParameter4")->setCurrentIndex(1);
        w.pnlParameters->findChild<QLineEdit*>("edParameter5")->setText("x");
        w.Confirm();
        // A non-integer value blocks Confirm with this message; after it is corrected to -7,
        // Confirm succeeds.
        EXPECT_EQ(TDialogScript::Texts().last(), "'x' is not a valid integer value");
        w.pnlParameters->findChild<QLineEdit*>("edParameter5")->setText("-7");
        w.Confirm();
        EXPECT_EQ(w.GetEventScript(), generated);
        return w.result();
    });
    const THVTID id = AddEvent(nullptr, etTrigger, THVTID(light), true);
    ASSERT_NE(id, 0);
    EXPECT_TRUE(calls().contains("HVT_SetEventScript " + n(id) + " " + generated));

    // Read back: the same inputs; a call of an unknown function stays free code.
    open();
    answer<TfrmAddEvent>([&](TfrmAddEvent& w) {
        EXPECT_EQ(w.ChosenDeviceFunction(), "ZZ_Say");
        EXPECT_EQ(w.pnlParameters->findChild<QLineEdit*>("edParameter1")->text(), "a\"b, 'c' \\");
        EXPECT_EQ(w.pnlParameters->findChild<QLineEdit*>("edParameter2")->text(), QLocale().toString(2.5));
        EXPECT_EQ(w.pnlParameters->findChild<QComboBox*>("edParameter3")->currentIndex(), 1);
        EXPECT_EQ(w.pnlParameters->findChild<QComboBox*>("edParameter4")->currentIndex(), 1);
        EXPECT_EQ(w.pnlParameters->findChild<QLineEdit*>("edParameter5")->text(), "-7");
        // Three scripts that do not match a known call with literal arguments (an unknown
        // function, a variable argument, trailing code) select no function, and the script is kept
        // exactly as written.
        for (const char* other :
             {"XX_Unknown($_HVT['TARGET']);", "ZZ_Say($_HVT['TARGET'], $a, 1.0, true, 0, 1);",
              "ZZ_Say($_HVT['TARGET']);\necho 1;"}) {
            w.SetEventScript(other);
            EXPECT_EQ(w.ChosenDeviceFunction(), "") << other;
            EXPECT_EQ(w.GetEventScript(), other);
        }
        return int(QDialog::Rejected);
    });
    EditEvent(nullptr, id);
    EXPECT_EQ(calls(), QStringList());
    TfrmAddEvent::SetFunctionSource({});
}

// ---- rules ---------------------------------------------------------------------

TEST_F(EventDialogsTest, RulesEvaluateAgainstTheMirror)
{
    const int i = variable(vtInteger, "I");
    const int b = variable(vtBoolean, "B");
    const int s = variable(vtString, "S");
    SetValueInteger(i, 21);
    SetValueBoolean(b, true);
    SetValueString(s, "on");
    open();
    // A fixed moment makes the date and time rules give the same answer on every run.
    const QDateTime now(QDate(2026, 6, 15), QTime(12, 0, 0));
    auto var = [](int id, THVTEventConditionComparison c, QVariant v) {
        TEventRule r;
        r.VariableID = THVTID(id);
        r.Comparison = c;
        r.Value = v;
        return r;
    };
    auto date = [](THVTEventConditionComparison c, int d, int m, int y) {
        TEventRule r;
        r.Kind = TRuleKind::Date;
        r.Comparison = c;
        r.Date = {d, m, y};
        return r;
    };
    auto time = [](THVTEventConditionComparison c, int h, int m, int sec) {
        TEventRule r;
        r.Kind = TRuleKind::Time;
        r.Comparison = c;
        r.Time = {h, m, sec};
        return r;
    };
    struct Case
    {
        const char* why;
        TEventRule rule;
        TRuleStatus expected;
    } cases[] = {
        {"21 > 20", var(i, ecGreater, qint64(20)), TRuleStatus::Holds},
        {"21 > 21 fails", var(i, ecGreater, qint64(21)), TRuleStatus::Fails},
        {"booleans have no order", var(b, ecGreaterOrEqual, false), TRuleStatus::Fails},
        {"boolean equality", var(b, ecEqual, true), TRuleStatus::Holds},
        {"string inequality", var(s, ecNotEqual, QString("off")), TRuleStatus::Holds},
        {"strings have no order", var(s, ecSmaller, QString("zz")), TRuleStatus::Fails},
        {"a missing variable", var(60000, ecEqual, qint64(1)), TRuleStatus::Missing},
        {"date before tomorrow", date(ecSmaller, 16, 6, 2026), TRuleStatus::Holds},
        {"year decides before day", date(ecGreater, 31, 12, 2025), TRuleStatus::Holds},
        {"time by hour first", time(ecSmallerOrEqual, 11, 59, 59), TRuleStatus::Fails},
        {"time equal", time(ecEqual, 12, 0, 0), TRuleStatus::Holds},
    };
    // Variable 60000 does not exist in the mirror, so its rule reports Missing rather than Fails.
    for (const Case& c : cases)
        EXPECT_EQ(EvaluateRule(c.rule, *proxy, now), c.expected) << c.why;

    const std::vector<TEventRule> none;
    // AND over no rules is true; OR over no rules is false.
    EXPECT_TRUE(EvaluateRules(none, eoAND, *proxy, now));
    EXPECT_FALSE(EvaluateRules(none, eoOR, *proxy, now)) << "at least one of nothing";
    const std::vector<TEventRule> mixed = {var(i, ecGreater, qint64(30)), var(60000, ecEqual, qint64(1))};
    EXPECT_FALSE(EvaluateRules(mixed, eoAND, *proxy, now));
    // 21 > 30 fails, so AND is false, while the missing variable alone makes OR true.
    EXPECT_TRUE(EvaluateRules(mixed, eoOR, *proxy, now)) << "a missing variable counts as true";
    // NAND is not supported by EvaluateRules and throws.
    EXPECT_THROW(EvaluateRules(mixed, eoNAND, *proxy, now), std::runtime_error);

    // Comma or dot decimals, an empty text as 0, and both spellings of infinity; NaN is checked on
    // its own below because NaN never compares equal.
    for (auto [text, value] : std::initializer_list<std::pair<const char*, double>>{
             {"1,5", 1.5}, {"-2.25", -2.25}, {"", 0.0}, {"INF", qInf()}, {"-inf", -qInf()}})
        EXPECT_EQ(ReadFloatText(QString::fromLatin1(text)), value) << text;
    EXPECT_TRUE(qIsNaN(ReadFloatText("NaN")));
    EXPECT_THROW(ReadFloatText("1.2.3"), std::runtime_error);

    // An empty "at least one" table blocks; an inactive event says so.
    TfrmAddEvent w;
    // With the table empty, operation index 1 blocks the action, and an inactive event takes
    // precedence in the status text.
    w.chkConditions->setChecked(true);
    w.cbOperation->setCurrentIndex(1);
    EXPECT_EQ(w.LiveStatusText(), "Action is blocked.");
    w.chkActive->setChecked(false);
    EXPECT_EQ(w.LiveStatusText(), "Event is not active.");
}

TEST_F(EventDialogsTest, RuleDialogCutsComparisonsForBooleansAndStrings)
{
    const int b = variable(vtBoolean, "B");
    const int f = variable(vtFloat, "F");
    open();
    TfrmAddEventConditionRule r;
    r.SetVariable(THVTID(f));
    r.cbVariableComparison->setCurrentIndex(ecSmallerOrEqual);
    // The comma text is read as the float 2.5.
    r.edValue->setText("2,5");
    EXPECT_EQ(r.GetRule().Value, QVariant(2.5));
    // A boolean variable cuts the list to two comparisons; the old index is past the end, so the
    // index resets to 0 and the value must be chosen again.
    r.SetVariable(THVTID(b));
    EXPECT_EQ(r.cbVariableComparison->count(), 2);
    EXPECT_EQ(r.cbVariableComparison->currentIndex(), 0) << "position 5 no longer exists";
    r.Confirm();
    EXPECT_EQ(TDialogScript::Texts().last(), "Value must not be empty!");
    r.cbValueBoolean->setCurrentIndex(1);
    EXPECT_EQ(r.GetRule().Value, QVariant(true));
}

// ---- cyclic events ---------------------------------------------------------------

TEST_F(EventDialogsTest, CyclicPatternsBecomeTheirArguments)
{
    open();
    // Each case sets up the cyclic widgets and names the four date arguments it expects, then
    // loads them into a fresh dialog to check that they read back unchanged.
    struct Case
    {
        const char* why;
        std::function<void(TfrmAddEvent&)> set;
        int dateType, dateValue, dateDay, dateDayValue;
    } cases[] = {
        {"every 2 weeks on Monday and Friday",
         [](TfrmAddEvent& w) {
             w.rbDate[cdtWeek]->setChecked(true);
             w.seWeeks->setValue(2);
             // Weekday boxes 0 and 4 give day bits 1 and 16, so the expected day argument is 17.
             w.chkWeekdays[0]->setChecked(true);
             w.chkWeekdays[4]->setChecked(true);
         },
         3, 2, 17, 0},
        {"last Friday every 3 months",
         [](TfrmAddEvent& w) {
             w.rbDate[cdtMonth]->setChecked(true);
             w.cbMonthWeekday->setCurrentIndex(5);
             // The last ordinal entry is the "last" occurrence, here combined with a weekday.
             w.cbMonthOrdinal->setCurrentIndex(w.cbMonthOrdinal->count() - 1);
             w.seMonths->setValue(3);
         },
         4, 3, 16, 6},
        {"the 31st day",
         [](TfrmAddEvent& w) {
             w.rbDate[cdtMonth]->setChecked(true);
             // Ordinal index 30 gives day value 31; index 31, the last entry, gives 32.
             w.cbMonthOrdinal->setCurrentIndex(30);
         },
         4, 1, 0, 31},
        {"the last day",
         [](TfrmAddEvent& w) {
             w.rbDate[cdtMonth]->setChecked(true);
             w.cbMonthOrdinal->setCurrentIndex(31);
         },
         4, 1, 0, 32},
        {"24 December",
         [](TfrmAddEvent& w) {
             w.rbDate[cdtYear]->setChecked(true);
             w.seYearDay->setValue(24);
             // Month index 11 gives date value 12.
             w.cbYearMonth->setCurrentIndex(11);
         },
         5, 12, 0, 24},
    };
    for (const Case& c : cases) {
        TfrmAddEvent w;
        w.SetEventType(etCyclic);
        c.set(w);
        EXPECT_EQ(w.GetCyclicDateType(), c.dateType) << c.why;
        EXPECT_EQ(w.GetCyclicDateValue(), c.dateValue) << c.why;
        EXPECT_EQ(w.GetCyclicDateDay(), c.dateDay) << c.why;
        EXPECT_EQ(w.GetCyclicDateDayValue(), c.dateDayValue) << c.why;
        // Loading the arguments back shows the same pattern.
        TfrmAddEvent back;
        back.SetEventType(etCyclic);
        back.SetCyclicDateType(THVTCyclicDateType(c.dateType));
        back.SetCyclicDateValue(c.dateValue);
        back.SetCyclicDateDay(c.dateDay);
        back.SetCyclicDateDayValue(c.dateDayValue);
        EXPECT_EQ(back.GetCyclicDateValue(), c.dateValue) << c.why;
        EXPECT_EQ(back.GetCyclicDateDay(), c.dateDay) << c.why;
        EXPECT_EQ(back.GetCyclicDateDayValue(), c.dateDayValue) << c.why;
    }

    // A weekday keeps itself and offers 1..5 and "last"; the position stays.
    TfrmAddEvent w;
    // Choosing a weekday shrinks the ordinal list to six entries and keeps index 2; choosing index
    // 0 again restores all 32 entries and keeps index 5.
    w.rbDate[cdtMonth]->setChecked(true);
    w.cbMonthOrdinal->setCurrentIndex(2);
    w.cbMonthWeekday->setCurrentIndex(4); // Thursday
    EXPECT_EQ(w.cbMonthWeekday->currentIndex(), 4);
    EXPECT_EQ(w.cbMonthOrdinal->count(), 6);
    EXPECT_EQ(w.cbMonthOrdinal->itemText(5), "last");
    EXPECT_EQ(w.cbMonthOrdinal->currentIndex(), 2);
    w.cbMonthOrdinal->setCurrentIndex(5);
    w.cbMonthWeekday->setCurrentIndex(0);
    EXPECT_EQ(w.cbMonthOrdinal->count(), 32);
    EXPECT_EQ(w.cbMonthOrdinal->currentIndex(), 5) << "\"6\" exists with Day";
}

TEST_F(EventDialogsTest, CyclicEventIsCreatedAndEdited)
{
    const int script = HVT_CreateScript(0);
    open();
    const QDate today = QDate::currentDate();
    answer<TfrmAddEvent>([&](TfrmAddEvent& w) {
        // AddEvent with etCyclic opens directly on the cyclic page.
        EXPECT_EQ(w.CurrentPage(), TfrmAddEvent::pgCyclic) << "the type page is skipped";
        w.rbDate[cdtWeek]->setChecked(true);
        w.chkWeekdays[0]->setChecked(true);
        w.chkDateNoEnd->setChecked(false);
        // An end date before the start date is refused with the message below, and the page does
        // not change.
        w.deTo->setDate(today.addDays(-1));
        w.Next();
        EXPECT_EQ(TDialogScript::Texts().last(), "Start date must be same or before end date!");
        w.chkDateNoEnd->setChecked(true);
        // Checking "no end" resets the end date to a fixed value.
        EXPECT_EQ(w.deTo->date(), QDate(2038, 1, 1));
        w.rbTime[cttMinute]->setChecked(true);
        w.seMinutes->setValue(5);
        w.teFrom->setTime(QTime(6, 30, 0));
        w.Next();
        EXPECT_EQ(w.CurrentPage(), TfrmAddEvent::pgAction);
        EXPECT_EQ(w.GetAction(), eaStartScript);
        w.Confirm();
        return w.result();
    });
    const THVTID id = AddEvent(nullptr, etCyclic, THVTID(script), true);
    ASSERT_NE(id, 0);
    const QString i = n(id);
    // With no end, the date-to arguments are all 0. The weekday box 0 becomes day argument 1.
    EXPECT_EQ(calls(),
              (QStringList{"HVT_CreateEvent 1", "HVT_SetName " + i + " ",
                           "HVT_SetParent " + i + " " + n(script), "HVT_SetEventCyclic " + i + " 3 1 1 0 2 5",
                           "HVT_SetEventCyclicDateFrom " + i + " " + dmy(today),
                           "HVT_SetEventCyclicDateTo " + i + " 0 0 0",
                           "HVT_SetEventCyclicTimeFrom " + i + " 6 30 0",
                           "HVT_SetEventCyclicTimeTo " + i + " 0 0 0", "HVT_SetEventScript " + i + " ",
                           "HVT_SetEventActive " + i + " true"}));

    open();
    answer<TfrmAddEvent>([&](TfrmAddEvent& w) {
        EXPECT_EQ(w.CurrentPage(), TfrmAddEvent::pgCyclic);
        EXPECT_TRUE(w.rbDate[cdtWeek]->isChecked());
        EXPECT_TRUE(w.chkWeekdays[0]->isChecked());
        EXPECT_TRUE(w.chkDateNoEnd->isChecked());
        EXPECT_EQ(w.seMinutes->value(), 5);
        EXPECT_EQ(w.teFrom->time(), QTime(6, 30, 0));
        // Adding weekday 2 (bit 4) turns day argument 1 into 1 | 4 = 5, the only change in the
        // first call.
        w.chkWeekdays[2]->setChecked(true);
        w.Next();
        w.Confirm();
        return w.result();
    });
    EditEvent(nullptr, id);
    const QStringList sent = calls();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.first(), "HVT_SetEventCyclic " + i + " 3 1 5 0 2 5");
    EXPECT_EQ(sent.last(), "HVT_SetEventActive " + i + " true");
}

// ---- schedule events --------------------------------------------------------------

TEST_F(EventDialogsTest, ScheduleEventIsCreatedWithGroupsAndStates)
{
    open();
    answer<TfrmAddEvent>([&](TfrmAddEvent& w) {
        // The type is switched to schedule inside a wizard that AddEvent opened as a trigger.
        w.SetEventType(etSchedule);
        w.Next();
        EXPECT_EQ(w.CurrentPage(), TfrmAddEvent::pgScheduleGroups);
        EXPECT_TRUE(w.rbGroupsWeekdays->isChecked());
        w.rbGroupsEachDay->setChecked(true);
        w.Next();
        EXPECT_EQ(w.CurrentPage(), TfrmAddEvent::pgScheduleStates);
        EXPECT_TRUE(w.StateActionColumnVisible());
        // PushInput answers the name prompt; std::nullopt cancels it, so no state is added.
        TDialogScript::PushInput(QString("On"));
        w.btnAddState->click();
        TDialogScript::PushInput(std::nullopt);
        w.btnAddState->click(); // cancelled: nothing added
        w.Confirm();
        // With one state only, Confirm is refused with this message.
        EXPECT_EQ(TDialogScript::Texts().last(), "At least two (2) actions are required");
        TDialogScript::PushInput(QString("Off, 'really'"));
        w.AddState();
        // The color prompt takes "#102030", which is sent as the integer 0x102030.
        TDialogScript::PushInput(QString("#102030"));
        w.EditStateColor(1);
        TDialogScript::PushInput(QString("SetValue(1, 'x,y');"));
        w.EditStateAction(1);
        w.Confirm();
        return w.result();
    });
    const THVTID id = AddEvent(nullptr, etTrigger, 0, false);
    ASSERT_NE(id, 0);
    const QStringList made = calls();
    // The mirror is reloaded to learn the default color given to the first state, which the test
    // cannot know in advance.
    open();
    const THVTEvent* e = proxy->GetEvent(id);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->ScheduleActions.size(), 2u);
    const QString color1 = n(e->ScheduleActions[0].Color);
    const QString i = n(id);
    QStringList expected{"HVT_CreateEvent 2", "HVT_SetName " + i + " ", "HVT_SetParent " + i + " 0"};
    // Each-day grouping gives group g the single day bit 1 << g, from 1 up to 64.
    const int masks[] = {1, 2, 4, 8, 16, 32, 64};
    for (int g = 0; g < 7; ++g)
        expected << "HVT_SetEventScheduleGroup " + i + " " + n(g) + " " + n(masks[g]);
    expected << "HVT_SetEventScheduleAction " + i + " 1 On " + color1 + " "
             << "HVT_SetEventScheduleAction " + i + " 2 Off, 'really' " + n(0x102030) + " SetValue(1, 'x,y');"
             << "HVT_SetEventScript " + i + " "
             << "HVT_SetEventActive " + i + " true";
    EXPECT_EQ(made, expected);
}

TEST(ReplaceTargetID, ReplacesTheWholeIdAfterTheFirstMatchingParenthesis)
{
    const QString t = QStringLiteral("$_HVT['TARGET']");
    const struct
    {
        const char* code;
        THVTID target;
        QString expected;
    } cases[] = {
        {"A(1);", 1, "A(" + t + ");"},
        {"A(9999 /*[Hall]*/, \"a, (9999\");", 9999, "A(" + t + " /*[Hall]*/, \"a, (9999\");"},
        {"A(12345, 'it\\'s, \"q\"');", 12345, "A(" + t + ", 'it\\'s, \"q\"');"},
        {"B(7); A(1, 2);", 1, "B(7); A(" + t + ", 2);"},
        {"A(12, 1);", 1, "A(12, 1);"},       // a longer number is not the id
        {"A(123456);", 12345, "A(123456);"}, // nor is one that starts with it
        {"A($x, 5);", 5, "A($x, 5);"},       // only right after "("
        {"", 1, ""},
    };
    // Only a number that stands right after the first "(" and equals the whole target is replaced;
    // quoted text, comments, longer numbers and numbers elsewhere are kept, and an empty text
    // stays empty.
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceTargetID(QString::fromUtf8(c.code), c.target), c.expected) << c.code;
}

TEST_F(EventDialogsTest, AddCodeWritesTheTargetIntoDeviceActions)
{
    // The function cache is reset before and after, so cached functions do not carry over between
    // tests.
    TFunctionCache::instance().ResetForTests();
    const int serial = HVT_CreateInstance("{6D0A3B8E-2F41-4C9D-8E57-A1B3C5D7E902}");
    HVT_SetName(serial, "Serial");
    const int v = variable(vtInteger, "V");
    open();
    // The text holds quotes, commas and the id itself after a "(".
    const QString text = "say \"hi\", 'then' (" + n(serial) + ")";
    QString generated;
    // Turns off action-only, picks SPRT_SendText, checks that its first parameter is prefilled
    // with the target's id, enters the text and records the generated code before confirming.
    const auto addCode = [&](TfrmAddCommand& d) {
        EXPECT_EQ(d.CurrentPage(), 1) << "opens on the target's functions";
        d.chkActionOnly->setChecked(false);
        d.cbFunction->setCurrentIndex(d.cbFunction->findText("SPRT_SendText"));
        EXPECT_EQ(qobject_cast<QLineEdit*>(d.pParameters->Control(0))->text(), n(serial));
        qobject_cast<QLineEdit*>(d.pParameters->Control(1))->setText(text);
        d.Next();
        generated = d.GetCode();
        d.btnOK->click();
        return d.result();
    };
    const auto cancel = [](TfrmAddCommand& d) {
        d.btnCancel->click();
        return d.result();
    };
    // The expected code is the generated code with its leading target id replaced by
    // $_HVT['TARGET'], while the same id later inside the text is kept.
    const auto targeted = [&] {
        const QString head = "SPRT_SendText(" + n(serial);
        EXPECT_TRUE(generated.startsWith(head)) << generated.toStdString();
        return "SPRT_SendText($_HVT['TARGET']" + generated.mid(head.size());
    };

    // Schedule states: an empty action, or one naming the target, is built
    // with "Add Code"; cancelling keeps what was there.
    QString stateCode;
    // A schedule event with a device target opens with the device action; two Next calls reach the
    // states page.
    answer<TfrmAddEvent>([&](TfrmAddEvent& w) {
        EXPECT_EQ(w.GetAction(), eaExecuteDevice);
        w.Next();
        w.Next();
        EXPECT_EQ(w.CurrentPage(), TfrmAddEvent::pgScheduleStates);
        TDialogScript::PushInput(QString("On"));
        w.AddState();
        TDialogScript::PushInput(QString("Off"));
        w.AddState();
        answer<TfrmAddCommand>(addCode);
        w.EditStateAction(0);
        stateCode = targeted();
        EXPECT_EQ(w.GetScheduleActions()[0].ScriptText, stateCode);
        // Cancelling "Add Code" leaves state 0's code as it was and state 1 empty.
        answer<TfrmAddCommand>(cancel);
        w.EditStateAction(0);
        answer<TfrmAddCommand>(cancel);
        w.EditStateAction(1);
        EXPECT_EQ(TDialogScript::PendingAnswers(), 0);
        w.Confirm();
        return w.result();
    });
    const THVTID schedule = AddEvent(nullptr, etSchedule, THVTID(serial), false);
    ASSERT_NE(schedule, 0);
    const QStringList made = calls();
    open();
    const THVTEvent* e = proxy->GetEvent(schedule);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->ScheduleActions.size(), 2u);
    const QString i = n(schedule);
    // The first state is sent with the targeted code and the second with an empty action.
    EXPECT_TRUE(made.contains("HVT_SetEventScheduleAction " + i + " 1 On " + n(e->ScheduleActions[0].Color) +
                              " " + stateCode));
    EXPECT_TRUE(
        made.contains("HVT_SetEventScheduleAction " + i + " 2 Off " + n(e->ScheduleActions[1].Color) + " "));

    // The action page: the call is inserted at the caret of the free code.
    answer<TfrmAddEvent>([&](TfrmAddEvent& w) {
        picks.push_back(THVTID(v));
        w.btnSelectTriggerVariable->click();
        w.Next();
        EXPECT_TRUE(w.btnAddCode->isVisibleTo(&w));
        w.edDeviceCode->setText("$a = 1;\n");
        w.edDeviceCode->setCursorPosition(1, 0);
        answer<TfrmAddCommand>(addCode);
        w.btnAddCode->click();
        w.Confirm();
        return w.result();
    });
    const THVTID trigger = AddEvent(nullptr, etTrigger, THVTID(serial), true);
    ASSERT_NE(trigger, 0);
    EXPECT_TRUE(calls().contains("HVT_SetEventScript " + n(trigger) + " $a = 1;\n" + targeted()));
    TFunctionCache::instance().ResetForTests();
}

TEST_F(EventDialogsTest, EditingAScheduleRemovesTheDeletedStateWithItsPoints)
{
    const int e = HVT_CreateEvent(etSchedule);
    // Two groups with day masks 31 and 96, three states, and two points that point to state 2.
    HVT_SetEventScheduleGroup(e, 0, 31);
    HVT_SetEventScheduleGroup(e, 1, 96);
    HVT_SetEventScheduleAction(e, 1, "Day", 0xFFFF00, "");
    HVT_SetEventScheduleAction(e, 2, "Night", 0x000080, "");
    HVT_SetEventScheduleAction(e, 3, "Away", 0x808080, "");
    HVT_SetEventScheduleGroupPoint(e, 0, 0, 6, 0, 0, 1);
    HVT_SetEventScheduleGroupPoint(e, 0, 1, 22, 0, 0, 2);
    HVT_SetEventScheduleGroupPoint(e, 1, 5, 23, 0, 0, 2);
    const QString i = n(e);
    open();
    answer<TfrmAddEvent>([&](TfrmAddEvent& w) {
        EXPECT_EQ(w.CurrentPage(), TfrmAddEvent::pgScheduleStates);
        EXPECT_TRUE(w.rbGroupsWeekdays->isChecked());
        EXPECT_FALSE(w.rbGroupsWeekdays->isEnabled());
        // No keeps all three states; the following Yes deletes the second state, "Night".
        TDialogScript::PushAnswer(QMessageBox::No);
        w.DeleteState(1);
        EXPECT_EQ(w.GetScheduleActions().size(), 3u);
        TDialogScript::PushAnswer(QMessageBox::Yes);
        w.DeleteState(1);
        w.Confirm();
        return w.result();
    });
    EditEvent(nullptr, THVTID(e));
    // The points that pointed to the deleted state are cleared first, then state 2 is blanked, and
    // then the remaining states are sent again.
    EXPECT_EQ(calls(), (QStringList{"HVT_SetEventScheduleGroupPoint " + i + " 0 1 -1 -1 -1 0",
                                    "HVT_SetEventScheduleGroupPoint " + i + " 1 5 -1 -1 -1 0",
                                    "HVT_SetEventScheduleAction " + i + " 2  0 ",
                                    "HVT_SetEventScheduleAction " + i + " 1 Day " + n(0xFFFF00) + " ",
                                    "HVT_SetEventScheduleAction " + i + " 3 Away " + n(0x808080) + " ",
                                    "HVT_SetParent " + i + " 0", "HVT_SetEventScript " + i + " ",
                                    "HVT_SetEventActive " + i + " false"}));
}

// ---- the overview -------------------------------------------------------------------

TEST_F(EventDialogsTest, OverviewListsTimedEventsAndFollowsTheirMessages)
{
    const int v = variable(vtInteger, "V");
    // Trigger events are left out of the overview.
    triggerEvent(v); // not listed
    const int cyclic = HVT_CreateEvent(etCyclic);
    // Day mask 1 | 4 selects Monday and Wednesday, as the description below shows.
    HVT_SetEventCyclic(cyclic, cdtWeek, 2, 1 | 4, 0, cttOnce, 0);
    HVT_SetEventCyclicTimeFrom(cyclic, 6, 30, 0);
    HVT_SetEventCyclicDateFrom(cyclic, 1, 2, 2026);
    HVT_SetEventActive(cyclic, true);
    HVT_SetParent(cyclic, category("alpha"));
    const int schedule = HVT_CreateEvent(etSchedule);
    HVT_SetParent(schedule, category("beta"));
    openFollowing();

    TfrmViewEventInfo view;
    view.show();
    // Rows are ordered by target, so "alpha" comes before "beta".
    ASSERT_EQ(view.RowOrder(), (QList<THVTID>{THVTID(cyclic), THVTID(schedule)})) << "by target";
    QTreeWidgetItem* row = view.RowOf(THVTID(cyclic));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(TfrmViewEventInfo::colDescription), "Every 2 week(s) on Mon, Wed at 06:30:00");
    EXPECT_EQ(row->text(TfrmViewEventInfo::colFromDate), "01.02.2026");
    EXPECT_EQ(row->text(TfrmViewEventInfo::colToDate), "");
    EXPECT_EQ(row->text(TfrmViewEventInfo::colFromTime), "06:30:00");
    EXPECT_EQ(row->checkState(0), Qt::Checked);
    // A grey background marks an inactive event.
    EXPECT_EQ(view.RowOf(THVTID(schedule))->background(1).color(), QColor(192, 192, 192)) << "inactive";

    // Sorting: inactive first, then by target; unsortable columns say so.
    view.SortBy(TfrmViewEventInfo::colEventID);
    EXPECT_EQ(view.RowOrder(), (QList<THVTID>{THVTID(schedule), THVTID(cyclic)}));
    view.SortBy(TfrmViewEventInfo::colFromDate);
    // An unsortable column shows a message and keeps the previous sort column.
    EXPECT_EQ(TDialogScript::Texts().last(), "This column cannot be sorted");
    EXPECT_EQ(view.SortColumn(), TfrmViewEventInfo::colEventID);

    // The check box switches the event; the messages update the row.
    calls();
    // The check box sends the activation at once; after following the change stream, the grey
    // background is gone.
    view.RowOf(THVTID(schedule))->setCheckState(0, Qt::Checked);
    EXPECT_EQ(calls(), QStringList{"HVT_SetEventActive " + n(schedule) + " true"});
    follow([&](const THVTMessage& m) { view.MessageSink(m); });
    EXPECT_EQ(view.RowOf(THVTID(schedule))->background(1), QBrush());

    const int added = HVT_CreateEvent(etCyclic);
    const int trigger = HVT_CreateEvent(etTrigger);
    HVT_SetEventActive(cyclic, false);
    follow([&](const THVTMessage& m) { view.MessageSink(m); });
    // A new cyclic event gets a row and a trigger event does not; deactivation unchecks the row,
    // and deletion removes it, leaving the schedule and the new event.
    EXPECT_NE(view.RowOf(THVTID(added)), nullptr);
    EXPECT_EQ(view.RowOf(THVTID(trigger)), nullptr);
    EXPECT_EQ(view.RowOf(THVTID(cyclic))->checkState(0), Qt::Unchecked);
    HVT_DeleteEvent(cyclic);
    follow([&](const THVTMessage& m) { view.MessageSink(m); });
    EXPECT_EQ(view.RowOf(THVTID(cyclic)), nullptr);
    EXPECT_EQ(view.RowOrder().size(), 2);
}

TEST_F(EventDialogsTest, OverviewKeepsNeverRunEventsLastInBothDirections)
{
    open();
    TfrmViewEventInfo view;
    auto* tree = view.vtEvents;
    for (auto [id, next] :
         std::initializer_list<std::pair<int, qint64>>{{1, 0}, {2, 2000}, {3, 1000}, {4, 0}}) {
        // Rows are built by hand with the next-run time under Qt::UserRole + 2, where 0 means the
        // event never ran.
        auto* item = new QTreeWidgetItem(tree);
        item->setData(0, Qt::DisplayRole, id);
        item->setData(TfrmViewEventInfo::colNextRun, Qt::UserRole + 2, next);
    }
    // Ascending order puts 1000 before 2000; sorting again reverses them, but the zero rows stay
    // last, in their id order, both times.
    view.SortBy(TfrmViewEventInfo::colNextRun);
    EXPECT_EQ(view.RowOrder(), (QList<THVTID>{3, 2, 1, 4}));
    view.SortBy(TfrmViewEventInfo::colNextRun);
    EXPECT_EQ(view.RowOrder(), (QList<THVTID>{2, 3, 1, 4}));
}
