/*
 * Keeps each variable's archive settings and logged records in one map keyed by variable id, and
 * tracks what changed so a journal can write only the difference. Settings go through stage, then
 * applyStaged or resetStaged; records arrive through recordValue or appendRecord, are trimmed to
 * the record limit and are read back newest first. Settings and valid-flag changes set
 * m_changes.settings, single appends are listed one by one, and removals, moves or limit trims
 * mark a variable's whole list as replaced, which drops that variable's listed appends. toJson and
 * assign move whole snapshots, while takeChanges, recordsJson and applyRecordsJson carry the
 * incremental journal. dropIfEmpty erases entries that hold only defaults, so the map lists only
 * variables with something to keep.
 */
#include "demoserver/archive_state.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace demo {

namespace {

// Upper bound for setRecordLimit's clamp.
constexpr size_t kMaxRecordLimit = 1000000;

// The two-element [TIME, VALUE] form is what readRecords accepts back, so snapshots and replaced
// lists share one format.
json recordJson(const ArchiveState::Record& r)
{
    return json::array({r.time, r.value});
}

// A size estimate for the archive page, not memory use: a number counts 16, the string "abc"
// counts 16 + 3 = 19.
int64_t bytesOf(const ArchiveState::Record& r)
{
    // Time stamp and value slot, plus the text of a string.
    return 16 +
           (r.value.is_string() ? static_cast<int64_t>(r.value.get_ref<const std::string&>().size()) : 0);
}

} // namespace

// ---- settings -------------------------------------------------------------

ArchiveState::Settings ArchiveState::applied(THVTID variableID) const
{
    auto it = m_variables.find(variableID);
    // An unknown variable answers the defaults: logging off, graph on, aggregation 0.
    return it == m_variables.end() ? Settings{} : it->second.applied;
}

ArchiveState::Settings ArchiveState::current(THVTID variableID) const
{
    auto it = m_variables.find(variableID);
    if (it == m_variables.end())
        return Settings{};
    // Staged settings win over applied ones; only applied() shows what is in effect.
    return it->second.staged ? *it->second.staged : it->second.applied;
}

bool ArchiveState::hasStaged() const
{
    // A linear scan; it is called before and after each change in stage to detect transitions.
    return std::any_of(m_variables.begin(), m_variables.end(),
                       [](const auto& entry) { return entry.second.staged.has_value(); });
}

bool ArchiveState::stage(THVTID variableID, const Settings& settings)
{
    // Captured before the change so the result reports only a flip between no staged changes and
    // some.
    const bool before = hasStaged();
    // operator[] may create an entry; dropIfEmpty below removes it again when defaults are staged
    // onto an unknown variable.
    Variable& v = m_variables[variableID];
    // Staging the applied values clears the stage instead of keeping a no-op, so hasStaged
    // reflects real differences; e.g. stage logging on, then off again, and the variable has
    // nothing staged.
    if (settings == v.applied)
        v.staged.reset();
    else
        v.staged = settings;
    dropIfEmpty(variableID);
    ++m_revision; // staged settings are not kept across restarts, as with instance properties
    return hasStaged() != before;
}

void ArchiveState::applyStaged()
{
    bool any = false;
    for (auto& [id, v] : m_variables) {
        if (!v.staged)
            continue;
        // Records aggregated under the old type no longer match, so the variable needs
        // re-aggregation; with no records there is nothing stale.
        if (v.staged->aggregation != v.applied.aggregation && !v.records.empty())
            v.valid = false;
        v.applied = *v.staged;
        v.staged.reset();
        any = true;
    }
    if (!any)
        return;
    // The iterator is advanced before dropIfEmpty because erasing invalidates only the erased
    // element's iterator.
    for (auto it = m_variables.begin(); it != m_variables.end();) {
        const THVTID id = it->first;
        ++it;
        dropIfEmpty(id);
    }
    // One settings touch for the whole batch, and none when nothing was staged.
    touchSettings();
}

void ArchiveState::resetStaged()
{
    for (auto it = m_variables.begin(); it != m_variables.end();) {
        it->second.staged.reset();
        const THVTID id = it->first;
        ++it;
        dropIfEmpty(id);
    }
    ++m_revision;
}

