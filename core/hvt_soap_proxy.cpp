/*
 * Builds the object mirror that THVTSOAPProxy holds and answers lookups on it. LoadSnapshot
 * fetches the snapshot over RPC, parses it with simdjson and hands the root to TSnapshotLoader.
 * The loader reads each entry with strict readers that throw LoadError on any kind or range
 * mismatch, and load turns these into translated TextError messages that name the entry. Records
 * are appended to per-type lists and found by id through 65,536-slot index arrays, where HVT_NOID
 * marks an empty slot. Children are linked after all objects are in, then profiles are indexed by
 * name.
 */
#include "core/hvt_soap_proxy.h"

#include "core/json_rpc_p.h"
#include "core/mirror_storage_p.h"
#include "core/rpc_calls.h"
#include "core/snapshot_changes_reader.h"

#include <simdjson.h>

#include <cstring>

using namespace hvt::mirror_detail;
using hvt::rpc_detail::TextError;
using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

namespace {

// QT_TRANSLATE_NOOP only marks the text for extraction. It is translated where it is used, through
// ProxyTexts::tr in the profile and object failure messages.
const char* const kCorruptHint = QT_TRANSLATE_NOOP(
    "THVTSOAPProxy", "In most cases the settings.json file is corrupted. Please shutdown the Halvetra "
                     "service and restart with a settings.json from the backup folder!");

// Used for failures at the document level (root shape, timestamp, parse errors), where no entry
// can be named.
QString parseFailureText()
{
    return ProxyTexts::tr(
        "Could not parse snapshot. In most cases the settings.json file is corrupted. Please shutdown "
        "the Halvetra service and restart with a settings.json from the backup folder!");
}

// Raised for any entry that does not have the expected shape; the caller
// turns it into the object- or profile-load message.
struct LoadError
{
};

// --- strict readers: the JSON kind must match, numbers must fit ------------

int readInt(element e)
{
    int64_t v;
    // Only a JSON integer in the signed 32-bit range passes. Both 1.5 and 3000000000 throw.
    if (e.get_int64().get(v) || v < INT32_MIN || v > INT32_MAX)
        throw LoadError{};
    return int(v);
}

qint64 readInt64(element e)
{
    int64_t v;
    if (e.get_int64().get(v))
        throw LoadError{};
    return v;
}

THVTID readWord(element e)
{
    int64_t v;
    // Identifiers must fit the 65,536-slot indexes, so -1 and 65536 throw.
    if (e.get_int64().get(v) || v < 0 || v > 0xFFFF)
        throw LoadError{};
    return THVTID(v);
}

template <class E> E readEnum(element e, int count)
{
    int64_t v;
    // Accepts [0, count): with count 3, only 0, 1 and 2 pass. Floats throw as well.
    if (e.get_int64().get(v) || v < 0 || v >= count)
        throw LoadError{};
    return E(v);
}

double readDouble(element e)
{
    double v;
    if (e.get_double().get(v)) // integers are accepted as numbers too
        throw LoadError{};
    return v;
}

bool readBool(element e)
{
    bool v;
    if (e.get_bool().get(v))
        throw LoadError{};
    return v;
}

QString readString(element e)
{
    std::string_view v;
    if (e.get_string().get(v))
        throw LoadError{};
    // An empty JSON string gives a null QString, the same as a default-constructed field.
    return v.empty() ? QString() : QString::fromUtf8(v.data(), qsizetype(v.size()));
}

object readObject(element e)
{
    object v;
    if (e.get_object().get(v))
        throw LoadError{};
    return v;
}

array readArray(element e)
{
    array v;
    if (e.get_array().get(v))
        throw LoadError{};
    return v;
}

// A variant takes the JSON value's own kind; other kinds leave it empty.
QVariant readVariant(element e)
{
    switch (e.type()) {
    case element_type::BOOL:
        return QVariant(bool(e.get_bool().value_unsafe()));
    case element_type::INT64:
        return QVariant(qint64(e.get_int64().value_unsafe()));
    // A double holds 53 bits of mantissa, so such values are rounded.
    case element_type::UINT64: // beyond the signed 64-bit range
        return QVariant(double(e.get_uint64().value_unsafe()));
    case element_type::DOUBLE:
        return QVariant(e.get_double().value_unsafe());
    case element_type::STRING:
        return QVariant(readString(e));
    // Null, arrays and objects give the invalid QVariant that the records treat as empty.
    default:
        return QVariant();
    }
}

// Collects the members named in `keys` in one pass over `obj` (the first of
// duplicate members wins). Members whose bit is set in `required` must exist.
template <size_t N>
void collect(object obj, const std::string_view (&keys)[N], element (&out)[N], uint64_t required,
             bool (&found)[N])
{
    // required is a 64-bit mask with one bit per key, so at most 64 keys fit.
    static_assert(N <= 64);
    for (size_t i = 0; i < N; ++i)
        found[i] = false;
    // One pass over the members, each compared with every key not yet found. Members whose names
    // match no key are ignored.
    for (auto field : obj) {
        const std::string_view key = field.key;
        for (size_t i = 0; i < N; ++i) {
            // Skipping keys already found makes the first of duplicate members win. A later
            // duplicate matches nothing and is dropped.
            if (!found[i] && key.size() == keys[i].size() &&
                std::memcmp(key.data(), keys[i].data(), key.size()) == 0) {
                out[i] = field.value;
                found[i] = true;
                break;
            }
        }
    }
    // Missing optional members leave their element default-constructed. Callers check found before
    // they read such an element.
    for (size_t i = 0; i < N; ++i)
        if (!found[i] && (required & (uint64_t(1) << i)))
            throw LoadError{};
}

template <size_t N> void collectAll(object obj, const std::string_view (&keys)[N], element (&out)[N])
{
    bool found[N];
    // Marks all N keys as required: N = 3 gives 0b111. N == 64 is handled on its own because
    // shifting a uint64_t by 64 is undefined.
    collect(obj, keys, out, N == 64 ? ~uint64_t(0) : ((uint64_t(1) << N) - 1), found);
}

THVTEventDate readDate(element e)
{
    static constexpr std::string_view keys[] = {"day", "month", "year"};
    element f[3];
    collectAll(readObject(e), keys, f);
    return THVTEventDate{readInt(f[0]), readInt(f[1]), readInt(f[2])};
}

THVTEventTime readTime(element e)
{
    static constexpr std::string_view keys[] = {"hour", "minute", "second"};
    element f[3];
    collectAll(readObject(e), keys, f);
    return THVTEventTime{readInt(f[0]), readInt(f[1]), readInt(f[2])};
}

void readConditions(element e, std::vector<THVTEventCondition>& out)
{
    // Every condition needs all four members, and its rules object needs all three arrays, even
    // when they are empty. Order is kept.
    array items = readArray(e);
    out.reserve(items.size());
    for (element item : items) {
        static constexpr std::string_view keys[] = {"id", "parentID", "operation", "rules"};
        element f[4];
        collectAll(readObject(item), keys, f);
        THVTEventCondition c;
        c.ID = readInt(f[0]);
        c.ParentID = readInt(f[1]);
        c.Operation = readEnum<THVTEventConditionOperation>(f[2], HVT_CONDITIONOPERATION_COUNT);

        static constexpr std::string_view ruleKeys[] = {"variable", "date", "time"};
        element r[3];
        collectAll(readObject(f[3]), ruleKeys, r);
        for (element v : readArray(r[0])) {
            static constexpr std::string_view vk[] = {"id", "variableID", "comparison", "value"};
            element g[4];
            collectAll(readObject(v), vk, g);
            // Brace initialisation follows the struct's field order: id, variable, comparison,
            // value.
            c.VariableRules.push_back(THVTEventConditionVariableRule{
                readInt(g[0]), readWord(g[1]),
                readEnum<THVTEventConditionComparison>(g[2], HVT_CONDITIONCOMPARISON_COUNT),
                readVariant(g[3])});
        }
        for (element v : readArray(r[1])) {
            static constexpr std::string_view dk[] = {"id", "comparison", "value"};
            element g[3];
            collectAll(readObject(v), dk, g);
            c.DateRules.push_back(THVTEventConditionDateRule{
                readInt(g[0]), readEnum<THVTEventConditionComparison>(g[1], HVT_CONDITIONCOMPARISON_COUNT),
                readDate(g[2])});
        }
        for (element v : readArray(r[2])) {
            static constexpr std::string_view tk[] = {"id", "comparison", "value"};
            element g[3];
            collectAll(readObject(v), tk, g);
            c.TimeRules.push_back(THVTEventConditionTimeRule{
                readInt(g[0]), readEnum<THVTEventConditionComparison>(g[1], HVT_CONDITIONCOMPARISON_COUNT),
                readTime(g[2])});
        }
        out.push_back(std::move(c));
    }
}

void readScheduleActions(element e, std::vector<THVTEventAction>& out)
{
    array items = readArray(e);
    out.reserve(items.size());
    for (element item : items) {
        static constexpr std::string_view keys[] = {"id", "name", "color", "scriptText"};
        element f[4];
        collectAll(readObject(item), keys, f);
        out.push_back(THVTEventAction{readInt(f[0]), readString(f[1]), readInt(f[2]), readString(f[3])});
    }
}

void readScheduleGroups(element e, std::vector<THVTEventGroup>& out)
{
    array items = readArray(e);
    out.reserve(items.size());
    for (element item : items) {
        static constexpr std::string_view keys[] = {"id", "days", "points"};
        element f[3];
        collectAll(readObject(item), keys, f);
        THVTEventGroup g;
        g.ID = readInt(f[0]);
        g.Days = readInt(f[1]);
        for (element p : readArray(f[2])) {
            static constexpr std::string_view pk[] = {"id", "start", "actionID"};
            element h[3];
            collectAll(readObject(p), pk, h);
            g.Points.push_back(THVTEventPoint{readInt(h[0]), readTime(h[1]), readInt(h[2])});
        }
        out.push_back(std::move(g));
    }
}

// "ID12345": two characters, then the identifier in decimal read from the
// third to the seventh character.
THVTID objectIdFromKey(std::string_view key)
{
    // "ID12345" gives 12345, "ID123" gives 123, "ID70000" throws as too large, and "IDx1" throws
    // on the non-digit. The first two characters are not read.
    if (key.size() < 3)
        throw LoadError{};
    const std::string_view digits = key.substr(2, 5);
    uint32_t v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            throw LoadError{};
        v = v * 10 + uint32_t(c - '0');
    }
    if (v > 0xFFFF)
        throw LoadError{};
    return THVTID(v);
}

} // namespace

