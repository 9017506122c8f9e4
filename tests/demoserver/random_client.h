// Random sequences of the console's operations against an in-process demo
// server, for tests that check what the change stream or a re-sync makes of
// them.
#pragma once

#include "demoserver/demo_server.h"

#include <random>
#include <string>

namespace demo_test {

using demo::DemoServer;
using demo::RpcError;
using nlohmann::json;

// Drives a server with a random sequence of console operations. Each step chooses one of 38
// operation kinds from a seeded 64-bit Mersenne Twister. Targets are drawn from the server's
// current object list, so later steps act on whatever earlier steps created. Only RpcError
// refusals are absorbed; they count as a refused step.
class RandomClient
{
public:
    // The server is held by reference, so it must outlive the client. Two clients with the same
    // seed draw the same sequence of picks.
    RandomClient(DemoServer& server, uint64_t seed) : m_server(server), m_random(seed) {}

    // Runs one random operation; returns false when the server refused it.
    bool step()
    {
        // Only RpcError is caught, so any other exception thrown while building or reading a call
        // still reaches the test.
        try {
            operation();
            return true;
        } catch (const RpcError&) {
            return false;
        }
    }

private:
    // Returns a value in [0, n) by modulo, so n must be positive. For example, pick(38) gives 0 to
    // 37 and pick(2) gives 0 or 1.
    int pick(int n) { return static_cast<int>(m_random() % static_cast<uint64_t>(n)); }
    bool coin() { return pick(2) == 0; }

    // Filtering costs one HVT_GetObject request per existing object. A negative type skips the
    // lookup and keeps every id.
    json objectsOfType(int type)
    {
        json ids = json::array();
        for (const auto& id : m_server.call("HVT_GetObjectList")) {
            if (type < 0 || m_server.call("HVT_GetObject", {id})["ObjectType"] == type)
                ids.push_back(id);
        }
        return ids;
    }
    int any(int type = -1)
    {
        json ids = objectsOfType(type);
        // With no match, a category request yields 0 rather than the failing id used for other
        // types.
        if (ids.empty())
            return type == otCategory ? 0 : 1; // 1 never exists: the call fails
        // Chooses uniformly among the matching ids, by position in the server's list.
        return ids[static_cast<size_t>(pick(static_cast<int>(ids.size())))].get<int>();
    }
    std::string text()
    {
        // The eight words cover the empty string, an embedded quote, a newline, a tab, a backslash
        // and multi-byte UTF-8 text.
        static const char* words[] = {"Lamp",        "Küche", "x\"y",     "",
                                      "Line\nbreak", "日本",  "Tab\tbed", "back\\slash"};
        // The 8 must match the array's length; adding a word without raising it leaves the word
        // unused.
        return words[pick(8)];
    }

