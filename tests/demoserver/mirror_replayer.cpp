/*
 * Rebuilds a snapshot document by replaying recorded change messages onto it. The constructor
 * copies the snapshot's objects and profiles and sets the position from its timestamp. It also
 * builds m_children, a parent-to-children index, and m_profileOrder. apply() reads one record
 * (TimeStamp, Message, SenderID, Data) and edits profiles by the name in Data[0], objects by the
 * sender ID, and event details in arrays nested inside the object's data. document() returns
 * objects, profiles and the position in the snapshot's shape; m_children and m_profileOrder are
 * not part of it.
 */
#include "tests/demoserver/mirror_replayer.h"

#include "core/hvt_types.h"

#include <algorithm>
#include <stdexcept>

using json = nlohmann::json;

namespace {

// Object keys have the form "ID<n>", e.g. 12 gives "ID12". The constructor reverses this by
// dropping the first two characters.
std::string key(int id)
{
    return "ID" + std::to_string(id);
}

// Reads the three Data elements starting at i as day, month and year. Condition date rules call it
// with i = 3, so Data[3..5] are used.
json date(const json& d, size_t i)
{
    return {{"day", d[i]}, {"month", d[i + 1]}, {"year", d[i + 2]}};
}

// Same layout as date, but as hour, minute and second. Schedule points read Data[2..4].
json time(const json& d, size_t i)
{
    return {{"hour", d[i]}, {"minute", d[i + 1]}, {"second", d[i + 2]}};
}

// Gives every event field a zeroed or empty value, so later EM_ messages always find the key they
// overwrite or the array they edit.
json eventDefaults(int type)
{
    json zeroDate = {{"day", 0}, {"month", 0}, {"year", 0}};
    json zeroTime = {{"hour", 0}, {"minute", 0}, {"second", 0}};
    return {{"active", false},
            {"type", type},
            {"limit", 0},
            {"script", ""},
            {"conditions", json::array()},
            {"triggerType", 0},
            {"triggerVariableID", 0},
            {"triggerValue", nullptr},
            {"triggerSubsequentExecution", false},
            {"cyclicDateType", 0},
            {"cyclicDateValue", 0},
            {"cyclicDateDay", 0},
            {"cyclicDateDayValue", 0},
            {"cyclicDateFrom", zeroDate},
            {"cyclicDateTo", zeroDate},
            {"cyclicTimeType", 0},
            {"cyclicTimeValue", 0},
            {"cyclicTimeFrom", zeroTime},
            {"cyclicTimeTo", zeroTime},
            {"scheduleActions", json::array()},
            {"scheduleGroups", json::array()},
            {"lastRun", 0},
            {"nextRun", 0}};
}

// Returns a pointer into list to the first element whose id equals id, or nullptr. The pointer is
// only usable until list is changed.
json* byID(json& list, const json& id)
{
    for (auto& item : list)
        if (item["id"] == id)
            return &item;
    return nullptr;
}

// Removes only the first element with a matching id; nothing happens if none matches.
void eraseByID(json& list, const json& id)
{
    for (auto it = list.begin(); it != list.end(); ++it)
        if ((*it)["id"] == id) {
            list.erase(it);
            return;
        }
}

// Keeps list sorted ascending by id and inserts after any equal ids. For ids [1,3,5], inserting 3
// gives [1,3,3,5].
void insertByID(json& list, json item)
{
    auto it = list.begin();
    while (it != list.end() && (*it)["id"] <= item["id"])
        ++it;
    list.insert(it, std::move(item));
}

// Coerces v to the variable type. Boolean: numbers count as true when non-zero. Integer: truncated
// through double, so 3.9 gives 3. Float: numbers pass through. String: strings are kept and other
// values become their JSON text, e.g. 5 becomes "5". A non-number gives 0 for integer and float,
// and an unknown type gives null.
json convertValue(int type, const json& v)
{
    switch (type) {
    case vtBoolean:
        return v.is_boolean() ? v.get<bool>() : (v.is_number() ? v.get<double>() != 0 : false);
    case vtInteger:
        return v.is_number() ? json(static_cast<int64_t>(v.get<double>())) : json(0);
    case vtFloat:
        return v.is_number() ? json(v.get<double>()) : json(0.0);
    case vtString:
        return v.is_string() ? v : json(v.dump());
    default:
        return nullptr;
    }
}

} // namespace

