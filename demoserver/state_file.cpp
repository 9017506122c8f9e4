/*
 * Saves and restores the demo server's state as one JSON document, plus journal records of later
 * changes. capture builds a full document: objects with their ids and instance configuration, user
 * profiles, options, security, archive and stream position. captureChanges builds an incremental
 * record from a DemoStore::Changes, or null when nothing changed, and write stores a document
 * atomically. load reads a full document into the store and applyRecord replays one record on top
 * of it; both check every field through Reader and turn any error into a message saying that the
 * server does not start. m_lastOptions and m_lastSecurity remember what was last captured or read,
 * so a record carries options and security only when they differ.
 */
#include "demoserver/state_file.h"

#include "demoserver/content_files.h"
#include "demoserver/demo_server.h"
#include "demoserver/json_text.h"
#include "demoserver/snapshot_writer.h"

#include <stdexcept>

namespace demo {

namespace {

constexpr const char* kFormat = "halvetra-demo-state";
constexpr int kVersion = 1;

// Wraps one JSON object together with a path for error messages. It holds a reference, so the JSON
// value must outlive the Reader. Every getter throws std::runtime_error naming the path and key
// when the key is missing or holds the wrong kind of value.
class Reader
{
public:
    Reader(const json& object, std::string where) : m_object(object), m_where(std::move(where))
    {
        if (!object.is_object())
            throw std::runtime_error(m_where + " is not a JSON object");
    }
    const json& at(const char* key) const
    {
        auto it = m_object.find(key);
        if (it == m_object.end())
            throw std::runtime_error(m_where + " has no \"" + key + "\"");
        return *it;
    }
    std::string str(const char* key) const
    {
        const json& v = at(key);
        if (!v.is_string())
            throw std::runtime_error(m_where + ": \"" + key + "\" must be a string");
        return v.get<std::string>();
    }
    int64_t integer(const char* key) const
    {
        const json& v = at(key);
        // Only integer JSON values pass, so 1.0 is rejected here, while number accepts both kinds.
        if (!v.is_number_integer())
            throw std::runtime_error(m_where + ": \"" + key + "\" must be an integer");
        return v.get<int64_t>();
    }
    // The value is narrowed to int with a plain cast.
    int int32(const char* key) const { return static_cast<int>(integer(key)); }
    double number(const char* key) const
    {
        const json& v = at(key);
        if (!v.is_number())
            throw std::runtime_error(m_where + ": \"" + key + "\" must be a number");
        return v.get<double>();
    }
    bool boolean(const char* key) const
    {
        const json& v = at(key);
        if (!v.is_boolean())
            throw std::runtime_error(m_where + ": \"" + key + "\" must be true or false");
        return v.get<bool>();
    }
    const json& array(const char* key) const
    {
        const json& v = at(key);
        if (!v.is_array())
            throw std::runtime_error(m_where + ": \"" + key + "\" must be an array");
        return v;
    }
    // The path grows with each level. For example "object #12", then sub("data") and
    // sub("cyclicDateFrom"), gives "object #12.data.cyclicDateFrom".
    Reader sub(const char* key) const { return Reader(at(key), m_where + "." + key); }
    const std::string& where() const { return m_where; }

private:
    const json& m_object;
    std::string m_where;
};

EventDate readDate(const Reader& r)
{
    return {r.int32("day"), r.int32("month"), r.int32("year")};
}

EventTime readTime(const Reader& r)
{
    return {r.int32("hour"), r.int32("minute"), r.int32("second")};
}

// Reads the keys in the order appendEventData writes them, and every key is required. triggerValue
// and the rule values are taken as any JSON value, unchecked.
EventData readEvent(const Reader& d)
{
    EventData e;
    e.active = d.boolean("active");
    e.eventType = d.int32("type");
    e.limit = d.int32("limit");
    e.script = d.str("script");
    for (const auto& c : d.array("conditions")) {
        Reader cr(c, d.where() + ".conditions[]");
        EventCondition cond;
        cond.id = cr.int32("id");
        cond.parentID = cr.int32("parentID");
        cond.operation = cr.int32("operation");
        Reader rules = cr.sub("rules");
        for (const auto& r : rules.array("variable")) {
            Reader rr(r, rules.where() + ".variable[]");
            cond.variableRules.push_back(
                {rr.int32("id"), rr.int32("variableID"), rr.int32("comparison"), rr.at("value")});
        }
        for (const auto& r : rules.array("date")) {
            Reader rr(r, rules.where() + ".date[]");
            cond.dateRules.push_back({rr.int32("id"), rr.int32("comparison"), readDate(rr.sub("value"))});
        }
        for (const auto& r : rules.array("time")) {
            Reader rr(r, rules.where() + ".time[]");
            cond.timeRules.push_back({rr.int32("id"), rr.int32("comparison"), readTime(rr.sub("value"))});
        }
        e.conditions.push_back(std::move(cond));
    }
    e.triggerType = d.int32("triggerType");
    e.triggerVariableID = d.int32("triggerVariableID");
    e.triggerValue = d.at("triggerValue");
    e.triggerSubsequentExecution = d.boolean("triggerSubsequentExecution");
    e.cyclicDateType = d.int32("cyclicDateType");
    e.cyclicDateValue = d.int32("cyclicDateValue");
    e.cyclicDateDay = d.int32("cyclicDateDay");
    e.cyclicDateDayValue = d.int32("cyclicDateDayValue");
    e.cyclicDateFrom = readDate(d.sub("cyclicDateFrom"));
    e.cyclicDateTo = readDate(d.sub("cyclicDateTo"));
    e.cyclicTimeType = d.int32("cyclicTimeType");
    e.cyclicTimeValue = d.int32("cyclicTimeValue");
    e.cyclicTimeFrom = readTime(d.sub("cyclicTimeFrom"));
    e.cyclicTimeTo = readTime(d.sub("cyclicTimeTo"));
    for (const auto& a : d.array("scheduleActions")) {
        Reader ar(a, d.where() + ".scheduleActions[]");
        e.scheduleActions.push_back(
            {ar.int32("id"), ar.str("name"), ar.int32("color"), ar.str("scriptText")});
    }
    for (const auto& g : d.array("scheduleGroups")) {
        Reader gr(g, d.where() + ".scheduleGroups[]");
        // Points are read into the group before it is moved into the event.
        ScheduleGroup group{gr.int32("id"), gr.int32("days"), {}};
        for (const auto& p : gr.array("points")) {
            Reader pr(p, gr.where() + ".points[]");
            group.points.push_back({pr.int32("id"), readTime(pr.sub("start")), pr.int32("actionID")});
        }
        e.scheduleGroups.push_back(std::move(group));
    }
    e.lastRun = d.integer("lastRun");
    e.nextRun = d.integer("nextRun");
    return e;
}

THVTID readID(int64_t v, const std::string& where)
{
    // Accepts 0 to 65534 inclusive, so 65535 and any negative value are rejected before the cast.
    if (v < 0 || v > 65534)
        throw std::runtime_error(where + ": identifier " + std::to_string(v) + " is out of range");
    return static_cast<THVTID>(v);
}

std::unique_ptr<DemoObject> readObject(const json& entry, const ModuleCatalogue& modules)
{
    // The first Reader only reads the id. The second is named by that id, so that later messages
    // say, for example, "object #12".
    Reader r(entry, "object");
    auto o = std::make_unique<DemoObject>();
    o->id = readID(r.integer("id"), "object");
    Reader obj(entry, "object #" + std::to_string(o->id));
    o->parentID = readID(obj.integer("parentID"), obj.where());
    o->type = obj.int32("type");
    o->ident = obj.str("ident");
    o->name = obj.str("name");
    o->info = obj.str("info");
    o->icon = obj.str("icon");
    o->summary = obj.str("summary");
    o->position = obj.int32("position");
    o->hidden = obj.boolean("hidden");
    o->disabled = obj.boolean("disabled");
    o->readOnly = obj.boolean("readOnly");
    Reader d = obj.sub("data");
    switch (o->type) {
    case otCategory:
        break;
    case otInstance: {
        InstanceData i;
        i.connectionID = readID(d.integer("connectionID"), d.where());
        i.status = d.int32("status");
        // The module id is normalised with upperGuid before the catalogue lookup and before it is
        // stored.
        i.moduleID = upperGuid(d.str("moduleID"));
        i.moduleName = d.str("moduleName");
        i.moduleType = d.int32("moduleType");
        if (!modules.find(i.moduleID))
            throw std::runtime_error(obj.where() + ": module " + i.moduleID + " is not known to this server");
        // "configuration" sits beside "data" in the entry, not inside it, because storedEntry adds
        // it at the top level.
        i.applied = obj.at("configuration");
        if (!i.applied.is_object())
            throw std::runtime_error(obj.where() + ": \"configuration\" must be an object");
        // Properties added to a module since the file was written get their defaults.
        for (const auto& p : modules.get(i.moduleID).properties)
            if (!i.applied.contains(p.name))
                i.applied[p.name] = p.defaultValue;
        o->data = std::move(i);
        break;
    }
    case otVariable: {
        VariableData v;
        v.updated = d.integer("lastUpdate");
        v.changed = d.integer("lastChange");
        v.locked = d.boolean("isLocked");
        v.varType = d.int32("type");
        v.value = d.at("value");
        // Types above vtString up to vtArray accept any JSON value; the four scalar types must
        // hold the matching kind. Any other type number fails.
        bool fits = (v.varType == vtBoolean && v.value.is_boolean()) ||
                    (v.varType == vtInteger && v.value.is_number_integer()) ||
                    (v.varType == vtFloat && v.value.is_number()) ||
                    (v.varType == vtString && v.value.is_string()) ||
                    (v.varType > vtString && v.varType <= vtArray);
        if (!fits)
            throw std::runtime_error(d.where() + ": \"value\" does not fit the variable type");
        // A float stored as a whole number, such as 3, becomes 3.0, so the JSON kind matches the
        // declared type.
        if (v.varType == vtFloat)
            v.value = v.value.get<double>();
        v.profile = d.str("profile");
        v.action = readID(d.integer("action"), d.where());
        v.customProfile = d.str("customProfile");
        v.customAction = readID(d.integer("customAction"), d.where());
        o->data = std::move(v);
        break;
    }
    case otScript: {
        ScriptData s;
        s.scriptType = d.int32("type");
        s.lastExecute = d.integer("lastExecute");
        s.broken = d.boolean("isBroken");
        s.file = d.str("file");
        // The script's file name is passed to ContentFiles::checkRelativeName before the object is
        // accepted.
        ContentFiles::checkRelativeName(s.file);
        o->data = std::move(s);
        break;
    }
    case otEvent:
        o->data = readEvent(d);
        break;
    case otMedia: {
        MediaData m;
        m.mediaType = d.int32("type");
        m.lastUpdate = d.integer("lastUpdate");
        m.file = d.str("file");
        m.crc = d.str("crc");
        m.size = d.integer("size");
        m.available = d.boolean("isAvailable");
        o->data = std::move(m);
        break;
    }
    case otLink:
        o->data = LinkData{readID(d.integer("targetID"), d.where())};
        break;
    default:
        // Categories, whose data is not read at all, and the types above are the only ones
        // accepted.
        throw std::runtime_error(obj.where() + ": object type " + std::to_string(o->type) + " is not known");
    }
    return o;
}

VariableProfile readProfile(const json& entry)
{
    Reader r(entry, "profile");
    VariableProfile p;
    p.name = r.str("name");
    // The name is read first, so that every later message names the profile.
    Reader pr(entry, "profile '" + p.name + "'");
    p.type = pr.int32("type");
    p.prefix = pr.str("prefix");
    p.suffix = pr.str("suffix");
    p.minValue = pr.number("minValue");
    p.maxValue = pr.number("maxValue");
    p.stepSize = pr.number("stepSize");
    p.digits = pr.int32("digits");
    p.icon = pr.str("icon");
    // readOnly is not read from the file; a stored profile always comes back as a user profile.
    p.readOnly = false;
    for (const auto& a : pr.array("associations")) {
        Reader ar(a, pr.where() + ".associations[]");
        p.associations.push_back({ar.number("value"), ar.str("name"), ar.str("icon"), ar.int32("color")});
    }
    // The name check runs after all other fields have been read. Empty names and names starting
    // with '~' are rejected, matching userProfiles, which never stores read-only profiles.
    if (p.name.empty() || p.name.front() == '~')
        throw std::runtime_error("profile '" + p.name + "': built-in profile names are not stored");
    return p;
}

} // namespace

StateFile::StateFile(DemoServer& server, std::string path) : m_server(server), m_path(std::move(path)) {}

bool StateFile::exists() const
{
    return fileExists(m_path);
}

namespace {

json storedEntry(const DemoObject& o)
{
    // Adds the id and, for instances, the applied configuration, which the snapshot entry does not
    // carry but readObject needs.
    json entry = objectEntryJson(o);
    entry["id"] = o.id;
    if (o.type == otInstance)
        entry["configuration"] = o.instance().applied;
    return entry;
}

json userProfiles(const DemoStore& store)
{
    json profiles = json::array();
    for (const auto& p : store.profiles()) {
        // Read-only profiles are not stored, so a file holds only user profiles.
        if (p.readOnly)
            continue;
        json entry = profileEntryJson(p);
        entry["name"] = p.name;
        profiles.push_back(std::move(entry));
    }
    return profiles;
}

} // namespace

json StateFile::optionsJson() const
{
    json options = json::object();
    for (const auto& [name, value] : m_server.m_options)
        options[name] = value;
    return options;
}

json StateFile::securityJson() const
{
    return {{"mode", m_server.m_securityMode}, {"passwordHash", m_server.m_securityHash}};
}

// Also records the options and security it writes, so the next captureChanges can compare against
// them.
json StateFile::capture()
{
    DemoStore& store = m_server.store();
    json objects = json::array();
    store.forEachObject([&](const DemoObject& o) { objects.push_back(storedEntry(o)); });
    m_lastOptions = optionsJson();
    m_lastSecurity = securityJson();
    return {{"format", kFormat},
            {"version", kVersion},
            {"position", store.log().position()},
            {"objects", objects},
            {"profiles", userProfiles(store)},
            {"options", m_lastOptions},
            {"security", m_lastSecurity},
            {"archive", store.archive().toJson()}};
}

json StateFile::captureChanges(const DemoStore::Changes& changes)
{
    if (changes.empty())
        return nullptr;
    DemoStore& store = m_server.store();
    json objects = json::array(), removed = json::array();
    // A changed id that still exists is written in full; one that is gone goes into "removed". An
    // object created and removed between two records therefore appears only as removed.
    for (THVTID id : changes.objects) {
        if (const DemoObject* o = store.find(id))
            objects.push_back(storedEntry(*o));
        else
            removed.push_back(id);
    }
    json record = {{"position", store.log().position()}, {"objects", objects}, {"removed", removed}};
    // When profiles changed, the whole list of user profiles is written and replaces the old list
    // on replay.
    if (changes.profiles)
        record["profiles"] = userProfiles(store);
    if (changes.archive.settings)
        record["archive"] = store.archive().toJson(false);
    // recordsJson returns null when there are no record changes, and the key is then left out.
    if (json records = store.archive().recordsJson(changes.archive); !records.is_null())
        record["archiveRecords"] = std::move(records);
    // Options and security change through kernel calls, which log a message
    // from the root: only then can they differ.
    if (json options = optionsJson(); options != m_lastOptions) {
        record["options"] = options;
        m_lastOptions = std::move(options);
    }
    if (json security = securityJson(); security != m_lastSecurity) {
        record["security"] = security;
        m_lastSecurity = std::move(security);
    }
    return record;
}

void StateFile::write(const json& document) const
{
    // The document is written through writeFileAtomic with a newline at the end and mode 0600; the
    // document includes the password hash.
    writeFileAtomic(m_path, dumpJson(document) + "\n", 0600);
}

void StateFile::load()
{
    std::string text;
    try {
        text = readFile(m_path);
    } catch (const std::exception& e) {
        // A read error keeps its own message, with a note that the server does not start.
        throw std::runtime_error(std::string(e.what()) + "; the server does not start");
    }
    auto broken = [&](const std::string& why) {
        return std::runtime_error("The state file " + m_path + " is damaged (" + why +
                                  "). The server does not start and leaves the file as it is; "
                                  "restore it from a backup or move it away to start afresh.");
    };
    // Parsing with exceptions turned off yields a discarded value instead of throwing, so invalid
    // JSON gets the same damaged-file message.
    json document = json::parse(text, nullptr, false);
    if (document.is_discarded())
        throw broken("it is not valid JSON");
    try {
        Reader root(document, "the file");
        if (root.str("format") != kFormat)
            throw std::runtime_error("it is not a state file of the demo server");
        if (root.integer("version") != kVersion)
            throw std::runtime_error("format version " + std::to_string(root.integer("version")) +
                                     " is not supported");
        DemoStore& store = m_server.store();
        bool haveRoot = false;
        for (const auto& entry : root.array("objects")) {
            auto object = readObject(entry, m_server.modules());
            if (object->id == 0) {
                if (object->type != otCategory)
                    throw std::runtime_error("object #0 must be a category");
                haveRoot = true;
            }
            // Objects are restored one by one and children are linked only afterwards, in
            // rebuildChildren, so a child may appear in the file before its parent.
            store.restoreObject(std::move(object));
        }
        if (!haveRoot)
            throw std::runtime_error("the root object #0 is missing");
        store.rebuildChildren();
        for (const auto& entry : root.array("profiles"))
            store.restoreProfile(readProfile(entry));
        const json& options = root.at("options");
        if (!options.is_object())
            throw std::runtime_error("\"options\" must be an object");
        // Only names the server already knows with integer values are applied; others are ignored
        // without an error.
        for (const auto& [name, value] : options.items())
            if (value.is_number_integer() && m_server.m_options.count(name))
                m_server.setOption(name, value.get<int64_t>());
        Reader security = root.sub("security");
        m_server.m_securityMode = security.int32("mode");
        m_server.m_securityHash = security.str("passwordHash");
        // The archive limit is synced before the archive is assigned.
        store.syncArchiveLimit();
        if (document.contains("archive")) // files written before there was an archive have none
            store.archive().assign(document["archive"]);
        int64_t position = root.integer("position");
        // The position must fit in 32 bits: 0 to 4294967295.
        if (position < 0 || position > 0xFFFFFFFFLL)
            throw std::runtime_error("the stream position is out of range");
        store.log().restart(static_cast<uint32_t>(position));
        // journalGeneration is 0 when the document has no "journal" key and is never negative.
        journalGeneration = 0;
        if (document.contains("journal")) {
            int64_t generation = root.integer("journal");
            if (generation < 0)
                throw std::runtime_error("the journal generation is negative");
            journalGeneration = static_cast<uint64_t>(generation);
        }
        // The loaded values become the baseline, so the first record written afterwards carries
        // options or security only if they have changed since.
        m_lastOptions = optionsJson();
        m_lastSecurity = securityJson();
    } catch (const RpcError& e) {
        throw broken(e.what());
    } catch (const std::runtime_error& e) {
        throw broken(e.what());
    }
}

void StateFile::applyRecord(const std::string& payload, const std::string& journalPath)
{
    auto broken = [&](const std::string& why) {
        return std::runtime_error("The journal " + journalPath + " is damaged (" + why +
                                  "). The server does not start and leaves its files as they are; "
                                  "restore them from a backup or move them away to start afresh.");
    };
    json record = json::parse(payload, nullptr, false);
    if (record.is_discarded())
        throw broken("a record is not valid JSON");
    try {
        Reader r(record, "a record");
        DemoStore& store = m_server.store();
        for (const auto& entry : r.array("objects")) {
            auto object = readObject(entry, m_server.modules());
            // The stored object is removed first, so the entry replaces it as a whole instead of
            // merging with it.
            store.restoreRemoval(object->id); // replaced as a whole
            store.restoreObject(std::move(object));
        }
        // Removals run after the objects, so an id listed in both ends up removed.
        for (const auto& id : r.array("removed")) {
            if (!id.is_number_integer())
                throw std::runtime_error("a removed identifier is not an integer");
            store.restoreRemoval(readID(id.get<int64_t>(), "a removed object"));
        }
        if (record.contains("profiles")) {
            std::vector<VariableProfile> profiles;
            for (const auto& entry : r.array("profiles"))
                profiles.push_back(readProfile(entry));
            // A record with "profiles" replaces the whole set of user profiles.
            store.restoreUserProfiles(std::move(profiles));
        }
        // Options and security are optional in a record and updated only when present, together
        // with the matching baseline.
        if (record.contains("options")) {
            const json& options = r.at("options");
            if (!options.is_object())
                throw std::runtime_error("\"options\" must be an object");
            for (const auto& [name, value] : options.items())
                if (value.is_number_integer() && m_server.m_options.count(name))
                    m_server.setOption(name, value.get<int64_t>());
            m_lastOptions = optionsJson();
        }
        if (record.contains("security")) {
            Reader security = r.sub("security");
            m_server.m_securityMode = security.int32("mode");
            m_server.m_securityHash = security.str("passwordHash");
            m_lastSecurity = securityJson();
        }
        store.syncArchiveLimit(); // the archive instance may have come with a new record limit
        if (record.contains("archive"))
            store.archive().assignSettings(record["archive"]);
        if (record.contains("archiveRecords"))
            store.archive().applyRecordsJson(record["archiveRecords"]);
        // The position is restarted last, once the rest of the record has been applied without
        // error.
        int64_t position = r.integer("position");
        if (position < 0 || position > 0xFFFFFFFFLL)
            throw std::runtime_error("the stream position is out of range");
        store.log().restart(static_cast<uint32_t>(position));
    } catch (const RpcError& e) {
        throw broken(e.what());
    } catch (const std::runtime_error& e) {
        throw broken(e.what());
    }
}

} // namespace demo
