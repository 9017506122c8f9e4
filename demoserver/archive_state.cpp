#include "demoserver/archive_state.h"

#include <stdexcept>
#include <string>

namespace demo {

bool ArchiveState::logging(THVTID variableID) const
{
    auto it = m_variables.find(variableID);
    return it != m_variables.end() && it->second.logging;
}

void ArchiveState::setLogging(THVTID variableID, bool logging)
{
    if (this->logging(variableID) == logging)
        return;
    if (logging)
        m_variables[variableID].logging = true;
    else
        m_variables.erase(variableID); // nothing else is kept per variable yet
    m_changed = true;
    ++m_revision;
}

void ArchiveState::forget(THVTID variableID)
{
    if (m_variables.erase(variableID) > 0) {
        m_changed = true;
        ++m_revision;
    }
}

json ArchiveState::toJson() const
{
    json variables = json::array();
    for (const auto& [id, v] : m_variables)
        variables.push_back({{"id", id}, {"logging", v.logging}});
    return {{"variables", variables}};
}

void ArchiveState::assign(const json& document)
{
    if (!document.is_object() || !document.contains("variables") || !document["variables"].is_array())
        throw std::runtime_error("\"archive\" must be an object with a \"variables\" array");
    std::map<THVTID, Variable> variables;
    for (const json& entry : document["variables"]) {
        if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_number_integer())
            throw std::runtime_error("an archive entry has no integer \"id\"");
        const int64_t id = entry["id"].get<int64_t>();
        if (id <= 0 || id >= HVT_NOID)
            throw std::runtime_error("the archive entry id " + std::to_string(id) + " is out of range");
        const json logging = entry.value("logging", json(false));
        if (!logging.is_boolean())
            throw std::runtime_error("the archive entry of #" + std::to_string(id) +
                                     " has a \"logging\" that is not a boolean");
        if (logging.get<bool>())
            variables[static_cast<THVTID>(id)].logging = true;
    }
    m_variables = std::move(variables);
}

bool ArchiveState::takeChanged()
{
    const bool changed = m_changed;
    m_changed = false;
    return changed;
}

} // namespace demo
