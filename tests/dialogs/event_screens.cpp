// Shows every page of the event wizard, the rule dialog, the event overview
// and the code editor with its completion list open against a running
// server (best one started with --demo), and saves a picture of the screen
// with each (run under Xvfb with ImageMagick's import):
//
//   event_screens HOST PORT OUTDIR
#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "core/rpc_calls.h"
#include "dialogs/add_event.h"
#include "dialogs/event_condition_rule.h"
#include "dialogs/view_event_info.h"
#include "script/code_editor.h"
#include "script/function_cache.h"
#include "tests/support/screen_shots.h"
#include "viewkit/console_context.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// Walks through the event wizard, the rule dialog, the event overview and the code editor, putting
// each into a fixed state and handing it to shoot for a capture. gOut is shared by every capture
// and is filled by ConnectAndLoad, so it must succeed before any dialog is built.
QString gOut;

// Waits 400 ms by default so the window finishes drawing before the next step.
void settle(int ms = 400)
{
    hvt::screens::Settle(ms);
}

// Settles once after showing and again after prepare, so anything prepare opens, such as a popup,
// is drawn before Capture runs.
void shoot(QWidget& w, const QString& name, const std::function<void()>& prepare = {})
{
    w.move(40, 40);
    w.show();
    settle();
    if (prepare)
        prepare();
    settle();
    hvt::screens::Capture(w, gOut, name, {400, 300});
}

// Returns the first id in list order whose value type matches, skipping ids with no variable, and
// 0 when none matches.
THVTID firstVariable(const THVTSOAPProxy& proxy, THVTVarType type)
{
    for (THVTID id : proxy.GetVariableList())
        if (const THVTVariable* v = proxy.GetVariable(id); v && v->VariableValue.ValueType == type)
            return id;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    THVTSOAPProxy proxy;
    // Exit code 2 marks a failed connect or load; no capture is attempted.
    if (!hvt::screens::ConnectAndLoad(argc, argv, "event_screens", proxy, gOut))
        return 2;
    // Prefers a float variable and falls back to an integer one; if neither exists, number is 0.
    const THVTID number =
        firstVariable(proxy, vtFloat) ? firstVariable(proxy, vtFloat) : firstVariable(proxy, vtInteger);

    {
        TfrmAddEvent w;
        shoot(w, QStringLiteral("event-1-type"));
        w.SetTriggerVariable(number);
        // The options set after Next shape the trigger page that is captured next.
        w.Next();
        w.rbOnLimitExceed->setChecked(true);
        w.chkConditions->setChecked(true);
        shoot(w, QStringLiteral("event-2-trigger"));
        TEventRule r;
        r.VariableID = number;
        r.Comparison = ecGreater;
        r.Value = 20.0;
        TEventRule d;
        d.Kind = TRuleKind::Time;
        d.Comparison = ecSmaller;
        d.Time = {22, 0, 0};
        THVTEventCondition c;
        // Packs the rule "variable greater than 20" and the time rule "before 22:00" into the
        // single condition c.
        StoreRules({r, d}, c);
        w.SetEventConditions({c});
        w.Next();
        shoot(w, QStringLiteral("event-3-conditions"));
        w.Next();
        w.chkShowCodeEditor->setChecked(true);
        w.cbTemplate->setCurrentIndex(1);
        shoot(w, QStringLiteral("event-4-action"));
        w.hide();
    }
    {
        TfrmAddEvent w;
        w.SetEventType(etCyclic);
        w.Next();
        w.rbDate[cdtMonth]->setChecked(true);
        w.cbMonthWeekday->setCurrentIndex(5);
        w.rbTime[cttMinute]->setChecked(true);
        w.seMinutes->setValue(5);
        shoot(w, QStringLiteral("event-5-cyclic"));
        w.hide();
    }
    {
        TfrmAddEvent w;
        w.SetEventType(etSchedule);
        w.Next();
        shoot(w, QStringLiteral("event-6-schedule-groups"));
        // Each entry gives an id, a name, a colour and script code; only the second has code.
        w.SetScheduleActions(
            {{1, QStringLiteral("Comfort"), 0xFF8000, QString()},
             {2, QStringLiteral("Night"), 0x203080, QStringLiteral("SetValue(12, false);")}});
        w.Next();
        shoot(w, QStringLiteral("event-7-schedule-states"));
        w.hide();
    }
    {
        TfrmAddEventConditionRule r;
        r.SetVariable(number);
        // The value is typed as text, with a comma, just as a user would enter it.
        r.edValue->setText(QStringLiteral("20,5"));
        shoot(r, QStringLiteral("event-8-rule"));
        r.hide();
    }
    {
        TfrmViewEventInfo v;
        v.resize(1100, 400);
        shoot(v, QStringLiteral("event-9-overview"));
        v.hide();
    }
    {
        TCodeEditor e;
        e.resize(700, 420);
        e.setText(QStringLiteral("<?php\n// Switch the lamp\nif ($_HVT['VALUE'] > 20) {\n    SetValue(12, "
                                 "'on');\n}\n$x = array_c"));
        e.SetCompletionProvider([] {
            return TFunctionCache::SuperGlobals() +
                   QStringList{
                       QStringLiteral("array_chunk(array: Array, size: Integer, preserve_keys: Boolean): "
                                      "Array"),
                       QStringLiteral("array_combine(keys: Array, values: Array): Array")};
        });
        e.SetErrorLine(3);
        shoot(e, QStringLiteral("code-editor-completion"), [&] {
            e.setCursorPosition(5, 12);
            e.ShowCompletion();
        });
    }
    // Reached only after every capture has been taken.
    return 0;
}
