// Creating, deleting and changing objects, variables, scripts, media and links.
#include "demoserver/content_files.h"
#include "demoserver/demo_store.h"
#include "demoserver/module_catalogue.h"

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace demo {

namespace {

// Each creatable type starts from its zero value. Other types get null, but createVariable rejects
// them before this is reached.
json defaultValue(int varType)
{
    switch (varType) {
    case vtBoolean:
        return false;
    case vtInteger:
        return 0;
    case vtFloat:
        return 0.0;
    case vtString:
        return "";
    default:
        return nullptr;
    }
}

// Computes the zlib CRC-32 of the bytes and writes it as eight upper-case, zero-padded hex digits.
// Empty content gives "00000000".
std::string crcText(const std::string& bytes)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08lX", crc & 0xFFFFFFFFUL);
    return buf;
}

} // namespace

// Content written for a new script when the caller passes none.
const char* const kNewScriptContent = "<?php\n\n";

THVTID DemoStore::createVariable(int varType, THVTID parent)
{
    // Only types from Boolean to String can be created. Anything outside that range fails before
    // an id is taken.
    if (varType < vtBoolean || varType > vtString)
        fail("Variable type " + std::to_string(varType) +
             " cannot be created (0 to 3: Boolean, Integer, Float, String)");
    DemoObject& o = newObject(otVariable, parent);
    VariableData v;
    v.varType = varType;
    v.value = defaultValue(varType);
    o.data = std::move(v);
    emit(o.id, VM_CREATE, json::array({varType}));
    attach(o, parent);
    return o.id;
}

THVTID DemoStore::createScript(int scriptType, THVTID parent, const std::string* content)
{
    if (scriptType < stPHPScript || scriptType > stBrickScript)
        fail("Script type " + std::to_string(scriptType) + " is not known (0 to 2)");
    // Checking the parent here makes an unknown parent fail before an id is allocated or a file is
    // touched.
    if (parent != 0)
        get(parent);
    // The file is written before the object exists, so a failing write leaves nothing behind.
    THVTID id = allocateID();
    // The file name comes from the new id, so id 12345 gives "12345.hvt.php". This is why the id
    // has to be allocated before the object exists.
    std::string file = std::to_string(id) + ".hvt.php";
    try {
        m_files.discardScript(file, false); // a file left by a deleted script keeps its content aside
        m_files.writeScript(file, content ? *content : std::string(kNewScriptContent));
    } catch (...) {
        // The id is handed back before the error is rethrown, so a failed write uses up no id.
        releaseID(id);
        throw;
    }
    DemoObject& o = newObject(otScript, parent, id);
    ScriptData s;
    s.scriptType = scriptType;
    s.file = file;
    o.data = std::move(s);
    emit(id, SM_CREATE, json::array({scriptType}));
    attach(o, parent);
    return id;
}

THVTID DemoStore::createEvent(int eventType, THVTID parent)
{
    // Range check mirrors the message: 0 trigger, 1 cyclic, 2 schedule.
    if (eventType < etTrigger || eventType > etSchedule)
        fail("Event type " + std::to_string(eventType) + " is not known (0 trigger, 1 cyclic, 2 schedule)");
    DemoObject& o = newObject(otEvent, parent);
    EventData e;
    e.eventType = eventType;
    o.data = std::move(e);
    emit(o.id, EM_CREATE, json::array({eventType}));
    attach(o, parent);
    return o.id;
}

THVTID DemoStore::createMedia(int mediaType, THVTID parent)
{
    // Media types 0 to 5 are accepted, and anything else fails before an object is created.
    if (mediaType < mtForm || mediaType > mtDocument)
        fail("Media type " + std::to_string(mediaType) + " is not known (0 to 5)");
    DemoObject& o = newObject(otMedia, parent);
    MediaData m;
    m.mediaType = mediaType;
    o.data = std::move(m);
    emit(o.id, MM_CREATE, json::array({mediaType}));
    attach(o, parent);
    return o.id;
}

