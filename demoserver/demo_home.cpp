// The realistic home of --demo: a table of items, built in order.
//
// Items name each other by "key". In values, "@key" stands for that item's
// identifier, "@key/IDENT" for its child with that ident and "@self" for the
// item itself; {"now": S} is the current time plus S seconds. In texts
// (scripts, file names) "{{key}}" is replaced by the identifier. Arrays in an
// instance's configuration are stored as JSON text, as the modules keep them.
// The order of the items is the order of creation, and so decides the
// identifiers a seed gives.
#include "demoserver/demo_server.h"
#include "demoserver/json_text.h"
#include "demoserver/png_image.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace demo {

namespace {

// Each entry's "kind" selects a HomeBuilder method. An item named by "@key", "{{key}}", "parent",
// "gateway" or "target" must appear earlier in the array, because key() throws for names not yet
// recorded. Fields the builder does not read, such as "comment", only document the entry.
const char* const kDemoHome = R"json([
{"kind": "category", "key": "ground", "name": "Ground Floor", "position": 1},
{"kind": "category", "key": "living", "name": "Living Room", "parent": "ground", "position": 1},
{"kind": "category", "key": "kitchen", "name": "Kitchen", "parent": "ground", "position": 2},
{"kind": "category", "key": "hall", "name": "Hallway", "parent": "ground", "position": 3},
{"kind": "category", "key": "first", "name": "First Floor", "position": 2},
{"kind": "category", "key": "bedroom", "name": "Bedroom", "parent": "first", "position": 1},
{"kind": "category", "key": "bathroom", "name": "Bathroom", "parent": "first", "position": 2},
{"kind": "category", "key": "office", "name": "Office", "parent": "first", "position": 3},
{"kind": "category", "key": "nursery", "name": "Children's Room", "parent": "first", "position": 4},
{"kind": "category", "key": "outdoor", "name": "Outdoor", "position": 3},
{"kind": "category", "key": "garden", "name": "Garden", "parent": "outdoor", "position": 1},
{"kind": "category", "key": "terrace", "name": "Terrace", "parent": "outdoor", "position": 2},
{"kind": "category", "key": "tech", "name": "Technology", "position": 4},
{"kind": "category", "key": "heating", "name": "Heating", "parent": "tech", "position": 1},
{"kind": "category", "key": "energy", "name": "Energy", "parent": "tech", "position": 2},
{"kind": "category", "key": "weather", "name": "Weather", "parent": "tech", "position": 3},
{"kind": "category", "key": "scripts", "name": "Scripts", "position": 5},
{"kind": "category", "key": "mediaCat", "name": "Media", "position": 6},
{"kind": "category", "key": "favorites", "name": "Favorites", "position": 7,
 "info": "Shortcuts to the objects used most", "icon": "Star"},

{"kind": "instance", "key": "bus", "module": "SerialPort", "name": "RS485 Bus",
 "config": {"Port": "/dev/ttyUSB0", "BaudRate": 19200, "Open": true}},
{"kind": "instance", "key": "lan", "module": "ClientSocket", "name": "LAN Gateway Socket",
 "config": {"Host": "192.168.1.50", "Port": 10001, "Open": true}},
{"kind": "instance", "key": "weatherSocket", "module": "ClientSocket", "name": "Weather Station Socket",
 "config": {"Host": "192.168.1.60", "Port": 8080, "Open": false}},
{"kind": "instance", "key": "busGateway", "module": "DemoGateway", "name": "Bus Gateway",
 "config": {"Address": 31, "PollInterval": 30}, "gateway": "bus"},
{"kind": "instance", "key": "lanGateway", "module": "DemoGateway", "name": "LAN Gateway",
 "config": {"Address": 32, "GatewayMode": 1, "Password": "demo"}, "gateway": "lan"},
{"kind": "instance", "key": "gardenGateway", "module": "DemoGateway", "name": "Garden Gateway",
 "config": {"Address": 33}, "gateway": "lan", "status": 201,
 "comment": "no answer: the console warns about faulty parents"},
{"kind": "instance", "key": "weatherGateway", "module": "DemoGateway", "name": "Weather Gateway",
 "config": {"Address": 34}, "gateway": "weatherSocket", "status": 104},

{"kind": "light", "key": "ceiling", "name": "Ceiling Light", "parent": "living", "address": 1,
 "dimmable": true, "gateway": "busGateway", "on": true, "level": 70},
{"kind": "light", "name": "Floor Lamp", "parent": "living", "address": 2, "dimmable": true,
 "gateway": "busGateway", "on": false, "level": 0},
{"kind": "shutter", "key": "livingShutter", "name": "Shutter", "parent": "living", "address": 10,
 "gateway": "busGateway", "position": 30},
{"kind": "thermostat", "key": "livingRadiator", "name": "Radiator", "parent": "living", "address": 20,
 "gateway": "busGateway", "temperature": 21.3, "setpoint": 21.5},
{"kind": "sensor", "key": "livingClimate", "name": "Climate", "parent": "living", "address": 30,
 "gateway": "lanGateway", "temperature": 21.4, "humidity": 44.5},
{"kind": "light", "key": "kitchenLight", "name": "Kitchen Light", "parent": "kitchen", "address": 3,
 "dimmable": false, "gateway": "busGateway", "on": false, "level": 0},
{"kind": "shutter", "name": "Window Shutter", "parent": "kitchen", "address": 11, "gateway": "busGateway",
 "position": 0},
{"kind": "sensor", "name": "Climate", "parent": "kitchen", "address": 31, "gateway": "lanGateway",
 "temperature": 22.1, "humidity": 52.0},
{"kind": "light", "key": "hallLight", "name": "Hall Light", "parent": "hall", "address": 4,
 "dimmable": false, "gateway": "busGateway", "on": false, "level": 0},
{"kind": "light", "name": "Bedside Lamp", "parent": "bedroom", "address": 5, "dimmable": true,
 "gateway": "lanGateway", "on": false, "level": 0},
{"kind": "shutter", "name": "Shutter", "parent": "bedroom", "address": 12, "gateway": "busGateway",
 "position": 100},
{"kind": "thermostat", "name": "Radiator", "parent": "bedroom", "address": 21, "gateway": "busGateway",
 "temperature": 18.2, "setpoint": 18.0},
{"kind": "thermostat", "name": "Towel Radiator", "parent": "bathroom", "address": 22,
 "gateway": "busGateway", "temperature": 23.0, "setpoint": 24.0},
{"kind": "sensor", "name": "Climate", "parent": "bathroom", "address": 32, "gateway": "lanGateway",
 "temperature": 23.1, "humidity": 67.3, "values": [["BATTERY", true]]},
{"kind": "light", "name": "Desk Lamp", "parent": "office", "address": 6, "dimmable": true,
 "gateway": "lanGateway", "on": true, "level": 100},
{"kind": "thermostat", "name": "Radiator", "parent": "office", "address": 23, "gateway": "busGateway",
 "temperature": 20.4, "setpoint": 21.0, "status": 202, "comment": "empty battery"},
{"kind": "light", "name": "Night Light", "parent": "nursery", "address": 7, "dimmable": true,
 "gateway": "lanGateway", "on": true, "level": 10},
{"kind": "light", "name": "Garden Spots", "parent": "garden", "address": 40, "dimmable": false,
 "gateway": "gardenGateway", "on": false, "level": 0},
{"kind": "light", "name": "Terrace Light", "parent": "terrace", "address": 41, "dimmable": true,
 "gateway": "gardenGateway", "on": false, "level": 0},
{"kind": "sensor", "name": "Weather Station", "parent": "weather", "address": 50,
 "gateway": "weatherGateway", "temperature": 12.6, "humidity": 71.0},
{"kind": "instance", "module": "DemoMeter", "name": "House Meter", "parent": "energy",
 "config": {"MeterNumber": "1EMH0012345678"}, "gateway": "lanGateway",
 "values": [["POWER", 512.4], ["ENERGY", 18342.57]]},
{"kind": "instance", "module": "DemoMeter", "name": "Heat Pump Meter", "parent": "heating",
 "config": {"MeterNumber": "1EMH0098765432", "Factor": 0.5}, "gateway": "lanGateway",
 "values": [["POWER", 1320.0], ["ENERGY", 4210.3]]},
{"kind": "instance", "module": "DemoConfigurator", "name": "Bus Configurator", "gateway": "busGateway",
 "config": {"Devices": [
   {"Address": 1, "Name": "Ceiling Light", "Type": "Light", "Enabled": true, "Color": -1, "Poll": 60,
    "VariableID": 0, "Key": "", "InstanceID": "@ceiling"},
   {"Address": 10, "Name": "Shutter", "Type": "Shutter", "Enabled": true, "Color": 3381759, "Poll": 120,
    "VariableID": 0, "Key": "", "InstanceID": "@livingShutter"}]}},
{"kind": "instance", "key": "presence", "module": "DummyModule", "name": "Presence", "parent": "hall"},
{"kind": "variable", "key": "someoneHome", "type": "boolean", "name": "Someone home", "parent": "presence",
 "profile": "~Presence", "value": true},
{"kind": "instance", "module": "MediaPlayer", "name": "Kitchen Radio", "parent": "kitchen"},

{"kind": "profile", "name": "Scenes", "type": "integer", "icon": "Bulb", "values": [0, 3, 1],
 "associations": [[0, "Off", "", -1], [1, "Evening", "Moon", 16750848], [2, "Movie", "TV", 3355596],
                  [3, "Party", "Party", 16711935]]},
{"kind": "profile", "name": "Door", "type": "boolean",
 "associations": [[0, "Closed", "Door", 65280], [1, "Open", "Door", 16711680]]},
{"kind": "profile", "name": "Power.kW", "type": "float", "text": ["", " kW"], "values": [0, 20, 0.1],
 "digits": 2},
{"kind": "profile", "name": "Rooms", "type": "string", "icon": "Information"},

{"kind": "variable", "key": "scene", "type": "integer", "name": "Scene", "parent": "living",
 "profile": "Scenes", "value": 1},
{"kind": "variable", "key": "frontDoor", "type": "boolean", "name": "Front Door", "parent": "hall",
 "profile": "Door", "value": false},
{"kind": "variable", "key": "motion", "type": "boolean", "name": "Motion", "parent": "hall",
 "profile": "~Motion", "value": false},
{"kind": "variable", "type": "boolean", "name": "Door Lock", "parent": "hall", "profile": "~Lock", "value": true},
{"kind": "variable", "type": "boolean", "name": "Window", "parent": "bedroom", "profile": "~Window",
 "value": false},
{"kind": "variable", "key": "outside", "type": "float", "name": "Outside Temperature", "parent": "weather",
 "profile": "~Temperature", "value": 12.4},
{"kind": "variable", "type": "float", "name": "Illumination", "parent": "weather",
 "profile": "~Illumination.F", "value": 18250.0},
{"kind": "variable", "type": "float", "name": "Wind Speed", "parent": "weather", "profile": "~WindSpeed.kmh",
 "value": 14.2},
{"kind": "variable", "type": "float", "name": "Rain today", "parent": "weather", "profile": "~Rainfall",
 "value": 1.6},
{"kind": "variable", "type": "integer", "name": "Sunrise", "parent": "weather",
 "profile": "~UnixTimestampTime", "value": {"now": -14400}},
{"kind": "variable", "type": "integer", "name": "Sunset", "parent": "weather",
 "profile": "~UnixTimestampTime", "value": {"now": 21600}},
{"kind": "variable", "type": "float", "name": "Gas Meter", "parent": "energy", "profile": "~Gas",
 "value": 8123.45},
{"kind": "variable", "type": "float", "name": "Water Meter", "parent": "energy", "profile": "~Water",
 "value": 512.304},
{"kind": "variable", "type": "float", "name": "Heat Pump Power", "parent": "heating", "profile": "Power.kW",
 "value": 1.32},
{"kind": "variable", "type": "integer", "name": "Accent Color", "parent": "living", "profile": "~HexColor",
 "value": 16750848},
{"kind": "variable", "type": "float", "name": "Brightness Factor", "parent": "living",
 "profile": "~Intensity.1", "value": 0.75},
{"kind": "variable", "key": "alarm", "type": "boolean", "name": "Alarm active", "parent": "tech",
 "profile": "~Alert", "value": false},
{"kind": "variable", "type": "integer", "name": "Last Backup", "parent": "tech", "profile": "~UnixTimestamp",
 "value": {"now": -86400}},
{"kind": "variable", "type": "integer", "name": "Visitors today", "parent": "hall", "value": 3},
{"kind": "variable", "type": "string", "name": "Message of the day", "profile": "~TextBox",
 "value": "Welcome to the Halvetra demo home!"},
{"kind": "variable", "type": "string", "name": "Status Page", "parent": "tech", "profile": "~HTMLBox",
 "value": "<b>All systems normal</b>"},
{"kind": "variable", "type": "string", "name": "Current Room", "parent": "hall", "profile": "Rooms",
 "value": "Küche"},
{"kind": "variable", "type": "string", "name": "Firmware Version", "parent": "tech", "profile": "~String",
 "value": "6.3.1 (demo)", "locked": true},
{"kind": "variable", "type": "integer", "name": "Internal Counter", "parent": "tech", "value": 4711,
 "hidden": true},

{"kind": "script", "key": "hello", "name": "Hello World", "parent": "scripts", "content":
 "<?php\n// A first script: run it with Ctrl+E in the location tree.\necho \"Hello from the Halvetra demo server!\\n\";\necho 'It is ' . date('H:i:s') . ', and the outside temperature is ' . GetValue({{outside}}) . \" °C.\\n\";\n"},
{"kind": "script", "key": "goodNight", "name": "Good Night", "parent": "scripts", "content":
 "<?php\n// Switches the lights of the ground floor off and closes the shutter.\nDLT_SwitchMode({{ceiling}}, false);\nDLT_SwitchMode({{kitchenLight}}, false);\nDLT_SwitchMode({{hallLight}}, false);\nDSH_MoveDown({{livingShutter}});\nDTH_SetMode({{livingRadiator}}, 2);\necho \"Good night!\\n\";\n"},
{"kind": "script", "key": "morning", "name": "Morning", "parent": "scripts", "content":
 "<?php\nDSH_MoveUp({{livingShutter}});\nDTH_SetMode({{livingRadiator}}, 1);\nSetValue({{scene}}, 0);\n"},
{"kind": "script", "name": "Report Temperatures", "parent": "scripts", "content":
 "<?php\n// Lists every temperature reading of the house.\nforeach (HVT_GetObjectList() as $id) {\n    $object = HVT_GetObject($id);\n    if ($object['ObjectType'] == 2 && $object['ObjectIdent'] == 'TEMPERATURE') {\n        printf(\"%-40s %5.1f °C\\n\", HVT_GetLocation($id), GetValue($id));\n    }\n}\n"},
{"kind": "script", "key": "hallOn", "name": "Hall Light On", "parent": "hall", "content":
 "<?\nif ($_HVT['VALUE']) {\n    DLT_SwitchMode({{hallLight}}, true);\n}\n?>\n"},
{"kind": "script", "name": "Unfinished Script", "parent": "scripts", "broken": true, "content":
 "<?php\n// Still being written\nif ($a == {\n"},
{"kind": "script", "name": "Action script", "parent": "scene", "hidden": true, "actionOf": "scene", "content":
 "<?php\n// Takes the value from the dashboard.\nSetValue($_HVT['VARIABLE'], $_HVT['VALUE']);\n"},
{"kind": "script", "key": "doorbell", "name": "Door Bell", "parent": "hall", "content":
 "<?php\nHVT_LogMessage('Door', 'Somebody rang the bell');\n"},

{"kind": "event", "type": "trigger", "parent": "hallOn", "name": "", "trigger": ["OnChange", "motion"],
 "subsequentExecution": true,
 "conditions": [{"id": 0, "parent": 0, "operation": "AND", "rules": [
   ["variable", 1, "alarm", "Equal", false],
   ["variable", 2, "someoneHome", "Equal", true],
   ["time", 3, "GreaterOrEqual", [18, 0, 0]],
   ["date", 4, "GreaterOrEqual", [1, 10, 2024]]]}],
 "script": "HVT_RunScript($_HVT['TARGET']);", "active": true},
{"kind": "event", "type": "trigger", "parent": "outside", "name": "Heat warning",
 "trigger": ["OnLimitExceed", "outside"], "triggerValue": 30.0,
 "script": "HVT_LogMessage('Weather', 'It is getting hot outside');", "active": true},
{"kind": "event", "type": "trigger", "parent": "doorbell", "trigger": ["OnValue", "frontDoor"],
 "triggerValue": true, "script": "HVT_RunScript($_HVT['TARGET']);", "active": true},
{"kind": "event", "type": "cyclic", "parent": "hello", "name": "Every five minutes",
 "cyclic": ["Day", 1, 0, 0, "Minute", 5], "script": "HVT_RunScript($_HVT['TARGET']);", "active": true},
{"kind": "event", "type": "cyclic", "parent": "goodNight", "name": "Every evening",
 "cyclic": ["Week", 1, 127, 0, "Once", 0], "timeFrom": [22, 30, 0], "dateFrom": [1, 1, 2024],
 "dateTo": [31, 12, 2030], "script": "HVT_RunScript($_HVT['TARGET']);", "active": true},
{"kind": "event", "type": "cyclic", "parent": "morning", "name": "Weekday mornings (off)",
 "cyclic": ["Week", 1, 31, 0, "Once", 0], "timeFrom": [6, 45, 0],
 "script": "HVT_RunScript($_HVT['TARGET']);", "disabled": true},
{"kind": "event", "type": "schedule", "parent": "livingRadiator", "name": "Heating plan",
 "actions": [[1, "Comfort", 16750848, "DTH_SetMode($_HVT['TARGET'], 1);"],
             [2, "Eco", 3381759, "DTH_SetMode($_HVT['TARGET'], 2);"]],
 "groups": [[1, 31, [[1, 6, 0, 0, 1], [2, 22, 0, 0, 2]]], [2, 96, [[1, 8, 0, 0, 1], [2, 23, 0, 0, 2]]]],
 "active": true},

{"kind": "media", "type": "image", "name": "Floor Plan", "parent": "mediaCat", "file": "media\\floorplan.png",
 "content": {"generate": "floorPlanPng"}},
{"kind": "media", "type": "document", "name": "House Manual", "parent": "mediaCat", "file": "media\\manual.txt",
 "content": "Halvetra demo home\r\n==================\r\n\r\nThis document is a media object of type document.\r\nLights: Ceiling Light, Floor Lamp, Kitchen Light, Hall Light.\r\n"},
{"kind": "media", "type": "sound", "name": "Door Chime", "parent": "mediaCat", "file": "media\\chime.wav",
 "content": {"generate": "chimeWav"}},
{"kind": "media", "type": "stream", "name": "Front Door Camera", "parent": "hall",
 "file": "http://192.0.2.10/video.mjpg"},
{"kind": "media", "type": "chart", "name": "Temperatures", "parent": "mediaCat", "file": "media\\{{self}}.chart",
 "content": {"json": {"type": "line",
   "axes": [{"profile": "~Temperature", "side": "left"}, {"profile": "~Humidity.F", "side": "right"}],
   "datasets": [
     {"variableID": "@livingClimate/TEMPERATURE", "timeOffset": 0, "title": "Living room",
      "strokeColor": "#FF9900", "fillColor": "clear", "axis": 0},
     {"variableID": "@outside", "timeOffset": 0, "strokeColor": "#3399FF", "fillColor": "clear", "axis": 0},
     {"variableID": "@livingClimate/HUMIDITY", "timeOffset": 0, "strokeColor": "#33CC33",
      "fillColor": "#CCFFCC", "axis": 1}]}}},
{"kind": "media", "type": "form", "name": "Dashboard", "parent": "mediaCat", "file": "media\\{{self}}.bin",
 "content": "object TfrmDesignForm\r\nend\r\n"},

{"kind": "link", "name": "Good Night", "parent": "favorites", "target": "goodNight"},
{"kind": "link", "name": "Ceiling Light", "parent": "favorites", "target": "ceiling"},
{"kind": "link", "name": "Outside Temperature", "parent": "favorites", "target": "outside"},
{"kind": "link", "name": "Kitchen Light", "parent": "first", "target": "kitchenLight"},

{"kind": "archive", "logged": ["@livingClimate/TEMPERATURE", "@livingClimate/HUMIDITY", "@outside",
                               "@someoneHome", "@frontDoor", "@ceiling/STATE"]},

{"kind": "configure", "module": "WebHookControl",
 "config": {"Hooks": [{"Hook": "/hook/doorbell", "TargetID": "@doorbell"}]}},
{"kind": "configure", "module": "EventControl",
 "config": {"StartupScript": "@hello", "StatusEvents": [{"DeviceID": "@gardenGateway", "ScriptID": "@hello"}]}},
{"kind": "configure", "module": "WebOAuthControl",
 "config": {"ClientIDs": [{"ClientID": "weather", "TargetID": "@hello"}]}},
{"kind": "configure", "module": "SkinControl", "config": {"DefaultSkin": "Halvetra Dark"}},
{"kind": "instance", "module": "VistrelConfigurator", "name": "Vistrel",
 "config": {"MobileID": "@self", "StartCategory": "@ground"}},

{"kind": "instance", "module": "ConnectControl", "name": "Connect Control", "parent": "tech"},
{"kind": "instance", "module": "DemoSceneTable", "name": "Scene Table", "parent": "living"},
{"kind": "script", "name": "Imported Greeting", "parent": "scripts", "content":
 "<?php\n// Imported from an old server: its umlauts were stored twice encoded.\necho \"Gr\u00c3\u00bc\u00c3\u009fe aus der K\u00c3\u00bcche!\\n\";\n"}
])json";

