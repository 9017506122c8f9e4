// Events: activity, trigger, cyclic and schedule settings, conditions.
#include "demoserver/demo_store.h"

#include <algorithm>

namespace demo {

namespace {

// Used only to word the type-mismatch message in eventOfType. Any value other than the three known
// types gives "unknown".
const char* eventTypeName(int type)
{
    switch (type) {
    case etTrigger:
        return "trigger";
    case etCyclic:
        return "cyclic";
    case etSchedule:
        return "schedule";
    }
    return "unknown";
}

// Both bounds are inclusive. For example, checkRange("Hour", 24, 0, 23) fails with "Hour 24 is out
// of range (0 to 23)", while 23 passes.
void checkRange(const char* what, int value, int min, int max)
{
    if (value < min || value > max)
        fail(std::string(what) + " " + std::to_string(value) + " is out of range (" + std::to_string(min) +
             " to " + std::to_string(max) + ")");
}

// Each field is checked only against its own range, so a day of 31 with a month of 2 passes. The
// -1 values that remove date rules fall below every minimum here.
void checkDate(const EventDate& d)
{
    // 0 stands for "not set" in all three fields.
    checkRange("Day", d.day, 0, 31);
    checkRange("Month", d.month, 0, 12);
    checkRange("Year", d.year, 0, 9999);
}

// Seconds stop at 59, so a value of 60 is rejected like any other out-of-range field.
void checkTime(const EventTime& t)
{
    checkRange("Hour", t.hour, 0, 23);
    checkRange("Minute", t.minute, 0, 59);
    checkRange("Second", t.second, 0, 59);
}

// A linear scan that returns the first item with a matching id, or nullptr. The pointer points
// into the vector, so a later push_back or insert on the same list may leave it dangling. The
// setters below only add after finding nothing, and then do not use the pointer again.
template <class T> T* findByID(std::vector<T>& list, int id)
{
    for (auto& item : list)
        if (item.id == id)
            return &item;
    return nullptr;
}

// Erases only the first item with the id. Nothing happens when no item matches.
template <class T> void eraseByID(std::vector<T>& list, int id)
{
    auto it = std::find_if(list.begin(), list.end(), [id](const T& item) { return item.id == id; });
    if (it != list.end())
        list.erase(it);
}

// Ascending by id: before the first entry with a greater id.
template <class T> void insertByID(std::vector<T>& list, T item)
{
    // Keeps the list ascending when it already is. For ids 1, 3, 5, inserting 4 lands before 5,
    // and inserting another 3 lands after the existing 3. Conditions and rules are appended with
    // push_back instead, so only schedule actions, groups and points use this order.
    auto it = std::find_if(list.begin(), list.end(), [&](const T& other) { return other.id > item.id; });
    list.insert(it, std::move(item));
}

} // namespace

// Looks the id up as an event. When eventType is zero or more, it requires that exact type; a
// negative type such as -1 accepts any event. Setters for fields shared by all events pass -1, and
// type-specific setters pass etTrigger, etCyclic or etSchedule.
EventData& DemoStore::eventOfType(THVTID id, int eventType)
{
    EventData& e = getKind(id, otEvent).event();
    if (eventType >= 0 && e.eventType != eventType)
        fail("Event " + idText(id) + " is not a " + eventTypeName(eventType) + " event");
    return e;
}

// Every setter below keeps the same order. It finds the event, validates the input, returns early
// when nothing differs, writes the fields, then uses this macro and emits the change with its
// arguments. Because of the early return, repeating an identical call neither invalidates nor
// emits anything.
#define HVT_EVENT_CHANGE(id) invalidate(get(id))

void DemoStore::setEventActive(THVTID id, bool active)
{
    EventData& e = eventOfType(id, -1);
    if (e.active == active)
        return;
    e.active = active;
    HVT_EVENT_CHANGE(id);
    emit(id, EM_CHANGEACTIVE, json::array({active}));
}

void DemoStore::setEventLimit(THVTID id, int limit)
{
    EventData& e = eventOfType(id, -1);
    if (e.limit == limit)
        return;
    e.limit = limit;
    HVT_EVENT_CHANGE(id);
    emit(id, EM_CHANGELIMIT, json::array({limit}));
}

void DemoStore::setEventScript(THVTID id, const std::string& script)
{
    EventData& e = eventOfType(id, -1);
    if (e.script == script)
        return;
    e.script = script;
    HVT_EVENT_CHANGE(id);
    emit(id, EM_CHANGESCRIPT, json::array({script}));
}

void DemoStore::setEventTrigger(THVTID id, int triggerType, int variableID)
{
    EventData& e = eventOfType(id, etTrigger);
    checkRange("Trigger type", triggerType, evtOnUpdate, evtOnValue);
    // A variable id of 0 leaves the trigger without a variable and skips the lookup. The clamp
    // keeps the cast within 0 to 65535, so 70000 is looked up as 65535. The lookup's result is
    // discarded, and the caller's unclamped id is what gets stored.
    if (variableID != 0)
        getKind(static_cast<THVTID>(std::clamp(variableID, 0, 65535)), otVariable);
    if (e.triggerType == triggerType && e.triggerVariableID == variableID)
        return;
    e.triggerType = triggerType;
    e.triggerVariableID = variableID;
    HVT_EVENT_CHANGE(id);
    emit(id, EM_CHANGETRIGGER, json::array({triggerType, variableID}));
}

void DemoStore::setEventTriggerValue(THVTID id, const json& value)
{
    EventData& e = eventOfType(id, etTrigger);
    // Only scalar JSON values are accepted; null, arrays and objects are rejected.
    if (!(value.is_boolean() || value.is_number() || value.is_string()))
        fail("A trigger value must be a boolean, number or string");
    // The type is compared as well, because JSON equality treats an integer 1 and a float 1.0 as
    // equal. With the extra check, switching between them counts as a change and is emitted.
    if (e.triggerValue == value && e.triggerValue.type() == value.type())
        return;
    e.triggerValue = value;
    HVT_EVENT_CHANGE(id);
    emit(id, EM_CHANGETRIGGERVALUE, json::array({value}));
}

void DemoStore::setEventTriggerSubsequentExecution(THVTID id, bool flag)
{
    EventData& e = eventOfType(id, etTrigger);
    if (e.triggerSubsequentExecution == flag)
        return;
    e.triggerSubsequentExecution = flag;
    HVT_EVENT_CHANGE(id);
    emit(id, EM_CHANGETRIGGEREXECUTION, json::array({flag}));
}

// All six values are replaced together and emitted as one six-element array. The two type ranges
// are inclusive. The four values only have to be non-negative; no upper bound is checked against
// the chosen types.
void DemoStore::setEventCyclic(THVTID id, int dateType, int dateValue, int dateDay, int dateDayValue,
                               int timeType, int timeValue)
{
    EventData& e = eventOfType(id, etCyclic);
    checkRange("Date type", dateType, cdtNone, cdtYear);
    checkRange("Time type", timeType, cttOnce, cttSpecial);
    if (dateValue < 0 || dateDay < 0 || dateDayValue < 0 || timeValue < 0)
        fail("Cyclic event values must not be negative");
    if (e.cyclicDateType == dateType && e.cyclicDateValue == dateValue && e.cyclicDateDay == dateDay &&
        e.cyclicDateDayValue == dateDayValue && e.cyclicTimeType == timeType &&
        e.cyclicTimeValue == timeValue)
        return;
    e.cyclicDateType = dateType;
    e.cyclicDateValue = dateValue;
    e.cyclicDateDay = dateDay;
    e.cyclicDateDayValue = dateDayValue;
    e.cyclicTimeType = timeType;
    e.cyclicTimeValue = timeValue;
    HVT_EVENT_CHANGE(id);
    emit(id, EM_CHANGECYCLIC, json::array({dateType, dateValue, dateDay, dateDayValue, timeType, timeValue}));
}

// The from and to dates are set and checked separately, and no order between them is checked here.
void DemoStore::setEventCyclicDateFrom(THVTID id, EventDate date)
{
    EventData& e = eventOfType(id, etCyclic);
    checkDate(date);
    if (e.cyclicDateFrom == date)
        return;
    e.cyclicDateFrom = date;
    HVT_EVENT_CHANGE(id);
    emit(id, EM_CHANGECYCLICDATEFROM, json::array({date.day, date.month, date.year}));
}

void DemoStore::setEventCyclicDateTo(THVTID id, EventDate date)
{
    EventData& e = eventOfType(id, etCyclic);
    checkDate(date);
    if (e.cyclicDateTo == date)
        return;
    e.cyclicDateTo = date;
    HVT_EVENT_CHANGE(id);
    emit(id, EM_CHANGECYCLICDATETO, json::array({date.day, date.month, date.year}));
}

// Times follow the same pattern as the dates above, using checkTime instead of checkDate.
void DemoStore::setEventCyclicTimeFrom(THVTID id, EventTime time)
{
    EventData& e = eventOfType(id, etCyclic);
    checkTime(time);
    if (e.cyclicTimeFrom == time)
        return;
    e.cyclicTimeFrom = time;
    HVT_EVENT_CHANGE(id);
    emit(id, EM_CHANGECYCLICTIMEFROM, json::array({time.hour, time.minute, time.second}));
}

void DemoStore::setEventCyclicTimeTo(THVTID id, EventTime time)
{
    EventData& e = eventOfType(id, etCyclic);
    checkTime(time);
    if (e.cyclicTimeTo == time)
        return;
    e.cyclicTimeTo = time;
    HVT_EVENT_CHANGE(id);
    emit(id, EM_CHANGECYCLICTIMETO, json::array({time.hour, time.minute, time.second}));
}

// Conditions: a parent id of -1 removes the condition; an unknown id adds it.
void DemoStore::setEventCondition(THVTID id, int conditionID, int parentID, int operation)
{
    // Any event type may carry conditions, hence the -1.
    EventData& e = eventOfType(id, -1);
    EventCondition* c = findByID(e.conditions, conditionID);
    // On removal, the condition must exist and the operation is not checked. Only this entry is
    // erased; entries whose parentID names it stay in the list.
    if (parentID == -1) {
        if (!c)
            fail("Event " + idText(id) + " has no condition " + std::to_string(conditionID));
        eraseByID(e.conditions, conditionID);
        HVT_EVENT_CHANGE(id);
        emit(id, EM_REMOVECONDITION, json::array({conditionID}));
        return;
    }
    checkRange("Operation", operation, eoAND, eoNOR);
    // A parentID of 0 places the condition at the top level and needs no parent. Any other parent
    // must already exist and differ from the condition itself. For example, with condition 1
    // present, adding 2 under parent 1 passes, while 2 under 2 or under 7 fails.
    if (parentID != 0 && (parentID == conditionID || !findByID(e.conditions, parentID)))
        fail("Event " + idText(id) + " has no condition " + std::to_string(parentID) + " to nest condition " +
             std::to_string(conditionID) + " in");
    if (!c) {
        // New conditions are appended, so e.conditions keeps the order of addition rather than id
        // order.
        EventCondition nc;
        nc.id = conditionID;
        nc.parentID = parentID;
        nc.operation = operation;
        e.conditions.push_back(std::move(nc));
        HVT_EVENT_CHANGE(id);
        emit(id, EM_ADDCONDITION, json::array({conditionID, parentID, operation}));
        return;
    }
    // Re-parenting an existing condition has already passed the same parent and operation checks
    // as adding one.
    if (c->parentID == parentID && c->operation == operation)
        return;
    c->parentID = parentID;
    c->operation = operation;
    HVT_EVENT_CHANGE(id);
    emit(id, EM_CHANGECONDITION, json::array({conditionID, parentID, operation}));
}

namespace {

// Shared lookup for the three rule setters. Each requires the condition to exist before a rule is
// added, changed or removed.
EventCondition& conditionOf(EventData& e, THVTID id, int conditionID)
{
    EventCondition* c = findByID(e.conditions, conditionID);
    if (!c)
        fail("Event " + idText(id) + " has no condition " + std::to_string(conditionID));
    return *c;
}

} // namespace

// Variable rules: variable id 0 removes the rule.
void DemoStore::setEventConditionVariableRule(THVTID id, int conditionID, int ruleID, int variableID,
                                              int comparison, const json& value)
{
    EventData& e = eventOfType(id, -1);
    EventCondition& c = conditionOf(e, id, conditionID);
    VariableRule* r = findByID(c.variableRules, ruleID);
    // On removal, comparison and value are not checked; only the rule's existence is.
    if (variableID == 0) {
        if (!r)
            fail("Condition " + std::to_string(conditionID) + " of event " + idText(id) +
                 " has no variable rule " + std::to_string(ruleID));
        eraseByID(c.variableRules, ruleID);
        HVT_EVENT_CHANGE(id);
        emit(id, EM_REMOVECONDITIONVARIABLERULE, json::array({conditionID, ruleID}));
        return;
    }
    // Same clamp as in setEventTrigger: the cast stays within 0 to 65535, and the stored
    // variableID is the caller's value.
    getKind(static_cast<THVTID>(std::clamp(variableID, 0, 65535)), otVariable);
    checkRange("Comparison", comparison, ecEqual, ecSmallerOrEqual);
    if (!(value.is_boolean() || value.is_number() || value.is_string()))
        fail("A rule value must be a boolean, number or string");
    // Built once so that adding and changing emit the same payload.
    const json data = json::array({conditionID, ruleID, variableID, comparison, value});
    if (!r) {
        c.variableRules.push_back({ruleID, variableID, comparison, value});
        HVT_EVENT_CHANGE(id);
        emit(id, EM_ADDCONDITIONVARIABLERULE, data);
        return;
    }
    // The value's type is compared too, as for trigger values, so 1 and 1.0 differ here.
    if (r->variableID == variableID && r->comparison == comparison && r->value == value &&
        r->value.type() == value.type())
        return;
    r->variableID = variableID;
    r->comparison = comparison;
    r->value = value;
    HVT_EVENT_CHANGE(id);
    emit(id, EM_CHANGECONDITIONVARIABLERULE, data);
}

// Date rules: day, month and year of -1 remove the rule.
void DemoStore::setEventConditionDateRule(THVTID id, int conditionID, int ruleID, int comparison,
                                          EventDate date)
{
    EventData& e = eventOfType(id, -1);
    EventCondition& c = conditionOf(e, id, conditionID);
    DateRule* r = findByID(c.dateRules, ruleID);
    // Removal needs all three fields at -1. A partial sentinel, such as day -1 with month 5, falls
    // through to checkDate and fails with "Day -1 is out of range (0 to 31)".
    if (date.day == -1 && date.month == -1 && date.year == -1) {
        if (!r)
            fail("Condition " + std::to_string(conditionID) + " of event " + idText(id) +
                 " has no date rule " + std::to_string(ruleID));
        eraseByID(c.dateRules, ruleID);
        HVT_EVENT_CHANGE(id);
        emit(id, EM_REMOVECONDITIONDATERULE, json::array({conditionID, ruleID}));
        return;
    }
    checkRange("Comparison", comparison, ecEqual, ecSmallerOrEqual);
    checkDate(date);
    const json data = json::array({conditionID, ruleID, comparison, date.day, date.month, date.year});
    if (!r) {
        // Date rules are appended, not kept in id order.
        c.dateRules.push_back({ruleID, comparison, date});
        HVT_EVENT_CHANGE(id);
        emit(id, EM_ADDCONDITIONDATERULE, data);
        return;
    }
    if (r->comparison == comparison && r->value == date)
        return;
    r->comparison = comparison;
    r->value = date;
    HVT_EVENT_CHANGE(id);
    emit(id, EM_CHANGECONDITIONDATERULE, data);
}

// Time rules: hour, minute and second of -1 remove the rule.
void DemoStore::setEventConditionTimeRule(THVTID id, int conditionID, int ruleID, int comparison,
                                          EventTime time)
{
    EventData& e = eventOfType(id, -1);
    EventCondition& c = conditionOf(e, id, conditionID);
    TimeRule* r = findByID(c.timeRules, ruleID);
    // As with dates, all three fields must be -1. Hour -1 with minute 30 fails with "Hour -1 is
    // out of range (0 to 23)".
    if (time.hour == -1 && time.minute == -1 && time.second == -1) {
        if (!r)
            fail("Condition " + std::to_string(conditionID) + " of event " + idText(id) +
                 " has no time rule " + std::to_string(ruleID));
        eraseByID(c.timeRules, ruleID);
        HVT_EVENT_CHANGE(id);
        emit(id, EM_REMOVECONDITIONTIMERULE, json::array({conditionID, ruleID}));
        return;
    }
    checkRange("Comparison", comparison, ecEqual, ecSmallerOrEqual);
    checkTime(time);
    const json data = json::array({conditionID, ruleID, comparison, time.hour, time.minute, time.second});
    if (!r) {
        c.timeRules.push_back({ruleID, comparison, time});
        HVT_EVENT_CHANGE(id);
        emit(id, EM_ADDCONDITIONTIMERULE, data);
        return;
    }
    if (r->comparison == comparison && r->value == time)
        return;
    r->comparison = comparison;
    r->value = time;
    HVT_EVENT_CHANGE(id);
    emit(id, EM_CHANGECONDITIONTIMERULE, data);
}

// Schedule actions: an empty name removes the action.
void DemoStore::setEventScheduleAction(THVTID id, int actionID, const std::string& name, int color,
                                       const std::string& scriptText)
{
    EventData& e = eventOfType(id, etSchedule);
    ScheduleAction* a = findByID(e.scheduleActions, actionID);
    // An empty name removes the action, but only while no point in any group of this event refers
    // to it. The message names the first such point found.
    if (name.empty()) {
        if (!a)
            fail("Schedule event " + idText(id) + " has no action " + std::to_string(actionID));
        for (const auto& g : e.scheduleGroups)
            for (const auto& p : g.points)
                if (p.actionID == actionID)
                    fail("Action " + std::to_string(actionID) + " of schedule event " + idText(id) +
                         " is still used by point " + std::to_string(p.id) + " of group " +
                         std::to_string(g.id));
        eraseByID(e.scheduleActions, actionID);
        HVT_EVENT_CHANGE(id);
        emit(id, EM_REMOVESCHEDULEACTION, json::array({actionID}));
        return;
    }
    // The colour must lie between -1 and 0xFFFFFF inclusive; the name and script text are not
    // checked beyond the empty-name test.
    checkRange("Color", color, -1, 0xFFFFFF);
    const json data = json::array({actionID, name, color, scriptText});
    if (!a) {
        // Actions are inserted in ascending id order, unlike conditions and rules.
        insertByID(e.scheduleActions, ScheduleAction{actionID, name, color, scriptText});
        HVT_EVENT_CHANGE(id);
        emit(id, EM_ADDSCHEDULEACTION, data);
        return;
    }
    if (a->name == name && a->color == color && a->scriptText == scriptText)
        return;
    a->name = name;
    a->color = color;
    a->scriptText = scriptText;
    HVT_EVENT_CHANGE(id);
    emit(id, EM_CHANGESCHEDULEACTION, data);
}

// Schedule groups: days 0 removes the group (with its points).
void DemoStore::setEventScheduleGroup(THVTID id, int groupID, int days)
{
    EventData& e = eventOfType(id, etSchedule);
    ScheduleGroup* g = findByID(e.scheduleGroups, groupID);
    // Points are stored inside their group, so erasing the group drops them too. Only a single
    // EM_REMOVESCHEDULEGROUP is emitted, with no per-point removal messages.
    if (days == 0) {
        if (!g)
            fail("Schedule event " + idText(id) + " has no group " + std::to_string(groupID));
        eraseByID(e.scheduleGroups, groupID);
        HVT_EVENT_CHANGE(id);
        emit(id, EM_REMOVESCHEDULEGROUP, json::array({groupID}));
        return;
    }
    // Any non-zero value must lie between 1 and 127 inclusive, so 128 or a negative value fails.
    checkRange("Days", days, 1, 127);
    if (!g) {
        // A new group starts with an empty point list.
        insertByID(e.scheduleGroups, ScheduleGroup{groupID, days, {}});
        HVT_EVENT_CHANGE(id);
        emit(id, EM_ADDSCHEDULEGROUP, json::array({groupID, days}));
        return;
    }
    if (g->days == days)
        return;
    g->days = days;
    HVT_EVENT_CHANGE(id);
    emit(id, EM_CHANGESCHEDULEGROUP, json::array({groupID, days}));
}

// Schedule points: an hour of -1 removes the point.
void DemoStore::setEventScheduleGroupPoint(THVTID id, int groupID, int pointID, int hour, int minute,
                                           int second, int actionID)
{
    EventData& e = eventOfType(id, etSchedule);
    ScheduleGroup* g = findByID(e.scheduleGroups, groupID);
    // The group must exist even when only a point is being removed.
    if (!g)
        fail("Schedule event " + idText(id) + " has no group " + std::to_string(groupID));
    SchedulePoint* p = findByID(g->points, pointID);
    // Only the hour is tested for the sentinel, so minute, second and action are ignored on
    // removal.
    if (hour == -1) {
        if (!p)
            fail("Group " + std::to_string(groupID) + " of schedule event " + idText(id) + " has no point " +
                 std::to_string(pointID));
        eraseByID(g->points, pointID);
        HVT_EVENT_CHANGE(id);
        emit(id, EM_REMOVESCHEDULEGROUPPOINT, json::array({groupID, pointID}));
        return;
    }
    EventTime start{hour, minute, second};
    checkTime(start);
    // The action must already exist on this event. That is what lets setEventScheduleAction refuse
    // to remove an action while points still use it.
    if (!findByID(e.scheduleActions, actionID))
        fail("Schedule event " + idText(id) + " has no action " + std::to_string(actionID));
    const json data = json::array({groupID, pointID, hour, minute, second, actionID});
    if (!p) {
        insertByID(g->points, SchedulePoint{pointID, start, actionID});
        HVT_EVENT_CHANGE(id);
        emit(id, EM_ADDSCHEDULEGROUPPOINT, data);
        return;
    }
    // A point counts as unchanged only when both its start time and its action match.
    if (p->start == start && p->actionID == actionID)
        return;
    p->start = start;
    p->actionID = actionID;
    HVT_EVENT_CHANGE(id);
    emit(id, EM_CHANGESCHEDULEGROUPPOINT, data);
}

// The run times are stored as given, with no range checks, and emitted under EM_UPDATE. They are
// compared together, so a change to either one emits both.
void DemoStore::setEventRun(THVTID id, int64_t lastRun, int64_t nextRun)
{
    EventData& e = eventOfType(id, -1);
    if (e.lastRun == lastRun && e.nextRun == nextRun)
        return;
    e.lastRun = lastRun;
    e.nextRun = nextRun;
    HVT_EVENT_CHANGE(id);
    emit(id, EM_UPDATE, json::array({lastRun, nextRun}));
}

#undef HVT_EVENT_CHANGE

} // namespace demo
