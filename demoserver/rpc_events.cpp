// Kernel methods on events.
#include "demoserver/demo_server.h"
#include "demoserver/rpc_params.h"

namespace demo {

using namespace params;

// Adds one dispatcher entry per event method. Each entry names the method, lists its parameters in
// call order, and gives the result type used in function descriptions. Every handler captures the
// store by reference, so the store must outlive the dispatcher. Handlers read parameters by
// position: argID(p, 0) is always the event, and the later indexes follow the order of the
// ParamSpec list.
void DemoServer::registerEventMethods()
{
    auto& d = *m_dispatcher;
    auto& s = *m_store;
    // Shared result of every setter here: an RpcResult holding JSON true, matching the vtBoolean
    // result type those entries declare.
    auto ok = [] { return RpcResult(json(true)); };

    // Returns the identifier that createEvent gives the new event, wrapped as a JSON value.
    d.add({"HVT_CreateEvent", {Int("EventType")}, vtInteger, [&s](CallContext&, const json& p) -> RpcResult {
               return json(s.createEvent(argInt32(p, 0)));
           }});
    d.add({"HVT_DeleteEvent", {Int("EventID")}, vtBoolean, [&s, ok](CallContext&, const json& p) {
               // Passes otEvent together with the id, so the store is told which kind of object
               // the caller means to delete.
               s.deleteObject(argID(p, 0), otEvent);
               return ok();
           }});
    d.add({"HVT_SetEventActive",
           {Int("EventID"), Bool("Active")},
           vtBoolean,
           [&s, ok](CallContext&, const json& p) {
               // The Active flag comes from the second parameter as a JSON boolean.
               s.setEventActive(argID(p, 0), argBool(p, 1));
               return ok();
           }});
    d.add({"HVT_SetEventLimit",
           {Int("EventID"), Int("Count")},
           vtBoolean,
           [&s, ok](CallContext&, const json& p) {
               // The count is narrowed to int by argInt32 before it reaches the store.
               s.setEventLimit(argID(p, 0), argInt32(p, 1));
               return ok();
           }});
    d.add({"HVT_SetEventScript",
           {Int("EventID"), Str("EventScript")},
           vtBoolean,
           [&s, ok](CallContext&, const json& p) {
               // argString returns a reference into the params array, so the script text is read
               // from there and not copied by the accessor.
               s.setEventScript(argID(p, 0), argString(p, 1));
               return ok();
           }});
    d.add({"HVT_SetEventTrigger",
           {Int("EventID"), Int("TriggerType"), Int("TriggerVariableID")},
           vtBoolean,
           [&s, ok](CallContext&, const json& p) {
               // TriggerType and TriggerVariableID go through as plain ints; argInt32 is used
               // instead of argID, so they are not held to the 0..65535 identifier range.
               s.setEventTrigger(argID(p, 0), argInt32(p, 1), argInt32(p, 2));
               return ok();
           }});
    d.add({"HVT_SetEventTriggerValue",
           {Int("EventID"), Var("TriggerValue")},
           vtBoolean,
           [&s, ok](CallContext&, const json& p) {
               // The trigger value may be a boolean, number or string, so it is handed to the
               // store as the raw JSON element, not through a typed accessor.
               s.setEventTriggerValue(argID(p, 0), p[1]);
               return ok();
           }});
    d.add({"HVT_SetEventTriggerSubsequentExecution",
           {Int("EventID"), Bool("AllowSubsequentExecutions")},
           vtBoolean,
           [&s, ok](CallContext&, const json& p) {
               // The second parameter is the flag that allows subsequent executions.
               s.setEventTriggerSubsequentExecution(argID(p, 0), argBool(p, 1));
               return ok();
           }});
    d.add({"HVT_SetEventCyclic",
           {Int("EventID"), Int("DateType"), Int("DateValue"), Int("DateDay"), Int("DateDayValue"),
            Int("TimeType"), Int("TimeValue")},
           vtBoolean,
           [&s, ok](CallContext&, const json& p) {
               // Seven integers in the order of the parameter list: the event id, date type, date
               // value, date day, date day value, time type and time value.
               s.setEventCyclic(argID(p, 0), argInt32(p, 1), argInt32(p, 2), argInt32(p, 3), argInt32(p, 4),
                                argInt32(p, 5), argInt32(p, 6));
               return ok();
           }});
    d.add({"HVT_SetEventCyclicDateFrom",
           {Int("EventID"), Int("Day"), Int("Month"), Int("Year")},
           vtBoolean,
           [&s, ok](CallContext&, const json& p) {
               // The braces build the store's date argument from Day, Month and Year, in the order
               // the parameters list them.
               s.setEventCyclicDateFrom(argID(p, 0), {argInt32(p, 1), argInt32(p, 2), argInt32(p, 3)});
               return ok();
           }});
    d.add({"HVT_SetEventCyclicDateTo",
           {Int("EventID"), Int("Day"), Int("Month"), Int("Year")},
           vtBoolean,
           [&s, ok](CallContext&, const json& p) {
               // Same layout as HVT_SetEventCyclicDateFrom: Day, Month and Year become one braced
               // date for the end of the range.
               s.setEventCyclicDateTo(argID(p, 0), {argInt32(p, 1), argInt32(p, 2), argInt32(p, 3)});
               return ok();
           }});
    d.add({"HVT_SetEventCyclicTimeFrom",
           {Int("EventID"), Int("Hour"), Int("Minute"), Int("Second")},
           vtBoolean,
           [&s, ok](CallContext&, const json& p) {
               // Hour, Minute and Second are packed into one braced time value, in that order.
               s.setEventCyclicTimeFrom(argID(p, 0), {argInt32(p, 1), argInt32(p, 2), argInt32(p, 3)});
               return ok();
           }});
    d.add({"HVT_SetEventCyclicTimeTo",
           {Int("EventID"), Int("Hour"), Int("Minute"), Int("Second")},
           vtBoolean,
           [&s, ok](CallContext&, const json& p) {
               // Same layout as HVT_SetEventCyclicTimeFrom, applied to the end of the time range.
               s.setEventCyclicTimeTo(argID(p, 0), {argInt32(p, 1), argInt32(p, 2), argInt32(p, 3)});
               return ok();
           }});
    d.add({"HVT_SetEventCondition",
           {Int("EventID"), Int("ConditionID"), Int("ParentID"), Int("Operation")},
           vtBoolean,
           [&s, ok](CallContext&, const json& p) {
               // ConditionID, ParentID and Operation are passed as plain ints after the event id.
               s.setEventCondition(argID(p, 0), argInt32(p, 1), argInt32(p, 2), argInt32(p, 3));
               return ok();
           }});
    d.add({"HVT_SetEventConditionVariableRule",
           {Int("EventID"), Int("ConditionID"), Int("RuleID"), Int("VariableID"), Int("Comparison"),
            Var("Value")},
           vtBoolean,
           [&s, ok](CallContext&, const json& p) {
               // The comparison value at index 5 is variant-typed, so it is passed as raw JSON,
               // like the trigger value above.
               s.setEventConditionVariableRule(argID(p, 0), argInt32(p, 1), argInt32(p, 2), argInt32(p, 3),
                                               argInt32(p, 4), p[5]);
               return ok();
           }});
    d.add({"HVT_SetEventConditionDateRule",
           {Int("EventID"), Int("ConditionID"), Int("RuleID"), Int("Comparison"), Int("Day"), Int("Month"),
            Int("Year")},
           vtBoolean,
           [&s, ok](CallContext&, const json& p) {
               // Indexes 4 to 6 (Day, Month, Year) are braced into a single date argument after
               // the condition, rule and comparison ints.
               s.setEventConditionDateRule(argID(p, 0), argInt32(p, 1), argInt32(p, 2), argInt32(p, 3),
                                           {argInt32(p, 4), argInt32(p, 5), argInt32(p, 6)});
               return ok();
           }});
    d.add({"HVT_SetEventConditionTimeRule",
           {Int("EventID"), Int("ConditionID"), Int("RuleID"), Int("Comparison"), Int("Hour"), Int("Minute"),
            Int("Second")},
           vtBoolean,
           [&s, ok](CallContext&, const json& p) {
               // Indexes 4 to 6 (Hour, Minute, Second) are braced into a single time argument.
               s.setEventConditionTimeRule(argID(p, 0), argInt32(p, 1), argInt32(p, 2), argInt32(p, 3),
                                           {argInt32(p, 4), argInt32(p, 5), argInt32(p, 6)});
               return ok();
           }});
    d.add({"HVT_SetEventScheduleAction",
           {Int("EventID"), Int("ActionID"), Str("Name"), Int("Color"), Str("ScriptText")},
           vtBoolean,
           [&s, ok](CallContext&, const json& p) {
               // The name and script text come from string parameters 2 and 4; the colour is an
               // int at index 3.
               s.setEventScheduleAction(argID(p, 0), argInt32(p, 1), argString(p, 2), argInt32(p, 3),
                                        argString(p, 4));
               return ok();
           }});
    d.add({"HVT_SetEventScheduleGroup",
           {Int("EventID"), Int("GroupID"), Int("Days")},
           vtBoolean,
           [&s, ok](CallContext&, const json& p) {
               // Days is passed to the store as a single int.
               s.setEventScheduleGroup(argID(p, 0), argInt32(p, 1), argInt32(p, 2));
               return ok();
           }});
    d.add({"HVT_SetEventScheduleGroupPoint",
           {Int("EventID"), Int("GroupID"), Int("PointID"), Int("StartHour"), Int("StartMinute"),
            Int("StartSecond"), Int("ActionID")},
           vtBoolean,
           [&s, ok](CallContext&, const json& p) {
               // The start time is passed as three separate ints here, not braced into a time
               // value, followed by the ActionID.
               s.setEventScheduleGroupPoint(argID(p, 0), argInt32(p, 1), argInt32(p, 2), argInt32(p, 3),
                                            argInt32(p, 4), argInt32(p, 5), argInt32(p, 6));
               return ok();
           }});
}

} // namespace demo