// Names the table uses for the catalogue's constants.
int constant(const json& name)
{
    // Looks up a table name among the catalogue constants. at() throws std::out_of_range for an
    // unlisted name and get<std::string> throws for a non-string, so a misspelt name stops the
    // whole build.
    static const std::map<std::string, int> table = {{"boolean", vtBoolean},
                                                     {"integer", vtInteger},
                                                     {"float", vtFloat},
                                                     {"string", vtString},
                                                     {"trigger", etTrigger},
                                                     {"cyclic", etCyclic},
                                                     {"schedule", etSchedule},
                                                     {"OnChange", evtOnChange},
                                                     {"OnLimitExceed", evtOnLimitExceed},
                                                     {"OnValue", evtOnValue},
                                                     {"Day", cdtDay},
                                                     {"Week", cdtWeek},
                                                     {"Once", cttOnce},
                                                     {"Minute", cttMinute},
                                                     {"AND", eoAND},
                                                     {"Equal", ecEqual},
                                                     {"GreaterOrEqual", ecGreaterOrEqual},
                                                     {"image", mtImage},
                                                     {"document", mtDocument},
                                                     {"sound", mtSound},
                                                     {"stream", mtStream},
                                                     {"chart", mtChart},
                                                     {"form", mtForm}};
    return table.at(name.get<std::string>());
}

