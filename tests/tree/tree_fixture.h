// Small snapshot documents for the tree tests, built object by object, and a
// mirror loaded from them.
#pragma once

#include "core/hvt_soap_proxy.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

class TreeFixture
{
public:
    using json = nlohmann::json;

    // The root object 0 is its own parent and is added first, so objects given parent 0 have a
    // place in the tree.
    TreeFixture() { add(0, 0, otCategory, "Root"); }

    // Builds a full object record with empty strings, false flags and the given data, and stores
    // it under the key "ID" plus the id, so id 12 becomes "ID12". Adding the same id again
    // replaces the earlier object. The reference returned is to the stored copy, not the local
    // one, so callers can change fields after adding.
    json& add(int id, int parent, THVTObjectType type, const std::string& name, json data = json::object(),
              int position = 0)
    {
        json o = {{"parentID", parent}, {"type", int(type)}, {"ident", ""},       {"name", name},
                  {"info", ""},         {"icon", ""},        {"summary", ""},     {"position", position},
                  {"hidden", false},    {"disabled", false}, {"readOnly", false}, {"data", data}};
        objects["ID" + std::to_string(id)] = o;
        return objects["ID" + std::to_string(id)];
    }
    json& category(int id, int parent, const std::string& name, int position = 0)
    {
        return add(id, parent, otCategory, name, json::object(), position);
    }
    // The module id is a fixed prefix followed by the module type's number, so a type value of 3
    // ends in "...000000000003}". The status defaults to 102 unless a test passes another.
    json& instance(int id, int parent, const std::string& name, THVTModuleType type, int connection = 0,
                   int status = 102, const std::string& module = "Device")
    {
        return add(id, parent, otInstance, name,
                   {{"connectionID", connection},
                    {"status", status},
                    {"moduleID", "{00000000-0000-0000-0000-00000000000" + std::to_string(int(type)) + "}"},
                    {"moduleName", module},
                    {"moduleType", int(type)}});
    }
    // Both lastUpdate and lastChange take the same timestamp. The value is stored as given and is
    // not checked against the declared variable type.
    json& variable(int id, int parent, const std::string& name, THVTVarType type, json value,
                   qint64 updated = 0, bool locked = false, int position = 0)
    {
        return add(id, parent, otVariable, name,
                   {{"lastUpdate", updated},
                    {"lastChange", updated},
                    {"isLocked", locked},
                    {"type", int(type)},
                    {"value", value},
                    {"profile", ""},
                    {"action", 0},
                    {"customProfile", ""},
                    {"customAction", 0}},
                   position);
    }
    // A script record points at a file name only; isBroken and lastExecute let tests set up a
    // script that failed or has already run.
    json& script(int id, int parent, const std::string& name, const std::string& file, bool broken = false,
                 qint64 lastExecute = 0)
    {
        return add(id, parent, otScript, name,
                   {{"type", 0}, {"lastExecute", lastExecute}, {"isBroken", broken}, {"file", file}});
    }
    // A trigger event watching the variable with the id given in variable. That id is not checked
    // against the objects added; the trigger value is null and subsequent execution is off.
    json& triggerEvent(int id, int parent, const std::string& name, THVTTriggerType trigger, int variable,
                       bool active = true)
    {
        return add(id, parent, otEvent, name,
                   {{"active", active},
                    {"type", int(etTrigger)},
                    {"limit", 0},
                    {"script", ""},
                    {"conditions", json::array()},
                    {"triggerType", int(trigger)},
                    {"triggerVariableID", variable},
                    {"triggerValue", nullptr},
                    {"triggerSubsequentExecution", false},
                    {"lastRun", 0},
                    {"nextRun", 0}});
    }
    // Every cyclic event gets the same date window (all zero) and the same time window, from
    // 06:30:00 to 06:30:00. Only the date and time kinds vary.
    json& cyclicEvent(int id, int parent, const std::string& name, THVTCyclicDateType date,
                      THVTCyclicTimeType time)
    {
        const json d = {{"day", 0}, {"month", 0}, {"year", 0}};
        const json t = {{"hour", 6}, {"minute", 30}, {"second", 0}};
        return add(id, parent, otEvent, name,
                   {{"active", true},
                    {"type", int(etCyclic)},
                    {"limit", 0},
                    {"script", ""},
                    {"conditions", json::array()},
                    {"cyclicDateType", int(date)},
                    {"cyclicDateValue", 1},
                    {"cyclicDateDay", 0},
                    {"cyclicDateDayValue", 0},
                    {"cyclicDateFrom", d},
                    {"cyclicDateTo", d},
                    {"cyclicTimeType", int(time)},
                    {"cyclicTimeValue", 5},
                    {"cyclicTimeFrom", t},
                    {"cyclicTimeTo", t},
                    {"lastRun", 0},
                    {"nextRun", 0}});
    }
    // The media record has no checksum and a size of zero; available sets isAvailable.
    json& media(int id, int parent, const std::string& name, THVTMediaType type, const std::string& file,
                bool available = true)
    {
        return add(id, parent, otMedia, name,
                   {{"type", int(type)},
                    {"lastUpdate", 0},
                    {"file", file},
                    {"crc", ""},
                    {"size", 0},
                    {"isAvailable", available}});
    }
    // Stores only the target id; the target does not need to exist when the link is added.
    json& link(int id, int parent, const std::string& name, int target)
    {
        return add(id, parent, otLink, name, {{"targetID", target}});
    }

    std::string text() const
    {
        // Wraps the objects in a whole snapshot with no profiles and timestamp 1. This is the text
        // the mirror parses.
        return json({{"objects", objects}, {"profiles", json::object()}, {"timestamp", 1}}).dump();
    }

    std::unique_ptr<THVTSOAPProxy> load() const
    {
        // The proxy is owned by the caller, who must keep it alive for as long as it is registered
        // with SetHVTProxy. t stays in scope across the load because only its data pointer and
        // size are passed.
        auto proxy = std::make_unique<THVTSOAPProxy>();
        const std::string t = text();
        proxy->LoadSnapshotText(t.data(), t.size());
        return proxy;
    }

    // Public, so tests can edit a stored record directly before calling text or load.
    json objects = json::object();
};