MirrorReplayer::MirrorReplayer(const json& snapshot)
{
    m_objects = snapshot.at("objects");
    for (auto& [k, entry] : m_objects.items()) {
        // std::stoi throws on a key whose text after the two-character prefix is not numeric.
        // Object 0 is skipped so the root is never listed as a child. Every other entry must carry
        // an integer parentID.
        int id = std::stoi(k.substr(2));
        if (id != 0)
            m_children[entry["parentID"].get<int>()].insert(id);
    }
    m_profiles = json::object();
    // The profiles object is key-sorted, so m_profileOrder starts in name order; later PM_CREATE
    // names are appended.
    for (const auto& [name, entry] : snapshot.at("profiles").items()) {
        m_profiles[name] = entry;
        m_profileOrder.push_back(name);
    }
    m_position = snapshot.at("timestamp").get<uint32_t>();
}

json* MirrorReplayer::findObject(int id)
{
    auto it = m_objects.find(key(id));
    return it == m_objects.end() ? nullptr : &*it;
}

json* MirrorReplayer::findProfile(const std::string& name)
{
    auto it = m_profiles.find(name);
    return it == m_profiles.end() ? nullptr : &*it;
}

json MirrorReplayer::document() const
{
    return {{"objects", m_objects}, {"profiles", m_profiles}, {"timestamp", m_position}};
}

