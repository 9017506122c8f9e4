/*
 * Writes objects and variable profiles as JSON object text appended to a caller's string, with a
 * fixed key order. EntryWriter adds key and value pairs and tracks whether a comma is due; open
 * and close add a single nested "data" level. Structured parts (event conditions, schedules,
 * associations and free-form values) are first built as nlohmann values and then dumped inline
 * through dumpJson. objectEntryJson and profileEntryJson parse that same text back, so the text
 * form and the nlohmann form always come from one writer.
 */
#include "demoserver/snapshot_writer.h"

#include "demoserver/json_text.h"

namespace demo {
namespace {

// Holds a reference to the output string, so the string must outlive the writer. Every key after
// the first one on the current level is preceded by a comma.
class EntryWriter
{
public:
    explicit EntryWriter(std::string& out) : m_out(out) {}

    // The key is copied as given, with no escaping, so callers pass plain literal names. It
    // returns the writer so that a value can follow directly.
    EntryWriter& key(const char* k)
    {
        if (m_needComma)
            m_out += ',';
        m_out += '"';
        m_out += k;
        m_out += "\":";
        m_needComma = true;
        return *this;
    }
    void str(const char* k, const std::string& v)
    {
        key(k);
        // Strings go through appendJsonString, so quotes and control characters in names or file
        // paths come out escaped.
        appendJsonString(m_out, v);
    }
    void integer(const char* k, int64_t v)
    {
        key(k);
        m_out += std::to_string(v);
    }
    void boolean(const char* k, bool v)
    {
        key(k);
        m_out += v ? "true" : "false";
    }
    void number(const char* k, double v)
    {
        key(k);
        // Doubles go through appendJsonDouble instead of std::to_string, which would round to six
        // decimal places.
        appendJsonDouble(m_out, v);
    }
    // Appends text that is already JSON, unchecked; it is used for the literal null.
    void raw(const char* k, const std::string& text)
    {
        key(k);
        m_out += text;
    }
    void value(const char* k, const json& v)
    {
        key(k);
        m_out += dumpJson(v);
    }
    // The first key inside the new object must have no comma, so the flag is cleared after the
    // opening brace.
    void open(const char* k)
    {
        key(k);
        m_out += '{';
        m_needComma = false;
    }
    // No stack of levels is kept. close always expects a sibling to follow, which matches the
    // object entry: the enclosing level already holds its common fields before "data".
    void close()
    {
        m_out += '}';
        m_needComma = true;
    }

private:
    std::string& m_out;
    bool m_needComma = false;
};

json dateJson(const EventDate& d)
{
    // Field order is day, month, year; readDate in the state file reads the same keys.
    return {{"day", d.day}, {"month", d.month}, {"year", d.year}};
}

json timeJson(const EventTime& t)
{
    return {{"hour", t.hour}, {"minute", t.minute}, {"second", t.second}};
}

// Each condition becomes an object with id, parentID and operation, plus a "rules" object holding
// three arrays: variable, date and time. Empty rule lists are written as empty arrays, not left
// out, because the reader requires all three.
json conditionsJson(const std::vector<EventCondition>& conditions)
{
    json out = json::array();
    for (const auto& c : conditions) {
        json variable = json::array(), date = json::array(), time = json::array();
        for (const auto& r : c.variableRules)
            variable.push_back({{"id", r.id},
                                {"variableID", r.variableID},
                                {"comparison", r.comparison},
                                {"value", r.value}});
        for (const auto& r : c.dateRules)
            date.push_back({{"id", r.id}, {"comparison", r.comparison}, {"value", dateJson(r.value)}});
        for (const auto& r : c.timeRules)
            time.push_back({{"id", r.id}, {"comparison", r.comparison}, {"value", timeJson(r.value)}});
        out.push_back({{"id", c.id},
                       {"parentID", c.parentID},
                       {"operation", c.operation},
                       {"rules", {{"variable", variable}, {"date", date}, {"time", time}}}});
    }
    return out;
}

// Every field is written, whatever the event type, so that the state file's readEvent can require
// each one; fields that do not apply to an event keep whatever values it holds.
void appendEventData(EntryWriter& w, const EventData& e)
{
    w.boolean("active", e.active);
    w.integer("type", e.eventType);
    w.integer("limit", e.limit);
    w.str("script", e.script);
    w.value("conditions", conditionsJson(e.conditions));
    w.integer("triggerType", e.triggerType);
    w.integer("triggerVariableID", e.triggerVariableID);
    w.value("triggerValue", e.triggerValue);
    w.boolean("triggerSubsequentExecution", e.triggerSubsequentExecution);
    w.integer("cyclicDateType", e.cyclicDateType);
    w.integer("cyclicDateValue", e.cyclicDateValue);
    w.integer("cyclicDateDay", e.cyclicDateDay);
    w.integer("cyclicDateDayValue", e.cyclicDateDayValue);
    w.value("cyclicDateFrom", dateJson(e.cyclicDateFrom));
    w.value("cyclicDateTo", dateJson(e.cyclicDateTo));
    w.integer("cyclicTimeType", e.cyclicTimeType);
    w.integer("cyclicTimeValue", e.cyclicTimeValue);
    w.value("cyclicTimeFrom", timeJson(e.cyclicTimeFrom));
    w.value("cyclicTimeTo", timeJson(e.cyclicTimeTo));
    json actions = json::array();
    for (const auto& a : e.scheduleActions)
        actions.push_back({{"id", a.id}, {"name", a.name}, {"color", a.color}, {"scriptText", a.scriptText}});
    w.value("scheduleActions", actions);
    json groups = json::array();
    for (const auto& g : e.scheduleGroups) {
        json points = json::array();
        for (const auto& p : g.points)
            points.push_back({{"id", p.id}, {"start", timeJson(p.start)}, {"actionID", p.actionID}});
        groups.push_back({{"id", g.id}, {"days", g.days}, {"points", points}});
    }
    w.value("scheduleGroups", groups);
    w.integer("lastRun", e.lastRun);
    w.integer("nextRun", e.nextRun);
}

void appendVariableValue(EntryWriter& w, const VariableData& v)
{
    // The value is written according to the declared type, not the JSON kind it holds. A mismatch
    // falls back to false, 0, 0.0 or "", and a number of the other kind is converted by nlohmann's
    // get. Types other than these four are written as null.
    switch (v.varType) {
    case vtBoolean:
        w.boolean("value", v.value.is_boolean() ? v.value.get<bool>() : false);
        break;
    case vtInteger:
        w.integer("value", v.value.is_number() ? v.value.get<int64_t>() : 0);
        break;
    case vtFloat:
        w.number("value", v.value.is_number() ? v.value.get<double>() : 0.0);
        break;
    case vtString:
        w.str("value", v.value.is_string() ? v.value.get_ref<const std::string&>() : std::string());
        break;
    default:
        w.raw("value", "null");
    }
}

} // namespace

// The object's own id is not part of the entry, because callers key the entry by it. "type"
// appears twice: at the top it is the object type, and inside "data" it is the variable, script or
// media type.
void appendObjectEntry(std::string& out, const DemoObject& o)
{
    out += '{';
    EntryWriter w(out);
    w.integer("parentID", o.parentID);
    w.integer("type", o.type);
    w.str("ident", o.ident);
    w.str("name", o.name);
    w.str("info", o.info);
    w.str("icon", o.icon);
    w.str("summary", o.summary);
    w.integer("position", o.position);
    w.boolean("hidden", o.hidden);
    w.boolean("disabled", o.disabled);
    w.boolean("readOnly", o.readOnly);
    // Categories, links aside, and unknown types get "data" with only the fields listed for them;
    // categories and unknown types get an empty object.
    w.open("data");
    switch (o.type) {
    case otInstance: {
        const auto& i = o.instance();
        w.integer("connectionID", i.connectionID);
        w.integer("status", i.status);
        w.str("moduleID", i.moduleID);
        w.str("moduleName", i.moduleName);
        w.integer("moduleType", i.moduleType);
        break;
    }
    case otVariable: {
        const auto& v = o.variable();
        w.integer("lastUpdate", v.updated);
        w.integer("lastChange", v.changed);
        w.boolean("isLocked", v.locked);
        w.integer("type", v.varType);
        appendVariableValue(w, v);
        w.str("profile", v.profile);
        w.integer("action", v.action);
        w.str("customProfile", v.customProfile);
        w.integer("customAction", v.customAction);
        break;
    }
    case otScript: {
        const auto& s = o.script();
        w.integer("type", s.scriptType);
        w.integer("lastExecute", s.lastExecute);
        w.boolean("isBroken", s.broken);
        w.str("file", s.file);
        break;
    }
    case otEvent:
        appendEventData(w, o.event());
        break;
    case otMedia: {
        const auto& m = o.media();
        w.integer("type", m.mediaType);
        w.integer("lastUpdate", m.lastUpdate);
        w.str("file", m.file);
        w.str("crc", m.crc);
        w.integer("size", m.size);
        w.boolean("isAvailable", m.available);
        break;
    }
    case otLink:
        // A link's data holds only the id of its target.
        w.integer("targetID", o.link().targetID);
        break;
    default:
        break;
    }
    w.close();
    out += '}';
}

// The profile name is not written here, because the entry is keyed by it; the state file adds it
// back separately.
void appendProfileEntry(std::string& out, const VariableProfile& p)
{
    out += '{';
    EntryWriter w(out);
    w.integer("type", p.type);
    w.str("prefix", p.prefix);
    w.str("suffix", p.suffix);
    w.number("minValue", p.minValue);
    w.number("maxValue", p.maxValue);
    w.number("stepSize", p.stepSize);
    w.integer("digits", p.digits);
    w.str("icon", p.icon);
    w.boolean("readOnly", p.readOnly);
    json associations = json::array();
    for (const auto& a : p.associations)
        associations.push_back({{"value", a.value}, {"name", a.name}, {"icon", a.icon}, {"color", a.color}});
    w.value("associations", associations);
    out += '}';
}

json objectEntryJson(const DemoObject& object)
{
    std::string text;
    appendObjectEntry(text, object);
    // A round trip through text, so the result holds exactly what appendObjectEntry writes, in the
    // same order.
    return json::parse(text);
}

json profileEntryJson(const VariableProfile& profile)
{
    std::string text;
    appendProfileEntry(text, profile);
    return json::parse(text);
}

} // namespace demo
