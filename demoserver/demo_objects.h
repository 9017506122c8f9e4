// The records the demo server keeps for its objects and profiles. They hold
// the same fields the snapshot document carries, plus what only the server
// needs (configuration of instances, debug switches).
#pragma once

#include "core/hvt_types.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace demo {

using json = nlohmann::json;

// A failure reported to the caller as a JSON-RPC error object.
class RpcError : public std::runtime_error
{
public:
    RpcError(int code, const std::string& message) : std::runtime_error(message), code(code) {}
    int code;
};

constexpr int RPC_PARSE_ERROR = -32700;
constexpr int RPC_INVALID_REQUEST = -32600;
constexpr int RPC_METHOD_NOT_FOUND = -32601;
constexpr int RPC_INVALID_PARAMS = -32602;
constexpr int RPC_SERVER_ERROR = -32000;

// Raises an application error (a call that is well-formed but cannot be done).
[[noreturn]] inline void fail(const std::string& message)
{
    throw RpcError(RPC_SERVER_ERROR, message);
}

struct EventDate
{
    int day = 0;
    int month = 0;
    int year = 0;
    bool operator==(const EventDate&) const = default;
};

struct EventTime
{
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const EventTime&) const = default;
};

struct VariableRule
{
    int id = 0;
    int variableID = 0;
    int comparison = 0;
    json value;
};

struct DateRule
{
    int id = 0;
    int comparison = 0;
    EventDate value;
};

struct TimeRule
{
    int id = 0;
    int comparison = 0;
    EventTime value;
};

struct EventCondition
{
    int id = 0;
    int parentID = 0;
    int operation = 0;
    std::vector<VariableRule> variableRules;
    std::vector<DateRule> dateRules;
    std::vector<TimeRule> timeRules;
};

struct SchedulePoint
{
    int id = 0;
    EventTime start;
    int actionID = 0;
};

struct ScheduleGroup
{
    int id = 0;
    int days = 0;
    std::vector<SchedulePoint> points;
};

struct ScheduleAction
{
    int id = 0;
    std::string name;
    int color = 0;
    std::string scriptText;
};

struct InstanceData
{
    THVTID connectionID = 0;
    int status = HVT_INSTANCE_STATUS_CREATING;
    std::string moduleID;
    std::string moduleName;
    int moduleType = mtCore;
    json applied = json::object(); // configuration in force
    json pending = json::object(); // staged changes, property -> value
    int64_t debugUntil = 0;        // unix time; debug output on while now < debugUntil
};

struct VariableData
{
    int varType = vtBoolean;
    json value = false; // bool, integer, float or string by varType; null for variant/array
    std::string profile;
    THVTID action = 0;
    std::string customProfile;
    THVTID customAction = 0;
    int64_t updated = 0;
    int64_t changed = 0;
    bool locked = false;
};

struct ScriptData
{
    int scriptType = stPHPScript;
    std::string file;
    bool broken = false;
    int64_t lastExecute = 0;
};

struct EventData
{
    int eventType = etTrigger;
    bool active = false;
    int limit = 0;
    std::string script;
    std::vector<EventCondition> conditions;
    int triggerType = evtOnUpdate;
    int triggerVariableID = 0;
    json triggerValue; // null = empty
    bool triggerSubsequentExecution = false;
    int cyclicDateType = cdtNone;
    EventDate cyclicDateFrom, cyclicDateTo;
    int cyclicDateValue = 0;
    int cyclicDateDay = 0;
    int cyclicDateDayValue = 0;
    int cyclicTimeType = cttOnce;
    EventTime cyclicTimeFrom, cyclicTimeTo;
    int cyclicTimeValue = 0;
    std::vector<ScheduleAction> scheduleActions;
    std::vector<ScheduleGroup> scheduleGroups;
    int64_t lastRun = 0;
    int64_t nextRun = 0;
};

struct MediaData
{
    int mediaType = mtImage;
    std::string file;
    std::string crc;
    int64_t size = 0;
    bool available = false;
    int64_t lastUpdate = 0;
};

struct LinkData
{
    THVTID targetID = 0;
};

struct DemoObject
{
    THVTID id = 0;
    THVTID parentID = 0;
    int type = otCategory;
    std::string ident;
    std::string name;
    std::string info;
    std::string icon;
    std::string summary;
    int position = 0;
    bool readOnly = false;
    bool hidden = false;
    bool disabled = false;
    std::vector<THVTID> children; // in the order they were added
    std::variant<std::monostate, InstanceData, VariableData, ScriptData, EventData, MediaData, LinkData> data;

    // The object's member of the snapshot's "objects", already escaped for
    // the string result; empty when it must be rebuilt.
    std::string snapshotFragment;

    InstanceData& instance() { return std::get<InstanceData>(data); }
    VariableData& variable() { return std::get<VariableData>(data); }
    ScriptData& script() { return std::get<ScriptData>(data); }
    EventData& event() { return std::get<EventData>(data); }
    MediaData& media() { return std::get<MediaData>(data); }
    LinkData& link() { return std::get<LinkData>(data); }
    const InstanceData& instance() const { return std::get<InstanceData>(data); }
    const VariableData& variable() const { return std::get<VariableData>(data); }
    const ScriptData& script() const { return std::get<ScriptData>(data); }
    const EventData& event() const { return std::get<EventData>(data); }
    const MediaData& media() const { return std::get<MediaData>(data); }
    const LinkData& link() const { return std::get<LinkData>(data); }
};

struct ValueAssociation
{
    double value = 0.0;
    std::string name;
    std::string icon;
    int color = -1;
};

struct VariableProfile
{
    std::string name;
    int type = vtBoolean;
    std::string prefix;
    std::string suffix;
    double minValue = 0.0;
    double maxValue = 0.0;
    double stepSize = 0.0;
    int digits = 0;
    std::string icon;
    bool readOnly = false;
    std::vector<ValueAssociation> associations; // ascending value
};

// Names of the kinds, for messages ("Object #12345 is not a variable").
const char* objectTypeName(int type);
// "Boolean", "Integer", ... for a THVTVarType.
const char* varTypeName(int type);

} // namespace demo