const char* moduleID(const json& name)
{
    // Maps module names used in the table to module identifiers. As with constant(), an unlisted
    // name throws from at().
    static const std::map<std::string, const char*> table = {
        {"SerialPort", modid::SerialPort},
        {"ClientSocket", modid::ClientSocket},
        {"DemoGateway", modid::DemoGateway},
        {"DemoLight", modid::DemoLight},
        {"DemoShutter", modid::DemoShutter},
        {"DemoThermostat", modid::DemoThermostat},
        {"DemoSensor", modid::DemoSensor},
        {"DemoMeter", modid::DemoMeter},
        {"DemoConfigurator", modid::DemoConfigurator},
        {"DummyModule", modid::DummyModule},
        {"MediaPlayer", modid::MediaPlayer},
        {"VistrelConfigurator", modid::VistrelConfigurator},
        {"WebHookControl", modid::WebHookControl},
        {"EventControl", modid::EventControl},
        {"WebOAuthControl", modid::WebOAuthControl},
        {"SkinControl", modid::SkinControl},
        {"ConnectControl", modid::ConnectControl},
        {"DemoSceneTable", modid::DemoSceneTable}};
    return table.at(name.get<std::string>());
}

// A small floor plan as a real PNG image (RGB, 8 bit).
std::string floorPlanPng()
{
    // Builds 160 × 100 pixels row by row, top to bottom, three bytes each (48000 bytes), and hands
    // them to encodePng with 3 channels.
    const int w = 160, h = 100;
    std::string raw;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Walls are a 3-pixel border plus two inner walls. A vertical wall at x 78 to 80 is
            // open for y 40 to 55, and a horizontal wall at y 58 to 60, left of x 78, is open for
            // x 30 to 45, leaving doorways.
            bool wall = x < 3 || y < 3 || x >= w - 3 || y >= h - 3 ||
                        (x >= 78 && x < 81 && (y < 40 || y > 55)) ||
                        (y >= 58 && y < 61 && x < 78 && (x < 30 || x > 45));
            // The upper-left area, x < 78 and y < 58, gets a warmer fill than the remaining rooms.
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
    return encodePng(w, h, 3, raw);
}

