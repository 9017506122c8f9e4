// Functions of the demo I/O, gateway and device modules, and of the archive
// and skin controls. Devices talk to their (simulated) hardware through their gateway
// and I/O instance, so a device without an open path there refuses to act,
// and every frame shows up as debug output while debugging is on.
#include "demoserver/base64.h"
#include "demoserver/demo_server.h"
#include "demoserver/repositories.h"
#include "demoserver/rpc_params.h"

#include <cmath>
#include <stdexcept>

namespace demo {

using namespace params;

namespace {

// Maps a variable type to the parameter kind the dispatcher checks; any type not listed becomes
// Variant.
ParamKind kindOf(int varType)
{
    switch (varType) {
    case vtBoolean:
        return ParamKind::Boolean;
    case vtInteger:
        return ParamKind::Integer;
    case vtFloat:
        return ParamKind::Float;
    case vtString:
        return ParamKind::String;
    case vtArray:
        return ParamKind::Array;
    default:
        return ParamKind::Variant;
    }
}

// Builds a six-byte frame: 0x02, the low bytes of address, command and value, their sum modulo
// 256, then 0x03. Address 5, command 0x11 and value 50 give the checksum byte 72.
std::string frame(int address, int command, int value)
{
    std::string bytes;
    bytes += '\x02';
    bytes += static_cast<char>(address & 0xFF);
    bytes += static_cast<char>(command & 0xFF);
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>((address + command + value) & 0xFF);
    bytes += '\x03';
    return bytes;
}

} // namespace

// Emits a KL_DEBUG message only for an existing instance whose debugUntil lies after now; the
// bytes go out base64-encoded, with the hex flag as 1 or 0 and the current time.
void DemoServer::debugTraffic(THVTID instance, const std::string& label, const std::string& bytes, bool hex)
{
    DemoObject* o = m_store->find(instance);
    if (!o || o->type != otInstance)
        return;
    const int64_t now = m_store->now();
    if (o->instance().debugUntil <= now)
        return;
    m_store->emit(instance, KL_DEBUG, json::array({label, base64Encode(bytes), hex ? 1 : 0, now}));
}

void DemoServer::registerModuleFunctions()
{
    auto& s = *m_store;

    // The path from a device to its open I/O instance; fails with the first gap.
    auto activePath = [&s](THVTID id) {
        // The path starts with the instance itself, so an I/O instance passed directly yields a
        // one-element path.
        std::vector<THVTID> path{id};
        THVTID current = id;
        // At most eight hops are followed, and a longer chain ends in the failure below; getKind
        // fails for a hop that is not an instance.
        for (int depth = 0; depth < 8; ++depth) {
            const DemoObject& o = s.getKind(current, otInstance);
            if (o.instance().moduleType == mtIO) {
                // Only status 102 counts as open; an I/O instance in any other status makes the
                // whole action fail.
                if (o.instance().status != 102)
                    fail("I/O instance #" + std::to_string(current) + " (" + o.name + ") is not open");
                return path;
            }
            THVTID parent = o.instance().connectionID;
            // A hop without a connection fails; a splitter's error names the missing I/O instance,
            // any other instance's the missing gateway.
            if (parent == 0)
                fail("Instance #" + std::to_string(current) + " (" + o.name + ") is not connected to a " +
                     (o.instance().moduleType == mtSplitter ? "I/O instance" : "gateway"));
            path.push_back(parent);
            current = parent;
        }
        fail("Instance #" + std::to_string(id) + " has no path to an I/O instance");
    };
    auto transmit = [this, &s, activePath](THVTID id, int command, int value) {
        // The path is checked before anything is logged or written, so a failing path leaves the
        // status variables unchanged.
        auto path = activePath(id);
        int address = static_cast<int>(s.instanceProperty(id, "Address").get<int64_t>());
        std::string bytes = frame(address, command, value);
        debugTraffic(id, "Transmit", bytes, true);
        // Hops after the device log Forward and the last one Transmit: a path of device, gateway
        // and I/O instance logs Transmit, Forward, Transmit.
        for (size_t i = 1; i < path.size(); ++i)
            debugTraffic(path[i], i + 1 == path.size() ? "Transmit" : "Forward", bytes, true);
    };

    std::map<std::string, ModuleHandler> handlers;
    // Both names share one handler, which needs the called instance itself to be open and logs the
    // text unframed with hex off.
    handlers["SPRT_SendText"] = handlers["CSCK_SendText"] = [this, &s](THVTID id, const json& p) {
        const DemoObject& o = s.get(id);
        if (o.instance().status != 102)
            fail("I/O instance #" + std::to_string(id) + " (" + o.name + ") is not open");
        debugTraffic(id, "Transmit", argString(p, 1), false);
        return json(true);
    };
    handlers["DGW_Ping"] = [this, activePath](THVTID id, const json&) {
        // A broken path yields false instead of an error; on success every hop, the called gateway
        // included, logs the fixed ping bytes.
        try {
            auto path = activePath(id);
            for (THVTID i : path)
                debugTraffic(i, "Ping", std::string("\x02\x00\x7F\x00\x7F\x03", 6), true);
            return json(true);
        } catch (const RpcError&) {
            return json(false);
        }
    };
    handlers["DLT_SwitchMode"] = [&s, transmit](THVTID id, const json& p) {
        bool on = argBool(p, 1);
        transmit(id, 0x10, on ? 1 : 0);
        s.writeStatusVariable(id, "STATE", on);
        // A dimmable light also gets INTENSITY 100 or 0, so switching on sets full intensity.
        if (s.instanceProperty(id, "Dimmable").get<bool>())
            s.writeStatusVariable(id, "INTENSITY", on ? 100 : 0);
        return json(true);
    };
    handlers["DLT_SetIntensity"] = [&s, transmit](THVTID id, const json& p) {
        int64_t level = argInt(p, 1);
        if (level < 0 || level > 100)
            fail("Intensity must be between 0 and 100");
        if (!s.instanceProperty(id, "Dimmable").get<bool>())
            fail("Light #" + std::to_string(id) + " is not dimmable");
        transmit(id, 0x11, static_cast<int>(level));
        s.writeStatusVariable(id, "INTENSITY", level);
        // STATE follows the level: 0 means off, anything above it means on.
        s.writeStatusVariable(id, "STATE", level > 0);
        return json(true);
    };
    // Sends command 0x20 plus control; a negative position means none, so 0 is sent and POSITION
    // keeps its value.
    auto shutter = [&s, transmit](THVTID id, int control, int position) {
        transmit(id, 0x20 + control, position < 0 ? 0 : position);
        s.writeStatusVariable(id, "CONTROL", control);
        if (position >= 0)
            s.writeStatusVariable(id, "POSITION", position);
        return json(true);
    };
    handlers["DSH_MoveUp"] = [shutter](THVTID id, const json&) { return shutter(id, 0, 0); };
    handlers["DSH_MoveDown"] = [shutter](THVTID id, const json&) { return shutter(id, 4, 100); };
    // Stop sends command 0x22 with position -1, leaving POSITION as it was.
    handlers["DSH_Stop"] = [shutter](THVTID id, const json&) { return shutter(id, 2, -1); };
    handlers["DSH_SetPosition"] = [shutter](THVTID id, const json& p) {
        int64_t position = argInt(p, 1);
        if (position < 0 || position > 100)
            fail("Position must be between 0 and 100");
        return shutter(id, 2, static_cast<int>(position));
    };
    handlers["DTH_SetSetpoint"] = [&s, transmit](THVTID id, const json& p) {
        double t = argFloat(p, 1);
        // Written as a negation so that NaN, for which both comparisons are false, fails as well.
        if (!(t >= 5.0 && t <= 30.0))
            fail("The setpoint must be between 5 and 30 °C");
        // Rounds to the nearest half degree and sends it doubled: 21.3 becomes 21.5 and is sent as
        // 43.
        t = std::round(t * 2.0) / 2.0;
        transmit(id, 0x30, static_cast<int>(t * 2));
        s.writeStatusVariable(id, "SETPOINT", t);
        return json(true);
    };
    handlers["DTH_SetMode"] = [&s, transmit](THVTID id, const json& p) {
        int64_t mode = argInt(p, 1);
        if (mode < 0 || mode > 3)
            fail("Mode must be 0 (off), 1 (comfort), 2 (eco) or 3 (frost protection)");
        transmit(id, 0x31, static_cast<int>(mode));
        s.writeStatusVariable(id, "MODE", mode);
        // Comfort and eco read their temperatures from the instance properties; frost protection
        // uses 6.0 and off uses 5.0.
        double setpoint = mode == 1   ? s.instanceProperty(id, "ComfortTemperature").get<double>()
                          : mode == 2 ? s.instanceProperty(id, "EcoTemperature").get<double>()
                                      : (mode == 3 ? 6.0 : 5.0);
        s.writeStatusVariable(id, "SETPOINT", setpoint);
        return json(true);
    };
    handlers["DSN_RequestStatus"] = [this, &s, transmit](THVTID id, const json&) {
        transmit(id, 0x40, 0);
        THVTID temperature = s.childByIdent(id, "TEMPERATURE");
        // Without a TEMPERATURE child the reading starts from 20.0; a drift of up to 0.3 either
        // way is added and the sum rounded to one decimal, so 20.0 plus 0.17 gives 20.2.
        double t = temperature ? s.get(temperature).variable().value.get<double>() : 20.0;
        std::uniform_real_distribution<double> drift(-0.3, 0.3);
        s.writeStatusVariable(id, "TEMPERATURE", std::round((t + drift(m_simRandom)) * 10.0) / 10.0);
        s.writeStatusVariable(id, "LASTSEEN", s.now());
        return json(true);
    };
    handlers["DMT_ResetCounter"] = [&s, transmit](THVTID id, const json&) {
        transmit(id, 0x50, 0);
        s.writeStatusVariable(id, "ENERGY", 0.0);
        return json(true);
    };

    // The archive handlers go into the same map, so the registration loop below finds them by
    // name.
    registerArchiveFunctions(handlers);

    // The module control and the skin control: simulated repositories.
    addRepositoryFunctions(handlers);

    // The connect control: the address under which the server is reachable.
    handlers["CC_GetURL"] = [&s](THVTID id, const json&) {
        const json url = s.instanceProperty(id, "URL");
        // A URL property that is not a string is answered with an empty string.
        return url.is_string() ? url : json("");
    };

    for (const auto& module : m_modules.modules()) {
        for (const auto& f : module.functions) {
            // Names the dispatcher already knows are skipped, so their earlier registration stays
            // in place.
            if (m_dispatcher->find(f.name))
                continue; // utils-control functions are registered with the script methods
            auto it = handlers.find(f.name);
            // Every other declared module function needs a handler in this map; a missing one
            // stops startup with a logic_error.
            if (it == handlers.end())
                throw std::logic_error("No handler for module function " + f.name);
            std::vector<ParamSpec> params;
            for (const auto& param : f.params)
                params.push_back({param.name, kindOf(param.type), param.enumeration});
            ModuleHandler handler = it->second;
            const std::string moduleID = module.id;
            m_dispatcher->add(MethodSpec{
                f.name, params, f.resultType,
                [&s, handler, moduleID](CallContext&, const json& p) -> RpcResult {
                    // Parameter 0 is the instance; getInstanceOf fails unless it belongs to this
                    // module, so a handler never runs for another module's instance.
                    THVTID id = argID(p, 0);
                    s.getInstanceOf(id, moduleID);
                    return handler(id, p);
                }}.of(moduleID));
        }
    }
}

} // namespace demo
