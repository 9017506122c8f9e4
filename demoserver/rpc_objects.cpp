// Kernel methods on objects, variables, scripts, media and links.
#include "demoserver/base64.h"
#include "demoserver/demo_server.h"
#include "demoserver/rpc_params.h"
#include "demoserver/snapshot_writer.h"

namespace demo {

using namespace params;

namespace {

// Shared answer of the setters and deleters: true once the store call has returned.
RpcResult ok()
{
    return json(true);
}

// The common part of an object as scripts see it (HVT_GetObject).
json objectJson(DemoStore& store, THVTID id)
{
    // ChildrenIDs keeps the order the store holds, and HasChildren is just whether that list is
    // non-empty.
    DemoObject& o = store.get(id);
    json children = json::array();
    for (THVTID c : o.children)
        children.push_back(c);
    return {{"ObjectID", o.id},
            {"ParentID", o.parentID},
            {"ObjectType", o.type},
            {"ObjectIdent", o.ident},
            {"ObjectName", o.name},
            {"ObjectInfo", o.info},
            {"ObjectIcon", o.icon},
            {"ObjectSummary", o.summary},
            {"ObjectPosition", o.position},
            {"ObjectIsReadOnly", o.readOnly},
            {"ObjectIsHidden", o.hidden},
            {"ObjectIsDisabled", o.disabled},
            {"HasChildren", !o.children.empty()},
            {"ChildrenIDs", children}};
}

} // namespace

void DemoServer::registerObjectMethods()
{
    // As in the other tables, the handlers hold a reference to the store, which must outlive the
    // dispatcher's calls.
    auto& d = *m_dispatcher;
    auto& s = *m_store;

    // ---- common object settings ----
    d.add({"HVT_SetParent", {Int("ObjectID"), Int("ParentID")}, vtBoolean, [&s](CallContext&, const json& p) {
               // Each setter reads the object ID with argID and hands the rest to the matching
               // store setter. The store decides which IDs and values it takes.
               s.setParent(argID(p, 0), argID(p, 1));
               return ok();
           }});
    d.add({"HVT_SetName", {Int("ObjectID"), Str("Name")}, vtBoolean, [&s](CallContext&, const json& p) {
               s.setName(argID(p, 0), argString(p, 1));
               return ok();
           }});
    d.add({"HVT_SetInfo", {Int("ObjectID"), Str("Info")}, vtBoolean, [&s](CallContext&, const json& p) {
               s.setInfo(argID(p, 0), argString(p, 1));
               return ok();
           }});
    d.add({"HVT_SetIcon", {Int("ObjectID"), Str("Icon")}, vtBoolean, [&s](CallContext&, const json& p) {
               s.setIcon(argID(p, 0), argString(p, 1));
               return ok();
           }});
    d.add({"HVT_SetIdent", {Int("ObjectID"), Str("Ident")}, vtBoolean, [&s](CallContext&, const json& p) {
               s.setIdent(argID(p, 0), argString(p, 1));
               return ok();
           }});
    d.add(
        {"HVT_SetPosition", {Int("ObjectID"), Int("Position")}, vtBoolean, [&s](CallContext&, const json& p) {
             // The position is narrowed with argInt32 before it reaches the store.
             s.setPosition(argID(p, 0), argInt32(p, 1));
             return ok();
         }});
    d.add({"HVT_SetHidden", {Int("ObjectID"), Bool("Hidden")}, vtBoolean, [&s](CallContext&, const json& p) {
               s.setHidden(argID(p, 0), argBool(p, 1));
               return ok();
           }});
    d.add({"HVT_SetDisabled",
           {Int("ObjectID"), Bool("Disabled")},
           vtBoolean,
           [&s](CallContext&, const json& p) {
               s.setDisabled(argID(p, 0), argBool(p, 1));
               return ok();
           }});

    // ---- reading objects (for scripts) ----
    d.add({"HVT_ObjectExists", {Int("ObjectID")}, vtBoolean, [&s](CallContext&, const json& p) -> RpcResult {
               // The range check comes before the cast to THVTID, so a value such as 65536 or -1
               // answers false instead of being looked up as another ID.
               int64_t id = argInt(p, 0);
               return json(id >= 0 && id <= 65535 && s.find(static_cast<THVTID>(id)) != nullptr);
           }});
    d.add({"HVT_GetObject", {Int("ObjectID")}, vtArray, [&s](CallContext&, const json& p) -> RpcResult {
               return objectJson(s, argID(p, 0));
           }});
    d.add({"HVT_GetName", {Int("ObjectID")}, vtString, [&s](CallContext&, const json& p) -> RpcResult {
               return json(s.get(argID(p, 0)).name);
           }});
    d.add({"HVT_GetParent", {Int("ObjectID")}, vtInteger, [&s](CallContext&, const json& p) -> RpcResult {
               return json(s.get(argID(p, 0)).parentID);
           }});
    d.add({"HVT_GetChildrenIDs", {Int("ObjectID")}, vtArray, [&s](CallContext&, const json& p) -> RpcResult {
               // The children list comes back as a JSON array in store order.
               return json(s.get(argID(p, 0)).children);
           }});
    d.add({"HVT_GetLocation", {Int("ObjectID")}, vtString, [&s](CallContext&, const json& p) -> RpcResult {
               // get is called and its result dropped, so the ID goes through the store's own
               // lookup before locationOf uses it.
               s.get(argID(p, 0));
               return json(s.locationOf(argID(p, 0)));
           }});
    d.add({"HVT_GetObjectIDByIdent",
           {Str("Ident"), Int("ParentID")},
           vtInteger,
           [&s](CallContext&, const json& p) -> RpcResult {
               // The parent goes through get first for the same reason. childByIdent answers 0
               // when no child has the ident, and that 0 is turned into a failure naming the ident
               // and the parent.
               s.get(argID(p, 1));
               THVTID id = s.childByIdent(argID(p, 1), argString(p, 0));
               if (id == 0)
                   fail("No object with the ident '" + argString(p, 0) + "' below #" +
                        std::to_string(argInt(p, 1)));
               return json(id);
           }});
    d.add({"HVT_GetObjectIDByName",
           {Str("Name"), Int("ParentID")},
           vtInteger,
           [&s](CallContext&, const json& p) -> RpcResult {
               // Only direct children are searched, in stored order, and names must match exactly,
               // case included. When several children share a name, the first one wins.
               for (THVTID c : s.get(argID(p, 1)).children)
                   if (s.get(c).name == argString(p, 0))
                       return json(c);
               fail("No object named '" + argString(p, 0) + "' below #" + std::to_string(argInt(p, 1)));
           }});
    d.add({"HVT_GetObjectList", {}, vtArray, [&s](CallContext&, const json&) -> RpcResult {
               json ids = json::array();
               // Collects every object the store visits, in its visiting order.
               s.forEachObject([&](const DemoObject& o) { ids.push_back(o.id); });
               return ids;
           }});

    // ---- categories ----
    d.add({"HVT_CreateCategory", {}, vtInteger, [&s](CallContext&, const json&) -> RpcResult {
               return json(s.createCategory());
           }});
    d.add({"HVT_DeleteCategory", {Int("CategoryID")}, vtBoolean, [&s](CallContext&, const json& p) {
               // Each delete method passes the type it expects to deleteObject along with the ID.
               s.deleteObject(argID(p, 0), otCategory);
               return ok();
           }});
    d.add({"HVT_GetCategoryIDByName",
           {Str("Name"), Int("ParentID")},
           vtInteger,
           [&s](CallContext&, const json& p) -> RpcResult {
               // Works like HVT_GetObjectIDByName, but children that are not categories are passed
               // over, so a variable with the same name is never returned.
               for (THVTID c : s.get(argID(p, 1)).children) {
                   const DemoObject& o = s.get(c);
                   if (o.type == otCategory && o.name == argString(p, 0))
                       return json(c);
               }
               fail("No category named '" + argString(p, 0) + "' below #" + std::to_string(argInt(p, 1)));
           }});

    // ---- variables ----
    d.add(
        {"HVT_CreateVariable",
         {Int("VariableType")},
         vtInteger,
         [&s](CallContext&, const json& p) -> RpcResult { return json(s.createVariable(argInt32(p, 0))); }});
    d.add({"HVT_DeleteVariable", {Int("VariableID")}, vtBoolean, [&s](CallContext&, const json& p) {
               s.deleteObject(argID(p, 0), otVariable);
               return ok();
           }});
    d.add({"HVT_SetVariableCustomProfile",
           {Int("VariableID"), Str("ProfileName")},
           vtBoolean,
           [&s](CallContext&, const json& p) {
               s.setVariableCustomProfile(argID(p, 0), argString(p, 1));
               return ok();
           }});
    d.add({"HVT_SetVariableCustomAction",
           {Int("VariableID"), Int("ActionID")},
           vtBoolean,
           [&s](CallContext&, const json& p) {
               s.setVariableCustomAction(argID(p, 0), argInt32(p, 1));
               return ok();
           }});
    d.add(
        {"SetValueBoolean", {Int("VariableID"), Bool("Value")}, vtBoolean, [&s](CallContext&, const json& p) {
             // The typed setters pass the parameter on unchanged to writeValue; only the declared
             // parameter kind differs between them.
             s.writeValue(argID(p, 0), p[1]);
             return ok();
         }});
    d.add(
        {"SetValueInteger", {Int("VariableID"), Int("Value")}, vtBoolean, [&s](CallContext&, const json& p) {
             s.writeValue(argID(p, 0), p[1]);
             return ok();
         }});
    d.add(
        {"SetValueFloat", {Int("VariableID"), Float("Value")}, vtBoolean, [&s](CallContext&, const json& p) {
             s.writeValue(argID(p, 0), p[1]);
             return ok();
         }});
    d.add({"SetValueString", {Int("VariableID"), Str("Value")}, vtBoolean, [&s](CallContext&, const json& p) {
               s.writeValue(argID(p, 0), p[1]);
               return ok();
           }});
    d.add({"SetValue", {Int("VariableID"), Var("Value")}, vtBoolean, [&s](CallContext&, const json& p) {
               // SetValue takes a Var parameter and goes through writeValueConverted instead of
               // writeValue.
               s.writeValueConverted(argID(p, 0), p[1]);
               return ok();
           }});
    d.add({"GetValue", {Int("VariableID")}, vtVariant, [&s](CallContext&, const json& p) -> RpcResult {
               return s.getKind(argID(p, 0), otVariable).variable().value;
           }});
    d.add({"HVT_GetVariable", {Int("VariableID")}, vtArray, [&s](CallContext&, const json& p) -> RpcResult {
               const VariableData& v = s.getKind(argID(p, 0), otVariable).variable();
               // VariableID echoes the argument as read by argInt, not a field of the stored
               // variable.
               return json{{"VariableID", argInt(p, 0)},
                           {"VariableType", v.varType},
                           {"VariableValue", v.value},
                           {"VariableProfile", v.profile},
                           {"VariableCustomProfile", v.customProfile},
                           {"VariableAction", v.action},
                           {"VariableCustomAction", v.customAction},
                           {"VariableUpdated", v.updated},
                           {"VariableChanged", v.changed},
                           {"VariableIsLocked", v.locked}};
           }});

    // ---- scripts (running them is in the script methods) ----
    d.add(
        {"HVT_CreateScript", {Int("ScriptType")}, vtInteger, [&s](CallContext&, const json& p) -> RpcResult {
             return json(s.createScript(argInt32(p, 0)));
         }});
    d.add({"HVT_DeleteScript",
           {Int("ScriptID"), Bool("DeleteFile")},
           vtBoolean,
           [&s](CallContext&, const json& p) {
               // The DeleteFile flag reaches deleteObject as its third argument, as it also does
               // for media.
               s.deleteObject(argID(p, 0), otScript, argBool(p, 1));
               return ok();
           }});
    d.add(
        {"HVT_GetScriptIDByFile",
         {Str("FileName")},
         vtInteger,
         [&s](CallContext&, const json& p) -> RpcResult { return json(s.scriptIDByFile(argString(p, 0))); }});
    d.add(
        {"HVT_GetScriptContent", {Int("ScriptID")}, vtString, [&s](CallContext&, const json& p) -> RpcResult {
             // Returns the script's text. HVT_GetScriptFile below returns the stored file name
             // instead.
             return json(s.scriptContent(argID(p, 0)));
         }});
    d.add({"HVT_GetScriptFile", {Int("ScriptID")}, vtString, [&s](CallContext&, const json& p) -> RpcResult {
               return json(s.getKind(argID(p, 0), otScript).script().file);
           }});

    // ---- media ----
    d.add({"HVT_CreateMedia", {Int("MediaType")}, vtInteger, [&s](CallContext&, const json& p) -> RpcResult {
               return json(s.createMedia(argInt32(p, 0)));
           }});
    d.add({"HVT_DeleteMedia",
           {Int("MediaID"), Bool("DeleteFile")},
           vtBoolean,
           [&s](CallContext&, const json& p) {
               s.deleteObject(argID(p, 0), otMedia, argBool(p, 1));
               return ok();
           }});
    d.add({"HVT_SetMediaFile",
           {Int("MediaID"), Str("FileName"), Bool("FileMustExist")},
           vtBoolean,
           [&s](CallContext&, const json& p) {
               s.setMediaFile(argID(p, 0), argString(p, 1));
               return ok();
           }});
    d.add({"HVT_SetMediaContent",
           {Int("MediaID"), Str("Content")},
           vtBoolean,
           [&s](CallContext&, const json& p) {
               // The content arrives as Base64. If it does not decode, the call fails before the
               // store is touched.
               auto bytes = base64Decode(argString(p, 1));
               if (!bytes)
                   fail("The content of media #" + std::to_string(argInt(p, 0)) + " is not valid Base64");
               s.setMediaContent(argID(p, 0), *bytes);
               return ok();
           }});
    d.add({"HVT_GetMediaContent", {Int("MediaID")}, vtString, [&s](CallContext&, const json& p) -> RpcResult {
               // Media bytes go back Base64-encoded, the same form HVT_SetMediaContent takes.
               return json(base64Encode(s.mediaContent(argID(p, 0))));
           }});

    // ---- links ----
    d.add({"HVT_CreateLink", {}, vtInteger, [&s](CallContext&, const json&) -> RpcResult {
               return json(s.createLink());
           }});
    d.add({"HVT_DeleteLink", {Int("LinkID")}, vtBoolean, [&s](CallContext&, const json& p) {
               s.deleteObject(argID(p, 0), otLink);
               return ok();
           }});
    d.add({"HVT_SetLinkTargetID",
           {Int("LinkID"), Int("TargetID")},
           vtBoolean,
           [&s](CallContext&, const json& p) {
               // Both the link and its target go through argID before setLinkTarget.
               s.setLinkTarget(argID(p, 0), argID(p, 1));
               return ok();
           }});
}

// Profiles are addressed by name, not by ID. Each method passes that name and its values straight
// to the matching store call.
void DemoServer::registerProfileMethods()
{
    auto& d = *m_dispatcher;
    auto& s = *m_store;
    d.add({"HVT_CreateVariableProfile",
           {Str("ProfileName"), Int("ProfileType")},
           vtBoolean,
           [&s](CallContext&, const json& p) {
               s.createProfile(argString(p, 0), argInt32(p, 1));
               return ok();
           }});
    d.add({"HVT_DeleteVariableProfile", {Str("ProfileName")}, vtBoolean, [&s](CallContext&, const json& p) {
               s.deleteProfile(argString(p, 0));
               return ok();
           }});
    d.add({"HVT_SetVariableProfileText",
           {Str("ProfileName"), Str("Prefix"), Str("Suffix")},
           vtBoolean,
           [&s](CallContext&, const json& p) {
               s.setProfileText(argString(p, 0), argString(p, 1), argString(p, 2));
               return ok();
           }});
    d.add({"HVT_SetVariableProfileValues",
           {Str("ProfileName"), Float("MinValue"), Float("MaxValue"), Float("StepSize")},
           vtBoolean,
           [&s](CallContext&, const json& p) {
               // Minimum, maximum and step size are all read as floats.
               s.setProfileValues(argString(p, 0), argFloat(p, 1), argFloat(p, 2), argFloat(p, 3));
               return ok();
           }});
    d.add({"HVT_SetVariableProfileDigits",
           {Str("ProfileName"), Int("Digits")},
           vtBoolean,
           [&s](CallContext&, const json& p) {
               s.setProfileDigits(argString(p, 0), argInt32(p, 1));
               return ok();
           }});
    d.add({"HVT_SetVariableProfileIcon",
           {Str("ProfileName"), Str("Icon")},
           vtBoolean,
           [&s](CallContext&, const json& p) {
               s.setProfileIcon(argString(p, 0), argString(p, 1));
               return ok();
           }});
    d.add({"HVT_SetVariableProfileAssociation",
           {Str("ProfileName"), Float("AssociationValue"), Str("Name"), Str("Icon"), Int("Color")},
           vtBoolean,
           [&s](CallContext&, const json& p) {
               // The association value is read as a float and the color as a 32-bit integer.
               s.setProfileAssociation(argString(p, 0), argFloat(p, 1), argString(p, 2), argString(p, 3),
                                       argInt32(p, 4));
               return ok();
           }});
    d.add({"HVT_VariableProfileExists",
           {Str("ProfileName")},
           vtBoolean,
           [&s](CallContext&, const json& p) -> RpcResult {
               // A profile exists exactly when findProfile returns one.
               return json(s.findProfile(argString(p, 0)) != nullptr);
           }});
    d.add({"HVT_GetVariableProfile",
           {Str("ProfileName")},
           vtArray,
           [&s](CallContext&, const json& p) -> RpcResult {
               const VariableProfile* profile = s.findProfile(argString(p, 0));
               // findProfile answers null for an unknown name, and that null becomes a failure
               // here.
               if (!profile)
                   fail("Profile '" + argString(p, 0) + "' does not exist");
               json out = profileEntryJson(*profile);
               // The entry built by profileEntryJson is extended with the profile's name under
               // "name".
               out["name"] = profile->name;
               return out;
           }});
}

} // namespace demo