// A short door-bell chime as a WAV file (8 kHz, 8 bit, mono).
std::string chimeWav()
{
    // 4000 samples at 8000 Hz last half a second. The first 2000 samples use 660 Hz and the rest
    // 520 Hz, each decaying with exp(-3t).
    std::string samples;
    for (int i = 0; i < 4000; ++i) {
        double t = i / 8000.0;
        double f = i < 2000 ? 660.0 : 520.0;
        // v stays within ±100, so 128 + v lies between 28 and 228 and fits an unsigned 8-bit
        // sample centred on 128.
        double v = std::sin(2 * M_PI * f * t) * std::exp(-3.0 * t) * 100.0;
        samples += static_cast<char>(static_cast<unsigned char>(128 + static_cast<int>(v)));
    }
    // WAV header fields are little-endian, so le32 emits the lowest byte first.
    auto le32 = [](uint32_t v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
    };
    // The RIFF size counts everything after its own field: 4 bytes for "WAVE", 8 + 16 for the fmt
    // chunk and 8 for the data header, plus the samples. That gives 36 + 4000 = 4036 here.
    std::string wav = "RIFF" + le32(static_cast<uint32_t>(36 + samples.size())) + "WAVEfmt " + le32(16);
    // The fmt fields are PCM format 1, one channel, 8000 samples per second, 8000 bytes per second
    // (one byte per sample), block align 1 and 8 bits per sample.
    wav += std::string("\x01\x00\x01\x00", 4) + le32(8000) + le32(8000) + std::string("\x01\x00\x08\x00", 4);
    wav += "data" + le32(static_cast<uint32_t>(samples.size())) + samples;
    return wav;
}

