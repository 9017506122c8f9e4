// What a fresh demo server holds: built-in profiles, the core instances, the
// realistic home of --demo and the synthetic tree of --objects.
#include "content_files.h"
#include "demo_server.h"
#include "json_text.h"

#include <zlib.h>

#include <cmath>
#include <random>

namespace demo {

namespace {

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

void appendUint32(std::string& out, uint32_t v)
{
    out += static_cast<char>((v >> 24) & 0xFF);
    out += static_cast<char>((v >> 16) & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
}

void appendChunk(std::string& png, const char* type, const std::string& data)
{
    appendUint32(png, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    appendUint32(png, static_cast<uint32_t>(crc));
}

// A small floor plan as a real PNG image (RGB, 8 bit).
std::string floorPlanPng()
{
    const int w = 160, h = 100;
    std::string raw;
    for (int y = 0; y < h; ++y) {
        raw += '\0'; // filter: none
        for (int x = 0; x < w; ++x) {
            bool wall = x < 3 || y < 3 || x >= w - 3 || y >= h - 3 ||
                        (x >= 78 && x < 81 && (y < 40 || y > 55)) ||
                        (y >= 58 && y < 61 && x < 78 && (x < 30 || x > 45));
            bool living = x < 78 && y < 58;
            unsigned char r = wall     ? 60
                              : living ? 250
                                       : 235,
                          g = wall     ? 60
                              : living ? 240
                                       : 245,
                          b = wall     ? 70
                              : living ? 220
                                       : 250;
            raw += static_cast<char>(r);
            raw += static_cast<char>(g);
            raw += static_cast<char>(b);
        }
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string compressed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), 9);
    compressed.resize(size);
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    appendUint32(ihdr, w);
    appendUint32(ihdr, h);
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    appendChunk(png, "IHDR", ihdr);
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", std::string());
    return png;
}

// A short door-bell chime as a WAV file (8 kHz, 8 bit, mono).
std::string chimeWav()
{
    std::string samples;
    for (int i = 0; i < 4000; ++i) {
        double t = i / 8000.0;
        double f = i < 2000 ? 660.0 : 520.0;
        double v = std::sin(2 * M_PI * f * t) * std::exp(-3.0 * t) * 100.0;
        samples += static_cast<char>(static_cast<unsigned char>(128 + static_cast<int>(v)));
    }
    auto le32 = [](uint32_t v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
    };
    std::string wav = "RIFF" + le32(static_cast<uint32_t>(36 + samples.size())) + "WAVEfmt " + le32(16);
    wav += std::string("\x01\x00\x01\x00", 4) + le32(8000) + le32(8000) + std::string("\x01\x00\x08\x00", 4);
    wav += "data" + le32(static_cast<uint32_t>(samples.size())) + samples;
    return wav;
}

} // namespace

void DemoServer::addBuiltinProfiles()
{
    auto& s = *m_store;
    auto add = [&](VariableProfile p) { s.addBuiltinProfile(std::move(p)); };
    // Boolean
    add(profile("~Switch", vtBoolean, "", "", 0, 1, 1, 0, "Power",
                {{0, "Off", "", -1}, {1, "On", "", 0x00FF00}}));
    add(profile("~Window", vtBoolean, "", "", 0, 1, 1, 0, "Window",
                {{0, "Closed", "", 0x00FF00}, {1, "Open", "", 0xFF0000}}));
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
    add(profile("~HexColor", vtInteger, "", "", 0, 0xFFFFFF, 0, 0, "Paintbrush"));
    add(profile("~UnixTimestamp", vtInteger, "", "", 0, 0, 0, 0, "Clock"));
    add(profile("~UnixTimestampDate", vtInteger, "", "", 0, 0, 0, 0, "Calendar"));
    add(profile("~UnixTimestampTime", vtInteger, "", "", 0, 0, 0, 0, "Clock"));
    add(profile("~Shutter", vtInteger, "", "", 0, 100, 1, 0, "Shutter",
                {{0, "Open", "", 0x00FF00}, {1, "%d %%", "", -1}, {100, "Closed", "", 0x0000FF}}));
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

void DemoServer::buildDemoHome()
{
    auto& s = *m_store;
    auto category = [&](const std::string& name, THVTID parent, int position = 0) {
        THVTID id = s.createCategory(parent);
        s.setName(id, name);
        s.setPosition(id, position);
        return id;
    };
    auto configure = [&](THVTID id, json configuration) {
        s.stageConfiguration(id, configuration);
        if (s.hasChanges(id))
            s.applyChanges(id);
    };
    auto instance = [&](const char* module, const std::string& name, THVTID parent, json configuration = {},
                        THVTID gateway = 0) {
        THVTID id = s.createInstance(module, parent);
        s.setName(id, name);
        if (configuration.is_object())
            configure(id, configuration);
        if (gateway != 0)
            s.connectInstance(id, gateway);
        return id;
    };
    auto status = [&](THVTID instance, const char* ident, json value) {
        s.writeStatusVariable(instance, ident, value);
    };
    auto variable = [&](int type, const std::string& name, THVTID parent, const char* profileName, json value,
                        const std::string& ident = {}) {
        THVTID id = s.createVariable(type, parent);
        s.setName(id, name);
        if (!ident.empty())
            s.setIdent(id, ident);
        if (profileName && *profileName)
            s.setVariableCustomProfile(id, profileName);
        if (!value.is_null())
            s.writeValue(id, value);
        return id;
    };
    auto script = [&](const std::string& name, THVTID parent, const std::string& content) {
        THVTID id = s.createScript(stPHPScript, parent, &content);
        s.setName(id, name);
        return id;
    };
    auto media = [&](int type, const std::string& name, THVTID parent, const std::string& file,
                     const std::string* content) {
        THVTID id = s.createMedia(type, parent);
        s.setName(id, name);
        s.setMediaFile(id, file.empty() ? "media\\" + std::to_string(id) + ".bin" : file);
        if (content)
            s.setMediaContent(id, *content);
        return id;
    };
    auto link = [&](const std::string& name, THVTID parent, THVTID target) {
        THVTID id = s.createLink(parent);
        s.setName(id, name);
        s.setLinkTarget(id, target);
        return id;
    };

    // ---- structure ----
    THVTID ground = category("Ground Floor", 0, 1);
    THVTID living = category("Living Room", ground, 1);
    THVTID kitchen = category("Kitchen", ground, 2);
    THVTID hall = category("Hallway", ground, 3);
    THVTID first = category("First Floor", 0, 2);
    THVTID bedroom = category("Bedroom", first, 1);
    THVTID bathroom = category("Bathroom", first, 2);
    THVTID office = category("Office", first, 3);
    THVTID nursery = category("Children's Room", first, 4);
    THVTID outdoor = category("Outdoor", 0, 3);
    THVTID garden = category("Garden", outdoor, 1);
    THVTID terrace = category("Terrace", outdoor, 2);
    THVTID tech = category("Technology", 0, 4);
    THVTID heating = category("Heating", tech, 1);
    THVTID energy = category("Energy", tech, 2);
    THVTID weather = category("Weather", tech, 3);
    THVTID scripts = category("Scripts", 0, 5);
    THVTID mediaCat = category("Media", 0, 6);
    THVTID favorites = category("Favorites", 0, 7);
    s.setInfo(favorites, "Shortcuts to the objects used most");
    s.setIcon(favorites, "Star");

    // ---- hardware: I/O, gateways ----
    THVTID bus = instance(modid::SerialPort, "RS485 Bus", 0,
                          {{"Port", "/dev/ttyUSB0"}, {"BaudRate", 19200}, {"Open", true}});
    THVTID lan = instance(modid::ClientSocket, "LAN Gateway Socket", 0,
                          {{"Host", "192.168.1.50"}, {"Port", 10001}, {"Open", true}});
    THVTID weatherSocket = instance(modid::ClientSocket, "Weather Station Socket", 0,
                                    {{"Host", "192.168.1.60"}, {"Port", 8080}, {"Open", false}});
    THVTID busGateway =
        instance(modid::DemoGateway, "Bus Gateway", 0, {{"Address", 0x1F}, {"PollInterval", 30}}, bus);
    THVTID lanGateway = instance(modid::DemoGateway, "LAN Gateway", 0,
                                 {{"Address", 0x20}, {"GatewayMode", 1}, {"Password", "demo"}}, lan);
    THVTID gardenGateway = instance(modid::DemoGateway, "Garden Gateway", 0, {{"Address", 0x21}}, lan);
    s.setInstanceStatus(gardenGateway, 201); // no answer: the console warns about faulty parents
    THVTID weatherGateway =
        instance(modid::DemoGateway, "Weather Gateway", 0, {{"Address", 0x22}}, weatherSocket);
    s.setInstanceStatus(weatherGateway, 104);

    // ---- devices ----
    auto light = [&](const std::string& name, THVTID room, int address, bool dimmable, THVTID gw, bool on,
                     int level) {
        THVTID id =
            instance(modid::DemoLight, name, room, {{"Address", address}, {"Dimmable", dimmable}}, gw);
        status(id, "STATE", on);
        if (dimmable)
            status(id, "INTENSITY", level);
        return id;
    };
    auto shutter = [&](const std::string& name, THVTID room, int address, int position) {
        THVTID id = instance(modid::DemoShutter, name, room, {{"Address", address}}, busGateway);
        status(id, "POSITION", position);
        return id;
    };
    auto thermostat = [&](const std::string& name, THVTID room, int address, double temperature,
                          double setpoint) {
        THVTID id = instance(modid::DemoThermostat, name, room, {{"Address", address}}, busGateway);
        status(id, "TEMPERATURE", temperature);
        status(id, "SETPOINT", setpoint);
        status(id, "VALVE", static_cast<int>(std::clamp((setpoint - temperature) * 40.0, 0.0, 100.0)));
        return id;
    };
    auto sensor = [&](const std::string& name, THVTID room, int address, double temperature, double humidity,
                      THVTID gw) {
        THVTID id = instance(modid::DemoSensor, name, room, {{"Address", address}, {"Room", room}}, gw);
        status(id, "TEMPERATURE", temperature);
        status(id, "HUMIDITY", humidity);
        status(id, "LASTSEEN", s.now() - 120);
        return id;
    };

    THVTID ceiling = light("Ceiling Light", living, 1, true, busGateway, true, 70);
    light("Floor Lamp", living, 2, true, busGateway, false, 0);
    THVTID livingShutter = shutter("Shutter", living, 10, 30);
    THVTID livingRadiator = thermostat("Radiator", living, 20, 21.3, 21.5);
    THVTID livingClimate = sensor("Climate", living, 30, 21.4, 44.5, lanGateway);
    THVTID kitchenLight = light("Kitchen Light", kitchen, 3, false, busGateway, false, 0);
    shutter("Window Shutter", kitchen, 11, 0);
    sensor("Climate", kitchen, 31, 22.1, 52.0, lanGateway);
    THVTID hallLight = light("Hall Light", hall, 4, false, busGateway, false, 0);
    light("Bedside Lamp", bedroom, 5, true, lanGateway, false, 0);
    shutter("Shutter", bedroom, 12, 100);
    thermostat("Radiator", bedroom, 21, 18.2, 18.0);
    thermostat("Towel Radiator", bathroom, 22, 23.0, 24.0);
    THVTID bathClimate = sensor("Climate", bathroom, 32, 23.1, 67.3, lanGateway);
    s.writeStatusVariable(bathClimate, "BATTERY", true);
    light("Desk Lamp", office, 6, true, lanGateway, true, 100);
    THVTID officeRadiator = thermostat("Radiator", office, 23, 20.4, 21.0);
    s.setInstanceStatus(officeRadiator, 202); // empty battery
    light("Night Light", nursery, 7, true, lanGateway, true, 10);
    light("Garden Spots", garden, 40, false, gardenGateway, false, 0);
    light("Terrace Light", terrace, 41, true, gardenGateway, false, 0);
    sensor("Weather Station", weather, 50, 12.6, 71.0, weatherGateway);
    THVTID houseMeter =
        instance(modid::DemoMeter, "House Meter", energy, {{"MeterNumber", "1EMH0012345678"}}, lanGateway);
    status(houseMeter, "POWER", 512.4);
    status(houseMeter, "ENERGY", 18342.57);
    THVTID heatPump = instance(modid::DemoMeter, "Heat Pump Meter", heating,
                               {{"MeterNumber", "1EMH0098765432"}, {"Factor", 0.5}}, lanGateway);
    status(heatPump, "POWER", 1320.0);
    status(heatPump, "ENERGY", 4210.3);
    instance(modid::DemoConfigurator, "Bus Configurator", 0,
             {{"Devices", dumpJson(json::array({{{"Address", 1},
                                                 {"Name", "Ceiling Light"},
                                                 {"Type", "Light"},
                                                 {"Enabled", true},
                                                 {"Color", -1},
                                                 {"Poll", 60},
                                                 {"VariableID", 0},
                                                 {"Key", ""},
                                                 {"InstanceID", ceiling}},
                                                {{"Address", 10},
                                                 {"Name", "Shutter"},
                                                 {"Type", "Shutter"},
                                                 {"Enabled", true},
                                                 {"Color", 0x3399FF},
                                                 {"Poll", 120},
                                                 {"VariableID", 0},
                                                 {"Key", ""},
                                                 {"InstanceID", livingShutter}}}))}},
             busGateway);
    THVTID presence = instance(modid::DummyModule, "Presence", hall);
    THVTID someoneHome = variable(vtBoolean, "Someone home", presence, "~Presence", true);
    instance(modid::MediaPlayer, "Kitchen Radio", kitchen);

    // ---- variables of every type with common profiles ----
    s.createProfile("Scenes", vtInteger);
    s.setProfileIcon("Scenes", "Bulb");
    s.setProfileValues("Scenes", 0, 3, 1);
    s.setProfileAssociation("Scenes", 0, "Off", "", -1);
    s.setProfileAssociation("Scenes", 1, "Evening", "Moon", 0xFF9900);
    s.setProfileAssociation("Scenes", 2, "Movie", "TV", 0x3333CC);
    s.setProfileAssociation("Scenes", 3, "Party", "Party", 0xFF00FF);
    s.createProfile("Door", vtBoolean);
    s.setProfileAssociation("Door", 0, "Closed", "Door", 0x00FF00);
    s.setProfileAssociation("Door", 1, "Open", "Door", 0xFF0000);
    s.createProfile("Power.kW", vtFloat);
    s.setProfileText("Power.kW", "", " kW");
    s.setProfileValues("Power.kW", 0, 20, 0.1);
    s.setProfileDigits("Power.kW", 2);
    s.createProfile("Rooms", vtString);
    s.setProfileIcon("Rooms", "Information");

    THVTID scene = variable(vtInteger, "Scene", living, "Scenes", 1);
    THVTID frontDoor = variable(vtBoolean, "Front Door", hall, "Door", false);
    THVTID motion = variable(vtBoolean, "Motion", hall, "~Motion", false);
    variable(vtBoolean, "Door Lock", hall, "~Lock", true);
    variable(vtBoolean, "Window", bedroom, "~Window", false);
    THVTID outside = variable(vtFloat, "Outside Temperature", weather, "~Temperature", 12.4);
    variable(vtFloat, "Illumination", weather, "~Illumination.F", 18250.0);
    variable(vtFloat, "Wind Speed", weather, "~WindSpeed.kmh", 14.2);
    variable(vtFloat, "Rain today", weather, "~Rainfall", 1.6);
    variable(vtInteger, "Sunrise", weather, "~UnixTimestampTime", s.now() - 4 * 3600);
    variable(vtInteger, "Sunset", weather, "~UnixTimestampTime", s.now() + 6 * 3600);
    variable(vtFloat, "Gas Meter", energy, "~Gas", 8123.45);
    variable(vtFloat, "Water Meter", energy, "~Water", 512.304);
    variable(vtFloat, "Heat Pump Power", heating, "Power.kW", 1.32);
    variable(vtInteger, "Accent Color", living, "~HexColor", 0xFF9900);
    variable(vtFloat, "Brightness Factor", living, "~Intensity.1", 0.75);
    THVTID alarm = variable(vtBoolean, "Alarm active", tech, "~Alert", false);
    variable(vtInteger, "Last Backup", tech, "~UnixTimestamp", s.now() - 86400);
    variable(vtInteger, "Visitors today", hall, nullptr, 3);
    variable(vtString, "Message of the day", 0, "~TextBox", "Welcome to the Halvetra demo home!");
    variable(vtString, "Status Page", tech, "~HTMLBox", "<b>All systems normal</b>");
    variable(vtString, "Current Room", hall, "Rooms", "Küche");
    THVTID firmware = variable(vtString, "Firmware Version", tech, "~String", "6.3.1 (demo)");
    {
        // A locked variable; no message can change this flag, so it is part of the initial state.
        DemoObject& o = s.get(firmware);
        o.variable().locked = true;
        o.snapshotFragment.clear();
    }
    THVTID counter = variable(vtInteger, "Internal Counter", tech, nullptr, 4711);
    s.setHidden(counter, true);

    // ---- scripts ----
    THVTID hello = script("Hello World", scripts,
                          "<?php\n"
                          "// A first script: run it with Ctrl+E in the location tree.\n"
                          "echo \"Hello from the Halvetra demo server!\\n\";\n"
                          "echo 'It is ' . date('H:i:s') . ', and the outside temperature is ' . GetValue(" +
                              std::to_string(outside) + ") . \" °C.\\n\";\n");
    THVTID goodNight = script("Good Night", scripts,
                              "<?php\n"
                              "// Switches the lights of the ground floor off and closes the shutter.\n"
                              "DLT_SwitchMode(" +
                                  std::to_string(ceiling) +
                                  ", false);\n"
                                  "DLT_SwitchMode(" +
                                  std::to_string(kitchenLight) +
                                  ", false);\n"
                                  "DLT_SwitchMode(" +
                                  std::to_string(hallLight) +
                                  ", false);\n"
                                  "DSH_MoveDown(" +
                                  std::to_string(livingShutter) +
                                  ");\n"
                                  "DTH_SetMode(" +
                                  std::to_string(livingRadiator) +
                                  ", 2);\n"
                                  "echo \"Good night!\\n\";\n");
    THVTID morning = script("Morning", scripts,
                            "<?php\n"
                            "DSH_MoveUp(" +
                                std::to_string(livingShutter) +
                                ");\n"
                                "DTH_SetMode(" +
                                std::to_string(livingRadiator) +
                                ", 1);\n"
                                "SetValue(" +
                                std::to_string(scene) + ", 0);\n");
    script("Report Temperatures", scripts,
           "<?php\n"
           "// Lists every temperature reading of the house.\n"
           "foreach (HVT_GetObjectList() as $id) {\n"
           "    $object = HVT_GetObject($id);\n"
           "    if ($object['ObjectType'] == 2 && $object['ObjectIdent'] == 'TEMPERATURE') {\n"
           "        printf(\"%-40s %5.1f °C\\n\", HVT_GetLocation($id), GetValue($id));\n"
           "    }\n"
           "}\n");
    THVTID hallOn = script("Hall Light On", hall,
                           "<?\n"
                           "if ($_HVT['VALUE']) {\n"
                           "    DLT_SwitchMode(" +
                               std::to_string(hallLight) +
                               ", true);\n"
                               "}\n"
                               "?>\n");
    THVTID broken = script("Unfinished Script", scripts, "<?php\n// Still being written\nif ($a == {\n");
    s.setScriptBroken(broken, true);
    THVTID sceneAction = script(
        "Action script", scene,
        "<?php\n// Takes the value from the dashboard.\nSetValue($_HVT['VARIABLE'], $_HVT['VALUE']);\n");
    s.setHidden(sceneAction, true);
    s.setVariableCustomAction(scene, sceneAction);
    THVTID doorbell = script("Door Bell", hall, "<?php\nHVT_LogMessage('Door', 'Somebody rang the bell');\n");

    // ---- events ----
    THVTID motionEvent = s.createEvent(etTrigger, hallOn);
    s.setName(motionEvent, "");
    s.setEventTrigger(motionEvent, evtOnChange, motion);
    s.setEventTriggerSubsequentExecution(motionEvent, true);
    s.setEventCondition(motionEvent, 0, 0, eoAND);
    s.setEventConditionVariableRule(motionEvent, 0, 1, alarm, ecEqual, false);
    s.setEventConditionVariableRule(motionEvent, 0, 2, someoneHome, ecEqual, true);
    s.setEventConditionTimeRule(motionEvent, 0, 3, ecGreaterOrEqual, {18, 0, 0});
    s.setEventConditionDateRule(motionEvent, 0, 4, ecGreaterOrEqual, {1, 10, 2024});
    s.setEventScript(motionEvent, "HVT_RunScript($_HVT['TARGET']);");
    s.setEventActive(motionEvent, true);

    THVTID heatAlarm = s.createEvent(etTrigger, outside);
    s.setName(heatAlarm, "Heat warning");
    s.setEventTrigger(heatAlarm, evtOnLimitExceed, outside);
    s.setEventTriggerValue(heatAlarm, 30.0);
    s.setEventScript(heatAlarm, "HVT_LogMessage('Weather', 'It is getting hot outside');");
    s.setEventActive(heatAlarm, true);

    THVTID doorEvent = s.createEvent(etTrigger, doorbell);
    s.setEventTrigger(doorEvent, evtOnValue, frontDoor);
    s.setEventTriggerValue(doorEvent, true);
    s.setEventScript(doorEvent, "HVT_RunScript($_HVT['TARGET']);");
    s.setEventActive(doorEvent, true);

    THVTID every5 = s.createEvent(etCyclic, hello);
    s.setName(every5, "Every five minutes");
    s.setEventCyclic(every5, cdtDay, 1, 0, 0, cttMinute, 5);
    s.setEventScript(every5, "HVT_RunScript($_HVT['TARGET']);");
    s.setEventActive(every5, true);

    THVTID nightly = s.createEvent(etCyclic, goodNight);
    s.setName(nightly, "Every evening");
    s.setEventCyclic(nightly, cdtWeek, 1, 127, 0, cttOnce, 0);
    s.setEventCyclicTimeFrom(nightly, {22, 30, 0});
    s.setEventCyclicDateFrom(nightly, {1, 1, 2024});
    s.setEventCyclicDateTo(nightly, {31, 12, 2030});
    s.setEventScript(nightly, "HVT_RunScript($_HVT['TARGET']);");
    s.setEventActive(nightly, true);

    THVTID weekdays = s.createEvent(etCyclic, morning);
    s.setName(weekdays, "Weekday mornings (off)");
    s.setEventCyclic(weekdays, cdtWeek, 1, 31, 0, cttOnce, 0);
    s.setEventCyclicTimeFrom(weekdays, {6, 45, 0});
    s.setEventScript(weekdays, "HVT_RunScript($_HVT['TARGET']);");
    s.setDisabled(weekdays, true);

    THVTID schedule = s.createEvent(etSchedule, livingRadiator);
    s.setName(schedule, "Heating plan");
    s.setEventScheduleAction(schedule, 1, "Comfort", 0xFF9900, "DTH_SetMode($_HVT['TARGET'], 1);");
    s.setEventScheduleAction(schedule, 2, "Eco", 0x3399FF, "DTH_SetMode($_HVT['TARGET'], 2);");
    s.setEventScheduleGroup(schedule, 1, 31);
    s.setEventScheduleGroupPoint(schedule, 1, 1, 6, 0, 0, 1);
    s.setEventScheduleGroupPoint(schedule, 1, 2, 22, 0, 0, 2);
    s.setEventScheduleGroup(schedule, 2, 96);
    s.setEventScheduleGroupPoint(schedule, 2, 1, 8, 0, 0, 1);
    s.setEventScheduleGroupPoint(schedule, 2, 2, 23, 0, 0, 2);
    s.setEventActive(schedule, true);

    // ---- media ----
    const std::string png = floorPlanPng();
    media(mtImage, "Floor Plan", mediaCat, "media\\floorplan.png", &png);
    const std::string manual = "Halvetra demo home\r\n==================\r\n\r\n"
                               "This document is a media object of type document.\r\n"
                               "Lights: Ceiling Light, Floor Lamp, Kitchen Light, Hall Light.\r\n";
    media(mtDocument, "House Manual", mediaCat, "media\\manual.txt", &manual);
    const std::string chime = chimeWav();
    media(mtSound, "Door Chime", mediaCat, "media\\chime.wav", &chime);
    media(mtStream, "Front Door Camera", hall, "http://192.0.2.10/video.mjpg", nullptr);
    const std::string chart =
        json({{"type", "line"},
              {"axes", json::array({{{"profile", "~Temperature"}, {"side", "left"}},
                                    {{"profile", "~Humidity.F"}, {"side", "right"}}})},
              {"datasets", json::array({{{"variableID", s.childByIdent(livingClimate, "TEMPERATURE")},
                                         {"timeOffset", 0},
                                         {"title", "Living room"},
                                         {"strokeColor", "#FF9900"},
                                         {"fillColor", "clear"},
                                         {"axis", 0}},
                                        {{"variableID", outside},
                                         {"timeOffset", 0},
                                         {"strokeColor", "#3399FF"},
                                         {"fillColor", "clear"},
                                         {"axis", 0}},
                                        {{"variableID", s.childByIdent(livingClimate, "HUMIDITY")},
                                         {"timeOffset", 0},
                                         {"strokeColor", "#33CC33"},
                                         {"fillColor", "#CCFFCC"},
                                         {"axis", 1}}})}})
            .dump(2);
    THVTID chartID = s.createMedia(mtChart, mediaCat);
    s.setName(chartID, "Temperatures");
    s.setMediaFile(chartID, "media\\" + std::to_string(chartID) + ".chart");
    s.setMediaContent(chartID, chart);
    const std::string form = "object TfrmDesignForm\r\nend\r\n";
    THVTID dashboard = s.createMedia(mtForm, mediaCat);
    s.setName(dashboard, "Dashboard");
    s.setMediaFile(dashboard, "media\\" + std::to_string(dashboard) + ".bin");
    s.setMediaContent(dashboard, form);

    // ---- links ----
    link("Good Night", favorites, goodNight);
    link("Ceiling Light", favorites, ceiling);
    link("Outside Temperature", favorites, outside);
    link("Kitchen Light", first, kitchenLight);

    // ---- core instances ----
    auto core = [&](const char* module) {
        THVTID found = 0;
        s.forEachObject([&](const DemoObject& o) {
            if (!found && o.type == otInstance && upperGuid(o.instance().moduleID) == upperGuid(module))
                found = o.id;
        });
        return found;
    };
    configure(core(modid::WebHookControl),
              {{"Hooks", dumpJson(json::array({{{"Hook", "/hook/doorbell"}, {"TargetID", doorbell}}}))}});
    configure(
        core(modid::EventControl),
        {{"StartupScript", hello},
         {"StatusEvents", dumpJson(json::array({{{"DeviceID", gardenGateway}, {"ScriptID", hello}}}))}});
    configure(core(modid::WebOAuthControl),
              {{"ClientIDs", dumpJson(json::array({{{"ClientID", "weather"}, {"TargetID", hello}}}))}});
    configure(core(modid::SkinControl), {{"DefaultSkin", "Halvetra Dark"}});
    THVTID vistrel = instance(modid::VistrelConfigurator, "Vistrel", 0);
    configure(vistrel, {{"MobileID", static_cast<int>(vistrel)}, {"StartCategory", ground}});
    s.logMessage(KL_SUCCESS, 0, "Demo", "The demo home is ready");
}

void DemoServer::buildSyntheticTree(int objects)
{
    auto& s = *m_store;
    std::mt19937_64 random(m_config.seed ^ 0x0b1ec75ULL);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    m_files->setDurable(false);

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

    std::vector<THVTID> containers{0};
    std::vector<THVTID> variables;
    std::vector<THVTID> scriptIDs;
    auto target = [&]() { return containers[pick(containers.size())]; };
    auto left = [&]() { return objects - static_cast<int>(s.objectCount()); };
    int counter = 0;
    while (left() > 0) {
        ++counter;
        const int roll = static_cast<int>(pick(100));
        THVTID parent = target();
        THVTID id = 0;
        if (roll < 6 || containers.size() < 4) {
            id = s.createCategory(parent);
            s.setName(id, std::string(roomNames[pick(std::size(roomNames))]) + " " + std::to_string(counter));
            containers.push_back(id);
        } else if (roll < 16 && left() >= 6) {
            id = s.createInstance(devices[pick(std::size(devices))], parent);
            s.setName(id, "Device " + std::to_string(counter));
            if (random() % 4 != 0)
                s.connectInstance(id, gateway);
            for (THVTID c : s.get(id).children)
                variables.push_back(c);
        } else if (roll < 70) {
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
                s.writeValue(id, static_cast<int64_t>(pick(101)));
                s.setVariableCustomProfile(id, "~Intensity.100");
                break;
            case vtFloat:
                s.writeValue(id, static_cast<double>(pick(400)) / 10.0);
                s.setVariableCustomProfile(id, "~Temperature");
                break;
            default:
                s.writeValue(id, std::string("Wert ") + std::to_string(counter) + " – ok");
            }
            variables.push_back(id);
        } else if (roll < 80) {
            std::string content = "<?php\n// Script " + std::to_string(counter) + "\necho GetValue(" +
                                  std::to_string(variables.empty() ? 0 : variables[pick(variables.size())]) +
                                  ");\n";
            id = s.createScript(stPHPScript, parent, &content);
            s.setName(id, "Script " + std::to_string(counter));
            scriptIDs.push_back(id);
        } else if (roll < 90 && !variables.empty()) {
            id = s.createEvent(etTrigger, scriptIDs.empty() ? parent : scriptIDs[pick(scriptIDs.size())]);
            s.setName(id, "Event " + std::to_string(counter));
            s.setEventTrigger(id, evtOnChange, variables[pick(variables.size())]);
            s.setEventActive(id, random() % 3 != 0);
        } else if (roll < 94) {
            id = s.createMedia(mtDocument, parent);
            s.setName(id, "Document " + std::to_string(counter));
            s.setMediaFile(id, "media\\doc" + std::to_string(counter) + ".txt");
        } else {
            id = s.createLink(parent);
            s.setName(id, "Link " + std::to_string(counter));
            if (!variables.empty())
                s.setLinkTarget(id, variables[pick(variables.size())]);
        }
    }
    m_files->setDurable(true);
}

} // namespace demo
