/*
 * Runs the event wizard TfrmAddEvent for a new or an existing event, and once the wizard is
 * accepted sends its contents to the server through the HVT_ calls. AddEvent creates the event,
 * then sends its name, parent, single condition with its rules, type-specific settings and script,
 * and activates it last. EditEvent fills the wizard from a copy of the mirror's record, and after
 * acceptance sends the type-specific settings, the removal of dropped schedule actions and rules,
 * the condition, and finally the parent, script and active flag. RegisterEventDialogs installs
 * both operations in TMainExtensions and adds the Event Info view to the view registry.
 */
#include "dialogs/event_dialogs.h"

#include "core/hvt_soap_proxy.h"
#include "core/rpc_calls.h"
#include "dialogs/add_event.h"
#include "dialogs/event_rules.h"
#include "dialogs/view_event_info.h"
#include "viewkit/console_context.h"
#include "viewkit/main_extensions.h"
#include "viewkit/message_dlg.h"
#include "viewkit/view_registry.h"

#include <QApplication>
#include <QCoreApplication>

#include <algorithm>
#include <stdexcept>

namespace {

// Only rules of the given kind are sent. Callers loop over the three kinds, so all variable rules
// go out before date rules, and date rules before time rules. Each rule is written under its own
// r.ID within conditionID.
void sendRules(THVTID id, int conditionID, const std::vector<TEventRule>& rules, TRuleKind kind)
{
    for (const TEventRule& r : rules) {
        if (r.Kind != kind)
            continue;
        switch (kind) {
        case TRuleKind::Variable:
            HVT_SetEventConditionVariableRule(id, conditionID, r.ID, r.VariableID, r.Comparison,
                                              VariantToJson(r.Value));
            break;
        case TRuleKind::Date:
            HVT_SetEventConditionDateRule(id, conditionID, r.ID, r.Comparison, r.Date.Day, r.Date.Month,
                                          r.Date.Year);
            break;
        case TRuleKind::Time:
            HVT_SetEventConditionTimeRule(id, conditionID, r.ID, r.Comparison, r.Time.Hour, r.Time.Minute,
                                          r.Time.Second);
            break;
        }
    }
}

// The trigger type and variable are sent before the value and the subsequent-execution flag.
void sendTrigger(THVTID id, const TfrmAddEvent& w)
{
    HVT_SetEventTrigger(id, w.GetTriggerType(), w.GetTriggerVariable());
    HVT_SetEventTriggerValue(id, VariantToJson(w.GetTriggerValue()));
    HVT_SetEventTriggerSubsequentExecution(id, w.GetTriggerSubsequentExecution());
}

// The cyclic type and values go first, then the date range and the time range, each split into its
// parts.
void sendCyclic(THVTID id, const TfrmAddEvent& w)
{
    HVT_SetEventCyclic(id, w.GetCyclicDateType(), w.GetCyclicDateValue(), w.GetCyclicDateDay(),
                       w.GetCyclicDateDayValue(), w.GetCyclicTimeType(), w.GetCyclicTimeValue());
    const THVTEventDate from = w.GetCyclicDateFrom();
    HVT_SetEventCyclicDateFrom(id, from.Day, from.Month, from.Year);
    const THVTEventDate to = w.GetCyclicDateTo();
    HVT_SetEventCyclicDateTo(id, to.Day, to.Month, to.Year);
    const THVTEventTime tFrom = w.GetCyclicTimeFrom();
    HVT_SetEventCyclicTimeFrom(id, tFrom.Hour, tFrom.Minute, tFrom.Second);
    const THVTEventTime tTo = w.GetCyclicTimeTo();
    HVT_SetEventCyclicTimeTo(id, tTo.Hour, tTo.Minute, tTo.Second);
}

// Sends every action the wizard holds, whether new or kept, under its own id.
void sendScheduleActions(THVTID id, const TfrmAddEvent& w)
{
    for (const THVTEventAction& a : w.GetScheduleActions())
        HVT_SetEventScheduleAction(id, a.ID, a.Name, a.Color, a.ScriptText);
}

// Falls back to the active window, which may itself be null.
QWidget* dialogParent(QWidget* parent)
{
    return parent ? parent : QApplication::activeWindow();
}

} // namespace