void DemoStore::deleteObject(THVTID id, int expectedType, bool deleteFiles)
{
    if (id == 0)
        fail("The root category cannot be deleted");
    // A negative expectedType accepts any kind. Otherwise getKind also checks the kind.
    DemoObject& o = expectedType >= 0 ? getKind(id, expectedType) : get(id);
    // Only leaf objects can be deleted. The message counts the children, for example "has 2 child
    // objects".
    if (!o.children.empty())
        fail("Object " + idText(id) + " has " + std::to_string(o.children.size()) +
             (o.children.size() == 1 ? " child object" : " child objects") +
             " and cannot be deleted; delete or move them first");

    // Dependent instances are disconnected first, then the instance's own link to its gateway, so
    // each connection gets its DM_DISCONNECT while both ends still exist.
    if (o.type == otInstance) {
        // Instances that use this one as their gateway lose their connection first.
        for (auto& other : m_objects)
            if (other && other->type == otInstance && other->instance().connectionID == id)
                disconnectInstance(other->id);
        if (o.instance().connectionID != 0)
            disconnectInstance(id);
    }
    // The table is indexed by object type. The condition below skips categories and out-of-range
    // types, so those get no type-specific delete message.
    static const int deleteMessages[] = {0, IM_DELETE, VM_DELETE, SM_DELETE, EM_DELETE, MM_DELETE, LM_DELETE};
    if (o.type > otCategory && o.type < HVT_OBJECTTYPE_COUNT)
        emit(id, deleteMessages[o.type]);
    DemoObject* parent = find(o.parentID);
    if (parent)
        removeChild(*parent, id);
    emit(o.parentID, OM_CHILDREMOVED, json::array({id}));
    emit(id, OM_UNREGISTER);

    // The file name and type are saved now because the reset below destroys the object that o
    // refers to.
    std::string scriptFile = o.type == otScript ? o.script().file : std::string();
    int type = o.type;
    m_objects[id].reset();
    --m_count;
    releaseID(id);
    ++m_revision;
    // Files and archive data are discarded only after the object is gone. deleteFiles decides what
    // happens to the file itself.
    if (type == otVariable)
        m_archive.forget(id);
    if (type == otScript)
        m_files.discardScript(scriptFile, deleteFiles);
    else if (type == otMedia)
        m_files.discardMedia(id, deleteFiles);
}

// ---- common setters -----------------------------------------------------

void DemoStore::setParent(THVTID id, THVTID parent)
{
    // The root cannot be moved. Both objects must exist, self-parenting and moving below one's own
    // descendant are refused, and a move to the current parent is a no-op.
    if (id == 0)
        fail("The root category has no parent");
    DemoObject& o = get(id);
    get(parent);
    if (parent == id)
        fail("Cannot assign object " + idText(id) + " as its own parent");
    if (isDescendant(parent, id))
        fail("Cannot move object " + idText(id) + " below its own child " + idText(parent));
    if (o.parentID == parent)
        return;
    // Read-only objects, such as instance status variables, cannot be moved. This check comes
    // after the same-parent no-op, so a no-op move still succeeds.
    if (o.readOnly)
        fail("Object " + idText(id) + " is read-only and cannot be moved");
    THVTID oldParent = o.parentID;
    // Unlinking from the old parent, changing parentID and appending to the new parent's children
    // happen in that order, each with its own event. The moved object ends up last among its new
    // siblings.
    if (DemoObject* p = find(oldParent))
        removeChild(*p, id);
    emit(oldParent, OM_CHILDREMOVED, json::array({id}));
    o.parentID = parent;
    invalidate(o);
    emit(id, OM_CHANGEPARENT, json::array({parent}));
    get(parent).children.push_back(id);
    emit(parent, OM_CHILDADDED, json::array({id}));
}

// Generates one text setter per field. Each returns early on an equal value; otherwise it stores
// the value, invalidates the object and emits the given message with the new text.
#define HVT_TEXT_SETTER(method, field, message)                                                              \
    void DemoStore::method(THVTID id, const std::string& value)                                              \
    {                                                                                                        \
        DemoObject& o = get(id);                                                                             \
        if (o.field == value)                                                                                \
            return;                                                                                          \
        o.field = value;                                                                                     \
        invalidate(o);                                                                                       \
        emit(id, message, json::array({value}));                                                             \
    }

HVT_TEXT_SETTER(setName, name, OM_CHANGENAME)
HVT_TEXT_SETTER(setInfo, info, OM_CHANGEINFO)
HVT_TEXT_SETTER(setIcon, icon, OM_CHANGEICON)
HVT_TEXT_SETTER(setSummary, summary, OM_CHANGESUMMARY)
HVT_TEXT_SETTER(setIdent, ident, OM_CHANGEIDENT)
#undef HVT_TEXT_SETTER

