// The archive control's data: per variable whether it is logged, whether it
// is shown as a graph, its aggregation type, whether its aggregated values
// are up to date, and the logged values themselves.
//
// Settings are staged by the AC_Set* functions and take effect when the
// archive instance's changes are applied, like any instance setting. Only
// applied logging records values. Records of a deleted variable stay until
// they are deleted (the archive page offers a cleanup for them).
//
// Journal support: what changed since the last takeChanges() is either the
// settings (small, written whole) or records; records are journalled as the
// ones appended, or as a variable's whole list where records were removed or
// moved, so that a value write costs one small journal entry.
#pragma once

#include "demoserver/demo_objects.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace demo {

class ArchiveState
{
public:
    enum Aggregation
    {
        AggregationDefault = 0,
        AggregationCounter = 1
    };

    struct Settings
    {
        bool logging = false;
        bool graph = true; // a new variable is shown in the front end, as the console's dialog suggests
        int aggregation = AggregationDefault;
        bool operator==(const Settings&) const = default;
    };

    struct Record
    {
        int64_t time = 0;
        json value;
    };

    // ---- settings -------------------------------------------------------
    // The settings in effect.
    Settings applied(THVTID variableID) const;
    // The staged settings where there are some, else the applied ones (what
    // the AC_Get* functions answer, as instance properties do).
    Settings current(THVTID variableID) const;
    bool logging(THVTID variableID) const { return current(variableID).logging; }
    // Stages new settings; returns whether the set of staged changes went
    // from empty to non-empty or back.
    bool stage(THVTID variableID, const Settings& settings);
    bool hasStaged() const;
    // Makes the staged settings the applied ones. A variable whose
    // aggregation type changes while it has records needs re-aggregation.
    void applyStaged();
    void resetStaged();
    // Sets applied logging at once (building the demo home, tests).
    void setLogging(THVTID variableID, bool logging);
    // The variable was deleted: its settings go with it, its records stay.
    void forget(THVTID variableID);

    // ---- records ----------------------------------------------------------
    // Stores a value update when the variable is logged (applied).
    void recordValue(THVTID variableID, int64_t time, const json& value);
    // Adds a record whatever the settings (demo history); records must come
    // in time order.
    void appendRecord(THVTID variableID, int64_t time, const json& value);
    // Records with start <= time <= end, newest first; at most `limit`
    // (0: all).
    json loggedValues(THVTID variableID, int64_t start, int64_t end, int64_t limit) const;
    // Deletes records with start <= time <= end, or all with both 0; returns
    // how many went.
    size_t deleteRecords(THVTID variableID, int64_t start, int64_t end);
    // Moves all records of `from` to `to` (merged in time order).
    void moveRecords(THVTID from, THVTID to);
    size_t recordCount(THVTID variableID) const;
    bool holdsData(THVTID variableID) const; // records, or logging applied
    bool valid(THVTID variableID) const;
    void setValid(THVTID variableID, bool valid);
    // Every variable the archive holds data for, in id order.
    std::vector<THVTID> variables() const;
    // The row object the archive page lists for a variable.
    json aggregationRow(THVTID variableID) const;

    // At most this many records per variable; the oldest go first.
    size_t recordLimit() const { return m_recordLimit; }
    void setRecordLimit(size_t limit);

    // ---- persistence ------------------------------------------------------
    // {"variables": [{"id": ID, "logging": true, "graph": false,
    // "aggregation": 1, "valid": false, "records": [[TIME, VALUE], ...]}]}
    // in id order; members at their default are left out, and variables
    // with nothing to keep are not listed.
    json toJson(bool withRecords = true) const;
    // Replaces everything (records too); throws std::runtime_error naming
    // what is wrong.
    void assign(const json& document);
    // Replaces the settings only (a journal record's "archive").
    void assignSettings(const json& document);

    struct Changes
    {
        bool settings = false;
        std::vector<std::pair<THVTID, Record>> appended;
        std::set<THVTID> replaced; // whole record lists to write
        bool empty() const { return !settings && appended.empty() && replaced.empty(); }
    };
    Changes takeChanges();
    // {"appended": [[ID, TIME, VALUE], ...], "replaced": [{"id": ID,
    // "records": [...]}, ...]}, null when no record changed.
    json recordsJson(const Changes& changes) const;
    void applyRecordsJson(const json& delta);

    // Grows with every change (for the state file's saver).
    uint64_t revision() const { return m_revision; }

private:
    struct Variable
    {
        Settings applied;
        std::optional<Settings> staged;
        bool valid = true;
        std::deque<Record> records;
    };
    void touchSettings();
    void replaced(THVTID id);
    void trim(Variable& v) const;
    void dropIfEmpty(THVTID id);
    static Variable readVariable(const json& entry, int64_t& id, bool withRecords);

    std::map<THVTID, Variable> m_variables;
    size_t m_recordLimit = 10000;
    Changes m_changes;
    uint64_t m_revision = 0;
};

} // namespace demo