// Fills a mirror from a parsed snapshot document. A friend of the mirror.
class TSnapshotLoader
{
public:
    // Holds a reference to the proxy, so the loader is used as a temporary while the proxy lives.
    explicit TSnapshotLoader(THVTSOAPProxy& proxy) : p(proxy) {}

    void load(element root)
    {
        object rootObj, objects, profiles;
        uint64_t timestamp = 0;
        {
            static constexpr std::string_view keys[] = {"objects", "profiles", "timestamp"};
            element f[3];
            bool found[3];
            try {
                // The mask 7 makes all three root members required. Any shape error here becomes
                // the general parse-failure text.
                collect(readObject(root), keys, f, 7, found);
                objects = readObject(f[0]);
                profiles = readObject(f[1]);
            } catch (const LoadError&) {
                throw TextError(parseFailureText());
            }
            // get_uint64 fails on negative numbers and floats. The upper bound keeps the value
            // within the quint32 stored at the end.
            if (f[2].get_uint64().get(timestamp) || timestamp > 0xFFFFFFFFu)
                throw TextError(parseFailureText());
        }

        // Reserve adds to the current size; after clearMirror that is just the number of object
        // entries.
        p.ObjectList.reserve(p.ObjectList.size() + objects.size());
        size_t position = 0;
        // position counts entries from zero. When something other than a LoadError (such as
        // std::bad_alloc) escapes an entry, the message names this index instead of the key: the
        // third entry reads "2".
        for (auto member : objects) {
            try {
                loadObject(member.key, member.value);
            } catch (const LoadError&) {
                throw TextError(
                    objectFailureText(QString::fromUtf8(member.key.data(), qsizetype(member.key.size()))));
            } catch (const std::exception&) {
                throw TextError(objectFailureText(QString::number(position)));
            }
            ++position;
        }

        // The root is always there; a snapshot without it still gets one so
        // that the tree has somewhere to start.
        if (p.Objects[0] == HVT_NOID) {
            auto root = std::make_unique<THVTObject>();
            appendRecord(p.ObjectList, p.Objects, std::move(root));
        }

        // Children in load order. An object whose parent is not in the
        // snapshot stays in the mirror (lookups, lists and its location,
        // which reads "INVALID PARENT\...") but is nobody's child; an object
        // never becomes its own child.
        for (const auto& obj : p.ObjectList) {
            // Skips empty list slots and the root, whose ParentID and ObjectID are both 0, as well
            // as any object that names itself as parent.
            if (!obj || obj->ObjectID == 0 || obj->ParentID == obj->ObjectID)
                continue;
            // GetObject returns nullptr for a parent missing from the snapshot, so orphans are
            // simply not linked.
            if (THVTObject* parent = p.GetObject(obj->ParentID))
                parent->ChildrenIDs.push_back(obj->ObjectID);
        }

        p.Profiles.reserve(p.Profiles.size() + profiles.size());
        // Profiles are read after all objects. Any exception, LoadError or not, becomes the
        // message naming the profile.
        for (auto member : profiles) {
            const QString name = QString::fromUtf8(member.key.data(), qsizetype(member.key.size()));
            try {
                loadProfile(name, member.value);
            } catch (...) {
                throw TextError(
                    ProxyTexts::tr("Could not load profile %1. %2").arg(name, ProxyTexts::tr(kCorruptHint)));
            }
        }

        // Reached only when every entry loaded. A throw anywhere above leaves the timestamp at the
        // 0 that clearMirror set.
        p.fSnapshotTimestamp = quint32(timestamp);
    }

private:
    static QString objectFailureText(const QString& key)
    {
        return ProxyTexts::tr("Could not load object %1. %2").arg(key, ProxyTexts::tr(kCorruptHint));
    }

