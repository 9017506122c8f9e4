// A client's view of the server, kept the way the console's mirror keeps it:
// load a snapshot document, then apply change records with the catalogue's
// mirror effects. Used to check that the stream keeps such a copy right.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <string>

class MirrorReplayer
{
public:
    using json = nlohmann::json;

    explicit MirrorReplayer(const json& snapshot);

    // Applies one change record {"TimeStamp", "Message", "SenderID", "Data"}.
    void apply(const json& record);
    void applyAll(const json& records)
    {
        for (const auto& r : records)
            apply(r);
    }

    // The copy in snapshot form ("objects", "profiles", "timestamp").
    json document() const;
    uint32_t position() const { return m_position; }

    // Children as the OM_CHILDADDED/OM_CHILDREMOVED messages built them.
    const std::map<int, std::set<int>>& children() const { return m_children; }

private:
    json& object(int id);
    json* findObject(int id);
    json* findProfile(const std::string& name);

    json m_objects;
    json m_profiles; // name -> entry, insertion order kept in m_profileOrder
    std::vector<std::string> m_profileOrder;
    std::map<int, std::set<int>> m_children;
    uint32_t m_position = 0;
};
