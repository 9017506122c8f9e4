// The archive control's functions: logging, graph and aggregation settings
// per variable (staged until the archive instance's changes are applied),
// the logged values, their deletion and transfer, the list the archive page
// shows, and re-aggregation with its log messages.
#include "demoserver/demo_server.h"

#include <cstdio>
#include <string>

namespace demo {

namespace {

} // namespace

// Each handler gets the archive instance first and reads the variable from parameter index 1; the
// setters stage a changed settings record on that instance through the stage helper below.
void DemoServer::registerArchiveFunctions(std::map<std::string, ModuleHandler>& handlers)
{
    auto& s = *m_store;

    // Settings belong to variables that exist; data may outlive its variable.
    auto existing = [&s](const json& p) {
        // getKind fails unless the object exists and is a variable, so the getters and setters
        // reject deleted variables even when data for them is still archived.
        const THVTID variable = argID(p, 1);
        s.getKind(variable, otVariable);
        return variable;
    };
    // Accepts a live variable, or an id that no object has any more but whose records the archive
    // still holds; an existing object of another type fails.
    auto known = [&s](const json& p) {
        const THVTID variable = argID(p, 1);
        const DemoObject* o = s.find(variable);
        if (o && o->type != otVariable)
            fail("Object #" + std::to_string(variable) + " is not a variable");
        if (!o && !s.archive().holdsData(variable))
            fail("The archive holds no data for variable #" + std::to_string(variable));
        return variable;
    };
    // Copies the current() settings, lets change alter one field and stages the whole record for
    // the archive instance, so the other fields keep their current values; the result is always
    // true.
    auto stage = [&s, existing](THVTID archive, const json& p, auto change) {
        const THVTID variable = existing(p);
        ArchiveState::Settings settings = s.archive().current(variable);
        change(settings);
        s.stageArchiveSettings(archive, variable, settings);
        return json(true);
    };

    handlers["AC_GetLoggingStatus"] = [&s, existing](THVTID, const json& p) {
        return json(s.archive().current(existing(p)).logging);
    };
    handlers["AC_SetLoggingStatus"] = [stage](THVTID archive, const json& p) {
        return stage(archive, p, [&](ArchiveState::Settings& v) { v.logging = argBool(p, 2); });
    };
    handlers["AC_GetGraphStatus"] = [&s, existing](THVTID, const json& p) {
        return json(s.archive().current(existing(p)).graph);
    };
    handlers["AC_SetGraphStatus"] = [stage](THVTID archive, const json& p) {
        return stage(archive, p, [&](ArchiveState::Settings& v) { v.graph = argBool(p, 2); });
    };
    handlers["AC_GetAggregationType"] = [&s, existing](THVTID, const json& p) {
        return json(s.archive().current(existing(p)).aggregation);
    };
    handlers["AC_SetAggregationType"] = [stage](THVTID archive, const json& p) {
        // Only the two aggregation constants pass; any other integer fails before anything is
        // staged.
        const int64_t type = argInt(p, 2);
        if (type != ArchiveState::AggregationDefault && type != ArchiveState::AggregationCounter)
            fail("The aggregation type must be 0 (Default) or 1 (Counter)");
        return stage(archive, p, [&](ArchiveState::Settings& v) { v.aggregation = static_cast<int>(type); });
    };

    handlers["AC_GetLoggedValues"] = [&s, known](THVTID, const json& p) {
        const THVTID variable = known(p);
        const int64_t start = argInt(p, 2), end = argInt(p, 3), limit = argInt(p, 4);
        // A limit of 0 is allowed and, per the error text, means no limit.
        if (limit < 0)
            fail("The limit must not be negative (0: no limit)");
        return s.archive().loggedValues(variable, start, end, limit);
    };
    handlers["AC_DeleteVariableData"] = [&s](THVTID, const json& p) {
        const THVTID variable = argID(p, 1);
        const int64_t start = argInt(p, 2), end = argInt(p, 3);
        // Both bounds zero skip the order check; otherwise start 10 with end 5 fails, while start
        // 5 with end 5 passes. The answer is the count that deleteRecords returns.
        if ((start != 0 || end != 0) && start > end)
            fail("The start of the time span lies after its end");
        // A variable that no longer exists is what a cleanup deletes.
        return json(static_cast<int64_t>(s.archive().deleteRecords(variable, start, end)));
    };
    handlers["AC_ChangeVariableID"] = [&s](THVTID, const json& p) {
        const THVTID from = argID(p, 1), to = argID(p, 2);
        if (from == to)
            fail("The old and the new variable are the same (#" + std::to_string(from) + ")");
        // The target must be an existing variable, and its logging flag is read from applied(),
        // while the getters above read current().
        s.getKind(to, otVariable);
        if (s.archive().applied(to).logging)
            fail("Variable #" + std::to_string(to) +
                 " is being logged; the data can only move to a variable "
                 "that is not");
        // Moving from a variable with no records fails instead of succeeding with nothing moved.
        if (s.archive().recordCount(from) == 0)
            fail("The archive holds no records for variable #" + std::to_string(from));
        s.archive().moveRecords(from, to);
        return json(true);
    };
    handlers["AC_GetAggregationVariables"] = [&s](THVTID, const json& p) {
        const bool statistics = argBool(p, 1);
        json rows = json::array();
        for (THVTID id : s.archive().variables()) {
            json row = s.archive().aggregationRow(id);
            // Without statistics each row keeps its other fields, but RecordCount and RecordSize
            // read 0.
            if (!statistics) {
                row["RecordCount"] = 0;
                row["RecordSize"] = 0;
            }
            rows.push_back(std::move(row));
        }
        return rows;
    };
    handlers["AC_ReAggregateVariable"] = [&s, known](THVTID archive, const json& p) {
        const THVTID variable = known(p);
        const std::string sender = s.get(archive).name;
        const DemoObject* o = s.find(variable);
        // The count is taken once before the first message, so every progress line refers to the
        // number of records at the start.
        const size_t count = s.archive().recordCount(variable);
        s.logMessage(KL_MESSAGE, archive, sender,
                     "Reaggregation for VariableID " + idText(variable) + " started (" +
                         std::to_string(count) + " records)");
        if (o && o->variable().varType == vtString) {
            s.logMessage(KL_MESSAGE, archive, sender,
                         "VariableID " + idText(variable) +
                             " is a string variable; strings are not aggregated");
        } else {
            // Progress in steps of a day's worth of five-minute values.
            constexpr size_t kStep = 288;
            // A line is logged at each multiple of kStep below count: 1000 records give 288, 576
            // and 864; 288 or fewer records give no progress line.
            for (size_t done = kStep; done < count; done += kStep)
                s.logMessage(KL_MESSAGE, archive, sender,
                             "Aggregated " + std::to_string(done) + " of " + std::to_string(count) +
                                 " records");
        }
        // Reached for string variables and for ids without an object as well, so both end marked
        // valid with the finished notice.
        s.archive().setValid(variable, true);
        s.logMessage(KL_NOTIFY, archive, sender,
                     "Reaggregation for VariableID " + idText(variable) + " finished");
        return json(true);
    };
}

} // namespace demo