    void loadObject(std::string_view key, element value)
    {
        const THVTID id = objectIdFromKey(key);
        // The identifier comes from the member key, so two keys that decode to the same number,
        // like "ID7" and "ID07", count as a duplicate.
        if (p.Objects[id] != HVT_NOID) // the same identifier twice
            throw LoadError{};
        // collectAll makes all twelve members required, "data" included, even for categories that
        // never read it.
        static constexpr std::string_view keys[] = {"parentID", "type",     "ident",    "name",
                                                    "info",     "icon",     "summary",  "position",
                                                    "hidden",   "disabled", "readOnly", "data"};
        element f[12];
        collectAll(readObject(value), keys, f);
        auto obj = std::make_unique<THVTObject>();
        obj->ObjectID = id;
        obj->ParentID = readWord(f[0]);
        obj->ObjectType = readEnum<THVTObjectType>(f[1], HVT_OBJECTTYPE_COUNT);
        obj->ObjectIdent = readString(f[2]);
        obj->ObjectName = readString(f[3]);
        obj->ObjectInfo = readString(f[4]);
        obj->ObjectIcon = readString(f[5]);
        obj->ObjectSummary = readString(f[6]);
        obj->ObjectPosition = readInt(f[7]);
        obj->ObjectIsHidden = readBool(f[8]);
        obj->ObjectIsDisabled = readBool(f[9]);
        obj->ObjectIsReadOnly = readBool(f[10]);
        // The type is saved first because obj is moved into the list on the next line.
        const THVTObjectType type = obj->ObjectType;
        // The object is appended before its typed record. If reading "data" throws, the whole load
        // fails with this object's message.
        appendRecord(p.ObjectList, p.Objects, std::move(obj));

        switch (type) {
        case otCategory:
            break;
        case otInstance:
            loadInstance(id, readObject(f[11]));
            break;
        case otVariable:
            loadVariable(id, readObject(f[11]));
            break;
        case otScript:
            loadScript(id, readObject(f[11]));
            break;
        case otEvent:
            loadEvent(id, readObject(f[11]));
            break;
        case otMedia:
            loadMedia(id, readObject(f[11]));
            break;
        case otLink:
            loadLink(id, readObject(f[11]));
            break;
        }
    }

