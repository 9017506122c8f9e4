// The archive control's settings per variable. Today that is whether a
// variable is logged; the graph flag, the aggregation type, staged changes
// and the logged values belong here as well.
#pragma once

#include "demoserver/demo_objects.h"

#include <map>

namespace demo {

class ArchiveState
{
public:
    struct Variable
    {
        bool logging = false;
    };

    bool logging(THVTID variableID) const;
    void setLogging(THVTID variableID, bool logging);
    // The variable was deleted: its settings go with it.
    void forget(THVTID variableID);

    // {"variables": [{"id": ID, "logging": true}, ...]} in id order; only
    // variables with a setting that differs from the default are listed.
    json toJson() const;
    // Replaces everything; throws std::runtime_error naming what is wrong.
    void assign(const json& document);

    // Whether anything changed since the last call (for the journal).
    bool takeChanged();
    // Grows with every change (for the state file's saver).
    uint64_t revision() const { return m_revision; }

private:
    std::map<THVTID, Variable> m_variables;
    bool m_changed = false;
    uint64_t m_revision = 0;
};

} // namespace demo