// Builds the items of the table into a store, in order.
class HomeBuilder
{
public:
    // Holds a reference to the store, so the builder must not outlive it.
    explicit HomeBuilder(DemoStore& store) : s(store) {}

    // Handles items strictly in array order. m_self is reset for each item, so "@self" and
    // "{{self}}" refer to the current item only in kinds that set it (instances and media) and
    // give 0 elsewhere.
    void build(const json& items)
    {
        for (const json& item : items) {
            const std::string kind = item["kind"];
            m_self = 0;
            THVTID id = 0;
            if (kind == "category")
                id = category(item);
            else if (kind == "instance" || kind == "light" || kind == "shutter" || kind == "thermostat" ||
                     kind == "sensor")
                id = instance(item, kind);
            else if (kind == "variable")
                id = variable(item);
            else if (kind == "profile")
                profile(item);
            else if (kind == "script")
                id = script(item);
            else if (kind == "event")
                event(item);
            else if (kind == "media")
                media(item);
            else if (kind == "link")
                link(item);
            else if (kind == "archive")
                for (const json& variable : item["logged"]) {
                    // Each reference is resolved through value(), so "@livingClimate/TEMPERATURE"
                    // becomes that child's identifier. Logging is switched on before the history
                    // records are appended.
                    const THVTID logged = value(variable).get<THVTID>();
                    s.archive().setLogging(logged, true);
                    // The history covers the item's "days" entry, or 3 days when it has none.
                    history(logged, item.value("days", 3));
                }
            else if (kind == "configure")
                configure(coreInstance(item["module"]), item["config"]);
            else
                throw std::logic_error("demo home: unknown kind " + kind);
            // The key is recorded only after creation, so an item cannot name itself by key. Kinds
            // that return no identifier, such as profiles, events, media and links, store 0 under
            // their key.
            if (item.contains("key"))
                m_keys[item["key"]] = id;
        }
    }

private:
    // A few days of logged values ending with the variable's current one:
    // numbers every 15 minutes along a daily curve, booleans switching a few
    // times a day, so that the logged values and charts have something to show.
    void history(THVTID id, int days)
    {
        const VariableData& v = s.get(id).variable();
        // Samples run from one minute before now back over days × 86400 seconds, every 900
        // seconds. Three days give 288 steps, or 289 points including both ends.
        const int64_t end = s.now() - 60;
        const int64_t start = end - int64_t(days) * 86400;
        // Non-numeric values, including booleans, use base 0. The amplitude is 15% of |base| but
        // at least 1, so base 21.4 gives about 3.21 and base 0.75 gives 1.
        const double base = v.value.is_number() ? v.value.get<double>() : 0.0;
        const double amplitude = std::max(1.0, std::abs(base) * 0.15);
        for (int64_t t = start; t <= end; t += 900) {
            // The value follows base - amplitude · cos(phase), one full cycle every 86400 seconds
            // of t, with the phase shifted by nine hours.
            const double phase = 2 * M_PI * double((t + 3600 * 9) % 86400) / 86400.0; // lowest early morning
            // wobble varies from sample to sample and adds at most ±15% of the amplitude.
            const double wobble = std::sin(double(t % 7919)) * 0.15 * amplitude;
            switch (v.varType) {
            case vtFloat:
                // Float records are rounded to one decimal, so 21.43 is stored as 21.4.
                s.archive().appendRecord(id, t,
                                         std::round((base - amplitude * std::cos(phase) + wobble) * 10) / 10);
                break;
            case vtInteger:
                // Integer records follow the daily curve without the wobble and are rounded to the
                // nearest whole number.
                s.archive().appendRecord(
                    id, t, static_cast<int64_t>(std::lround(base - amplitude * std::cos(phase))));
                break;
            case vtBoolean: {
                // On in the morning and the evening, a change every few hours.
                const int hour = int((t % 86400) / 3600);
                // A boolean gets a record only every 10800 seconds after start, which is every
                // 12th sample. Its value is true when the hour of t, taken modulo a day, is 6–8 or
                // 17–22.
                if (t % 10800 == start % 10800)
                    s.archive().appendRecord(id, t, (hour >= 6 && hour < 9) || (hour >= 17 && hour < 23));
                break;
            }
            // Strings and other types get no history.
            default:
                break;
            }
        }
    }