void ArchiveState::setLogging(THVTID variableID, bool logging)
{
    Variable& v = m_variables[variableID];
    // Compared before assignment so an unchanged value neither journals nor bumps the revision.
    const bool changed = v.applied.logging != logging;
    v.applied.logging = logging;
    // Keeps a pending stage in line, so a later applyStaged does not switch logging back.
    if (v.staged)
        v.staged->logging = logging;
    dropIfEmpty(variableID);
    if (changed)
        touchSettings();
}

void ArchiveState::forget(THVTID variableID)
{
    auto it = m_variables.find(variableID);
    if (it == m_variables.end())
        return;
    // Records are kept; the entry survives dropIfEmpty while it has records or is invalid.
    it->second.applied = Settings{};
    it->second.staged.reset();
    dropIfEmpty(variableID);
    touchSettings();
}

// ---- records ----------------------------------------------------------------

void ArchiveState::recordValue(THVTID variableID, int64_t time, const json& value)
{
    auto it = m_variables.find(variableID);
    // Only applied logging counts; a staged switch to logging records nothing until applied.
    if (it == m_variables.end() || !it->second.applied.logging)
        return;
    appendRecord(variableID, time, value);
}

void ArchiveState::appendRecord(THVTID variableID, int64_t time, const json& value)
{
    // Time order is the caller's duty and is not checked; loggedValues and moveRecords rely on it.
    Variable& v = m_variables[variableID];
    v.records.push_back({time, value});
    // A list already marked replaced is written whole from its current contents, so listing the
    // append too would write the record twice.
    if (!m_changes.replaced.count(variableID))
        m_changes.appended.push_back({variableID, v.records.back()});
    trim(v);
    ++m_revision;
}

void ArchiveState::trim(Variable& v) const
{
    // Example: limit 10000 and 10003 records erases the 3 oldest from the front.
    if (v.records.size() <= m_recordLimit)
        return;
    // Replaying the appends with the same limit drops the same records, so
    // the journal needs no more than the append.
    v.records.erase(v.records.begin(),
                    v.records.begin() + static_cast<ptrdiff_t>(v.records.size() - m_recordLimit));
}

json ArchiveState::loggedValues(THVTID variableID, int64_t start, int64_t end, int64_t limit) const
{
    json out = json::array();
    auto it = m_variables.find(variableID);
    if (it == m_variables.end())
        return out;
    const auto& records = it->second.records;
    // Walks from the newest record: newer than end is skipped, and the first one older than start
    // ends the scan, since everything before it is older still. Times 5, 12, 18, 25 with start 10,
    // end 20 give 18, then 12.
    for (auto r = records.rbegin(); r != records.rend(); ++r) {
        if (r->time > end)
            continue;
        if (r->time < start)
            break;
        out.push_back({{"TimeStamp", r->time}, {"Value", r->value}});
        // A limit of 0 or below means no limit.
        if (limit > 0 && static_cast<int64_t>(out.size()) >= limit)
            break;
    }
    return out;
}

size_t ArchiveState::deleteRecords(THVTID variableID, int64_t start, int64_t end)
{
    auto it = m_variables.find(variableID);
    if (it == m_variables.end())
        return 0;
    Variable& v = it->second;
    size_t removed = 0;
    // Both 0 means everything, so a range holding only time 0 cannot be deleted on its own.
    if (start == 0 && end == 0) {
        removed = v.records.size();
        v.records.clear();
        v.valid = true; // nothing left to aggregate
    } else {
        // remove_if keeps the survivors in their time order.
        auto first = std::remove_if(v.records.begin(), v.records.end(),
                                    [&](const Record& r) { return r.time >= start && r.time <= end; });
        removed = static_cast<size_t>(v.records.end() - first);
        v.records.erase(first, v.records.end());
        if (removed > 0 && !v.records.empty())
            v.valid = false; // the aggregates still count what was removed
        // An emptied list has nothing to aggregate, so it is valid whatever happened above.
        if (v.records.empty())
            v.valid = true;
    }
    // Nothing is journalled or revised when no record matched.
    if (removed > 0) {
        replaced(variableID);
        touchSettings(); // the valid flag is a setting
    }
    dropIfEmpty(variableID);
    return removed;
}