    void loadInstance(THVTID id, object data)
    {
        static constexpr std::string_view keys[] = {"connectionID", "status", "moduleID", "moduleName",
                                                    "moduleType"};
        element f[5];
        collectAll(data, keys, f);
        auto r = std::make_unique<THVTInstance>();
        r->InstanceID = id;
        r->ConnectionID = readWord(f[0]);
        r->InstanceStatus = readInt(f[1]);
        r->ModuleInfo.ModuleID = readString(f[2]);
        // left counts QChars, that is UTF-16 code units, so the cut can fall inside a surrogate
        // pair.
        r->ModuleInfo.ModuleName = readString(f[3]).left(255);
        r->ModuleInfo.ModuleType = readEnum<THVTModuleType>(f[4], HVT_MODULETYPE_COUNT);
        appendRecord(p.InstanceList, p.Instances, std::move(r));
    }

    void loadVariable(THVTID id, object data)
    {
        static constexpr std::string_view keys[] = {"lastUpdate", "lastChange",    "isLocked",
                                                    "type",       "value",         "profile",
                                                    "action",     "customProfile", "customAction"};
        element f[9];
        bool found[9];
        // The mask 0b111101111 requires every member except bit 4, "value". That member is checked
        // just below, depending on the type.
        collect(data, keys, f, 0b111101111, found);
        auto r = std::make_unique<THVTVariable>();
        r->VariableID = id;
        r->VariableUpdated = readInt64(f[0]);
        r->VariableChanged = readInt64(f[1]);
        r->VariableIsLocked = readBool(f[2]);
        THVTVarValue& v = r->VariableValue;
        v.ValueType = readEnum<THVTVarType>(f[3], HVT_VARTYPE_COUNT);
        // For types that compare at or below vtString, the value must be present. For the others a
        // missing value is accepted and never read.
        if (v.ValueType <= vtString && !found[4])
            throw LoadError{};
        switch (v.ValueType) {
        case vtBoolean:
            v.ValueBoolean = readBool(f[4]);
            break;
        case vtInteger:
            v.ValueInteger = readInt(f[4]);
            break;
        case vtFloat:
            v.ValueFloat = readDouble(f[4]);
            break;
        case vtString:
            v.ValueString = readString(f[4]);
            break;
        case vtVariant:
        case vtArray:
            break; // no value is kept for these
        }
        r->VariableProfile = readString(f[5]);
        r->VariableAction = readWord(f[6]);
        r->VariableCustomProfile = readString(f[7]);
        r->VariableCustomAction = readWord(f[8]);
        appendRecord(p.VariableList, p.Variables, std::move(r));
    }