    // Numbers pass through as literal identifiers. Names must already be in m_keys, otherwise a
    // logic_error names the missing item.
    THVTID key(const json& name) const
    {
        if (name.is_number())
            return name.get<THVTID>();
        auto it = m_keys.find(name.get<std::string>());
        if (it == m_keys.end())
            throw std::logic_error("demo home: no item " + name.get<std::string>());
        return it->second;
    }
    // Without "parent" the item goes to the root, identifier 0.
    THVTID parent(const json& item) const { return item.contains("parent") ? key(item["parent"]) : 0; }

    // A value with its references resolved.
    json value(const json& v) const
    {
        // A string beginning with '@' is a reference: "@self" gives m_self, "@name" gives that
        // key's identifier, and "@name/IDENT" gives the child that childByIdent finds. Any other
        // string, including an empty one, is returned unchanged.
        if (v.is_string()) {
            const std::string& text = v.get_ref<const std::string&>();
            if (text.empty() || text[0] != '@')
                return v;
            if (text == "@self")
                return m_self;
            auto slash = text.find('/');
            if (slash == std::string::npos)
                return key(text.substr(1));
            return s.childByIdent(key(text.substr(1, slash - 1)), text.substr(slash + 1));
        }
        // Only an object whose single member is "now" counts as a time: {"now": -86400} gives
        // s.now() minus one day.
        if (v.is_object() && v.size() == 1 && v.contains("now"))
            return s.now() + v["now"].get<int64_t>();
        // Arrays and other objects are copied with each element resolved recursively, so
        // "@ceiling" deep inside the configurator's Devices list also becomes an identifier.
        if (v.is_structured()) {
            json out = v;
            for (auto& element : out)
                element = value(element);
            return out;
        }
        return v;
    }
    // A text with "{{key}}" replaced by identifiers.
    std::string text(const json& v) const
    {
        // Each "{{name}}" is replaced by the decimal identifier, searching again from the start
        // after every replacement. "GetValue({{outside}})" becomes GetValue followed by the
        // outside variable's identifier in parentheses, and "{{self}}" uses m_self.
        std::string out = v;
        for (size_t at; (at = out.find("{{")) != std::string::npos;) {
            size_t end = out.find("}}", at);
            std::string name = out.substr(at + 2, end - at - 2);
            out.replace(at, end + 2 - at, std::to_string(name == "self" ? m_self : key(name)));
        }
        return out;
    }