THVTID AddEvent(QWidget* parent, THVTEventType eventType, THVTID scriptID, bool skipPage)
{
    // false opens the wizard for a new event; EditEvent passes true.
    TfrmAddEvent w(false, dialogParent(parent));
    w.SetEventType(eventType);
    w.SetEventTarget(scriptID);
    // Next moves past the first page when the caller asks to skip it.
    if (skipPage)
        w.Next();
    // A cancelled wizard returns 0 before any server call, so no event is created.
    if (ExecModal(w) != QDialog::Accepted)
        return 0;

    const THVTEventType type = w.GetEventType();
    const THVTID id = THVTID(HVT_CreateEvent(type));
    HVT_SetName(id, QString());
    HVT_SetParent(id, w.GetEventTarget());
    const std::vector<THVTEventCondition> conditions = w.GetEventConditions();
    // Only exactly one condition is sent, with condition id 0 and parent 0; with none, or with
    // several, no condition call is made.
    if (conditions.size() == 1) {
        const THVTEventCondition& c = conditions.front();
        HVT_SetEventCondition(id, 0, 0, c.Operation);
        const std::vector<TEventRule> rules = RulesOfCondition(c);
        for (TRuleKind kind : {TRuleKind::Variable, TRuleKind::Date, TRuleKind::Time})
            sendRules(id, 0, rules, kind);
    }
    switch (type) {
    case etTrigger:
        sendTrigger(id, w);
        break;
    case etCyclic:
        sendCyclic(id, w);
        break;
    case etSchedule:
        for (const THVTEventGroup& g : w.GetScheduleGroups())
            HVT_SetEventScheduleGroup(id, g.ID, g.Days);
        sendScheduleActions(id, w);
        break;
    }
    HVT_SetEventScript(id, w.GetEventScript());
    // Activation is sent last, after every setting has been written.
    HVT_SetEventActive(id, true);
    return id;
}