    void loadScript(THVTID id, object data)
    {
        static constexpr std::string_view keys[] = {"type", "lastExecute", "isBroken", "file"};
        element f[4];
        collectAll(data, keys, f);
        auto r = std::make_unique<THVTScript>();
        r->ScriptID = id;
        r->ScriptType = readEnum<THVTScriptType>(f[0], HVT_SCRIPTTYPE_COUNT);
        r->LastExecute = readInt64(f[1]);
        r->IsBroken = readBool(f[2]);
        r->ScriptFile = readString(f[3]);
        appendRecord(p.ScriptList, p.Scripts, std::move(r));
    }

    void loadEvent(THVTID id, object data)
    {
        enum
        {
            kActive,
            kType,
            kLimit,
            kScript,
            kConditions,
            kTriggerType,
            kTriggerVariableID,
            kTriggerValue,
            kTriggerSubsequent,
            kCyclicDateType,
            kCyclicDateValue,
            kCyclicDateDay,
            kCyclicDateDayValue,
            kCyclicDateFrom,
            kCyclicDateTo,
            kCyclicTimeType,
            kCyclicTimeValue,
            kCyclicTimeFrom,
            kCyclicTimeTo,
            kScheduleActions,
            kScheduleGroups,
            kLastRun,
            kNextRun,
            kCount
        };
        static constexpr std::string_view keys[kCount] = {"active",
                                                          "type",
                                                          "limit",
                                                          "script",
                                                          "conditions",
                                                          "triggerType",
                                                          "triggerVariableID",
                                                          "triggerValue",
                                                          "triggerSubsequentExecution",
                                                          "cyclicDateType",
                                                          "cyclicDateValue",
                                                          "cyclicDateDay",
                                                          "cyclicDateDayValue",
                                                          "cyclicDateFrom",
                                                          "cyclicDateTo",
                                                          "cyclicTimeType",
                                                          "cyclicTimeValue",
                                                          "cyclicTimeFrom",
                                                          "cyclicTimeTo",
                                                          "scheduleActions",
                                                          "scheduleGroups",
                                                          "lastRun",
                                                          "nextRun"};
        // These seven members are required for every event type. The type-specific ones are
        // checked per case by need. 1u shifts suffice while kCount stays below 32.
        constexpr uint64_t common = (1u << kActive) | (1u << kType) | (1u << kLimit) | (1u << kScript) |
                                    (1u << kConditions) | (1u << kLastRun) | (1u << kNextRun);
        element f[kCount];
        bool found[kCount];
        collect(data, keys, f, common, found);
        // Checks an inclusive range of enum positions. It depends on each type's keys being listed
        // together in the enum: four for a trigger, ten for a cyclic event, two for a schedule.
        auto need = [&](int first, int last) {
            for (int i = first; i <= last; ++i)
                if (!found[i])
                    throw LoadError{};
        };

        auto r = std::make_unique<THVTEvent>();
        r->EventID = id;
        r->EventActive = readBool(f[kActive]);
        r->EventType = readEnum<THVTEventType>(f[kType], HVT_EVENTTYPE_COUNT);
        r->EventLimit = readInt(f[kLimit]);
        r->EventScript = readString(f[kScript]);
        readConditions(f[kConditions], r->EventConditions);
        // Members belonging to the other event types are ignored, even when they are present.
        switch (r->EventType) {
        case etTrigger:
            need(kTriggerType, kTriggerSubsequent);
            r->TriggerType = readEnum<THVTTriggerType>(f[kTriggerType], HVT_TRIGGERTYPE_COUNT);
            r->TriggerVariableID = readWord(f[kTriggerVariableID]);
            r->TriggerValue = readVariant(f[kTriggerValue]);
            r->TriggerSubsequentExecution = readBool(f[kTriggerSubsequent]);
            break;
        case etCyclic:
            need(kCyclicDateType, kCyclicTimeTo);
            r->CyclicDateType = readEnum<THVTCyclicDateType>(f[kCyclicDateType], HVT_CYCLICDATETYPE_COUNT);
            r->CyclicDateValue = readInt(f[kCyclicDateValue]);
            r->CyclicDateDay = readInt(f[kCyclicDateDay]);
            r->CyclicDateDayValue = readInt(f[kCyclicDateDayValue]);
            r->CyclicDateFrom = readDate(f[kCyclicDateFrom]);
            r->CyclicDateTo = readDate(f[kCyclicDateTo]);
            r->CyclicTimeType = readEnum<THVTCyclicTimeType>(f[kCyclicTimeType], HVT_CYCLICTIMETYPE_COUNT);
            r->CyclicTimeValue = readInt(f[kCyclicTimeValue]);
            r->CyclicTimeFrom = readTime(f[kCyclicTimeFrom]);
            r->CyclicTimeTo = readTime(f[kCyclicTimeTo]);
            break;
        case etSchedule:
            need(kScheduleActions, kScheduleGroups);
            readScheduleActions(f[kScheduleActions], r->ScheduleActions);
            readScheduleGroups(f[kScheduleGroups], r->ScheduleGroups);
            break;
        }
        r->LastRun = readInt64(f[kLastRun]);
        r->NextRun = readInt64(f[kNextRun]);
        // Appended only after every member has been read, so a throw here leaves no partial event
        // in the mirror.
        appendRecord(p.EventList, p.Events, std::move(r));
    }