    THVTID category(const json& item)
    {
        // Name and position are set first, and info and icon only when the item has them.
        THVTID id = s.createCategory(parent(item));
        s.setName(id, item["name"]);
        s.setPosition(id, item["position"]);
        if (item.contains("info"))
            s.setInfo(id, item["info"]);
        if (item.contains("icon"))
            s.setIcon(id, item["icon"]);
        return id;
    }

    // Arrays are stored as JSON text via dumpJson after their references are resolved, while other
    // values are resolved in place. The staged configuration is applied only when the store
    // reports a change, so identical settings trigger no apply.
    void configure(THVTID id, const json& configuration)
    {
        json resolved = json::object();
        for (const auto& [name, v] : configuration.items())
            resolved[name] = v.is_array() ? json(dumpJson(value(v))) : value(v);
        s.stageConfiguration(id, resolved);
        if (s.hasChanges(id))
            s.applyChanges(id);
    }

    // Instances, and devices with the status their kind starts with.
    THVTID instance(const json& item, const std::string& kind)
    {
        const THVTID room = parent(item);
        static const std::map<std::string, const char*> deviceModules = {
            {"light", modid::DemoLight},
            {"shutter", modid::DemoShutter},
            {"thermostat", modid::DemoThermostat},
            {"sensor", modid::DemoSensor}};
        // "instance" items give their module by name. The four device kinds map to their fixed
        // demo device modules, and any other kind makes at() throw.
        THVTID id =
            s.createInstance(kind == "instance" ? moduleID(item["module"]) : deviceModules.at(kind), room);
        // m_self is set right after creation, so "@self" in this item's configuration, such as
        // MobileID, resolves to the new instance.
        m_self = id;
        s.setName(id, item["name"]);
        // Without "config" the value is null, which is not an object, so configure is skipped, as
        // for the presence dummy.
        json configuration = item.value("config", json());
        if (kind != "instance") {
            // For device kinds any "config" is replaced by the address and kind-specific fields.
            // Lights add Dimmable, and sensors add their room's identifier.
            configuration = {{"Address", item["address"]}};
            if (kind == "light")
                configuration["Dimmable"] = item["dimmable"];
            if (kind == "sensor")
                configuration["Room"] = room;
        }
        if (configuration.is_object())
            configure(id, configuration);
        if (item.contains("gateway"))
            s.connectInstance(id, key(item["gateway"]));
        auto status = [&](const char* ident, const json& v) { s.writeStatusVariable(id, ident, v); };
        if (kind == "light") {
            // Lights write INTENSITY only when dimmable, so non-dimmable lights have only STATE
            // set here.
            status("STATE", item["on"]);
            if (item["dimmable"].get<bool>())
                status("INTENSITY", item["level"]);
        } else if (kind == "shutter") {
            status("POSITION", item["position"]);
        } else if (kind == "thermostat") {
            const double temperature = item["temperature"], setpoint = item["setpoint"];
            status("TEMPERATURE", temperature);
            status("SETPOINT", setpoint);
            // The valve opening is (setpoint - temperature) × 40, clamped to 0–100 and truncated.
            // A towel radiator with setpoint 24.0 at 23.0 °C gives 40, and setpoint 18.0 at 18.2
            // °C gives 0.
            status("VALVE", static_cast<int>(std::clamp((setpoint - temperature) * 40.0, 0.0, 100.0)));
        } else if (kind == "sensor") {
            status("TEMPERATURE", item["temperature"]);
            status("HUMIDITY", item["humidity"]);
            // The last-seen time is set two minutes before now.
            status("LASTSEEN", s.now() - 120);
        }
        // "values" pairs are written after the kind-specific ones, so they add idents such as
        // BATTERY or overwrite one of the same name.
        for (const auto& pair : item.value("values", json::array()))
            status(pair[0].get_ref<const std::string&>().c_str(), pair[1]);
        // The instance status is set last, after configuration and connection.
        if (item.contains("status"))
            s.setInstanceStatus(id, item["status"]);
        return id;
    }

    THVTID variable(const json& item)
    {
        THVTID id = s.createVariable(constant(item["type"]), parent(item));
        s.setName(id, item["name"]);
        if (item.contains("profile"))
            s.setVariableCustomProfile(id, item["profile"]);
        // The value goes through value(), so {"now": -14400} stores a timestamp four hours before
        // now.
        s.writeValue(id, value(item["value"]));
        if (item.value("locked", false)) {
            // No message can change this flag, so it is part of the initial state.
            DemoObject& o = s.get(id);
            o.variable().locked = true;
            o.snapshotFragment.clear();
        }
        if (item.value("hidden", false))
            s.setHidden(id, true);
        return id;
    }

    void profile(const json& item)
    {
        // "text" is a prefix and suffix pair, "values" is minimum, maximum and step, and each
        // association is passed as value, text, icon and colour.
        const std::string& name = item["name"].get_ref<const std::string&>();
        s.createProfile(name, constant(item["type"]));
        if (item.contains("text"))
            s.setProfileText(name, item["text"][0], item["text"][1]);
        if (item.contains("icon"))
            s.setProfileIcon(name, item["icon"]);
        if (item.contains("values"))
            s.setProfileValues(name, item["values"][0], item["values"][1], item["values"][2]);
        if (item.contains("digits"))
            s.setProfileDigits(name, item["digits"]);
        for (const auto& a : item.value("associations", json::array()))
            s.setProfileAssociation(name, a[0], a[1], a[2], a[3]);
    }

