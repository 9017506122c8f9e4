// Instances: creation with their status variables, gateways, the two-stage
// configuration (staged changes, apply, reset) and its effects.
#include "demoserver/demo_store.h"
#include "demoserver/module_catalogue.h"

#include <algorithm>

namespace demo {

namespace {

// Whether a value fits a property whose default is `like`.
bool sameKind(const json& like, const json& value)
{
    // The order of checks matters: an integer default accepts only integers, while a float default
    // falls through to is_number and so takes 20 as well as 20.5. Any other default, such as an
    // array, object or null, needs exactly the same JSON type.
    if (like.is_boolean())
        return value.is_boolean();
    if (like.is_number_integer())
        return value.is_number_integer();
    if (like.is_number())
        return value.is_number();
    if (like.is_string())
        return value.is_string();
    return like.type() == value.type();
}

// Follows the same order of checks as sameKind, so the error in stageConfiguration names the kind
// that was actually tested.
const char* kindName(const json& like)
{
    if (like.is_boolean())
        return "a boolean";
    if (like.is_number_integer())
        return "an integer";
    if (like.is_number())
        return "a number";
    if (like.is_string())
        return "a string";
    return "a JSON value";
}

json normalized(const json& like, const json& value)
{
    // Floats stay floats even when a client sends 20 for 20.0.
    if (like.is_number_float() && value.is_number())
        return value.get<double>();
    // Every other value passes through as it is. Staged and applied values for one property
    // therefore have the same representation, and the equality test in stageConfiguration compares
    // like with like.
    return value;
}

} // namespace

// The steps run in a fixed order: IM_CREATE, attach under the parent, status variables,
// IM_CONNECT, then effects. The instance must already be attached and have its data before status
// variables can be created below it.
THVTID DemoStore::createInstance(const std::string& moduleID, THVTID parent)
{
    const ModuleInfo& module = m_modules.get(moduleID);
    DemoObject& o = newObject(otInstance, parent);
    InstanceData inst;
    inst.moduleID = module.id;
    // The module name is cut to at most 255 characters. Every later message uses this stored copy
    // rather than the catalogue entry.
    inst.moduleName = module.name.substr(0, 255);
    inst.moduleType = module.type;
    for (const auto& p : module.properties)
        inst.applied[p.name] = p.defaultValue;
    o.data = std::move(inst);
    emit(o.id, IM_CREATE, json::array({module.id, o.instance().moduleName, module.type}));
    attach(o, parent);
    createStatusVariables(o.id);
    emit(o.id, IM_CONNECT);
    // The whole applied map, which holds every default at this point, is passed as "changed". For
    // example, a serial port whose defaults include Open gets status 102 or 104 from
    // applyInstanceEffects.
    applyInstanceEffects(o.id, get(o.id).instance().applied);
    // Only an instance whose effects set no status of their own is moved from CREATING to 102.
    if (get(o.id).instance().status == HVT_INSTANCE_STATUS_CREATING)
        setInstanceStatus(o.id, 102);
    return o.id;
}

// Creates one variable for each status variable definition of the module. An ident that already
// exists under the instance is skipped, so repeated calls add only the missing ones.
void DemoStore::createStatusVariables(THVTID instance)
{
    const ModuleInfo& module = m_modules.get(get(instance).instance().moduleID);
    int position = 0;
    for (const auto& def : module.statusVariables) {
        if (childByIdent(instance, def.ident) != 0)
            continue;
        THVTID v = createVariable(def.varType, instance);
        setIdent(v, def.ident);
        setName(v, def.name);
        // The position counter advances only for variables created here, so new variables get 0,
        // 1, 2 and so on, even when some idents were skipped.
        setPosition(v, position++);
        setVariableProfile(v, def.profile);
        if (def.hasAction)
            setVariableAction(v, instance);
        // The initial value is written only if it differs from the type default. For example, an
        // integer variable with initial 0 gets no VM_UPDATE and no archive record.
        if (!def.initial.is_null() && def.initial != get(v).variable().value)
            writeValue(v, def.initial);
        // The flag is set after setup. setParent refuses to move read-only objects, which keeps
        // status variables below their instance.
        setReadOnly(v, true);
    }
}

void DemoStore::setInstanceStatus(THVTID id, int status)
{
    DemoObject& o = getKind(id, otInstance);
    // An unchanged status returns early, so IM_CHANGESTATUS fires only on a real change.
    if (o.instance().status == status)
        return;
    o.instance().status = status;
    invalidate(o);
    emit(id, IM_CHANGESTATUS, json::array({status}));
}

// Answers with false instead of failing. Parent 0 (no gateway) is always compatible. Otherwise the
// parent must be a different instance whose upper-cased module id appears in the child module's
// parents list.
bool DemoStore::isInstanceCompatible(THVTID id, THVTID parent) const
{
    const DemoObject* child = find(id);
    if (!child || child->type != otInstance)
        return false;
    if (parent == 0)
        return true;
    const DemoObject* gateway = find(parent);
    if (!gateway || gateway->type != otInstance || parent == id)
        return false;
    const ModuleInfo* module = m_modules.find(child->instance().moduleID);
    if (!module)
        return false;
    const std::string wanted = upperGuid(gateway->instance().moduleID);
    return std::find(module->parents.begin(), module->parents.end(), wanted) != module->parents.end();
}

void DemoStore::connectInstance(THVTID id, THVTID parent)
{
    DemoObject& o = getKind(id, otInstance);
    DemoObject& gateway = getKind(parent, otInstance);
    // Connecting to the current parent again is a silent no-op and runs before the other checks.
    // Switching to another gateway needs disconnectInstance first.
    if (o.instance().connectionID == parent)
        return;
    if (!isInstanceCompatible(id, parent))
        fail("Instance " + idText(parent) + " (" + gateway.instance().moduleName +
             ") cannot serve as the parent of instance " + idText(id) + " (" + o.instance().moduleName + ")");
    if (o.instance().connectionID != 0)
        fail("Instance " + idText(id) + " is already connected to instance " +
             idText(o.instance().connectionID) + "; disconnect it first");
    o.instance().connectionID = parent;
    invalidate(o);
    emit(id, DM_CONNECT, json::array({parent}));
}

void DemoStore::disconnectInstance(THVTID id)
{
    DemoObject& o = getKind(id, otInstance);
    // Does nothing when already disconnected, so no DM_DISCONNECT is sent twice.
    if (o.instance().connectionID == 0)
        return;
    o.instance().connectionID = 0;
    invalidate(o);
    emit(id, DM_DISCONNECT);
}

json DemoStore::instanceProperty(THVTID id, const std::string& name)
{
    InstanceData& inst = getKind(id, otInstance).instance();
    // A staged value wins over the applied one, so reads see changes before applyChanges runs.
    // Applied holds every module default from creation, so the failure below means the name is not
    // a property of the module.
    if (auto it = inst.pending.find(name); it != inst.pending.end())
        return *it;
    if (auto it = inst.applied.find(name); it != inst.applied.end())
        return *it;
    fail("Instance " + idText(id) + " (" + inst.moduleName + ") has no property '" + name + "'");
}

void DemoStore::stageConfiguration(THVTID id, const json& configuration)
{
    DemoObject& o = getKind(id, otInstance);
    InstanceData& inst = o.instance();
    if (!configuration.is_object())
        fail("A configuration must be a JSON object");
    const ModuleInfo& module = m_modules.get(inst.moduleID);
    // Check everything first, so a bad value stages nothing.
    for (const auto& [name, value] : configuration.items()) {
        const PropertyDef* def = module.property(name);
        if (!def)
            fail("Instance " + idText(id) + " (" + inst.moduleName + ") has no property '" + name + "'");
        if (!sameKind(def->defaultValue, value))
            fail("Property '" + name + "' of instance " + idText(id) + " must be " +
                 kindName(def->defaultValue));
    }
    // The staged map is copied so that, after the loop, the code can tell whether anything
    // actually changed.
    json before = inst.pending;
    for (const auto& [name, value] : configuration.items()) {
        json v = normalized(module.property(name)->defaultValue, value);
        // Staging the applied value again removes the staged entry. For example, with Port applied
        // as 502, staging 503 and then 502 leaves pending empty and hasChanges false.
        if (inst.applied.contains(name) && inst.applied[name] == v)
            inst.pending.erase(name);
        else
            inst.pending[name] = v;
    }
    // The revision and IM_CHANGESETTINGS change only when the staged set changed. The flag tells
    // whether anything is still staged.
    if (inst.pending != before) {
        ++m_revision;
        emit(id, IM_CHANGESETTINGS, json::array({!inst.pending.empty()}));
    }
}

void DemoStore::stageProperty(THVTID id, const std::string& name, const json& value)
{
    stageConfiguration(id, json::object({{name, value}}));
}

// Builds the same per-key view as instanceProperty: applied values overlaid with staged ones.
json DemoStore::instanceConfiguration(THVTID id)
{
    InstanceData& inst = getKind(id, otInstance).instance();
    json out = inst.applied;
    for (const auto& [name, value] : inst.pending.items())
        out[name] = value;
    return out;
}

namespace {

bool isArchive(const InstanceData& inst)
{
    return upperGuid(inst.moduleID) == modid::ArchiveControl;
}

} // namespace

bool DemoStore::hasChanges(THVTID id)
{
    const InstanceData& inst = getKind(id, otInstance).instance();
    // For the archive instance, staged archive settings kept in m_archive also count as changes,
    // although they never appear in pending.
    return !inst.pending.empty() || (isArchive(inst) && m_archive.hasStaged());
}

// Staged values are copied into applied before the effects run, because applyInstanceEffects reads
// the applied map. Only the keys that changed are passed on. The revision bump and event happen
// even when nothing was staged.
void DemoStore::applyChanges(THVTID id)
{
    InstanceData& inst = getKind(id, otInstance).instance();
    json changed = inst.pending;
    for (const auto& [name, value] : changed.items())
        inst.applied[name] = value;
    inst.pending = json::object();
    if (isArchive(inst))
        m_archive.applyStaged();
    ++m_revision;
    emit(id, IM_CHANGESETTINGS, json::array({false}));
    applyInstanceEffects(id, changed);
}

void DemoStore::resetChanges(THVTID id)
{
    InstanceData& inst = getKind(id, otInstance).instance();
    const bool archiveStaged = isArchive(inst) && m_archive.hasStaged();
    // Unlike applyChanges, reset is a no-op when nothing is staged, so no event is emitted.
    if (inst.pending.empty() && !archiveStaged)
        return;
    inst.pending = json::object();
    if (archiveStaged)
        m_archive.resetStaged();
    ++m_revision;
    emit(id, IM_CHANGESETTINGS, json::array({false}));
}

void DemoStore::stageArchiveSettings(THVTID archiveID, THVTID variableID,
                                     const ArchiveState::Settings& settings)
{
    // IM_CHANGESETTINGS is sent only when the instance flips between having and not having
    // changes. At that point !before is the new state.
    const bool before = hasChanges(archiveID);
    m_archive.stage(variableID, settings);
    if (hasChanges(archiveID) != before)
        emit(archiveID, IM_CHANGESETTINGS, json::array({!before}));
}

void DemoStore::syncArchiveLimit()
{
    for (const auto& o : m_objects) {
        // Only the first archive instance found is used. The function returns after it whatever
        // its limit holds.
        if (!o || o->type != otInstance || !isArchive(o->instance()))
            continue;
        const json& limit = o->instance().applied.value("RecordLimit", json(10000));
        // A missing RecordLimit counts as 10000. Values below 1 become 1, so 0 or -5 give a limit
        // of 1. A non-integer limit leaves the archive limit unchanged.
        if (limit.is_number_integer())
            m_archive.setRecordLimit(static_cast<size_t>(std::max<int64_t>(1, limit.get<int64_t>())));
        return;
    }
}

// What applied settings do to an instance: I/O instances open or close,
// summaries follow the address settings.
void DemoStore::applyInstanceEffects(THVTID id, const json& changed)
{
    DemoObject& o = get(id);
    InstanceData& inst = o.instance();
    const std::string module = upperGuid(inst.moduleID);
    const json& cfg = inst.applied;
    if (module == modid::SerialPort || module == modid::ClientSocket) {
        // The status follows Open only when Open itself changed. The summary below is rebuilt on
        // every call.
        if (changed.contains("Open"))
            setInstanceStatus(id, cfg.value("Open", false) ? 102 : 104);
        if (module == modid::SerialPort)
            setSummary(id, cfg.value("Port", std::string()));
        else if (!cfg.value("Host", std::string()).empty())
            setSummary(id, cfg.value("Host", std::string()) + ":" + std::to_string(cfg.value("Port", 0)));
        else
            setSummary(id, "");
    } else if (module == modid::DemoGateway) {
        char buf[16];
        // The address is masked to 16 bits and printed as hexadecimal with at least two digits: 26
        // gives "0x1A" and 300 gives "0x12C".
        std::snprintf(buf, sizeof buf, "0x%02X", static_cast<unsigned>(cfg.value("Address", 0)) & 0xFFFFu);
        setSummary(id, buf);
    } else if (cfg.contains("Address") && cfg["Address"].is_number_integer()) {
        setSummary(id, "Address " + std::to_string(cfg["Address"].get<int64_t>()));
    } else if (module == modid::DemoMeter) {
        setSummary(id, cfg.value("MeterNumber", std::string()));
    }
    if (module == modid::ArchiveControl && changed.contains("RecordLimit"))
        syncArchiveLimit();
}

void DemoStore::writeStatusVariable(THVTID instance, const std::string& ident, const json& value)
{
    THVTID v = childByIdent(instance, ident);
    if (v == 0)
        fail("Instance " + idText(instance) + " has no status variable '" + ident + "'");
    // Goes through the converting writer, so a string "12" can be stored in an integer status
    // variable. writeValue still enforces the type's limits.
    writeValueConverted(v, value);
}

} // namespace demo