void DemoStore::setPosition(THVTID id, int position)
{
    DemoObject& o = get(id);
    if (o.position == position)
        return;
    o.position = position;
    invalidate(o);
    emit(id, OM_CHANGEPOSITION, json::array({position}));
}

// Generates the boolean flag setters in the same shape: no-op when unchanged, otherwise store,
// invalidate and emit.
#define HVT_FLAG_SETTER(method, field, message)                                                              \
    void DemoStore::method(THVTID id, bool value)                                                            \
    {                                                                                                        \
        DemoObject& o = get(id);                                                                             \
        if (o.field == value)                                                                                \
            return;                                                                                          \
        o.field = value;                                                                                     \
        invalidate(o);                                                                                       \
        emit(id, message, json::array({value}));                                                             \
    }

HVT_FLAG_SETTER(setHidden, hidden, OM_CHANGEHIDDEN)
HVT_FLAG_SETTER(setDisabled, disabled, OM_CHANGEDISABLED)
HVT_FLAG_SETTER(setReadOnly, readOnly, OM_CHANGEREADONLY)
#undef HVT_FLAG_SETTER

// ---- variables ----------------------------------------------------------

void DemoStore::writeValue(THVTID id, const json& value)
{
    DemoObject& o = getKind(id, otVariable);
    VariableData& v = o.variable();
    // A locked variable refuses every write before any type check.
    if (v.locked)
        fail("Variable " + idText(id) + " is locked");
    json stored;
    // No conversion happens here; a value of the wrong JSON type fails. writeValueConverted is the
    // lenient path.
    switch (v.varType) {
    case vtBoolean:
        if (!value.is_boolean())
            fail("Variable " + idText(id) + " is of type Boolean");
        stored = value;
        break;
    case vtInteger: {
        if (!value.is_number_integer())
            fail("Variable " + idText(id) + " is of type Integer");
        int64_t i = value.get<int64_t>();
        // Integers must fit 32 bits, so 3000000000 is rejected even though JSON can hold it.
        if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
            fail("Value " + std::to_string(i) + " does not fit the 32-bit integer variable " + idText(id));
        stored = i;
        break;
    }
    case vtFloat:
        if (!value.is_number())
            fail("Variable " + idText(id) + " is of type Float");
        // Floats are always stored as double, so writing 20 stores 20.0.
        stored = value.get<double>();
        break;
    case vtString:
        if (!value.is_string())
            fail("Variable " + idText(id) + " is of type String");
        stored = value;
        break;
    default:
        fail("Variable " + idText(id) + " of type " + varTypeName(v.varType) + " holds no value");
    }
    const int64_t t = now();
    const bool changed = stored != v.value;
    json old = v.value;
    v.value = stored;
    // The update time is set on every write, but the change time only when the value differs.
    // VM_UPDATE carries the new value, the changed flag, the old value and the time.
    v.updated = t;
    if (changed)
        v.changed = t;
    invalidate(o);
    emit(id, VM_UPDATE, json::array({stored, changed, old, t}));
    // Every accepted write is recorded in the archive, including writes that did not change the
    // value.
    m_archive.recordValue(id, t, stored);
}