void ArchiveState::moveRecords(THVTID from, THVTID to)
{
    auto it = m_variables.find(from);
    // Moving onto itself, an unknown source or an empty source is a no-op.
    if (from == to || it == m_variables.end() || it->second.records.empty())
        return;
    std::deque<Record> moving = std::move(it->second.records);
    // Clearing puts the moved-from deque into a known empty state.
    it->second.records.clear();
    it->second.valid = true;
    Variable& target = m_variables[to];
    std::deque<Record> merged;
    // std::merge is stable: at equal times the target's records come before the moved ones.
    std::merge(target.records.begin(), target.records.end(), moving.begin(), moving.end(),
               std::back_inserter(merged), [](const Record& a, const Record& b) { return a.time < b.time; });
    target.records = std::move(merged);
    target.valid = false; // its aggregates do not know the moved records yet
    // The merged list may exceed the limit; its oldest records go.
    trim(target);
    // Both lists changed other than by appending, so both are written whole.
    replaced(from);
    replaced(to);
    touchSettings();
    // Only the source can have become empty; the target now holds records.
    dropIfEmpty(from);
}

size_t ArchiveState::recordCount(THVTID variableID) const
{
    auto it = m_variables.find(variableID);
    return it == m_variables.end() ? 0 : it->second.records.size();
}

bool ArchiveState::holdsData(THVTID variableID) const
{
    auto it = m_variables.find(variableID);
    // The same test variables() uses to list a variable.
    return it != m_variables.end() && (!it->second.records.empty() || it->second.applied.logging);
}

bool ArchiveState::valid(THVTID variableID) const
{
    auto it = m_variables.find(variableID);
    // An unknown variable counts as valid, matching a new entry's default.
    return it == m_variables.end() || it->second.valid;
}

void ArchiveState::setValid(THVTID variableID, bool valid)
{
    auto it = m_variables.find(variableID);
    // Storing the default for an unknown variable would create an entry only to drop it again.
    if (it == m_variables.end() && valid)
        return;
    Variable& v = m_variables[variableID];
    if (v.valid == valid)
        return;
    v.valid = valid;
    dropIfEmpty(variableID);
    touchSettings();
}

std::vector<THVTID> ArchiveState::variables() const
{
    std::vector<THVTID> out;
    for (const auto& [id, v] : m_variables)
        if (!v.records.empty() || v.applied.logging)
            out.push_back(id);
    return out;
}

json ArchiveState::aggregationRow(THVTID variableID) const
{
    auto it = m_variables.find(variableID);
    // Unknown ids get a zero row from this default: not active, valid, times and counts 0.
    static const Variable none;
    const Variable& v = it == m_variables.end() ? none : it->second;
    int64_t size = 0;
    for (const Record& r : v.records)
        size += bytesOf(r);
    return {{"VariableID", variableID},
            {"AggregationActive", v.applied.logging},
            {"IsValid", v.valid},
            {"FirstTime", v.records.empty() ? 0 : v.records.front().time},
            {"LastTime", v.records.empty() ? 0 : v.records.back().time},
            {"RecordCount", static_cast<int64_t>(v.records.size())},
            {"RecordSize", size}};
}

void ArchiveState::setRecordLimit(size_t limit)
{
    // 0 becomes 1 and anything above kMaxRecordLimit becomes kMaxRecordLimit.
    limit = std::clamp<size_t>(limit, 1, kMaxRecordLimit);
    if (limit == m_recordLimit)
        return;
    m_recordLimit = limit;
    for (auto& [id, v] : m_variables) {
        if (v.records.size() > limit) {
            trim(v);
            // Replaying the journal's appends under the new limit would not drop the same records,
            // so trimmed lists are written whole.
            replaced(id);
        }
    }
    ++m_revision;
}

// ---- persistence -------------------------------------------------------------

void ArchiveState::touchSettings()
{
    m_changes.settings = true;
    ++m_revision;
}

void ArchiveState::replaced(THVTID id)
{
    // A second call for the same id in one change set does nothing.
    if (!m_changes.replaced.insert(id).second)
        return;
    // The whole list is written; earlier appends of it are part of it.
    std::erase_if(m_changes.appended, [id](const auto& entry) { return entry.first == id; });
    ++m_revision;
}

