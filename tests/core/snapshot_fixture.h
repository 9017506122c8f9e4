// A small snapshot document with one object of every kind, for loader,
// message and query tests. Tests mutate the JSON and load it.
#pragma once

#include "core/hvt_soap_proxy.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

// Builds the shared snapshot document from small helpers. fixtureObject wraps kind-specific data
// in the common object fields, while fixtureVariable, fixtureEventCommon, fixtureDate and
// fixtureTime fill the data records. fixtureSnapshot assembles the objects keyed "ID<n>", the
// profiles by name and a timestamp. The tree has root 0 and category 10. Category 10 holds
// instance 11, which owns variables 12 and 13, along with variables 14 to 16, script 20 (parent of
// events 30 to 32), media 40 and link 50. loadFixture dumps the JSON to text and feeds it to a new
// THVTSOAPProxy through LoadSnapshotText, so tests edit the document first and load it afterwards.
inline nlohmann::json fixtureObject(int parent, int type, const std::string& name,
                                    nlohmann::json data = nlohmann::json::object())
{
    return {{"parentID", parent}, {"type", type},      {"ident", ""},       {"name", name},
            {"info", ""},         {"icon", ""},        {"summary", ""},     {"position", 0},
            {"hidden", false},    {"disabled", false}, {"readOnly", false}, {"data", std::move(data)}};
}

inline nlohmann::json fixtureTime(int h, int m, int s)
{
    return {{"hour", h}, {"minute", m}, {"second", s}};
}

inline nlohmann::json fixtureDate(int d, int m, int y)
{
    return {{"day", d}, {"month", m}, {"year", y}};
}

inline nlohmann::json fixtureVariable(int type, nlohmann::json value, const std::string& profile = "")
{
    nlohmann::json data = {{"lastUpdate", 100},   {"lastChange", 90},   {"isLocked", false},
                           {"type", type},        {"profile", profile}, {"action", 0},
                           {"customProfile", ""}, {"customAction", 0}};
    // A discarded value leaves out the "value" key entirely; ID16 uses this to get a variable
    // record with no value.
    if (!value.is_discarded())
        data["value"] = std::move(value);
    return data;
}

inline nlohmann::json fixtureEventCommon(int type)
{
    // Every event starts active with no limit, no script, no conditions and zero run times; the
    // trigger below replaces the empty conditions.
    return {{"active", true},
            {"type", type},
            {"limit", 0},
            {"script", ""},
            {"conditions", nlohmann::json::array()},
            {"lastRun", 0},
            {"nextRun", 0}};
}