void DemoStore::writeValueConverted(THVTID id, const json& value)
{
    DemoObject& o = getKind(id, otVariable);
    const int type = o.variable().varType;
    auto bad = [&] {
        fail("Value " + value.dump() + " cannot be written to the " + varTypeName(type) + " variable " +
             idText(id));
    };
    json converted;
    switch (type) {
    case vtBoolean:
        // Numbers convert to true when non-zero. Only the strings "true" and "1" are true, so
        // "yes" becomes false. Null, arrays and objects fail.
        if (value.is_boolean())
            converted = value;
        else if (value.is_number())
            converted = value.get<double>() != 0.0;
        else if (value.is_string())
            converted = value.get<std::string>() == "true" || value.get<std::string>() == "1";
        else
            bad();
        break;
    case vtInteger:
        if (value.is_number_integer())
            converted = value;
        else if (value.is_number_float())
            converted = static_cast<int64_t>(std::trunc(value.get<double>()));
        else if (value.is_boolean())
            converted = value.get<bool>() ? 1 : 0;
        else if (value.is_string()) {
            try {
                // stoll reads a leading number, so "12abc" gives 12 while "abc" fails. A parsed
                // value outside 32 bits is still rejected by writeValue.
                converted = static_cast<int64_t>(std::stoll(value.get<std::string>()));
            } catch (const std::exception&) {
                bad();
            }
        } else
            bad();
        break;
    case vtFloat:
        if (value.is_number())
            converted = value.get<double>();
        else if (value.is_boolean())
            converted = value.get<bool>() ? 1.0 : 0.0;
        else if (value.is_string()) {
            try {
                // stod also reads a leading number. A string without one fails through bad().
                converted = std::stod(value.get<std::string>());
            } catch (const std::exception&) {
                bad();
            }
        } else
            bad();
        break;
    case vtString:
        if (value.is_string())
            converted = value;
        else if (value.is_boolean())
            converted = value.get<bool>() ? "1" : "";
        else if (value.is_number_integer())
            converted = std::to_string(value.get<int64_t>());
        else if (value.is_number())
            converted = value.dump();
        else
            bad();
        break;
    default:
        bad();
    }
    writeValue(id, converted);
}

void DemoStore::setVariableCustomProfile(THVTID id, const std::string& profile)
{
    DemoObject& o = getKind(id, otVariable);
    VariableData& v = o.variable();
    // An empty name clears the custom profile without checks. Any other name must exist and match
    // the variable's type.
    if (!profile.empty()) {
        const VariableProfile* p = findProfile(profile);
        if (!p)
            fail("Profile '" + profile + "' does not exist");
        if (p->type != v.varType)
            fail("Profile '" + profile + "' is for " + varTypeName(p->type) + " variables, variable " +
                 idText(id) + " is of type " + varTypeName(v.varType));
    }
    // The message carries both the custom and the regular profile name.
    if (v.customProfile == profile)
        return;
    v.customProfile = profile;
    invalidate(o);
    emit(id, VM_CHANGEPROFILENAME, json::array({v.customProfile, v.profile}));
}

void DemoStore::setVariableProfile(THVTID id, const std::string& profile)
{
    // Unlike the custom profile, this value is stored without checking that the profile exists or
    // fits the type.
    DemoObject& o = getKind(id, otVariable);
    VariableData& v = o.variable();
    if (v.profile == profile)
        return;
    v.profile = profile;
    invalidate(o);
    emit(id, VM_CHANGEPROFILENAME, json::array({v.customProfile, v.profile}));
}

void DemoStore::setVariableCustomAction(THVTID id, int action)
{
    DemoObject& o = getKind(id, otVariable);
    // 0 = the default action, 1 = no action; anything else names the object that acts.
    if (action < 0 || action > 65535)
        fail("Action " + std::to_string(action) + " is out of range");
    // Values above 1 are object ids and must name a script or an instance. This is checked before
    // the no-op test, so an invalid value fails even when it is unchanged.
    if (action > 1) {
        const DemoObject* target = find(static_cast<THVTID>(action));
        if (!target)
            fail("Action object #" + std::to_string(action) + " does not exist");
        if (target->type != otScript && target->type != otInstance)
            fail("Action object #" + std::to_string(action) + " is neither a script nor an instance");
    }
    VariableData& v = o.variable();
    if (v.customAction == action)
        return;
    v.customAction = static_cast<THVTID>(action);
    invalidate(o);
    emit(id, VM_CHANGEPROFILEACTION, json::array({v.customAction, v.action}));
}

void DemoStore::setVariableAction(THVTID id, int action)
{
    DemoObject& o = getKind(id, otVariable);
    VariableData& v = o.variable();
    // Stored without range or target checks; createStatusVariables uses it to point a status
    // variable at its instance.
    if (v.action == action)
        return;
    v.action = static_cast<THVTID>(action);
    invalidate(o);
    emit(id, VM_CHANGEPROFILEACTION, json::array({v.customAction, v.action}));
}

// ---- scripts ------------------------------------------------------------

std::string DemoStore::scriptContent(THVTID id)
{
    return m_files.readScript(getKind(id, otScript).script().file);
}

void DemoStore::setScriptContent(THVTID id, const std::string& content)
{
    DemoObject& o = getKind(id, otScript);
    // The file is written before the revision and event change, so a write that throws leaves both
    // untouched. There is no check for equal content, so every call emits SE_UPDATE.
    m_files.writeScript(o.script().file, content);
    ++m_revision;
    emit(id, SE_UPDATE);
}

