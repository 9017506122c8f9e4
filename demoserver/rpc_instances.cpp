// Kernel methods on instances, modules, configuration, device search, debug
// output and the function list.
#include "demoserver/demo_server.h"
#include "demoserver/json_text.h"
#include "demoserver/rpc_params.h"

#include <algorithm>
#include <set>

namespace demo {

using namespace params;

namespace {

// Builds the JSON record for one module. HVT_GetModules and HVT_GetModule both use it, so both
// answer with the same keys.
json moduleEntry(const ModuleInfo& m)
{
    return {{"ModuleID", m.id},   {"ModuleName", m.name},           {"ModuleType", m.type},
            {"Vendor", m.vendor}, {"Aliases", m.aliases},           {"LibraryID", m.libraryID},
            {"Prefix", m.prefix}, {"ParentRequirements", m.parents}};
}

// One device that the simulated bus search reports: display name, bus address, type label and the
// module it belongs to.
struct FoundDevice
{
    const char* name;
    int address;
    const char* type;
    const char* module;
};

// The fixed search result. Addresses 21 to 24 are matched against an instance's applied "Address"
// setting to find devices that already have an instance.
const FoundDevice kFoundDevices[] = {
    {"Hall motion sensor", 21, "Sensor", modid::DemoSensor},
    {"Garage door contact", 22, "Sensor", modid::DemoSensor},
    {"Attic light", 23, "Light", modid::DemoLight},
    {"Terrace light", 24, "Light", modid::DemoLight},
};

} // namespace

// Adds the kernel methods for instances, modules, configuration, device search, debug output and
// the function list. The handlers capture the store, the module catalogue and the dispatcher by
// reference, so those must outlive every call.
void DemoServer::registerInstanceMethods()
{
    auto& d = *m_dispatcher;
    auto& s = *m_store;
    auto& modules = m_modules;
    auto ok = [] { return RpcResult(json(true)); };

    d.add(
        {"HVT_CreateInstance", {Str("ModuleID")}, vtInteger, [&s](CallContext&, const json& p) -> RpcResult {
             return json(s.createInstance(argString(p, 0)));
         }});
    d.add({"HVT_DeleteInstance", {Int("InstanceID")}, vtBoolean, [&s, ok](CallContext&, const json& p) {
               s.deleteObject(argID(p, 0), otInstance);
               return ok();
           }});
    // InstanceID in the answer echoes the request parameter. The rest comes from the stored
    // instance data.
    d.add({"HVT_GetInstance", {Int("InstanceID")}, vtArray, [&s](CallContext&, const json& p) -> RpcResult {
               const InstanceData& i = s.getKind(argID(p, 0), otInstance).instance();
               return json{
                   {"InstanceID", argInt(p, 0)},
                   {"ConnectionID", i.connectionID},
                   {"InstanceStatus", i.status},
                   {"ModuleInfo",
                    {{"ModuleID", i.moduleID}, {"ModuleName", i.moduleName}, {"ModuleType", i.moduleType}}}};
           }});
    d.add({"HVT_GetInstanceList", {}, vtArray, [&s](CallContext&, const json&) -> RpcResult {
               // Returns the store's identifiers of every instance as a JSON array.
               return json(s.idsOfType(otInstance));
           }});
    d.add({"HVT_GetInstanceListByModuleID",
           {Str("ModuleID")},
           vtArray,
           [&s](CallContext&, const json& p) -> RpcResult {
               // Both sides are uppercased by upperGuid, so the module identifier matches
               // regardless of letter case.
               const std::string wanted = upperGuid(argString(p, 0));
               json ids = json::array();
               s.forEachObject([&](const DemoObject& o) {
                   if (o.type == otInstance && upperGuid(o.instance().moduleID) == wanted)
                       ids.push_back(o.id);
               });
               return ids;
           }});
    d.add({"HVT_IsInstanceCompatible",
           {Int("InstanceID"), Int("ParentID")},
           vtBoolean,
           [&s](CallContext&, const json& p) -> RpcResult {
               // The result is discarded. The call looks up InstanceID as an instance before
               // isInstanceCompatible runs.
               s.getKind(argID(p, 0), otInstance);
               return json(s.isInstanceCompatible(argID(p, 0), argID(p, 1)));
           }});
    d.add({"HVT_ConnectInstance",
           {Int("InstanceID"), Int("ParentID")},
           vtBoolean,
           [&s, ok](CallContext&, const json& p) {
               s.connectInstance(argID(p, 0), argID(p, 1));
               return ok();
           }});
    d.add({"HVT_DisconnectInstance", {Int("InstanceID")}, vtBoolean, [&s, ok](CallContext&, const json& p) {
               s.disconnectInstance(argID(p, 0));
               return ok();
           }});

    // ---- modules and libraries ----
    d.add({"HVT_GetCompatibleModules",
           {Str("ModuleID")},
           vtArray,
           [&modules](CallContext&, const json& p) -> RpcResult {
               // Answers with the module's list of parent requirements.
               return json(modules.get(argString(p, 0)).parents);
           }});
    d.add(
        {"HVT_GetModules", {Arr("ModuleIDs")}, vtArray, [&modules](CallContext&, const json& p) -> RpcResult {
             json out = json::array();
             // An empty array means every module, in catalogue order.
             if (p[0].empty()) {
                 for (const auto& m : modules.modules())
                     out.push_back(moduleEntry(m));
                 return out;
             }
             // Otherwise the answer follows the request order: a repeated id appears twice, and
             // any non-string element fails the whole call.
             for (const auto& id : p[0]) {
                 if (!id.is_string())
                     fail("HVT_GetModules expects an array of module identifiers");
                 out.push_back(moduleEntry(modules.get(id.get<std::string>())));
             }
             return out;
         }});
    d.add({"HVT_GetModule", {Str("ModuleID")}, vtArray, [&modules](CallContext&, const json& p) -> RpcResult {
               return moduleEntry(modules.get(argString(p, 0)));
           }});
    d.add({"HVT_GetModuleList", {}, vtArray, [&modules](CallContext&, const json&) -> RpcResult {
               json ids = json::array();
               for (const auto& m : modules.modules())
                   ids.push_back(m.id);
               return ids;
           }});
    d.add({"HVT_GetModuleListByType",
           {Int("ModuleType")},
           vtArray,
           [&modules](CallContext&, const json& p) -> RpcResult {
               int type = argInt32(p, 0);
               // Only types from mtCore to mtConfigurator are accepted; the error text gives that
               // range as 0 to 4.
               if (type < mtCore || type > mtConfigurator)
                   fail("Module type " + std::to_string(type) + " is not known (0 to 4)");
               json ids = json::array();
               for (const auto& m : modules.modules())
                   if (m.type == type)
                       ids.push_back(m.id);
               return ids;
           }});
    d.add({"HVT_GetLibraries",
           {Arr("LibraryIDs")},
           vtArray,
           [&modules](CallContext&, const json& p) -> RpcResult {
               json out = json::array();
               // Unlike HVT_GetModules, the output follows the catalogue's library order, not the
               // request. Non-string ids are skipped rather than refused, and a repeated id does
               // not repeat a library.
               for (const auto& l : modules.libraries()) {
                   bool wanted = p[0].empty();
                   for (const auto& id : p[0])
                       if (id.is_string() && upperGuid(id.get<std::string>()) == upperGuid(l.id))
                           wanted = true;
                   if (wanted)
                       out.push_back({{"LibraryID", l.id},
                                      {"Name", l.name},
                                      {"Author", l.author},
                                      {"Version", l.version}});
               }
               return out;
           }});

    // ---- configuration ----
    d.add({"HVT_GetProperty",
           {Int("InstanceID"), Str("Name")},
           vtVariant,
           [&s](CallContext&, const json& p) -> RpcResult {
               return s.instanceProperty(argID(p, 0), argString(p, 1));
           }});
    d.add({"HVT_SetProperty",
           {Int("InstanceID"), Str("Name"), Any("Value")},
           vtBoolean,
           [&s, ok](CallContext&, const json& p) {
               // The value is only staged. HVT_HasChanges, HVT_ApplyChanges and HVT_ResetChanges
               // work on the staged state.
               s.stageProperty(argID(p, 0), argString(p, 1), p[2]);
               return ok();
           }});
    d.add({"HVT_GetConfiguration",
           {Int("InstanceID")},
           vtString,
           [&s](CallContext&, const json& p) -> RpcResult {
               // The configuration object is returned as JSON text, matching the vtString result
               // type.
               return json(dumpJson(s.instanceConfiguration(argID(p, 0))));
           }});
    d.add({"HVT_SetConfiguration",
           {Int("InstanceID"), Str("Configuration")},
           vtBoolean,
           [&s, ok](CallContext&, const json& p) {
               // Parsing with exceptions off yields a discarded value on malformed text instead of
               // throwing. Text such as "[1]" parses, but the object check still refuses it.
               json configuration = json::parse(argString(p, 1), nullptr, false);
               if (configuration.is_discarded() || !configuration.is_object())
                   fail("The configuration of instance #" + std::to_string(argInt(p, 0)) +
                        " must be the text of a JSON object");
               s.stageConfiguration(argID(p, 0), configuration);
               return ok();
           }});
    d.add({"HVT_GetConfigurationForm",
           {Int("InstanceID")},
           vtString,
           [&s, &modules](CallContext&, const json& p) -> RpcResult {
               const InstanceData& i = s.getKind(argID(p, 0), otInstance).instance();
               // The form belongs to the instance's module, so it is serialised to text from the
               // module catalogue, not from the instance.
               return json(dumpJson(modules.get(i.moduleID).form));
           }});
    d.add({"HVT_GetConfigurationForParent",
           {Int("InstanceID")},
           vtString,
           [&s, &modules](CallContext&, const json& p) -> RpcResult {
               const InstanceData& i = s.getKind(argID(p, 0), otInstance).instance();
               // Like the form, this text comes from the module entry of the instance's module.
               return json(dumpJson(modules.get(i.moduleID).configurationForParent));
           }});
    d.add({"HVT_HasChanges", {Int("InstanceID")}, vtBoolean, [&s](CallContext&, const json& p) -> RpcResult {
               return json(s.hasChanges(argID(p, 0)));
           }});
    d.add({"HVT_ApplyChanges", {Int("InstanceID")}, vtBoolean, [&s, ok](CallContext&, const json& p) {
               s.applyChanges(argID(p, 0));
               return ok();
           }});
    d.add({"HVT_ResetChanges", {Int("InstanceID")}, vtBoolean, [&s, ok](CallContext&, const json& p) {
               s.resetChanges(argID(p, 0));
               return ok();
           }});

    // ---- device search ----
    d.add({"HVT_SupportsSearching",
           {Int("InstanceID")},
           vtBoolean,
           [&s, &modules](CallContext&, const json& p) -> RpcResult {
               const InstanceData& i = s.getKind(argID(p, 0), otInstance).instance();
               // Searchability is a property of the module, not of the instance.
               return json(modules.get(i.moduleID).searchable);
           }});
    d.add(
        {"HVT_StartSearch", {Int("InstanceID")}, vtBoolean, [&s, &modules, ok](CallContext&, const json& p) {
             // The simulated search runs to completion within this call. Its messages are emitted
             // in order: search on, progress, one update per device, a count, then completion.
             THVTID id = argID(p, 0);
             const InstanceData& i = s.getKind(id, otInstance).instance();
             const ModuleInfo& module = modules.get(i.moduleID);
             if (!module.searchable)
                 fail("This Instance does not support searching");
             // The demo bus answers at once: the whole search is in the stream.
             s.emit(id, IM_CHANGESEARCH, json::array({true}));
             s.emit(id, IM_SEARCHPROGRESS, json::array({"Searching the demo bus..."}));
             int found = 0;
             // A configurator instance reports all four devices; any other module reports only
             // devices of its own module. For example, a light module yields the attic and terrace
             // lights, and the count becomes 2.
             for (const auto& dev : kFoundDevices) {
                 if (module.id != modid::DemoConfigurator && module.id != upperGuid(dev.module))
                     continue;
                 // Stays 0 when no instance matches. If several instances match, the last one
                 // visited wins. The default of -1 keeps instances without an Address from
                 // matching.
                 THVTID existing = 0;
                 s.forEachObject([&](const DemoObject& o) {
                     if (o.type == otInstance && upperGuid(o.instance().moduleID) == upperGuid(dev.module) &&
                         o.instance().applied.value("Address", -1) == dev.address)
                         existing = o.id;
                 });
                 // Each update carries the device name and the existing instance id (or 0),
                 // followed by key/value pairs for Address and Type.
                 s.emit(id, IM_SEARCHUPDATE,
                        json::array({dev.name, existing, "Address", dev.address, "Type", dev.type}));
                 ++found;
             }
             // The count covers only the devices reported for this module, e.g. "2 devices found".
             s.emit(id, IM_SEARCHPROGRESS, json::array({std::to_string(found) + " devices found"}));
             s.emit(id, IM_SEARCHCOMPLETE);
             return ok();
         }});
    d.add({"HVT_StopSearch", {Int("InstanceID")}, vtBoolean, [&s, ok](CallContext&, const json& p) {
               s.getKind(argID(p, 0), otInstance);
               // Stopping only emits the search-off message; the search itself already finished
               // inside HVT_StartSearch.
               s.emit(argID(p, 0), IM_CHANGESEARCH, json::array({false}));
               return ok();
           }});

    // ---- debug output ----
    d.add({"HVT_EnableDebug",
           {Int("InstanceID"), Int("Duration")},
           vtBoolean,
           [&s, ok](CallContext&, const json& p) {
               InstanceData& i = s.getKind(argID(p, 0), otInstance).instance();
               // The duration must be 1 to 86400 seconds. Given now() of 1000 and a duration of
               // 60, debugUntil becomes 1060.
               int64_t seconds = argInt(p, 1);
               if (seconds <= 0 || seconds > 86400)
                   fail("Debug duration must be between 1 and 86400 seconds");
               i.debugUntil = s.now() + seconds;
               return ok();
           }});
    d.add({"HVT_DisableDebug", {Int("InstanceID")}, vtBoolean, [&s, ok](CallContext&, const json& p) {
               // Writing 0 to debugUntil clears the debug window at once.
               s.getKind(argID(p, 0), otInstance).instance().debugUntil = 0;
               return ok();
           }});

    // ---- function list ----
    auto& dispatcher = *m_dispatcher;
    // The handler reads the dispatcher's method table at call time, so later-added methods show up
    // too. Names come out sorted, because the table is a std::map.
    d.add({"HVT_GetFunctionList",
           {Int("InstanceID")},
           vtArray,
           [&s, &dispatcher](CallContext&, const json& p) -> RpcResult {
               // A module's functions exist while it has instances: the
               // whole list holds the kernel's functions and those of the
               // modules instantiated now, an instance's list its module's.
               json names = json::array();
               // InstanceID 0 selects the whole list. Any other id must name an instance.
               THVTID id = argID(p, 0);
               std::set<std::string> modules;
               if (id != 0)
                   modules.insert(upperGuid(s.getKind(id, otInstance).instance().moduleID));
               else
                   s.forEachObject([&](const DemoObject& o) {
                       if (o.type == otInstance)
                           modules.insert(upperGuid(o.instance().moduleID));
                   });
               for (const auto& [name, spec] : dispatcher.methods()) {
                   if (!spec.scriptFunction)
                       continue;
                   const bool kernel = spec.moduleID.empty();
                   // An instance's list leaves out the kernel functions.
                   if (id != 0 && kernel)
                       continue;
                   // Module functions appear only if their module is in the set gathered above;
                   // the comparison ignores letter case.
                   if (!kernel && !modules.count(upperGuid(spec.moduleID)))
                       continue;
                   names.push_back(name);
               }
               return names;
           }});
    d.add({"HVT_GetFunctions",
           {Arr("FunctionNames")},
           vtArray,
           [&dispatcher](CallContext&, const json& p) -> RpcResult {
               json out = json::array();
               // The answer keeps the request order, and an empty array gives an empty answer.
               // Hidden methods are refused with the same "not known" message as missing ones.
               for (const auto& name : p[0]) {
                   if (!name.is_string())
                       fail("HVT_GetFunctions expects an array of function names");
                   const MethodSpec* spec = dispatcher.find(name.get<std::string>());
                   if (!spec || !spec->scriptFunction)
                       fail("Function " + name.get<std::string>() + " is not known");
                   // Each description is built by RpcDispatcher::describe from the method's
                   // registered spec.
                   out.push_back(RpcDispatcher::describe(*spec));
               }
               return out;
           }});
}

} // namespace demo