inline nlohmann::json fixtureSnapshot()
{
    using nlohmann::json;
    json objects;
    // The root is given parent 0, its own id.
    objects["ID0"] = fixtureObject(0, otCategory, "Root");
    objects["ID10"] = fixtureObject(0, otCategory, "Kitchen");
    objects["ID11"] = fixtureObject(10, otInstance, "Sensor",
                                    {{"connectionID", 0},
                                     {"status", 102},
                                     {"moduleID", "{AAAA-0001}"},
                                     {"moduleName", "Temperature Sensor"},
                                     {"moduleType", mtDevice}});
    objects["ID12"] =
        fixtureObject(11, otVariable, "Temperature", fixtureVariable(vtFloat, 21.5, "~Temperature"));
    // Its profile "Level" and the profile "level" at the end differ only in case, and both are
    // listed.
    objects["ID13"] = fixtureObject(11, otVariable, "Level", fixtureVariable(vtInteger, 25, "Level"));
    objects["ID14"] = fixtureObject(10, otVariable, "Text", fixtureVariable(vtString, "hello"));
    objects["ID15"] = fixtureObject(10, otVariable, "Switch", fixtureVariable(vtBoolean, true));
    // The discarded JSON makes fixtureVariable omit the value key.
    objects["ID16"] =
        fixtureObject(10, otVariable, "List", fixtureVariable(vtArray, json(json::value_t::discarded)));
    objects["ID20"] = fixtureObject(
        10, otScript, "Script",
        {{"type", stPHPScript}, {"lastExecute", 5}, {"isBroken", false}, {"file", "20.hvt.php"}});

    json trigger = fixtureEventCommon(etTrigger);
    trigger["triggerType"] = evtOnLimitExceed;
    trigger["triggerVariableID"] = 13;
    trigger["triggerValue"] = 30;
    trigger["triggerSubsequentExecution"] = true;
    // One condition group, id 1 with parentID 0 and operation eoOR, holds one variable rule, one
    // date rule and one time rule; the rule ids 1, 2 and 3 differ across the three lists.
    trigger["conditions"] = json::array(
        {{{"id", 1},
          {"parentID", 0},
          {"operation", eoOR},
          {"rules",
           {{"variable",
             json::array({{{"id", 1}, {"variableID", 12}, {"comparison", ecGreater}, {"value", 20.5}}})},
            {"date",
             json::array({{{"id", 2}, {"comparison", ecEqual}, {"value", fixtureDate(24, 12, 2024)}}})},
            {"time",
             json::array({{{"id", 3}, {"comparison", ecSmaller}, {"value", fixtureTime(6, 30, 0)}}})}}}}});
    objects["ID30"] = fixtureObject(20, otEvent, "Trigger", trigger);

    json cyclic = fixtureEventCommon(etCyclic);
    cyclic["cyclicDateType"] = cdtWeek;
    cyclic["cyclicDateValue"] = 2;
    cyclic["cyclicDateDay"] = 5;
    cyclic["cyclicDateDayValue"] = 0;
    cyclic["cyclicDateFrom"] = fixtureDate(1, 1, 2024);
    cyclic["cyclicDateTo"] = fixtureDate(0, 0, 0);
    cyclic["cyclicTimeType"] = cttOnce;
    cyclic["cyclicTimeValue"] = 0;
    cyclic["cyclicTimeFrom"] = fixtureTime(6, 30, 0);
    cyclic["cyclicTimeTo"] = fixtureTime(0, 0, 0);
    objects["ID31"] = fixtureObject(20, otEvent, "Cyclic", cyclic);

    json schedule = fixtureEventCommon(etSchedule);
    schedule["scheduleActions"] =
        json::array({{{"id", 1}, {"name", "On"}, {"color", 0xFF0000}, {"scriptText", ""}},
                     {{"id", 2}, {"name", "Off"}, {"color", 0x00FF00}, {"scriptText", ""}}});
    // Group 2 has no points, so the schedule has both a filled group and an empty one.
    schedule["scheduleGroups"] = json::array(
        {{{"id", 1},
          {"days", 31},
          {"points", json::array({{{"id", 1}, {"start", fixtureTime(7, 0, 0)}, {"actionID", 1}}})}},
         {{"id", 2}, {"days", 96}, {"points", json::array()}}});
    objects["ID32"] = fixtureObject(20, otEvent, "Schedule", schedule);

    objects["ID40"] = fixtureObject(10, otMedia, "Picture",
                                    {{"type", mtImage},
                                     {"lastUpdate", 7},
                                     {"file", "media/40.png"},
                                     {"crc", "ABCD"},
                                     {"size", 1234},
                                     {"isAvailable", true}});
    objects["ID50"] = fixtureObject(10, otLink, "Link", {{"targetID", 12}});

    // Every profile shares the range 0 to 100, step 1 and one digit; only type, suffix and
    // associations vary.
    auto profile = [](int type, const std::string& suffix, json assocs) {
        return json{{"type", type},      {"prefix", ""},          {"suffix", suffix}, {"minValue", 0},
                    {"maxValue", 100},   {"stepSize", 1},         {"digits", 1},      {"icon", ""},
                    {"readOnly", false}, {"associations", assocs}};
    };
    json profiles;
    profiles["~Temperature"] = profile(vtFloat, " °C", json::array());
    profiles["Level"] =
        profile(vtInteger, "",
                json::array({{{"value", 0}, {"name", "Off"}, {"icon", ""}, {"color", -1}},
                             {{"value", 10}, {"name", "Low"}, {"icon", ""}, {"color", -1}},
                             {{"value", 20}, {"name", "%d %%"}, {"icon", ""}, {"color", -1}}}));
    profiles["level"] = profile(vtInteger, "", json::array());
    // Profiles are keyed by name, so the mirror receives "Level", "level" and "~Temperature" as
    // three separate entries.
    return {{"objects", objects}, {"profiles", profiles}, {"timestamp", 4242}};
}

// Loads `doc` into a fresh mirror; throws what LoadSnapshotText throws.
inline std::unique_ptr<THVTSOAPProxy> loadFixture(const nlohmann::json& doc = fixtureSnapshot())
{
    auto proxy = std::make_unique<THVTSOAPProxy>();
    // The text is kept in a named local so the pointer and length passed to LoadSnapshotText stay
    // valid for the whole call.
    const std::string text = doc.dump();
    proxy->LoadSnapshotText(text.data(), text.size());
    return proxy;
}