void DemoStore::renameScriptFile(THVTID id, const std::string& newFile)
{
    DemoObject& o = getKind(id, otScript);
    // The name is checked before the no-op test, so an invalid name fails even when it equals the
    // current one.
    ContentFiles::checkRelativeName(newFile);
    if (o.script().file == newFile)
        return;
    // Two scripts may not share a file. The file is renamed on disk before the object records the
    // new name.
    for (const auto& other : m_objects)
        if (other && other->type == otScript && other->id != id && other->script().file == newFile)
            fail("Script " + idText(other->id) + " already uses the file '" + newFile + "'");
    m_files.renameScript(o.script().file, newFile);
    o.script().file = newFile;
    invalidate(o);
    emit(id, SM_CHANGEFILE, json::array({newFile}));
}

THVTID DemoStore::scriptIDByFile(const std::string& file) const
{
    // Backslashes become forward slashes on both sides, so "sub\\a.php" finds a script whose file
    // is "sub/a.php". The first match wins.
    auto normal = [](std::string s) {
        for (auto& c : s)
            if (c == '\\')
                c = '/';
        return s;
    };
    const std::string wanted = normal(file);
    for (const auto& o : m_objects)
        if (o && o->type == otScript && normal(o->script().file) == wanted)
            return o->id;
    fail("No script uses the file '" + file + "'");
}

void DemoStore::setScriptBroken(THVTID id, bool broken)
{
    DemoObject& o = getKind(id, otScript);
    if (o.script().broken == broken)
        return;
    o.script().broken = broken;
    invalidate(o);
    emit(id, SM_BROKEN, json::array({broken}));
}

void DemoStore::setScriptExecuted(THVTID id, int64_t when)
{
    // Unknown ids and non-scripts are silently ignored. Only the object is invalidated, and no
    // event is emitted.
    DemoObject* o = find(id);
    if (!o || o->type != otScript)
        return;
    o->script().lastExecute = when;
    invalidate(*o);
}

// ---- media --------------------------------------------------------------

void DemoStore::setMediaFile(THVTID id, const std::string& file)
{
    DemoObject& o = getKind(id, otMedia);
    MediaData& m = o.media();
    if (m.file == file)
        return;
    m.file = file;
    invalidate(o);
    emit(id, MM_CHANGEFILE, json::array({file}));
    // A stream's file is its address: it is available as soon as it has one.
    if (m.mediaType == mtStream && m.available != !file.empty()) {
        m.available = !file.empty();
        emit(id, MM_AVAILABLE, json::array({m.available}));
    }
}

void DemoStore::setMediaContent(THVTID id, const std::string& bytes)
{
    DemoObject& o = getKind(id, otMedia);
    // Content is written before the metadata changes, so a write that throws leaves CRC, size and
    // time as they were.
    m_files.writeMedia(id, bytes);
    MediaData& m = o.media();
    m.crc = crcText(bytes);
    m.size = static_cast<int64_t>(bytes.size());
    m.lastUpdate = now();
    invalidate(o);
    emit(id, MM_UPDATE, json::array({m.crc, m.size, m.lastUpdate}));
    // The first stored content makes the media available. Later writes emit only MM_UPDATE.
    if (!m.available) {
        m.available = true;
        emit(id, MM_AVAILABLE, json::array({true}));
    }
}

std::string DemoStore::mediaContent(THVTID id)
{
    DemoObject& o = getKind(id, otMedia);
    // Streams are read even while unavailable. Other media fail until content has been stored
    // once.
    if (!o.media().available && o.media().mediaType != mtStream)
        fail("Media " + idText(id) + " has no content yet");
    return m_files.readMedia(id);
}

// ---- links --------------------------------------------------------------

void DemoStore::setLinkTarget(THVTID id, THVTID target)
{
    DemoObject& o = getKind(id, otLink);
    // Target 0 clears the link without checks. Any other target must exist and must not be the
    // link itself.
    if (target != 0) {
        get(target);
        if (target == id)
            fail("Link " + idText(id) + " cannot point to itself");
    }
    if (o.link().targetID == target)
        return;
    o.link().targetID = target;
    invalidate(o);
    emit(id, LM_CHANGETARGET, json::array({target}));
}

} // namespace demo