    void loadMedia(THVTID id, object data)
    {
        static constexpr std::string_view keys[] = {"type", "lastUpdate", "file",
                                                    "crc",  "size",       "isAvailable"};
        element f[6];
        collectAll(data, keys, f);
        auto r = std::make_unique<THVTMedia>();
        r->MediaID = id;
        r->MediaType = readEnum<THVTMediaType>(f[0], HVT_MEDIATYPE_COUNT);
        r->LastUpdate = readInt64(f[1]);
        r->MediaFile = readString(f[2]);
        r->MediaCRC = readString(f[3]);
        r->MediaSize = readInt64(f[4]);
        r->IsAvailable = readBool(f[5]);
        appendRecord(p.MediaList, p.Medias, std::move(r));
    }

    void loadLink(THVTID id, object data)
    {
        static constexpr std::string_view keys[] = {"targetID"};
        element f[1];
        collectAll(data, keys, f);
        auto r = std::make_unique<THVTLink>();
        r->LinkID = id;
        r->TargetID = readWord(f[0]);
        appendRecord(p.LinkList, p.Links, std::move(r));
    }

    void loadProfile(const QString& name, element value)
    {
        // Names are unique; a second entry of the same name is a broken file.
        if (p.fProfileIndex.contains(name))
            throw LoadError{};
        static constexpr std::string_view keys[] = {"type",     "prefix",      "suffix", "minValue",
                                                    "maxValue", "stepSize",    "digits", "icon",
                                                    "readOnly", "associations"};
        element f[10];
        collectAll(readObject(value), keys, f);
        auto r = std::make_unique<THVTVarProfile>();
        r->ProfileName = name;
        r->ProfileType = readEnum<THVTVarType>(f[0], HVT_VARTYPE_COUNT);
        r->Prefix = readString(f[1]);
        r->Suffix = readString(f[2]);
        r->MinValue = readDouble(f[3]);
        r->MaxValue = readDouble(f[4]);
        r->StepSize = readDouble(f[5]);
        r->Digits = readInt(f[6]);
        r->Icon = readString(f[7]);
        r->IsReadOnly = readBool(f[8]);
        array assocs = readArray(f[9]);
        r->Associations.reserve(assocs.size());
        // Associations keep snapshot order. Each one needs all four members.
        for (element a : assocs) {
            static constexpr std::string_view ak[] = {"value", "name", "icon", "color"};
            element g[4];
            collectAll(readObject(a), ak, g);
            r->Associations.push_back(
                THVTValueAssociation{readDouble(g[0]), readString(g[1]), readString(g[2]), readInt(g[3])});
        }
        // The index is inserted before emplace_back, so the current size is the new entry's
        // position: the third profile maps to 2.
        p.fProfileIndex.insert(name, int(p.Profiles.size()));
        p.Profiles.emplace_back(name, std::move(r));
    }

    THVTSOAPProxy& p;
};

// ---------------------------------------------------------------------------

namespace {
// Every slot empty. A byte fill: HVT_NOID has both bytes set, and memset is
// one call where a loop of 65,536 stores is slow in instrumented builds.
void clearIndexes(std::initializer_list<std::array<quint16, 65536>*> indexes)
{
    // The byte fill writes 0xFF into both bytes of each quint16, which equals HVT_NOID only
    // because HVT_NOID is 0xFFFF.
    static_assert(HVT_NOID == 0xFFFF);
    for (auto* index : indexes)
        std::memset(index->data(), 0xFF, sizeof(*index));
}
} // namespace

THVTSOAPProxy::THVTSOAPProxy()
{
    // Every slot starts as HVT_NOID, so lookups on a new proxy return nullptr.
    clearIndexes({&Objects, &Instances, &Variables, &Scripts, &Events, &Medias, &Links});
}

THVTSOAPProxy::~THVTSOAPProxy()
{
    // Exceptions are swallowed because one escaping a destructor would call std::terminate.
    try {
        // The live reader is stopped first, then any retired reader is waited for before it is
        // destroyed.
        if (fReader)
            StopChangesReader();
        if (fRetiredReader) {
            fRetiredReader->WaitFor();
            fRetiredReader.reset();
        }
    } catch (...) {
    }
}

void THVTSOAPProxy::clearMirror()
{
    ObjectList.clear();
    InstanceList.clear();
    VariableList.clear();
    ScriptList.clear();
    EventList.clear();
    MediaList.clear();
    LinkList.clear();
    // Lists and index arrays are cleared together, so no slot is left pointing into an emptied
    // list.
    clearIndexes({&Objects, &Instances, &Variables, &Scripts, &Events, &Medias, &Links});
    Profiles.clear();
    fProfileIndex.clear();
    fLastUnlisted = {};
    fSnapshotTimestamp = 0;
}

