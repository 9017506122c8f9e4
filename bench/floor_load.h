// The floor for the snapshot load: the least work any client must do to hold
// the server's snapshot in memory. One libcurl fetch of the JSON-RPC response,
// a simdjson DOM parse of the envelope and of the snapshot, and a copy of
// every field into plain structs (UTF-8 strings, index arrays by id).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace hvtbench {

using FloorVariant = std::variant<std::monostate, bool, std::int64_t, double, std::string>;

struct FloorObject
{
    std::uint16_t id = 0, parent = 0;
    int type = 0;
    std::string ident, name, info, icon, summary;
    int position = 0;
    bool readOnly = false, hidden = false, disabled = false;
    std::vector<std::uint16_t> children;
};

struct FloorInstance
{
    std::uint16_t id = 0, connection = 0;
    int status = 0;
    std::string moduleID, moduleName;
    int moduleType = 0;
};

struct FloorVariable
{
    std::uint16_t id = 0;
    std::int64_t updated = 0, changed = 0;
    bool locked = false;
    int type = 0;
    bool b = false;
    int i = 0;
    double f = 0;
    std::string s;
    std::string profile, customProfile;
    std::uint16_t action = 0, customAction = 0;
};

struct FloorScript
{
    std::uint16_t id = 0;
    int type = 0;
    std::int64_t lastExecute = 0;
    bool broken = false;
    std::string file;
};

struct FloorDate
{
    int a = 0, b = 0, c = 0;
};

struct FloorCondition
{
    int id = 0, parent = 0, operation = 0;
    struct VarRule
    {
        int id = 0, variable = 0, comparison = 0;
        FloorVariant value;
    };
    struct DateRule
    {
        int id = 0, comparison = 0;
        FloorDate value;
    };
    std::vector<VarRule> variableRules;
    std::vector<DateRule> dateRules, timeRules;
};

struct FloorEvent
{
    std::uint16_t id = 0;
    int type = 0;
    bool active = false;
    int limit = 0;
    std::string script;
    std::vector<FloorCondition> conditions;
    int triggerType = 0, triggerVariable = 0;
    FloorVariant triggerValue;
    bool subsequent = false;
    int dateType = 0, dateValue = 0, dateDay = 0, dateDayValue = 0, timeType = 0, timeValue = 0;
    FloorDate dateFrom, dateTo, timeFrom, timeTo;
    struct Action
    {
        int id = 0;
        std::string name;
        int color = 0;
        std::string script;
    };
    struct Point
    {
        int id = 0;
        FloorDate start;
        int action = 0;
    };
    struct Group
    {
        int id = 0, days = 0;
        std::vector<Point> points;
    };
    std::vector<Action> actions;
    std::vector<Group> groups;
    std::int64_t lastRun = 0, nextRun = 0;
};

struct FloorMedia
{
    std::uint16_t id = 0;
    int type = 0;
    std::int64_t lastUpdate = 0, size = 0;
    std::string file, crc;
    bool available = false;
};

struct FloorProfile
{
    std::string name;
    int type = 0;
    std::string prefix, suffix, icon;
    double min = 0, max = 0, step = 0;
    int digits = 0;
    bool readOnly = false;
    struct Association
    {
        double value = 0;
        std::string name, icon;
        int color = 0;
    };
    std::vector<Association> associations;
};

struct FloorModel
{
    std::vector<FloorObject> objects;
    std::vector<FloorInstance> instances;
    std::vector<FloorVariable> variables;
    std::vector<FloorScript> scripts;
    std::vector<FloorEvent> events;
    std::vector<FloorMedia> media;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> links; // id, target
    std::vector<FloorProfile> profiles;
    std::unique_ptr<std::array<std::uint32_t, 65536>> index; // object slot by id
    std::uint32_t timestamp = 0;
    int perKind[7] = {};
};

struct FloorTimings
{
    std::size_t responseBytes = 0;
    std::size_t snapshotBytes = 0;
    double fetchMs = 0, envelopeMs = 0, parseMs = 0, copyMs = 0, totalMs = 0;
};

// POSTs HVT_GetSnapshot to `url` (e.g. "http://127.0.0.1:3777/api/") and loads
// the result into `model`. Throws std::runtime_error on any failure.
void FloorLoad(const std::string& url, FloorModel& model, FloorTimings& timings);

// The parse-and-copy part alone, on a JSON-RPC response body; the body's
// buffer is reused (it holds the snapshot text afterwards).
void FloorLoadBody(std::string& body, FloorModel& model, FloorTimings& timings);

} // namespace hvtbench