void ArchiveState::dropIfEmpty(THVTID id)
{
    auto it = m_variables.find(id);
    // Any non-default setting, stage, invalid flag or record keeps the entry.
    if (it != m_variables.end() && it->second.applied == Settings{} && !it->second.staged &&
        it->second.valid && it->second.records.empty())
        m_variables.erase(it);
}

json ArchiveState::toJson(bool withRecords) const
{
    json variables = json::array();
    // Only members that differ from these defaults are written; staged settings are never written.
    const Settings defaults;
    for (const auto& [id, v] : m_variables) {
        json entry = {{"id", id}};
        if (v.applied.logging != defaults.logging)
            entry["logging"] = v.applied.logging;
        if (v.applied.graph != defaults.graph)
            entry["graph"] = v.applied.graph;
        if (v.applied.aggregation != defaults.aggregation)
            entry["aggregation"] = v.applied.aggregation;
        if (!v.valid)
            entry["valid"] = false;
        if (withRecords && !v.records.empty()) {
            json records = json::array();
            for (const Record& r : v.records)
                records.push_back(recordJson(r));
            entry["records"] = std::move(records);
        }
        // An entry holding only its id carries nothing and is left out.
        if (entry.size() > 1)
            variables.push_back(std::move(entry));
    }
    return {{"variables", variables}};
}

namespace {

void readRecords(const json& list, std::deque<ArchiveState::Record>& out, const std::string& who)
{
    if (!list.is_array())
        throw std::runtime_error("the records of " + who + " are not an array");
    // Starting at INT64_MIN lets any first time pass; equal times are accepted, only a step back
    // throws.
    int64_t last = INT64_MIN;
    for (const json& r : list) {
        if (!r.is_array() || r.size() != 2 || !r[0].is_number_integer())
            throw std::runtime_error("a record of " + who + " is not [TIME, VALUE]");
        const int64_t time = r[0].get<int64_t>();
        if (time < last)
            throw std::runtime_error("the records of " + who + " are not in time order");
        last = time;
        out.push_back({time, r[1]});
    }
}

} // namespace

ArchiveState::Variable ArchiveState::readVariable(const json& entry, int64_t& id, bool withRecords)
{
    if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_number_integer())
        throw std::runtime_error("an archive entry has no integer \"id\"");
    id = entry["id"].get<int64_t>();
    // Ids at or past HVT_NOID, and non-positive ones, are refused.
    if (id <= 0 || id >= HVT_NOID)
        throw std::runtime_error("the archive entry id " + std::to_string(id) + " is out of range");
    const std::string who = "the archive entry of #" + std::to_string(id);
    Variable v;
    auto flag = [&](const char* name, bool fallback) {
        // A missing member takes the fallback; a present non-boolean one throws.
        const json value = entry.value(name, json(fallback));
        if (!value.is_boolean())
            throw std::runtime_error(who + " has a \"" + name + "\" that is not a boolean");
        return value.get<bool>();
    };
    v.applied.logging = flag("logging", false);
    v.applied.graph = flag("graph", true);
    v.valid = flag("valid", true);
    const json aggregation = entry.value("aggregation", json(0));
    // Only AggregationDefault (0) and AggregationCounter (1) are accepted.
    if (!aggregation.is_number_integer() || aggregation.get<int64_t>() < AggregationDefault ||
        aggregation.get<int64_t>() > AggregationCounter)
        throw std::runtime_error(who + " has an \"aggregation\" that is not 0 or 1");
    v.applied.aggregation = aggregation.get<int>();
    if (withRecords && entry.contains("records"))
        readRecords(entry["records"], v.records, who);
    return v;
}

void ArchiveState::assign(const json& document)
{
    if (!document.is_object() || !document.contains("variables") || !document["variables"].is_array())
        throw std::runtime_error("\"archive\" must be an object with a \"variables\" array");
    // Built aside so a throw on any entry leaves the current state untouched.
    std::map<THVTID, Variable> variables;
    for (const json& entry : document["variables"]) {
        int64_t id = 0;
        Variable v = readVariable(entry, id, true);
        variables[static_cast<THVTID>(id)] = std::move(v);
    }
    m_variables = std::move(variables);
    // Trimmed to the current limit, without marking lists replaced.
    for (auto& [id, v] : m_variables)
        trim(v);
    ++m_revision;
}