void EditEvent(QWidget* parent, THVTID eventID)
{
    const THVTSOAPProxy* proxy = HVTProxy();
    const THVTEvent* e = proxy ? proxy->GetEvent(eventID) : nullptr;
    const THVTObject* o = proxy ? proxy->GetObject(eventID) : nullptr;
    // Both the event record and the object are needed: only the object supplies ParentID.
    if (!e || !o)
        throw std::runtime_error(TfrmAddEvent::tr("Event #%1 does not exist").arg(eventID).toStdString());
    // A copy: the mirror may change while the wizard is open.
    const THVTEvent old = *e;

    TfrmAddEvent w(true, dialogParent(parent));
    w.SetEventActive(old.EventActive);
    w.SetEventType(old.EventType);
    w.SetEventTarget(o->ParentID);
    w.SetEventScript(old.EventScript);
    w.SetEventConditions(old.EventConditions);
    // The first Next follows the common settings; schedule events take one more Next further on.
    w.Next();
    switch (old.EventType) {
    case etCyclic:
        w.SetCyclicDateType(old.CyclicDateType);
        w.SetCyclicDateFrom(old.CyclicDateFrom);
        w.SetCyclicDateTo(old.CyclicDateTo);
        w.SetCyclicDateValue(old.CyclicDateValue);
        w.SetCyclicDateDay(old.CyclicDateDay);
        w.SetCyclicDateDayValue(old.CyclicDateDayValue);
        w.SetCyclicTimeType(old.CyclicTimeType);
        w.SetCyclicTimeFrom(old.CyclicTimeFrom);
        w.SetCyclicTimeTo(old.CyclicTimeTo);
        w.SetCyclicTimeValue(old.CyclicTimeValue);
        break;
    case etSchedule:
        w.SetScheduleGroups(old.ScheduleGroups);
        w.SetScheduleActions(old.ScheduleActions);
        w.Next();
        break;
    case etTrigger:
        w.SetTriggerVariable(old.TriggerVariableID);
        w.SetTriggerType(old.TriggerType);
        w.SetTriggerValue(old.TriggerValue);
        w.SetTriggerSubsequentExecution(old.TriggerSubsequentExecution);
        break;
    }
    if (ExecModal(w) != QDialog::Accepted)
        return;

    switch (old.EventType) {
    case etTrigger:
        sendTrigger(eventID, w);
        break;
    case etCyclic:
        sendCyclic(eventID, w);
        break;
    case etSchedule: {
        // Points that use a removed state go first: the server keeps no
        // point without its action.
        const std::vector<THVTEventAction> states = w.GetScheduleActions();
        for (const THVTEventAction& a : old.ScheduleActions) {
            const bool kept = std::any_of(states.begin(), states.end(),
                                          [&](const THVTEventAction& s) { return s.ID == a.ID; });
            if (kept)
                continue;
            // Each point of every old group whose ActionID is a dropped action is sent with -1
            // values and 0.
            for (const THVTEventGroup& g : old.ScheduleGroups)
                for (const THVTEventPoint& p : g.Points)
                    if (p.ActionID == a.ID)
                        HVT_SetEventScheduleGroupPoint(eventID, g.ID, p.ID, -1, -1, -1, 0);
            // The dropped action itself is then sent with an empty name, color 0 and an empty
            // script.
            HVT_SetEventScheduleAction(eventID, a.ID, QString(), 0, QString());
        }
        sendScheduleActions(eventID, w);
        break;
    }
    }

    const std::vector<THVTEventCondition>& before = old.EventConditions;
    const std::vector<THVTEventCondition> after = w.GetEventConditions();
    // Only three cases change the condition. One condition before and none after sends the old id
    // with parent -1 and operation 0. One after, with at most one before, rewrites the condition
    // and its rules. Any case with several conditions sends no condition call.
    if (before.size() == 1 && after.empty()) {
        HVT_SetEventCondition(eventID, before.front().ID, -1, 0);
    } else if (after.size() == 1 && before.size() <= 1) {
        const THVTEventCondition& c = after.front();
        HVT_SetEventCondition(eventID, c.ID, c.ParentID, c.Operation);
        const std::vector<TEventRule> rules = RulesOfCondition(c);
        const std::vector<TEventRule> oldRules =
            before.size() == 1 ? RulesOfCondition(before.front()) : std::vector<TEventRule>();
        for (TRuleKind kind : {TRuleKind::Variable, TRuleKind::Date, TRuleKind::Time}) {
            for (const TEventRule& r : oldRules) {
                if (r.Kind != kind)
                    continue;
                // Rules match by kind and ID. For example, an old date rule 2 that is absent from
                // the new list is sent with comparison 0 and -1 for day, month and year.
                const bool kept = std::any_of(rules.begin(), rules.end(), [&](const TEventRule& n) {
                    return n.Kind == kind && n.ID == r.ID;
                });
                if (kept)
                    continue;
                // Dropped rules are addressed under the old condition's id, not the new one.
                const int cid = before.front().ID;
                switch (kind) {
                case TRuleKind::Variable:
                    HVT_SetEventConditionVariableRule(eventID, cid, r.ID, 0, 0, false);
                    break;
                case TRuleKind::Date:
                    HVT_SetEventConditionDateRule(eventID, cid, r.ID, 0, -1, -1, -1);
                    break;
                case TRuleKind::Time:
                    HVT_SetEventConditionTimeRule(eventID, cid, r.ID, 0, -1, -1, -1);
                    break;
                }
            }
            // Within each kind, the drops are sent before the new rules.
            sendRules(eventID, c.ID, rules, kind);
        }
    }
    // Parent, script and active flag are sent for every event type, after everything else.
    HVT_SetParent(eventID, w.GetEventTarget());
    HVT_SetEventScript(eventID, w.GetEventScript());
    HVT_SetEventActive(eventID, w.GetEventActive());
}

void RegisterEventDialogs()
{
    TMainExtensions& ext = TMainExtensions::instance();
    ext.AddEvent = [](QWidget* parent, THVTEventType type, THVTID scriptID, bool skipPage) {
        return AddEvent(parent, type, scriptID, skipPage);
    };
    // The editor is a modal wizard: no docked view comes back.
    ext.EditEventView = [](THVTID id) -> QWidget* {
        EditEvent(nullptr, id);
        // Callers therefore get nullptr whatever the wizard's outcome.
        return nullptr;
    };

    TView view;
    view.Id = kViewEventInfo;
    view.Title = QCoreApplication::translate("TfrmViewEventInfo", "Event Info");
    view.Description =
        QCoreApplication::translate("TfrmViewEventInfo", "Shows events and their next execution times");
    view.Image = QStringLiteral("weather_storm");
    view.Position = 10;
    // Each request for the view builds a new TfrmViewEventInfo.
    view.ViewClass = [] { return new TfrmViewEventInfo; };
    TViewHandler::instance().AddView(view);
}