void MirrorReplayer::apply(const json& record)
{
    // The position is taken from the record before Data is checked, so a record rejected below
    // still moves it.
    m_position = record.at("TimeStamp").get<uint32_t>();
    const int msg = record.at("Message").get<int>();
    const int sender = record.at("SenderID").get<int>();
    const json& d = record.at("Data");
    // Data must be a flat array of booleans, numbers and strings; null, arrays and objects are
    // rejected.
    if (!d.is_array())
        throw std::runtime_error("Data is not an array");
    for (const auto& e : d)
        if (!(e.is_boolean() || e.is_number() || e.is_string()))
            throw std::runtime_error("Invalid data type for snapshot changes");

    // Profile messages occupy one contiguous range. Each one names its profile in Data[0].
    if (msg >= PM_CREATE && msg <= PM_ASSOCIATIONCHANGED) {
        const std::string name = d.at(0).get<std::string>();
        if (msg == PM_CREATE) {
            // Data[1] is the profile type; every other field starts empty or zero.
            m_profiles[name] = {{"type", d[1]},      {"prefix", ""},
                                {"suffix", ""},      {"minValue", 0.0},
                                {"maxValue", 0.0},   {"stepSize", 0.0},
                                {"digits", 0},       {"icon", ""},
                                {"readOnly", false}, {"associations", json::array()}};
            m_profileOrder.push_back(name);
            return;
        }
        json* p = findProfile(name);
        // Any other profile message for an unknown name is ignored.
        if (!p)
            return;
        switch (msg) {
        case PM_DELETE:
            m_profiles.erase(name);
            m_profileOrder.erase(std::find(m_profileOrder.begin(), m_profileOrder.end(), name));
            break;
        case PM_CHANGETEXT:
            (*p)["prefix"] = d[1];
            (*p)["suffix"] = d[2];
            break;
        case PM_CHANGEVALUES:
            (*p)["minValue"] = d[1];
            (*p)["maxValue"] = d[2];
            (*p)["stepSize"] = d[3];
            break;
        case PM_CHANGEDIGITS:
            (*p)["digits"] = d[1];
            break;
        case PM_CHANGEICON:
            (*p)["icon"] = d[1];
            break;
        // Data[1..4] are value, name, icon and color. The list stays sorted ascending by value,
        // and a new entry goes after equal values.
        case PM_ASSOCIATIONADDED: {
            json& list = (*p)["associations"];
            auto it = list.begin();
            while (it != list.end() && (*it)["value"].get<double>() <= d[1].get<double>())
                ++it;
            list.insert(it, json::object({{"value", d[1]}, {"name", d[2]}, {"icon", d[3]}, {"color", d[4]}}));
            break;
        }
        // Removes only the first association whose value equals Data[1].
        case PM_ASSOCIATIONREMOVED: {
            json& list = (*p)["associations"];
            for (auto it = list.begin(); it != list.end(); ++it)
                if ((*it)["value"].get<double>() == d[1].get<double>()) {
                    list.erase(it);
                    break;
                }
            break;
        }
        case PM_ASSOCIATIONCHANGED:
            for (auto& a : (*p)["associations"])
                if (a["value"].get<double>() == d[1].get<double>()) {
                    a["name"] = d[2];
                    a["icon"] = d[3];
                    a["color"] = d[4];
                    break;
                }
            break;
        }
        return;
    }

    // Data[0] is the object type. Any existing entry under this key is replaced, with parent 0 and
    // a placeholder name, e.g. sender 42 gets "Unnamed Object (ID: 42)". m_children is not touched
    // here.
    if (msg == OM_REGISTER) {
        m_objects[key(sender)] = {
            {"parentID", 0},     {"type", d[0]},
            {"ident", ""},       {"name", "Unnamed Object (ID: " + std::to_string(sender) + ")"},
            {"info", ""},        {"icon", ""},
            {"summary", ""},     {"position", 0},
            {"hidden", false},   {"disabled", false},
            {"readOnly", false}, {"data", json::object()}};
        return;
    }
    json* o = findObject(sender);
    // Messages from senders with no object are ignored.
    if (!o)
        return;
    json& data = (*o)["data"];
    const int type = (*o)["type"].get<int>();
    // kind is true only when the object has the given type and a *_CREATE message has already
    // filled data, so updates arriving before creation are dropped. The type is read once, before
    // this record's own changes.
    auto kind = [&](int wanted) { return type == wanted && !data.empty(); };

    switch (msg) {
    case OM_UNREGISTER:
        // Removes the object's own child set; its ID stays in its parent's set until the parent
        // sends OM_CHILDREMOVED.
        m_objects.erase(key(sender));
        m_children.erase(sender);
        return;
    case OM_CHANGEPARENT:
        (*o)["parentID"] = d[0];
        return;
    case OM_CHANGENAME:
        (*o)["name"] = d[0];
        return;
    case OM_CHANGEINFO:
        (*o)["info"] = d[0];
        return;
    case OM_CHANGETYPE:
        (*o)["type"] = d[0];
        return;
    case OM_CHANGESUMMARY:
        (*o)["summary"] = d[0];
        return;
    case OM_CHANGEPOSITION:
        (*o)["position"] = d[0];
        return;
    case OM_CHANGEREADONLY:
        (*o)["readOnly"] = d[0];
        return;
    case OM_CHANGEHIDDEN:
        (*o)["hidden"] = d[0];
        return;
    case OM_CHANGEICON:
        (*o)["icon"] = d[0];
        return;
    case OM_CHILDADDED:
        // Data[0] is the child ID. The sender becomes its parent in the index, with an entry
        // created on first use.
        m_children[sender].insert(d[0].get<int>());
        return;
    case OM_CHILDREMOVED:
        m_children[sender].erase(d[0].get<int>());
        return;
    case OM_CHANGEIDENT:
        (*o)["ident"] = d[0];
        return;
    case OM_CHANGEDISABLED:
        (*o)["disabled"] = d[0];
        return;

    case IM_CREATE:
        // Replaces data whatever the object's type. Data[0..2] are module ID, name and type.
        data = {{"connectionID", 0},
                {"status", 101},
                {"moduleID", d[0]},
                {"moduleName", d[1]},
                {"moduleType", d[2]}};
        return;
    case IM_CHANGESTATUS:
        if (kind(otInstance))
            data["status"] = d[0];
        return;
    case DM_CONNECT:
        if (kind(otInstance))
            data["connectionID"] = d[0];
        return;
    case DM_DISCONNECT:
        if (kind(otInstance))
            data["connectionID"] = 0;
        return;

    case VM_CREATE: {
        int vt = d[0].get<int>();
        // The initial value comes from convertValue(vt, 0): false, 0 or 0.0. For a string variable
        // that call would give "0", so the next step replaces it with "".
        data = {{"lastUpdate", 0},
                {"lastChange", 0},
                {"isLocked", false},
                {"type", vt},
                {"value", convertValue(vt, json(0))},
                {"profile", ""},
                {"action", 0},
                {"customProfile", ""},
                {"customAction", 0}};
        if (vt == vtString)
            data["value"] = "";
        return;
    }
    case VM_UPDATE:
        if (kind(otVariable)) {
            // Data[0] is the value, Data[1] flags a real change and Data[3] is the time.
            // lastUpdate is always set, but value and lastChange only when flagged. The value is
            // converted with the variable's own type.
            if (d[1].get<bool>()) {
                data["value"] = convertValue(data["type"].get<int>(), d[0]);
                data["lastChange"] = d[3];
            }
            data["lastUpdate"] = d[3];
        }
        return;
    case VM_CHANGEPROFILENAME:
        if (kind(otVariable)) {
            // Data[0] is the custom profile and Data[1] the effective profile; the action message
            // below uses the same pair order.
            data["customProfile"] = d[0];
            data["profile"] = d[1];
        }
        return;
    case VM_CHANGEPROFILEACTION:
        if (kind(otVariable)) {
            data["customAction"] = d[0];
            data["action"] = d[1];
        }
        return;

    case SM_CREATE:
        data = {{"type", d[0]},
                {"lastExecute", 0},
                {"isBroken", false},
                {"file", std::to_string(sender) + ".hvt.php"}};
        return;
    case SM_CHANGEFILE:
        if (kind(otScript))
            data["file"] = d[0];
        return;
    case SM_BROKEN:
        if (kind(otScript))
            data["isBroken"] = d[0];
        return;
    case SE_EXECUTE:
        // The execution time is read from Data[3].
        if (kind(otScript))
            data["lastExecute"] = d[3];
        return;

    case MM_CREATE:
        data = {{"type", d[0]}, {"lastUpdate", 0}, {"file", ""},
                {"crc", ""},    {"size", 0},       {"isAvailable", false}};
        return;
    case MM_CHANGEFILE:
        if (kind(otMedia))
            data["file"] = d[0];
        return;
    case MM_AVAILABLE:
        if (kind(otMedia))
            data["isAvailable"] = d[0];
        return;
    case MM_UPDATE:
        if (kind(otMedia)) {
            // Data[0..2] are crc, size and time.
            data["crc"] = d[0];
            data["size"] = d[1];
            data["lastUpdate"] = d[2];
        }
        return;

    case LM_CREATE:
        data = {{"targetID", 0}};
        return;
    case LM_CHANGETARGET:
        if (kind(otLink))
            data["targetID"] = d[0];
        return;

    case EM_CREATE:
        // Data[0] is the event type, passed into the default record.
        data = eventDefaults(d[0].get<int>());
        return;
    default:
        break;
    }

    // Every message not handled above reaches this point. Only event messages in the contiguous
    // EM_UPDATE..EM_CHANGECONDITIONTIMERULE range that target a created event go on; the rest are
    // ignored.
    if (msg < EM_UPDATE || msg > EM_CHANGECONDITIONTIMERULE || !kind(otEvent))
        return;
    json& e = data;
    switch (msg) {
    case EM_UPDATE:
        e["lastRun"] = d[0];
        e["nextRun"] = d[1];
        break;
    case EM_CHANGEACTIVE:
        e["active"] = d[0];
        break;
    case EM_CHANGELIMIT:
        e["limit"] = d[0];
        break;
    case EM_CHANGESCRIPT:
        e["script"] = d[0];
        break;
    case EM_CHANGETRIGGER:
        e["triggerType"] = d[0];
        e["triggerVariableID"] = d[1];
        break;
    case EM_CHANGETRIGGERVALUE:
        e["triggerValue"] = d[0];
        break;
    case EM_CHANGETRIGGEREXECUTION:
        e["triggerSubsequentExecution"] = d[0];
        break;
    case EM_CHANGECYCLIC:
        // Data[0..5] fill the six cyclic type and value fields in this order.
        e["cyclicDateType"] = d[0];
        e["cyclicDateValue"] = d[1];
        e["cyclicDateDay"] = d[2];
        e["cyclicDateDayValue"] = d[3];
        e["cyclicTimeType"] = d[4];
        e["cyclicTimeValue"] = d[5];
        break;
    case EM_CHANGECYCLICDATEFROM:
        e["cyclicDateFrom"] = date(d, 0);
        break;
    case EM_CHANGECYCLICDATETO:
        e["cyclicDateTo"] = date(d, 0);
        break;
    case EM_CHANGECYCLICTIMEFROM:
        e["cyclicTimeFrom"] = time(d, 0);
        break;
    case EM_CHANGECYCLICTIMETO:
        e["cyclicTimeTo"] = time(d, 0);
        break;
    case EM_ADDSCHEDULEACTION:
        // Data[0..3] are id, name, color and script text; insertByID keeps the actions sorted by
        // id.
        insertByID(e["scheduleActions"],
                   json::object({{"id", d[0]}, {"name", d[1]}, {"color", d[2]}, {"scriptText", d[3]}}));
        break;
    case EM_REMOVESCHEDULEACTION:
        eraseByID(e["scheduleActions"], d[0]);
        break;
    case EM_CHANGESCHEDULEACTION:
        if (json* a = byID(e["scheduleActions"], d[0])) {
            (*a)["name"] = d[1];
            (*a)["color"] = d[2];
            (*a)["scriptText"] = d[3];
        }
        break;
    case EM_ADDSCHEDULEGROUP:
        insertByID(e["scheduleGroups"],
                   json::object({{"id", d[0]}, {"days", d[1]}, {"points", json::array()}}));
        break;
    case EM_REMOVESCHEDULEGROUP:
        eraseByID(e["scheduleGroups"], d[0]);
        break;
    case EM_CHANGESCHEDULEGROUP:
        if (json* g = byID(e["scheduleGroups"], d[0]))
            (*g)["days"] = d[1];
        break;
    case EM_ADDSCHEDULEGROUPPOINT:
        // Data[0] is the group ID, Data[1] the point ID, Data[2..4] the start time and Data[5] the
        // action. A point for a missing group is dropped.
        if (json* g = byID(e["scheduleGroups"], d[0]))
            insertByID((*g)["points"],
                       json::object({{"id", d[1]}, {"start", time(d, 2)}, {"actionID", d[5]}}));
        break;
    case EM_REMOVESCHEDULEGROUPPOINT:
        if (json* g = byID(e["scheduleGroups"], d[0]))
            eraseByID((*g)["points"], d[1]);
        break;
    case EM_CHANGESCHEDULEGROUPPOINT:
        if (json* g = byID(e["scheduleGroups"], d[0]))
            if (json* p = byID((*g)["points"], d[1])) {
                (*p)["start"] = time(d, 2);
                (*p)["actionID"] = d[5];
            }
        break;
    case EM_ADDCONDITION:
        // Conditions are appended, not sorted. Data[0..2] are id, parent and operation, and each
        // new condition starts with empty variable, date and time rule lists.
        e["conditions"].push_back(json::object({{"id", d[0]},
                                                {"parentID", d[1]},
                                                {"operation", d[2]},
                                                {"rules", json::object({{"variable", json::array()},
                                                                        {"date", json::array()},
                                                                        {"time", json::array()}})}}));
        break;
    case EM_REMOVECONDITION:
        eraseByID(e["conditions"], d[0]);
        break;
    case EM_CHANGECONDITION:
        if (json* c = byID(e["conditions"], d[0])) {
            (*c)["parentID"] = d[1];
            (*c)["operation"] = d[2];
        }
        break;
    default: {
        // The remaining in-range messages edit rules of the condition whose ID is Data[0], with
        // the rule ID in Data[1]. An unknown condition, or a message matching no case below,
        // changes nothing.
        json* c = byID(e["conditions"], d[0]);
        if (!c)
            break;
        json& rules = (*c)["rules"];
        switch (msg) {
        case EM_ADDCONDITIONVARIABLERULE:
            // Data[2..4] are the variable ID, comparison and value.
            rules["variable"].push_back(
                json::object({{"id", d[1]}, {"variableID", d[2]}, {"comparison", d[3]}, {"value", d[4]}}));
            break;
        case EM_REMOVECONDITIONVARIABLERULE:
            eraseByID(rules["variable"], d[1]);
            break;
        case EM_CHANGECONDITIONVARIABLERULE:
            if (json* r = byID(rules["variable"], d[1])) {
                (*r)["variableID"] = d[2];
                (*r)["comparison"] = d[3];
                (*r)["value"] = d[4];
            }
            break;
        case EM_ADDCONDITIONDATERULE:
            // Data[2] is the comparison and Data[3..5] the date.
            rules["date"].push_back(
                json::object({{"id", d[1]}, {"comparison", d[2]}, {"value", date(d, 3)}}));
            break;
        case EM_REMOVECONDITIONDATERULE:
            eraseByID(rules["date"], d[1]);
            break;
        case EM_CHANGECONDITIONDATERULE:
            if (json* r = byID(rules["date"], d[1])) {
                (*r)["comparison"] = d[2];
                (*r)["value"] = date(d, 3);
            }
            break;
        case EM_ADDCONDITIONTIMERULE:
            // Data[2] is the comparison and Data[3..5] the time.
            rules["time"].push_back(
                json::object({{"id", d[1]}, {"comparison", d[2]}, {"value", time(d, 3)}}));
            break;
        case EM_REMOVECONDITIONTIMERULE:
            eraseByID(rules["time"], d[1]);
            break;
        case EM_CHANGECONDITIONTIMERULE:
            if (json* r = byID(rules["time"], d[1])) {
                (*r)["comparison"] = d[2];
                (*r)["value"] = time(d, 3);
            }
            break;
        }
    }
    }
}

json& MirrorReplayer::object(int id)
{
    // Unlike findObject, which returns nullptr, at throws for a missing ID.
    return m_objects.at(key(id));
}