void THVTSOAPProxy::rebuildProfileIndex()
{
    fProfileIndex.clear();
    fProfileIndex.reserve(qsizetype(Profiles.size()));
    // QHash::insert replaces on a repeated name, so if Profiles held a name twice, the later
    // position would win.
    for (size_t i = 0; i < Profiles.size(); ++i)
        fProfileIndex.insert(Profiles[i].first, int(i));
}

void THVTSOAPProxy::LoadAll()
{
    // The snapshot must be in the mirror before the change reader starts.
    LoadSnapshot();
    StartChangesReader();
}

void THVTSOAPProxy::LoadSnapshot()
{
    // A second load is refused. UnloadSnapshot clears the flag.
    if (fObjectsLoaded)
        throw TextError(ProxyTexts::tr("Do load snapshot twice"));

    try {
        // Fetched before anything else, so a failure here leaves the mirror untouched.
        fKernelDir = HVT_GetKernelDir();
    } catch (const std::exception& e) {
        throw TextError(
            ProxyTexts::tr("Could not read kernel dir from server! (%1)").arg(QString::fromUtf8(e.what())));
    }

    // The response is {"result": "<snapshot text>"} (or the snapshot as an
    // object). One parser serves both parses: the string is unescaped by the
    // first parse, copied over the front of the (no longer needed) response
    // buffer, and parsed there again, so the second parse reuses memory that
    // is already mapped.
    hvt::TLargeString body;
    simdjson::dom::parser parser;
    hvt::rpc_detail::BoundParserDepth(parser);
    element root;
    bool nested = false;
    size_t textLength = 0;
    try {
        body = hvt::rpc_detail::CallRPCRawBodyUnchecked(QStringLiteral("HVT_GetSnapshot"),
                                                        nlohmann::json::array());
        hvt::rpc_detail::PrepareParser(parser, body.size());
        element envelope;
        object envObj;
        // With realloc_if_needed false, simdjson parses body in place and may read
        // SIMDJSON_PADDING bytes past its end.
        if (const auto rc = parser.parse(body.data(), body.size(), false).get(envelope))
            hvt::rpc_detail::ThrowUnparsableResponse(rc, body.data(), body.size());
        if (envelope.get_object().get(envObj))
            hvt::rpc_detail::ThrowInvalidResponse(body.data(), body.size());
        hvt::rpc_detail::CheckResponseId(envObj);
        element errorMember;
        // get returns an error code, so a false result means an "error" member exists. Its
        // "message" string is used when there is one, otherwise the whole member in minified form;
        // both end in the download-failure text below.
        if (!envObj["error"].get(errorMember)) {
            element message;
            std::string_view text;
            if (errorMember.is_object() && !errorMember["message"].get(message) &&
                !message.get_string().get(text))
                throw std::runtime_error(std::string(text));
            throw std::runtime_error(simdjson::minify(errorMember));
        }
        element result;
        // textLength stays 0, so the second parse gets no input and fails with the parse-failure
        // text.
        if (envObj["result"].get(result)) {
            nested = true; // a missing result reads as an empty text
        } else if (result.is_object()) {
            // Used in place: root points into the parser's document and nested stays false.
            root = result;
        } else {
            std::string_view text;
            std::string minified;
            // A JSON string's unescaped text lives in the parser's own string buffer, not in body.
            // This is what makes it possible to copy it over body.
            if (result.get_string().get(text)) {
                minified = simdjson::minify(result); // other kinds in their JSON text form
                text = minified;
            }
            const size_t oldSize = body.size();
            // Grows body only when the text is longer, as minified non-string results can be.
            // After this, body.size() >= textLength.
            if (text.size() > oldSize)
                body.resize(text.size());
            std::memcpy(body.data(), text.data(), text.size());
            textLength = text.size();
            // Response bytes left past the text are zeroed before body shrinks to the text's
            // length.
            std::memset(body.data() + textLength, 0, body.size() - textLength);
            body.resize(textLength);
            // Capacity for the padding that the second parse may read past the text, since it too
            // passes false for reallocation.
            body.reserve(textLength + simdjson::SIMDJSON_PADDING);
            nested = true;
        }
    } catch (const std::exception& e) {
        throw TextError(
            ProxyTexts::tr("Could not download snapshot from server! (%1)").arg(QString::fromUtf8(e.what())));
    }

    // The mirror is cleared only once the snapshot data is in hand, so a download failure changes
    // nothing.
    clearMirror();
    if (nested) {
        // Reparsing with the same parser invalidates the first document. That is harmless here,
        // because the text was already copied out of it.
        if (parser.parse(body.data(), textLength, false).get(root))
            throw TextError(parseFailureText());
    }
    TSnapshotLoader(*this).load(root);
    // For a nested snapshot the size is the snapshot text's length; for an inline object it is the
    // whole response's length.
    fSnapshotSize = nested ? textLength : body.size();
    // Set only after a full load. A failed load leaves the flag false, so LoadSnapshot may be
    // called again; it clears the mirror before the next load.
    fObjectsLoaded = true;
}

