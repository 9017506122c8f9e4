/*
 * Looks modules up by identifier without regard to case: the key is upper-cased and compared with
 * the ids, which the catalogue stores upper-cased. Every lookup is a linear scan that returns the
 * first match.
 */
#include "demoserver/module_catalogue.h"

#include <algorithm>
#include <cctype>

namespace demo {

std::string upperGuid(const std::string& id)
{
    std::string out = id;
    for (auto& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

const PropertyDef* ModuleInfo::property(const std::string& name) const
{
    for (const auto& p : properties)
        if (p.name == name)
            return &p;
    return nullptr;
}

// The catalogue's content is in module_definitions.cpp.

const ModuleInfo* ModuleCatalogue::find(const std::string& moduleID) const
{
    const std::string key = upperGuid(moduleID);
    for (const auto& m : m_modules)
        if (m.id == key)
            return &m;
    return nullptr;
}

const ModuleInfo& ModuleCatalogue::get(const std::string& moduleID) const
{
    if (const auto* m = find(moduleID))
        return *m;
    // The message shows the id as the caller gave it, not upper-cased.
    fail("Module " + moduleID + " is not known to this server");
}

const ModuleInfo* ModuleCatalogue::findByPrefix(const std::string& prefix) const
{
    for (const auto& m : m_modules)
        if (!m.prefix.empty() && m.prefix == prefix)
            return &m;
    return nullptr;
}

} // namespace demo
