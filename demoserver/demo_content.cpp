// What a fresh demo server holds: built-in profiles and the synthetic tree of
// --objects (the home of --demo is in demo_home.cpp).
#include "demoserver/content_files.h"
#include "demoserver/demo_server.h"
#include "demoserver/json_text.h"

#include <random>

namespace demo {

namespace {

// Builds a VariableProfile from positional arguments in the order the table below writes them:
// name, type, prefix, suffix, minimum, maximum, step, digits, icon and optional value
// associations.
VariableProfile profile(const char* name, int type, const char* prefix, const char* suffix, double min,
                        double max, double step, int digits, const char* icon,
                        std::vector<ValueAssociation> associations = {})
{
    VariableProfile p;
    p.name = name;
    p.type = type;
    p.prefix = prefix;
    p.suffix = suffix;
    p.minValue = min;
    p.maxValue = max;
    p.stepSize = step;
    p.digits = digits;
    p.icon = icon;
    p.associations = std::move(associations);
    return p;
}

} // namespace

// Registers each built-in profile through the store's addBuiltinProfile in a fixed order. Each
// association is written as {value, text, icon, color}, and every boolean profile lists exactly
// the values 0 and 1.
void DemoServer::addBuiltinProfiles()
{
    auto& s = *m_store;
    auto add = [&](VariableProfile p) { s.addBuiltinProfile(std::move(p)); };
    // Boolean
    add(profile("~Switch", vtBoolean, "", "", 0, 1, 1, 0, "Power",
                {{0, "Off", "", -1}, {1, "On", "", 0x00FF00}}));
    add(profile("~Window", vtBoolean, "", "", 0, 1, 1, 0, "Window",
                {{0, "Closed", "", 0x00FF00}, {1, "Open", "", 0xFF0000}}));
    // Keeps the same values as ~Window but swaps the texts and colours attached to 0 and 1.
    add(profile("~Window.Reversed", vtBoolean, "", "", 0, 1, 1, 0, "Window",
                {{0, "Open", "", 0xFF0000}, {1, "Closed", "", 0x00FF00}}));
    add(profile("~Lock", vtBoolean, "", "", 0, 1, 1, 0, "Lock",
                {{0, "Unlocked", "", 0xFF0000}, {1, "Locked", "", 0x00FF00}}));
    add(profile("~Presence", vtBoolean, "", "", 0, 1, 1, 0, "Motion",
                {{0, "Absent", "", -1}, {1, "Present", "", 0x00FF00}}));
    add(profile("~Motion", vtBoolean, "", "", 0, 1, 1, 0, "Motion",
                {{0, "No motion", "", -1}, {1, "Motion", "", 0xFF9900}}));
    add(profile("~Alert", vtBoolean, "", "", 0, 1, 1, 0, "Warning",
                {{0, "OK", "", 0x00FF00}, {1, "Alarm", "", 0xFF0000}}));
    add(profile("~Battery", vtBoolean, "", "", 0, 1, 1, 0, "Battery",
                {{0, "OK", "", -1}, {1, "Low", "", 0xFF0000}}));
    // Integer
    add(profile("~Intensity.100", vtInteger, "", " %", 0, 100, 1, 0, "Intensity"));
    add(profile("~Intensity.255", vtInteger, "", "", 0, 255, 1, 0, "Intensity"));
    // Step 0 with a range from 0 to 0xFFFFFF. The profile describes a whole colour value rather
    // than a slider position.
    add(profile("~HexColor", vtInteger, "", "", 0, 0xFFFFFF, 0, 0, "Paintbrush"));
    // The three timestamp profiles leave minimum, maximum and step all at zero. They differ only
    // in name and icon.
    add(profile("~UnixTimestamp", vtInteger, "", "", 0, 0, 0, 0, "Clock"));
    add(profile("~UnixTimestampDate", vtInteger, "", "", 0, 0, 0, 0, "Calendar"));
    add(profile("~UnixTimestampTime", vtInteger, "", "", 0, 0, 0, 0, "Clock"));
    add(profile("~Shutter", vtInteger, "", "", 0, 100, 1, 0, "Shutter",
                {{0, "Open", "", 0x00FF00}, {1, "%d %%", "", -1}, {100, "Closed", "", 0x0000FF}}));
    // Only the values 0, 2 and 4 carry texts, and each association brings its own icon, unlike the
    // other profiles here.
    add(profile(
        "~ShutterMoveStop", vtInteger, "", "", 0, 4, 0, 0, "Shutter",
        {{0, "Up", "HollowArrowUp", -1}, {2, "Stop", "Cross", -1}, {4, "Down", "HollowArrowDown", -1}}));
    add(profile("~HeatingMode", vtInteger, "", "", 0, 3, 1, 0, "Flame",
                {{0, "Off", "", -1},
                 {1, "Comfort", "", 0xFF9900},
                 {2, "Eco", "", 0x3399FF},
                 {3, "Frost protection", "", 0x99CCFF}}));
    // Float
    add(profile("~Temperature", vtFloat, "", " °C", -40, 80, 0.1, 1, "Temperature"));
    add(profile("~Temperature.Room", vtFloat, "", " °C", 5, 30, 0.5, 1, "Temperature"));
    add(profile("~Temperature.Fahrenheit", vtFloat, "", " °F", -40, 176, 0.1, 1, "Temperature"));
    add(profile("~Humidity.F", vtFloat, "", " %", 0, 100, 0.1, 1, "Drops"));
    add(profile("~Intensity.1", vtFloat, "", "", 0, 1, 0.05, 2, "Intensity"));
    add(profile("~Watt.3680", vtFloat, "", " W", 0, 3680, 0.1, 1, "Electricity"));
    add(profile("~Watt.14490", vtFloat, "", " W", 0, 14490, 0.1, 1, "Electricity"));
    add(profile("~Electricity", vtFloat, "", " kWh", 0, 0, 0, 2, "Electricity"));
    add(profile("~Illumination.F", vtFloat, "", " lx", 0, 100000, 1, 1, "Sun"));
    add(profile("~WindSpeed.kmh", vtFloat, "", " km/h", 0, 200, 0.1, 1, "WindSpeed"));
    add(profile("~Rainfall", vtFloat, "", " mm", 0, 0, 0, 1, "Rainfall"));
    add(profile("~Gas", vtFloat, "", " m³", 0, 0, 0, 2, "Gas"));
    add(profile("~Water", vtFloat, "", " m³", 0, 0, 0, 3, "Drops"));
    // String
    add(profile("~String", vtString, "", "", 0, 0, 0, 0, ""));
    add(profile("~TextBox", vtString, "", "", 0, 0, 0, 0, "Information"));
    add(profile("~HTMLBox", vtString, "", "", 0, 0, 0, 0, "Information"));
}

// Adds objects until the store's objectCount reaches objects. Objects that already exist, the two
// gateways below and every device child all count toward that number. The generator is seeded only
// from m_config.seed, so the same seed and count rebuild the same tree.
void DemoServer::buildSyntheticTree(int objects)
{
    auto& s = *m_store;
    // The seed is combined with a fixed constant, so the stream depends only on the configured
    // seed.
    std::mt19937_64 random(m_config.seed ^ 0x0b1ec75ULL);
    // pick(n) returns 0 to n-1 by modulo, so n must not be zero.
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    // Writes during bulk generation skip fsync. Durability is turned back on at the end of the
    // build.
    m_files->setDurable(false);

    // The room and variable names mix languages and non-ASCII letters, so the tree carries plenty
    // of UTF-8 text.
    static const char* const roomNames[] = {"Living Room", "Küche",       "Wohnzimmer", "Salle de séjour",
                                            "Dormitorio",  "Żółty pokój", "日本の部屋", "Ωmega Lab",
                                            "Office",      "Garage",      "Bathroom",   "Hallway",
                                            "Attic",       "Basement",    "Café"};
    static const char* const variableNames[] = {"Temperature", "Humidity", "Status", "Level",  "Counter",
                                                "Message",     "Setpoint", "Power",  "Energy", "Helligkeit",
                                                "Température", "Zähler",   "Modus",  "Ключ",   "状態"};
    static const char* const devices[] = {modid::DemoLight, modid::DemoShutter, modid::DemoThermostat,
                                          modid::DemoSensor, modid::DemoMeter};

    // A few gateways to connect devices to.
    THVTID io = s.createInstance(modid::SerialPort);
    s.setName(io, "Bus");
    s.stageConfiguration(io, {{"Open", true}});
    s.applyChanges(io);
    THVTID gateway = s.createInstance(modid::DemoGateway);
    s.setName(gateway, "Gateway");
    s.connectInstance(gateway, io);

    // containers starts with 0, the root, so the first categories are created at top level.
    std::vector<THVTID> containers{0};
    std::vector<THVTID> variables;
    std::vector<THVTID> scriptIDs;
    auto target = [&]() { return containers[pick(containers.size())]; };
    // The remaining count is recomputed on every call, because each create, including the children
    // a device brings, raises objectCount.
    auto left = [&]() { return objects - static_cast<int>(s.objectCount()); };
    int counter = 0;
    while (left() > 0) {
        ++counter;
        const int roll = static_cast<int>(pick(100));
        THVTID parent = target();
        THVTID id = 0;
        // While fewer than four containers exist (the root plus three categories), every roll
        // makes a category, and after that about 6 rolls in 100 do. A roll of 12 makes a device
        // only when at least six objects are still wanted; otherwise it falls through to a
        // variable because 12 < 70.
        if (roll < 6 || containers.size() < 4) {
            id = s.createCategory(parent);
            s.setName(id, std::string(roomNames[pick(std::size(roomNames))]) + " " + std::to_string(counter));
            containers.push_back(id);
        } else if (roll < 16 && left() >= 6) {
            id = s.createInstance(devices[pick(std::size(devices))], parent);
            s.setName(id, "Device " + std::to_string(counter));
            // random() % 4 != 0 connects about three devices in four to the gateway.
            if (random() % 4 != 0)
                s.connectInstance(id, gateway);
            // The device's children are added to variables, so later scripts, events and links can
            // refer to them.
            for (THVTID c : s.get(id).children)
                variables.push_back(c);
        } else if (roll < 70) {
            // type is 0 to 3 and is passed directly as the variable type. The switch gives each
            // type a value and a matching built-in profile, and any other type gets a text value.
            int type = static_cast<int>(pick(4));
            id = s.createVariable(type, parent);
            s.setName(id, std::string(variableNames[pick(std::size(variableNames))]) + " " +
                              std::to_string(counter));
            switch (type) {
            case vtBoolean:
                s.writeValue(id, random() % 2 == 0);
                s.setVariableCustomProfile(id, "~Switch");
                break;
            case vtInteger:
                // pick(101) gives 0 to 100, the range of ~Intensity.100.
                s.writeValue(id, static_cast<int64_t>(pick(101)));
                s.setVariableCustomProfile(id, "~Intensity.100");
                break;
            case vtFloat:
                // pick(400) / 10.0 gives 0.0 to 39.9 in steps of 0.1.
                s.writeValue(id, static_cast<double>(pick(400)) / 10.0);
                s.setVariableCustomProfile(id, "~Temperature");
                break;
            default:
                s.writeValue(id, std::string("Wert ") + std::to_string(counter) + " – ok");
            }
            variables.push_back(id);
        } else if (roll < 80) {
            // The script reads a random earlier variable, or 0 when none exists yet.
            std::string content = "<?php\n// Script " + std::to_string(counter) + "\necho GetValue(" +
                                  std::to_string(variables.empty() ? 0 : variables[pick(variables.size())]) +
                                  ");\n";
            id = s.createScript(stPHPScript, parent, &content);
            s.setName(id, "Script " + std::to_string(counter));
            scriptIDs.push_back(id);
        } else if (roll < 90 && !variables.empty()) {
            // Events need a variable to trigger on. They hang under a random script when one
            // exists, otherwise under the picked container.
            id = s.createEvent(etTrigger, scriptIDs.empty() ? parent : scriptIDs[pick(scriptIDs.size())]);
            s.setName(id, "Event " + std::to_string(counter));
            s.setEventTrigger(id, evtOnChange, variables[pick(variables.size())]);
            // random() % 3 != 0 leaves about two events in three active.
            s.setEventActive(id, random() % 3 != 0);
        } else if (roll < 94) {
            id = s.createMedia(mtDocument, parent);
            s.setName(id, "Document " + std::to_string(counter));
            // Media file names use backslash separators, as the demo home table does.
            s.setMediaFile(id, "media\\doc" + std::to_string(counter) + ".txt");
        } else {
            id = s.createLink(parent);
            s.setName(id, "Link " + std::to_string(counter));
            // The link target is set only when a variable exists, so early links are created
            // without one.
            if (!variables.empty())
                s.setLinkTarget(id, variables[pick(variables.size())]);
        }
    }
    // Durability is restored once the bulk writes are done.
    m_files->setDurable(true);
}

} // namespace demo