void THVTSOAPProxy::UnloadSnapshot()
{
    // Unloading is refused while either a live or a retired reader exists.
    if (fReader || fRetiredReader)
        throw TextError(ProxyTexts::tr("The snapshot cannot be unloaded while the change reader exists"));
    clearMirror();
    fObjectsLoaded = false;
    fSnapshotSize = 0;
}

void THVTSOAPProxy::LoadSnapshotText(const char* data, size_t length)
{
    if (fObjectsLoaded)
        throw TextError(ProxyTexts::tr("Do load snapshot twice"));
    clearMirror();
    simdjson::dom::parser parser;
    element root;
    // Here realloc_if_needed is true, so simdjson copies the text into its own padded buffer and
    // data needs no padding.
    if (parser.parse(data, length, true).get(root))
        throw TextError(parseFailureText());
    TSnapshotLoader(*this).load(root);
    fSnapshotSize = length;
    fObjectsLoaded = true;
}

// --- lookups -----------------------------------------------------------------

namespace {
template <class T>
T* lookup(const std::vector<std::unique_ptr<T>>& list, const std::array<quint16, 65536>& index, THVTID id)
{
    // Returns nullptr for an empty slot, for a slot past the list's end and for a null list entry.
    const quint16 slot = index[id];
    return slot == HVT_NOID || slot >= list.size() ? nullptr : list[slot].get();
}

template <class T> THVTIDs idList(const std::vector<std::unique_ptr<T>>& list)
{
    THVTIDs ids;
    ids.reserve(list.size());
    // Null entries are skipped; the ids come out in list order, which is load order.
    for (const auto& r : list)
        if (r)
            ids.push_back(recordId(*r));
    return ids;
}
} // namespace

THVTObject* THVTSOAPProxy::GetObject(THVTID id) const
{
    return lookup(ObjectList, Objects, id);
}
THVTInstance* THVTSOAPProxy::GetInstance(THVTID id) const
{
    return lookup(InstanceList, Instances, id);
}
THVTVariable* THVTSOAPProxy::GetVariable(THVTID id) const
{
    return lookup(VariableList, Variables, id);
}
THVTScript* THVTSOAPProxy::GetScript(THVTID id) const
{
    return lookup(ScriptList, Scripts, id);
}
THVTEvent* THVTSOAPProxy::GetEvent(THVTID id) const
{
    return lookup(EventList, Events, id);
}
THVTMedia* THVTSOAPProxy::GetMedia(THVTID id) const
{
    return lookup(MediaList, Medias, id);
}
THVTLink* THVTSOAPProxy::GetLink(THVTID id) const
{
    return lookup(LinkList, Links, id);
}

THVTIDs THVTSOAPProxy::GetObjectList() const
{
    return idList(ObjectList);
}
TInstanceIDs THVTSOAPProxy::GetInstanceList() const
{
    return idList(InstanceList);
}
TVariableIDs THVTSOAPProxy::GetVariableList() const
{
    return idList(VariableList);
}
TScriptIDs THVTSOAPProxy::GetScriptList() const
{
    return idList(ScriptList);
}
TEventIDs THVTSOAPProxy::GetEventList() const
{
    return idList(EventList);
}
TMediaIDs THVTSOAPProxy::GetMediaList() const
{
    return idList(MediaList);
}
TLinkIDs THVTSOAPProxy::GetLinkList() const
{
    return idList(LinkList);
}

THVTVarProfile* THVTSOAPProxy::GetVariableProfile(const QString& name) const
{
    auto it = fProfileIndex.constFind(name);
    // The position is checked against Profiles, so an index entry past its end gives nullptr.
    if (it == fProfileIndex.constEnd() || size_t(*it) >= Profiles.size())
        return nullptr;
    return Profiles[size_t(*it)].second.get();
}

QStringList THVTSOAPProxy::GetVariableProfiles() const
{
    QStringList names;
    names.reserve(qsizetype(Profiles.size()));
    for (const auto& entry : Profiles)
        names.append(entry.first);
    return names;
}

TInstanceIDs THVTSOAPProxy::GetInstanceListByModuleID(const QString& moduleID) const
{
    TInstanceIDs ids;
    // A linear scan using exact, case-sensitive QString equality, returning ids in list order.
    for (const auto& r : InstanceList)
        if (r && r->ModuleInfo.ModuleID == moduleID)
            ids.push_back(r->InstanceID);
    return ids;
}