void ArchiveState::assignSettings(const json& document)
{
    if (!document.is_object() || !document.contains("variables") || !document["variables"].is_array())
        throw std::runtime_error("\"archive\" must be an object with a \"variables\" array");
    // Every entry is read and checked before any state is touched.
    std::map<THVTID, Variable> read;
    for (const json& entry : document["variables"]) {
        int64_t id = 0;
        Variable v = readVariable(entry, id, false);
        read[static_cast<THVTID>(id)] = std::move(v);
    }
    // Settings and valid flags are reset and records kept, so a variable absent from the document
    // returns to defaults.
    for (auto& [id, v] : m_variables) {
        v.applied = Settings{};
        v.valid = true;
    }
    for (auto& [id, v] : read) {
        Variable& target = m_variables[id];
        target.applied = v.applied;
        target.valid = v.valid;
    }
    for (auto it = m_variables.begin(); it != m_variables.end();) {
        const THVTID id = it->first;
        ++it;
        dropIfEmpty(id);
    }
    ++m_revision;
}

ArchiveState::Changes ArchiveState::takeChanges()
{
    // Reassigned after the move so the member is in a known empty state for the next changes.
    Changes out = std::move(m_changes);
    m_changes = Changes{};
    return out;
}

json ArchiveState::recordsJson(const Changes& changes) const
{
    // Null when only settings changed; the settings travel separately.
    if (changes.appended.empty() && changes.replaced.empty())
        return nullptr;
    json appended = json::array(), replacedLists = json::array();
    for (const auto& [id, r] : changes.appended)
        appended.push_back(json::array({id, r.time, r.value}));
    for (THVTID id : changes.replaced) {
        json records = json::array();
        auto it = m_variables.find(id);
        // Lists are taken from the current contents; an id erased since then writes an empty list.
        if (it != m_variables.end())
            for (const Record& r : it->second.records)
                records.push_back(recordJson(r));
        replacedLists.push_back({{"id", id}, {"records", std::move(records)}});
    }
    return {{"appended", appended}, {"replaced", replacedLists}};
}

void ArchiveState::applyRecordsJson(const json& delta)
{
    if (!delta.is_object() || !delta.value("appended", json()).is_array() ||
        !delta.value("replaced", json()).is_array())
        throw std::runtime_error("\"archiveRecords\" must hold \"appended\" and \"replaced\" arrays");
    // Replaced lists are set before appends are replayed; a change set holds no appends for a
    // replaced id, since replaced() drops them and appendRecord skips them.
    for (const json& entry : delta["replaced"]) {
        if (!entry.is_object() || !entry.value("id", json()).is_number_integer())
            throw std::runtime_error("a replaced record list has no integer \"id\"");
        const int64_t id = entry["id"].get<int64_t>();
        if (id <= 0 || id >= HVT_NOID)
            throw std::runtime_error("the record list id " + std::to_string(id) + " is out of range");
        std::deque<Record> records;
        // A missing "records" member sets an empty list.
        readRecords(entry.value("records", json::array()), records, "#" + std::to_string(id));
        m_variables[static_cast<THVTID>(id)].records = std::move(records);
        dropIfEmpty(static_cast<THVTID>(id));
    }
    for (const json& entry : delta["appended"]) {
        if (!entry.is_array() || entry.size() != 3 || !entry[0].is_number_integer() ||
            !entry[1].is_number_integer())
            throw std::runtime_error("an appended record is not [ID, TIME, VALUE]");
        const int64_t id = entry[0].get<int64_t>();
        if (id <= 0 || id >= HVT_NOID)
            throw std::runtime_error("the appended record's id " + std::to_string(id) + " is out of range");
        Variable& v = m_variables[static_cast<THVTID>(id)];
        v.records.push_back({entry[1].get<int64_t>(), entry[2]});
        // Trimming each replayed append with the limit drops the same records as when they were
        // first appended.
        trim(v);
    }
    ++m_revision;
}

} // namespace demo