    THVTID script(const json& item)
    {
        // "{{key}}" references are replaced before the script is created, so every referenced item
        // must come earlier in the table.
        const std::string content = text(item["content"]);
        THVTID id = s.createScript(stPHPScript, parent(item), &content);
        s.setName(id, item["name"]);
        if (item.value("broken", false))
            s.setScriptBroken(id, true);
        if (item.value("hidden", false))
            s.setHidden(id, true);
        // actionOf makes this script the custom action of the variable with that key.
        if (item.contains("actionOf"))
            s.setVariableCustomAction(key(item["actionOf"]), id);
        return id;
    }

    void event(const json& item)
    {
        // The parent may be any keyed item, such as a script or a variable. Event items never set
        // m_self.
        THVTID id = s.createEvent(constant(item["type"]), parent(item));
        if (item.contains("name"))
            s.setName(id, item["name"]);
        if (item.contains("trigger"))
            s.setEventTrigger(id, constant(item["trigger"][0]), key(item["trigger"][1]));
        if (item.contains("triggerValue"))
            s.setEventTriggerValue(id, item["triggerValue"]);
        if (item.contains("subsequentExecution"))
            s.setEventTriggerSubsequentExecution(id, item["subsequentExecution"]);
        if (item.contains("cyclic")) {
            const json& c = item["cyclic"];
            // All six entries are passed in order. Entries 0 and 4 are names turned into
            // constants, and the others are passed as numbers.
            s.setEventCyclic(id, constant(c[0]), c[1], c[2], c[3], constant(c[4]), c[5]);
        }
        auto time = [](const json& t) { return EventTime{t[0], t[1], t[2]}; };
        auto date = [](const json& d) { return EventDate{d[0], d[1], d[2]}; };
        if (item.contains("timeFrom"))
            s.setEventCyclicTimeFrom(id, time(item["timeFrom"]));
        if (item.contains("dateFrom"))
            s.setEventCyclicDateFrom(id, date(item["dateFrom"]));
        if (item.contains("dateTo"))
            s.setEventCyclicDateTo(id, date(item["dateTo"]));
        for (const auto& c : item.value("conditions", json::array())) {
            // Each condition is registered with its id, parent and operation before its rules. A
            // rule whose first element is neither "variable" nor "time" is treated as a date rule.
            const int condition = c["id"];
            s.setEventCondition(id, condition, c["parent"], constant(c["operation"]));
            for (const auto& r : c["rules"]) {
                const std::string type = r[0];
                if (type == "variable")
                    s.setEventConditionVariableRule(id, condition, r[1], key(r[2]), constant(r[3]), r[4]);
                else if (type == "time")
                    s.setEventConditionTimeRule(id, condition, r[1], constant(r[2]), time(r[3]));
                else
                    s.setEventConditionDateRule(id, condition, r[1], constant(r[2]), date(r[3]));
            }
        }
        // Actions are passed as given. Each group is registered before its points, and every point
        // is passed with the group's id first.
        for (const auto& a : item.value("actions", json::array()))
            s.setEventScheduleAction(id, a[0], a[1], a[2], a[3]);
        for (const auto& g : item.value("groups", json::array())) {
            s.setEventScheduleGroup(id, g[0], g[1]);
            for (const auto& p : g[2])
                s.setEventScheduleGroupPoint(id, g[0], p[0], p[1], p[2], p[3], p[4]);
        }
        if (item.contains("script"))
            s.setEventScript(id, item["script"]);
        if (item.contains("active"))
            s.setEventActive(id, item["active"]);
        // "disabled" is applied separately from "active", so an event can be set up yet switched
        // off.
        if (item.value("disabled", false))
            s.setDisabled(id, true);
    }

    void media(const json& item)
    {
        THVTID id = s.createMedia(constant(item["type"]), parent(item));
        // m_self is set before the file name is built, so "media\\{{self}}.chart" uses this media
        // object's own identifier.
        m_self = id;
        s.setName(id, item["name"]);
        s.setMediaFile(id, text(item["file"]));
        // Media without content, such as the stream, keep only their file name.
        if (!item.contains("content"))
            return;
        const json& content = item["content"];
        // String content is stored as given. {"json": …} is resolved and written with an indent of
        // 2, "floorPlanPng" produces the PNG, and any other generate value produces the chime.
        if (content.is_string())
            s.setMediaContent(id, content);
        else if (content.contains("json"))
            s.setMediaContent(id, value(content["json"]).dump(2));
        else if (content["generate"] == "floorPlanPng")
            s.setMediaContent(id, floorPlanPng());
        else
            s.setMediaContent(id, chimeWav());
    }

    void link(const json& item)
    {
        THVTID id = s.createLink(parent(item));
        s.setName(id, item["name"]);
        // The target must be a keyed item that appears earlier in the table.
        s.setLinkTarget(id, key(item["target"]));
    }

    THVTID coreInstance(const json& module) const
    {
        // Module identifiers are compared after upperGuid, so differences in letter case do not
        // matter. The first match in forEachObject order wins, and 0 means no instance of that
        // module exists.
        const std::string wanted = upperGuid(moduleID(module));
        THVTID found = 0;
        s.forEachObject([&](const DemoObject& o) {
            if (!found && o.type == otInstance && upperGuid(o.instance().moduleID) == wanted)
                found = o.id;
        });
        return found;
    }

    DemoStore& s;
    std::map<std::string, THVTID> m_keys;
    // The identifier that "@self" and "{{self}}" resolve to, reset to 0 for each item.
    THVTID m_self = 0;
};

} // namespace

void DemoServer::buildDemoHome()
{
    // The table is parsed and built in one pass. If any item throws, the exception propagates and
    // the success message is not logged.
    HomeBuilder(*m_store).build(json::parse(kDemoHome));
    m_store->logMessage(KL_SUCCESS, 0, "Demo", "The demo home is ready");
}

} // namespace demo