    // Braced argument lists are evaluated left to right, so any() and pick() draws happen in the
    // order written. In cases with several calls, a refusal midway leaves the earlier calls
    // applied while step() still reports false.
    void operation()
    {
        auto& s = m_server;
        // Cases 0 to 36 are explicit, so the default branch runs only for 37, the script content
        // write.
        switch (pick(38)) {
        case 0:
            s.call("HVT_CreateCategory");
            break;
        case 1:
            s.call("HVT_CreateVariable", {pick(4)});
            break;
        case 2:
            s.call("HVT_CreateScript", {0});
            break;
        case 3:
            s.call("HVT_CreateEvent", {pick(3)});
            break;
        case 4:
            s.call("HVT_CreateMedia", {pick(6)});
            break;
        case 5:
            s.call("HVT_CreateLink");
            break;
        case 6: {
            static const char* modules[] = {demo::modid::DemoLight, demo::modid::DemoGateway,
                                            demo::modid::SerialPort, demo::modid::DemoSensor,
                                            demo::modid::DemoConfigurator};
            s.call("HVT_CreateInstance", {modules[pick(5)]});
            break;
        }
        case 7:
            // The second id is a category half the time and otherwise any object, including
            // possibly the first one, so the server may refuse the move.
            s.call("HVT_SetParent", {any(), any(coin() ? otCategory : -1)});
            break;
        case 8:
            s.call("HVT_SetName", {any(), text()});
            break;
        case 9:
            s.call("HVT_SetInfo", {any(), text()});
            break;
        case 10:
            s.call("HVT_SetIcon", {any(), coin() ? "Bulb" : ""});
            break;
        case 11:
            s.call("HVT_SetPosition", {any(), pick(5)});
            break;
        case 12:
            s.call("HVT_SetHidden", {any(), coin()});
            break;
        case 13:
            s.call("HVT_SetDisabled", {any(), coin()});
            break;
        case 14: {
            // One pick chooses both the delete call and, through any(type), the object type. The
            // array order must therefore follow the object type numbers.
            static const char* kinds[] = {"HVT_DeleteCategory", "HVT_DeleteInstance", "HVT_DeleteVariable",
                                          "HVT_DeleteScript",   "HVT_DeleteEvent",    "HVT_DeleteMedia",
                                          "HVT_DeleteLink"};
            int type = pick(7);
            int id = any(type);
            // Only script and media deletions take the extra boolean argument.
            if (type == otScript || type == otMedia)
                s.call(kinds[type], {id, coin()});
            else
                s.call(kinds[type], {id});
            break;
        }
        case 15: {
            // The setter is chosen independently of the variable's type, so a write of the wrong
            // kind can be refused.
            int v = any(otVariable);
            switch (pick(4)) {
            case 0:
                s.call("SetValueBoolean", {v, coin()});
                break;
            case 1:
                s.call("SetValueInteger", {v, pick(3)});
                break;
            case 2:
                // Yields 0.0, 0.5 or 1.0.
                s.call("SetValueFloat", {v, pick(3) * 0.5});
                break;
            default:
                s.call("SetValueString", {v, text()});
            }
            break;
        }
        case 16:
            s.call("SetValue", {any(otVariable), pick(3)});
            break;
        case 17: {
            // "Mine" exists only after case 30 created it and no later case deleted it, so
            // assigning it can fail.
            static const char* profiles[] = {"",        "~Switch", "~Intensity.100", "~Temperature",
                                             "~String", "Mine"};
            s.call("HVT_SetVariableCustomProfile", {any(otVariable), profiles[pick(6)]});
            break;
        }
        case 18:
            // The action is either 0 or 1, or the id of a script, which falls back to 1 when none
            // exists.
            s.call("HVT_SetVariableCustomAction", {any(otVariable), coin() ? pick(2) : any(otScript)});
            break;
        case 19:
            s.call("HVT_SetLinkTargetID", {any(otLink), any()});
            break;
        case 20: {
            int m = any(otMedia);
            if (coin())
                s.call("HVT_SetMediaFile", {m, coin() ? "media\\a.png" : "http://192.0.2.1/cam"});
            else
                s.call("HVT_SetMediaContent", {m, coin() ? "aGVsbG8=" : ""});
            break;
        }
        case 21: {
            int e = any(otEvent);
            s.call("HVT_SetEventActive", {e, coin()});
            s.call("HVT_SetEventScript", {e, text()});
            break;
        }
        case 22: {
            int e = any(otEvent);
            s.call("HVT_SetEventTrigger", {e, pick(5), any(otVariable)});
            // The trigger value is an integer from 0 to 8 or the float 2.5, so both JSON number
            // kinds are sent.
            s.call("HVT_SetEventTriggerValue", {e, coin() ? json(pick(9)) : json(2.5)});
            s.call("HVT_SetEventTriggerSubsequentExecution", {e, coin()});
            break;
        }
        case 23: {
            int e = any(otEvent);
            s.call("HVT_SetEventCyclic", {e, pick(6), pick(3), pick(3), 0, pick(5), pick(10)});
            // Limiting the day to 1 to 28 keeps it valid in every month of the fixed year.
            s.call("HVT_SetEventCyclicDateFrom", {e, 1 + pick(28), 1 + pick(12), 2024});
            s.call("HVT_SetEventCyclicTimeTo", {e, pick(24), pick(60), 0});
            break;
        }
        case 24: {
            int e = any(otEvent);
            int c = pick(3);
            // The condition index 0 to 2 may name a condition that does not exist yet.
            s.call("HVT_SetEventCondition", {e, c, coin() ? 0 : -1, pick(4)});
            break;
        }
        case 25: {
            int e = any(otEvent);
            // The same condition index is reused by whichever rule call the inner switch makes.
            int c = pick(3);
            switch (pick(3)) {
            case 0:
                s.call("HVT_SetEventConditionVariableRule", {e, c, pick(3), coin() ? any(otVariable) : 0,
                                                             pick(6), coin() ? json(true) : json(1.5)});
                break;
            case 1:
                s.call("HVT_SetEventConditionDateRule",
                       {e, c, pick(3), pick(6), coin() ? 1 : -1, coin() ? 2 : -1, coin() ? 2025 : -1});
                break;
            default:
                if (coin())
                    s.call("HVT_SetEventConditionTimeRule", {e, c, pick(3), pick(6), pick(24), pick(60), 0});
                else
                    s.call("HVT_SetEventConditionTimeRule", {e, c, pick(3), 0, -1, -1, -1});
            }
            break;
        }
        case 26: {
            int e = any(otEvent);
            // The name is empty half the time, otherwise it is built from the index; for example,
            // a = 2 gives "State 2".
            int a = 1 + pick(3);
            s.call("HVT_SetEventScheduleAction",
                   {e, a, coin() ? "" : "State " + std::to_string(a), pick(0xFFFFFF), text()});
            break;
        }
        case 27: {
            int e = any(otEvent);
            int g = pick(3);
            if (coin())
                s.call("HVT_SetEventScheduleGroup", {e, g, pick(128)});
            else
                s.call("HVT_SetEventScheduleGroupPoint",
                       {e, g, pick(3), coin() ? -1 : pick(24), pick(60), 0, 1 + pick(3)});
            break;
        }
        case 28: {
            // The two instances are drawn independently, so they can be the same one.
            int i = any(otInstance);
            int p = any(otInstance);
            if (coin())
                s.call("HVT_ConnectInstance", {i, p});
            else
                s.call("HVT_DisconnectInstance", {i});
            break;
        }
        case 29: {
            int i = any(otInstance);
            switch (pick(4)) {
            case 0:
                s.call("HVT_SetProperty", {i, "Address", pick(50)});
                break;
            case 1:
                s.call("HVT_SetProperty", {i, "Open", coin()});
                break;
            case 2:
                s.call("HVT_ApplyChanges", {i});
                break;
            default:
                s.call("HVT_ResetChanges", {i});
            }
            break;
        }
        case 30:
            // Creating an existing name again can be refused; only these two names are ever
            // created.
            s.call("HVT_CreateVariableProfile", {coin() ? "Mine" : "Yours", pick(4)});
            break;
        case 31:
            // All edits target "Mine" except the icon, which targets "Yours". Deletion tries
            // "Mine" or the tilde-named "~Switch".
            switch (pick(5)) {
            case 0:
                s.call("HVT_SetVariableProfileText", {"Mine", text(), " °C"});
                break;
            case 1:
                s.call("HVT_SetVariableProfileValues", {"Mine", 0.0, 10.0 + pick(3), 0.5});
                break;
            case 2:
                s.call("HVT_SetVariableProfileDigits", {"Mine", pick(3)});
                break;
            case 3:
                s.call("HVT_SetVariableProfileIcon", {"Yours", text()});
                break;
            default:
                s.call("HVT_DeleteVariableProfile", {coin() ? "Mine" : "~Switch"});
            }
            break;
        case 32:
            // pick(3) - 1 gives -1, 0 or 1 for the last argument.
            s.call("HVT_SetVariableProfileAssociation",
                   {coin() ? "Mine" : "Yours", static_cast<double>(pick(4)), coin() ? "" : text(), "",
                    pick(3) - 1});
            break;
        case 33:
            s.call("UC_DuplicateObject", {utils(), any(), any(otCategory), coin()});
            break;
        case 34:
            s.call("UC_RenameScript",
                   {utils(), any(otScript), "renamed/" + std::to_string(pick(1000)) + ".php"});
            break;
        case 35:
            s.call("DLT_SwitchMode", {any(otInstance), coin()});
            break;
        case 36:
            s.call("HVT_StartSearch", {any(otInstance)});
            break;
        default:
            s.call("HVT_SetScriptContent", {any(otScript), "<?php\necho 1;\n"});
        }
    }

    // Looked up on every use rather than cached, so it follows the server's current instance list.
    int utils()
    {
        return m_server.call("HVT_GetInstanceListByModuleID", {demo::modid::UtilsControl})[0].get<int>();
    }

    DemoServer& m_server;
    std::mt19937_64 m_random;
};

} // namespace demo_test
