// libFuzzer target: a change-poll result converted to messages, applied to a
// small mirror and then read through the queries.
#include "core/hvt_soap_proxy.h"
#include "core/snapshot_changes_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace {

// Root, a category, an instance with an integer and a float variable, a
// script, a trigger event and a schedule event, a profile with associations.
const char kMirror[] = R"({"timestamp": 1, "objects": {
 "ID0": {"parentID":0,"type":0,"ident":"","name":"Root","info":"","icon":"","summary":"","position":0,"hidden":false,"disabled":false,"readOnly":false,"data":{}},
 "ID10": {"parentID":0,"type":0,"ident":"","name":"Kitchen","info":"","icon":"","summary":"","position":0,"hidden":false,"disabled":false,"readOnly":false,"data":{}},
 "ID11": {"parentID":10,"type":1,"ident":"","name":"Sensor","info":"","icon":"","summary":"","position":0,"hidden":false,"disabled":false,"readOnly":false,
          "data":{"connectionID":0,"status":102,"moduleID":"{A}","moduleName":"Sensor","moduleType":3}},
 "ID12": {"parentID":11,"type":2,"ident":"","name":"Level","info":"","icon":"","summary":"","position":0,"hidden":false,"disabled":false,"readOnly":false,
          "data":{"lastUpdate":0,"lastChange":0,"isLocked":false,"type":1,"value":25,"profile":"Level","action":0,"customProfile":"","customAction":0}},
 "ID13": {"parentID":11,"type":2,"ident":"","name":"Temp","info":"","icon":"","summary":"","position":0,"hidden":false,"disabled":false,"readOnly":false,
          "data":{"lastUpdate":0,"lastChange":0,"isLocked":false,"type":2,"value":21.5,"profile":"Pct","action":0,"customProfile":"","customAction":0}},
 "ID20": {"parentID":10,"type":3,"ident":"","name":"Script","info":"","icon":"","summary":"","position":0,"hidden":false,"disabled":false,"readOnly":false,
          "data":{"type":0,"lastExecute":0,"isBroken":false,"file":"20.hvt.php"}},
 "ID30": {"parentID":20,"type":4,"ident":"","name":"Event 30","info":"","icon":"","summary":"","position":0,"hidden":false,"disabled":false,"readOnly":false,
          "data":{"active":true,"type":0,"limit":0,"script":"","conditions":[],"triggerType":2,"triggerVariableID":12,"triggerValue":30,
                  "triggerSubsequentExecution":false,"lastRun":0,"nextRun":0}},
 "ID31": {"parentID":20,"type":4,"ident":"","name":"Event 31","info":"","icon":"","summary":"","position":0,"hidden":false,"disabled":false,"readOnly":false,
          "data":{"active":true,"type":2,"limit":0,"script":"","conditions":[],"scheduleActions":[],"scheduleGroups":[],"lastRun":0,"nextRun":0}}},
 "profiles": {
 "Level": {"type":1,"prefix":"<","suffix":">","minValue":0,"maxValue":100,"stepSize":1,"digits":0,"icon":"","readOnly":false,
           "associations":[{"value":0,"name":"Off","icon":"","color":0},{"value":20,"name":"%d %%","icon":"","color":0}]},
 "Pct": {"type":2,"prefix":"","suffix":" %","minValue":0,"maxValue":200,"stepSize":1,"digits":2,"icon":"","readOnly":false,"associations":[]}}})";

} // namespace

// Each input is read as change records, turned into messages, applied to the fixed mirror and then
// read back through the queries; results are discarded, so only crashes and sanitizer reports
// count.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Declared outside the try so the parsed messages outlive it; an input that makes
    // ParseChangeRecords raise std::runtime_error ends the run before the mirror is touched.
    std::vector<THVTMessage> messages;
    try {
        quint32 last = 0;
        // `last` is filled by the parser but not used here.
        messages = ParseChangeRecords(reinterpret_cast<const char*>(data), size, &last);
    } catch (const std::runtime_error&) {
        return 0;
    }
    // One mirror for every input, reloaded each time: creating a mirror costs
    // far more than loading this small one.
    static THVTSOAPProxy proxy;
    // Unloading first makes every input start from the same kMirror state rather than from
    // whatever the previous input's messages left behind.
    proxy.UnloadSnapshot();
    proxy.LoadSnapshotText(kMirror, std::strlen(kMirror));
    // Messages go to MessageSink in parse order, so a later record can act on objects or profiles
    // that an earlier one changed or removed.
    for (const THVTMessage& msg : messages)
        proxy.MessageSink(msg);
    // Every object still listed after the changes has its location built, which walks its parents,
    // and every variable is formatted through its profile, so damage to the tree or to the
    // profiles shows up here.
    for (THVTID id : proxy.GetObjectList())
        (void)proxy.GetLocation(id);
    for (THVTID id : proxy.GetVariableList())
        (void)proxy.GetValueFormatted(id);
    return 0;
}
