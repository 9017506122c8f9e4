// The demo server's module catalogue: libraries, modules and their forms.
#include "demoserver/module_catalogue.h"

namespace demo {

namespace {

namespace lib {
// Library identifiers. Each module's libraryID names one of them, and the same strings are the ids
// in m_libraries.
constexpr const char* Core = "{0C2D7B3A-5E18-4F96-A1C4-7B3E9D2F5A60}";
constexpr const char* IO = "{6F1B8C4E-2A7D-4E35-9C0B-D4E8A1F3B726}";
constexpr const char* Demo = "{B3E5A7C9-1D2F-4A6B-8C0E-F2D4B6A8C1E3}";
constexpr const char* Vistrel = "{8E2C4A6B-0D1F-4B3C-A5E7-C9B1D3F5A7E2}";
constexpr const char* Misc = "{4A9C1E3B-7D5F-4C2A-B8E6-0F3D5B7A9C1E}";
} // namespace lib

// Every module function takes the instance it acts on as its first parameter, an integer named
// InstanceID.
FunctionParam instanceParam()
{
    return {"InstanceID", vtInteger, {}};
}

// Builds a function definition with InstanceID placed before the given parameters. Example:
// fn("DLT_SetIntensity", {Intensity}, vtBoolean) gives the parameters InstanceID, Intensity and a
// boolean result. fn with an empty list gives InstanceID alone.
FunctionDef fn(std::string name, std::vector<FunctionParam> params, int result)
{
    // Inserting at the front keeps the given parameters in their order after InstanceID.
    params.insert(params.begin(), instanceParam());
    return {std::move(name), std::move(params), result};
}

// Form descriptions are JSON text in raw string literals, parsed with json::parse when the
// catalogue is built. The json delimiter lets the text contain quotes and parentheses. Element
// names match property names of the module, such as Port, BaudRate and Open of the serial port
// here.
const char* kSerialForm = R"json({
  "elements": [
    {"type": "Label", "caption": "Serial port", "label": "Changes take effect when they are applied."},
    {"type": "Select", "name": "Port", "caption": "Port", "options": [
      {"label": "/dev/ttyS0", "value": "/dev/ttyS0"},
      {"label": "/dev/ttyUSB0", "value": "/dev/ttyUSB0"},
      {"label": "/dev/ttyACM0", "value": "/dev/ttyACM0"}]},
    {"type": "Select", "name": "BaudRate", "caption": "Baud rate", "options": [
      {"label": "9600", "value": 9600}, {"label": "19200", "value": 19200}, {"label": "38400", "value": 38400},
      {"label": "57600", "value": 57600}, {"label": "115200", "value": 115200}]},
    {"type": "Select", "name": "Framing", "caption": "Framing", "options": [
      {"label": "8N1", "value": [{"name": "DataBits", "value": 8}, {"name": "Parity", "value": "None"}, {"name": "StopBits", "value": 1}]},
      {"label": "8E1", "value": [{"name": "DataBits", "value": 8}, {"name": "Parity", "value": "Even"}, {"name": "StopBits", "value": 1}]},
      {"label": "7E1", "value": [{"name": "DataBits", "value": 7}, {"name": "Parity", "value": "Even"}, {"name": "StopBits", "value": 1}]}]},
    {"type": "CheckBox", "name": "Open", "caption": "Open"}
  ],
  "actions": [
    {"type": "ValidationTextBox", "name": "Text", "caption": "Text"},
    {"type": "Button", "label": "Send", "onClick": "SPRT_SendText($id, $Text);"}
  ],
  "status": [
    {"code": 102, "icon": "active", "caption": "Port is open"},
    {"code": 104, "icon": "inactive", "caption": "Port is closed"},
    {"code": 200, "icon": "error", "caption": "Port cannot be opened"}
  ],
  "translations": {"de": {"Serial port": "Serielle Schnittstelle", "Port": "Anschluss", "Baud rate": "Baudrate",
    "Open": "Geöffnet", "Send": "Senden", "Port is open": "Anschluss ist geöffnet",
    "Port is closed": "Anschluss ist geschlossen", "Port cannot be opened": "Anschluss kann nicht geöffnet werden"}}
})json";

// The action calls CSCK_SendText with the instance ($id) and the value of the Text box ($Text),
// matching the function registered for the client socket.
const char* kSocketForm = R"json({
  "elements": [
    {"type": "ValidationTextBox", "name": "Host", "caption": "Host"},
    {"type": "NumberSpinner", "name": "Port", "caption": "Port"},
    {"type": "IntervalBox", "name": "ReconnectInterval", "caption": "seconds between reconnects"},
    {"type": "CheckBox", "name": "Open", "caption": "Open"}
  ],
  "actions": [
    {"type": "ValidationTextBox", "name": "Text", "caption": "Text"},
    {"type": "Button", "label": "Send", "onClick": "CSCK_SendText($id, $Text);"}
  ],
  "status": [
    {"code": 102, "icon": "active", "caption": "Connected"},
    {"code": 104, "icon": "inactive", "caption": "Socket is closed"},
    {"code": 200, "icon": "error", "caption": "Host cannot be reached"}
  ],
  "translations": {"de": {"Host": "Rechner", "Open": "Geöffnet", "Connected": "Verbunden",
    "Socket is closed": "Socket ist geschlossen", "seconds between reconnects": "Sekunden zwischen Verbindungsversuchen"}}
})json";

// Address is shown in hexadecimal; its default 0x1F is stored as the number 31. Password is
// entered in a PasswordTextBox and defaults to an empty string.
const char* kGatewayForm = R"json({
  "elements": [
    {"type": "Label", "caption": "Demo gateway", "label": "Connects demo devices to an I/O instance."},
    {"type": "Select", "name": "GatewayMode", "caption": "Mode", "options": [
      {"label": "Standard", "value": 0}, {"label": "Extended", "value": 1}, {"label": "Listen only", "value": 2}]},
    {"type": "NumberSpinner", "name": "Address", "caption": "Bus address", "hex": true},
    {"type": "PasswordTextBox", "name": "Password", "caption": "Password"},
    {"type": "IntervalBox", "name": "PollInterval", "caption": "seconds between polls"}
  ],
  "actions": [
    {"type": "Button", "label": "Test connection", "onClick": "echo DGW_Ping($id) ? 'The gateway answers.' : 'No answer from the gateway.';"}
  ],
  "status": [
    {"code": 102, "icon": "active", "caption": "Gateway is ready"},
    {"code": 104, "icon": "inactive", "caption": "Gateway is switched off"},
    {"code": 201, "icon": "error", "caption": "No answer from the gateway"}
  ],
  "translations": {"de": {"Mode": "Modus", "Bus address": "Busadresse", "Password": "Passwort",
    "Test connection": "Verbindung testen", "Gateway is ready": "Gateway ist bereit"}}
})json";

// FadeTime is shown with one decimal, which suits its default of 0.5. The slider spans 0 to 100,
// and its onChange passes the slider value to DLT_SetIntensity.
const char* kLightForm = R"json({
  "elements": [
    {"type": "NumberSpinner", "name": "Address", "caption": "Address"},
    {"type": "CheckBox", "name": "Dimmable", "caption": "Dimmable"},
    {"type": "NumberSpinner", "name": "FadeTime", "caption": "Fade time (s)", "digits": 1},
    {"type": "SelectColor", "name": "Color", "caption": "Light color"}
  ],
  "actions": [
    {"type": "Button", "label": "On", "onClick": "DLT_SwitchMode($id, true);"},
    {"type": "Button", "label": "Off", "onClick": "DLT_SwitchMode($id, false);"},
    {"type": "HorizontalSlider", "name": "Intensity", "caption": "Intensity", "minimum": 0, "maximum": 100,
     "onChange": "DLT_SetIntensity($id, $Intensity);"}
  ],
  "status": [
    {"code": 102, "icon": "active", "caption": "Light is ready"},
    {"code": 104, "icon": "inactive", "caption": "Light is not configured"}
  ],
  "translations": {"de": {"Address": "Adresse", "Dimmable": "Dimmbar", "Fade time (s)": "Überblendzeit (s)",
    "Light color": "Lichtfarbe", "On": "Ein", "Off": "Aus", "Intensity": "Helligkeit"}}
})json";

// The shutter form has no status list. Its Position select offers 0, 50 and 100 and passes the
// chosen value to DSH_SetPosition.
const char* kShutterForm = R"json({
  "elements": [
    {"type": "NumberSpinner", "name": "Address", "caption": "Address"},
    {"type": "IntervalBox", "name": "RunTime", "caption": "seconds for a full run"},
    {"type": "CheckBox", "name": "Inverted", "caption": "Inverted direction"},
    {"type": "SelectVariable", "name": "WindSensor", "caption": "Wind alarm variable"}
  ],
  "actions": [
    {"type": "Button", "label": "Up", "onClick": "DSH_MoveUp($id);"},
    {"type": "Button", "label": "Stop", "onClick": "DSH_Stop($id);"},
    {"type": "Button", "label": "Down", "onClick": "DSH_MoveDown($id);"},
    {"type": "Select", "name": "Position", "caption": "Position", "options": [
      {"label": "Open", "value": 0}, {"label": "Half", "value": 50}, {"label": "Closed", "value": 100}]},
    {"type": "Button", "label": "Move to position", "onClick": "DSH_SetPosition($id, $Position);"}
  ],
  "translations": {"de": {"Up": "Auf", "Down": "Ab", "Position": "Position", "Inverted direction": "Richtung umkehren"}}
})json";

// Temperatures are entered with one decimal and the offset with two. The mode select offers 0 to 3
// with the same four names, in the same order, as the enumeration of the Mode parameter of
// DTH_SetMode.
const char* kThermostatForm = R"json({
  "elements": [
    {"type": "NumberSpinner", "name": "Address", "caption": "Address"},
    {"type": "NumberSpinner", "name": "ComfortTemperature", "caption": "Comfort temperature", "digits": 1},
    {"type": "NumberSpinner", "name": "EcoTemperature", "caption": "Eco temperature", "digits": 1},
    {"type": "NumberSpinner", "name": "Offset", "caption": "Sensor offset", "digits": 2},
    {"type": "SelectVariable", "name": "WindowContact", "caption": "Window contact"},
    {"type": "SelectScript", "name": "OnWindowOpen", "caption": "Script when a window opens"}
  ],
  "actions": [
    {"type": "Select", "name": "Mode", "caption": "Mode", "options": [
      {"label": "Off", "value": 0}, {"label": "Comfort", "value": 1}, {"label": "Eco", "value": 2},
      {"label": "Frost protection", "value": 3}]},
    {"type": "Button", "label": "Set mode", "onClick": "DTH_SetMode($id, $Mode);"}
  ],
  "status": [
    {"code": 102, "icon": "active", "caption": "Thermostat is ready"},
    {"code": 104, "icon": "inactive", "caption": "Thermostat is switched off"},
    {"code": 202, "icon": "error", "caption": "Battery of the thermostat is empty"}
  ]
})json";

// Exercises the object pickers. Each Select element's property holds an object ID with default 0,
// except Calibration, a file name that defaults to an empty string. SelectFile limits the choice
// to .csv and .txt.
const char* kSensorForm = R"json({
  "elements": [
    {"type": "NumberSpinner", "name": "Address", "caption": "Address"},
    {"type": "IntervalBox", "name": "UpdateInterval", "caption": "seconds between readings"},
    {"type": "SelectCategory", "name": "Room", "caption": "Room"},
    {"type": "SelectInstance", "name": "Heating", "caption": "Heating of the room"},
    {"type": "SelectEvent", "name": "AlarmEvent", "caption": "Alarm event"},
    {"type": "SelectMedia", "name": "Picture", "caption": "Picture"},
    {"type": "SelectLink", "name": "Shortcut", "caption": "Shortcut"},
    {"type": "SelectObject", "name": "Target", "caption": "Report to"},
    {"type": "SelectFile", "name": "Calibration", "caption": "Calibration table", "extensions": ".csv,.txt"}
  ],
  "actions": [
    {"type": "Button", "label": "Read now", "onClick": "DSN_RequestStatus($id);"}
  ]
})json";

// Factor is shown with three decimals, and its default of 1.0 is a float.
const char* kMeterForm = R"json({
  "elements": [
    {"type": "ValidationTextBox", "name": "MeterNumber", "caption": "Meter number"},
    {"type": "NumberSpinner", "name": "Factor", "caption": "Factor", "digits": 3},
    {"type": "CheckBox", "name": "Reverse", "caption": "Count backwards"}
  ],
  "actions": [
    {"type": "Button", "label": "Reset counter", "onClick": "DMT_ResetCounter($id);"}
  ]
})json";

// The Devices list has the same name as the configurator's Devices property. Under 'add', each
// column gives the value a new row starts with, for example Address 1, Type Light and Poll 60. The
// FoundDevices list in the actions comes with two fixed rows.
const char* kConfiguratorForm = R"json({
  "elements": [
    {"type": "Label", "caption": "Devices on the demo bus",
     "label": "Search finds devices; rows can also be added by hand."},
    {"type": "List", "name": "Devices", "caption": "Devices", "rowCount": 8, "add": true, "delete": true,
     "sort": {"column": "Address", "direction": "ascending"},
     "columns": [
       {"label": "Address", "name": "Address", "width": "80px", "add": 1, "edit": {"type": "NumberSpinner"}},
       {"label": "Name", "name": "Name", "width": "auto", "add": "New device", "edit": {"type": "ValidationTextBox"}},
       {"label": "Type", "name": "Type", "width": "110px", "add": "Light", "edit": {"type": "Select", "options": [
         {"label": "Light", "value": "Light"}, {"label": "Shutter", "value": "Shutter"},
         {"label": "Thermostat", "value": "Thermostat"}, {"label": "Sensor", "value": "Sensor"}]}},
       {"label": "Enabled", "name": "Enabled", "width": "70px", "add": true, "edit": {"type": "CheckBox"}},
       {"label": "Color", "name": "Color", "width": "60px", "add": -1, "edit": {"type": "SelectColor"}},
       {"label": "Poll", "name": "Poll", "width": "70px", "add": 60, "edit": {"type": "IntervalBox", "caption": "seconds"}},
       {"label": "Variable", "name": "VariableID", "width": "100px", "add": 0, "edit": {"type": "SelectVariable"}},
       {"label": "Key", "name": "Key", "width": "80px", "add": "", "edit": {"type": "PasswordTextBox"}},
       {"label": "Instance", "name": "InstanceID", "width": "80px", "add": 0, "visible": false, "save": true}
     ]}
  ],
  "actions": [
    {"type": "List", "name": "FoundDevices", "caption": "Found devices", "rowCount": 4,
     "columns": [
       {"label": "Address", "name": "Address", "width": "80px"},
       {"label": "Name", "name": "Name", "width": "auto"}
     ],
     "values": [
       {"Address": 21, "Name": "Hall motion sensor"},
       {"Address": 22, "Name": "Garage door contact"}
     ]},
    {"type": "Button", "label": "Show selected device", "onClick": "print_r($FoundDevices);"}
  ],
  "translations": {"de": {"Devices": "Geräte", "Address": "Adresse", "Type": "Typ", "Enabled": "Aktiv",
    "Found devices": "Gefundene Geräte"}}
})json";

// The two elements carry the names of the Utils Control's two properties. The button's onClick is
// a special: value instead of a script.
const char* kUtilsForm = R"json({
  "elements": [
    {"type": "CheckBox", "name": "EnableSendUsageData", "caption": "Send anonymous usage data"},
    {"type": "ValidationTextBox", "name": "LastCheckedVersion", "caption": "Last asked for version"}
  ],
  "actions": [
    {"type": "Button", "label": "Fix encoding of scripts", "onClick": "special:UtilControlFixEncoding"}
  ]
})json";

// ---- generic configuration form: every element type and action ----
const char* kConnectForm = R"json({
  "elements": [
    {"type": "Label", "caption": "Halvetra Connect", "label": "Reach this server from anywhere through the connect service."},
    {"type": "CheckBox", "name": "Active", "caption": "Connect service active"},
    {"type": "Button", "caption": "Address", "label": "Open in browser", "onClick": "special:ConnectURL"},
    {"type": "Button", "caption": "Mobile app", "label": "Show QR code", "onClick": "special:ConnectMobile"},
    {"type": "Button", "caption": "Invitation", "label": "Send by e-mail", "onClick": "special:ConnectMail"}
  ],
  "status": [
    {"code": 102, "icon": "active", "caption": "Connected to the connect service"},
    {"code": 104, "icon": "inactive", "caption": "The connect service is switched off"}
  ]
})json";

// Covers the form element types in one place. Every named element except Preset has a matching
// property in the scene table's definition. Preset is a select whose option values are lists of
// name and value pairs that set Level and Enabled together. The Curve options are floats, and the
// Mode action offers a string and an object as values.
const char* kSceneTableForm = R"json({
  "elements": [
    {"type": "Label", "caption": "Scene table", "label": "Scenes of the demo bus; the colour marks each scene's row."},
    {"type": "ValidationTextBox", "name": "Title", "caption": "Title"},
    {"type": "PasswordTextBox", "name": "Pin", "caption": "PIN"},
    {"type": "NumberSpinner", "name": "Level", "caption": "Level"},
    {"type": "NumberSpinner", "name": "Gain", "caption": "Gain", "digits": 2},
    {"type": "NumberSpinner", "name": "BusAddress", "caption": "Bus address", "hex": true},
    {"type": "IntervalBox", "name": "Refresh", "caption": "seconds between refreshes"},
    {"type": "CheckBox", "name": "Enabled", "caption": "Enabled"},
    {"type": "Select", "name": "Curve", "caption": "Curve", "options": [
      {"label": "Linear", "value": 1.0}, {"label": "Steep", "value": 2.5}, {"label": "Half", "value": 0.5}]},
    {"type": "Select", "name": "Preset", "caption": "Preset", "options": [
      {"label": "Quiet", "value": [{"name": "Level", "value": 10}, {"name": "Enabled", "value": false}]},
      {"label": "Loud", "value": [{"name": "Level", "value": 90}, {"name": "Enabled", "value": true}]}]},
    {"type": "SelectObject", "name": "Target", "caption": "Target"},
    {"type": "SelectCategory", "name": "Room", "caption": "Room"},
    {"type": "SelectInstance", "name": "Gateway", "caption": "Gateway"},
    {"type": "SelectVariable", "name": "Trigger", "caption": "Trigger"},
    {"type": "SelectScript", "name": "OnScene", "caption": "Script"},
    {"type": "SelectEvent", "name": "Timer", "caption": "Event"},
    {"type": "SelectMedia", "name": "Picture", "caption": "Picture"},
    {"type": "SelectLink", "name": "Shortcut", "caption": "Shortcut"},
    {"type": "SelectColor", "name": "Color", "caption": "Color"},
    {"type": "SelectFile", "name": "Layout", "caption": "Layout file", "extensions": ".json,.txt"},
    {"type": "List", "name": "Scenes", "caption": "Scenes", "rowCount": 5, "add": true, "delete": true,
     "sort": {"column": "Scene", "direction": "ascending"},
     "columns": [
       {"label": "Scene", "name": "Scene", "width": "120px", "add": "New scene", "edit": {"type": "ValidationTextBox"}},
       {"label": "Level", "name": "Level", "width": "70px", "add": 50, "edit": {"type": "NumberSpinner"}},
       {"label": "Fade", "name": "Fade", "width": "70px", "add": 1.5, "edit": {"type": "NumberSpinner", "digits": 1}},
       {"label": "Mode", "name": "Mode", "width": "90px", "add": 0, "edit": {"type": "Select", "options": [
         {"label": "Off", "value": 0}, {"label": "Day", "value": 1}, {"label": "Night", "value": 2}]}},
       {"label": "Color", "name": "Color", "width": "60px", "add": -1, "edit": {"type": "SelectColor"}},
       {"label": "Script", "name": "Script", "width": "auto", "add": 0, "edit": {"type": "SelectScript"}},
       {"label": "Note", "name": "Note", "width": "auto", "add": ""}
     ],
     "values": [
       {"Note": "built in", "rowColor": "#C0FFC0"},
       {"Note": "built in", "rowColor": "#FFFFC0"},
       {"Note": "from the bus", "rowColor": "#FFC0C0"}
     ]}
  ],
  "actions": [
    {"type": "ValidationTextBox", "name": "Message", "caption": "Message"},
    {"type": "NumberSpinner", "name": "Count", "caption": "Count"},
    {"type": "CheckBox", "name": "Loud", "caption": "Loud"},
    {"type": "HorizontalSlider", "name": "Volume", "caption": "Volume", "minimum": 0, "maximum": 100,
     "onChange": "echo '';"},
    {"type": "Select", "name": "Mode", "caption": "Mode", "options": [
      {"label": "Day", "value": "day"}, {"label": "Night", "value": {"quiet": true}}]},
    {"type": "SelectScript", "name": "Script", "caption": "Script"},
    {"type": "SelectColor", "name": "Tint", "caption": "Tint"},
    {"type": "SelectFile", "name": "Upload", "caption": "Upload"},
    {"type": "List", "name": "Recent", "caption": "Recent scenes", "rowCount": 3,
     "columns": [{"label": "Scene", "name": "Scene", "width": "auto"}, {"label": "When", "name": "When", "width": "120px"}],
     "values": [{"Scene": "Evening", "When": "yesterday", "rowColor": "#C0E0FF"},
                {"Scene": "Morning", "When": "today"}]},
    {"type": "Button", "label": "Echo values", "onClick": "echo json_encode([$Message, $Count, $Loud, $Volume, $Mode, $Script, $Tint, $Upload, $Recent]);"},
    {"type": "Button", "label": "Open help", "onClick": "echo 'https://help.demo.invalid/scenes';"},
    {"type": "Button", "label": "Warn", "onClick": "echo '<b>Warning:</b> Scene table is busy in - on line 3';"}
  ],
  "status": [
    {"code": 102, "icon": "active", "caption": "Scene table is ready"},
    {"code": 104, "icon": "inactive", "caption": "Scene table is switched off"}
  ],
  "translations": {"de": {"Title": "Titel", "Scenes": "Szenen", "Enabled": "Aktiv", "Scene table is ready": "Szenentabelle ist bereit"}}
})json";

} // namespace

// Fills the catalogue once: the libraries first, then each module in a fixed order. That is the
// order modules() returns and the order in which findByPrefix searches.
ModuleCatalogue::ModuleCatalogue()
{
    // Versions pack major and minor as major << 8 | minor: (6 << 8) | 3 is 1539 for 6.3, and (1 <<
    // 8) | 4 is 260 for 1.4.
    m_libraries = {
        {lib::Core, "Halvetra Core", "Halvetra", (6 << 8) | 3},
        {lib::IO, "Halvetra I/O", "Halvetra", (6 << 8) | 3},
        {lib::Demo, "Demo Devices", "Halvetra Demo", (1 << 8) | 4},
        {lib::Vistrel, "Vistrel", "Halvetra", (2 << 8) | 1},
        {lib::Misc, "Miscellaneous", "Halvetra", (1 << 8) | 0},
    };

    // Every module goes through add, which upper-cases its id so that find, which upper-cases its
    // key, matches ids given in any case.
    auto add = [this](ModuleInfo m) {
        m.id = upperGuid(m.id);
        m_modules.push_back(std::move(m));
    };
    // Core modules share this shape: type mtCore, the core library and the given properties.
    // Parents, form, functions and timers stay empty, and searchable stays false.
    auto core = [&](const char* id, const char* name, const char* prefix, std::vector<PropertyDef> props) {
        ModuleInfo m;
        m.id = id;
        m.name = name;
        m.type = mtCore;
        m.prefix = prefix;
        m.libraryID = lib::Core;
        m.properties = std::move(props);
        return m;
    };

    // ---- core modules ----
    {
        ModuleInfo m = core(modid::ArchiveControl, "Archive Control", "AC",
                            {{"Folder", "archive"}, {"RecordLimit", 10000}, {"AggregationInterval", 3600}});
        // The aggregation timer takes its interval from the AggregationInterval property with
        // scale 1, so the default of 3600 gives 3600 seconds. Per TimerDef, the fixed interval
        // applies only when no property is named.
        m.timers = {{"Aggregation", "AggregationInterval", 0, 1}};
        // Shared parameter for the functions that act on one variable. fn still puts InstanceID
        // before it, so AC_GetLoggingStatus takes InstanceID, then VariableID.
        const FunctionParam variable{"VariableID", vtInteger, {}};
        m.functions = {
            fn("AC_GetLoggingStatus", {variable}, vtBoolean),
            fn("AC_SetLoggingStatus", {variable, {"Active", vtBoolean, {}}}, vtBoolean),
            fn("AC_GetGraphStatus", {variable}, vtBoolean),
            fn("AC_SetGraphStatus", {variable, {"Active", vtBoolean, {}}}, vtBoolean),
            fn("AC_GetAggregationType", {variable}, vtInteger),
            fn("AC_SetAggregationType", {variable, {"AggregationType", vtInteger, {"Default", "Counter"}}},
               vtBoolean),
            fn("AC_GetLoggedValues",
               {variable, {"StartTime", vtInteger, {}}, {"EndTime", vtInteger, {}}, {"Limit", vtInteger, {}}},
               vtArray),
            fn("AC_DeleteVariableData", {variable, {"StartTime", vtInteger, {}}, {"EndTime", vtInteger, {}}},
               vtInteger),
            fn("AC_ChangeVariableID", {{"OldVariableID", vtInteger, {}}, {"NewVariableID", vtInteger, {}}},
               vtBoolean),
            fn("AC_GetAggregationVariables", {{"CalculateStatistics", vtBoolean, {}}}, vtArray),
            fn("AC_ReAggregateVariable", {variable}, vtBoolean),
        };
        add(std::move(m));
    }
    {
        ModuleInfo m = core(modid::UtilsControl, "Utils Control", "UC",
                            {{"EnableSendUsageData", false}, {"LastCheckedVersion", ""}});
        // json::parse throws on malformed form text, and that exception leaves this constructor,
        // so every form literal must be valid JSON.
        m.form = json::parse(kUtilsForm);
        m.functions = {
            fn("UC_DuplicateObject",
               {{"ObjectID", vtInteger, {}}, {"ParentID", vtInteger, {}}, {"Recursive", vtBoolean, {}}},
               vtInteger),
            fn("UC_FindReferences", {{"ObjectID", vtInteger, {}}}, vtArray),
            fn("UC_FindInFiles", {{"ScriptIDs", vtArray, {}}, {"SearchText", vtString, {}}}, vtArray),
            fn("UC_ReplaceInFiles",
               {{"ScriptIDs", vtArray, {}}, {"SearchText", vtString, {}}, {"ReplaceText", vtString, {}}},
               vtArray),
            fn("UC_RenameScript", {{"ScriptID", vtInteger, {}}, {"FileName", vtString, {}}}, vtBoolean),
            fn("UC_SendUsageData", {}, vtBoolean),
        };
        add(std::move(m));
    }
    {
        // Skin Control has a single property, DefaultSkin, which defaults to an empty string, and
        // no form.
        ModuleInfo m = core(modid::SkinControl, "Skin Control", "SC", {{"DefaultSkin", ""}});
        m.functions = {
            fn("SC_GetSkinList", {}, vtArray),
            fn("SC_GetSkin", {{"SkinName", vtString, {}}}, vtVariant),
            fn("SC_GetSkinIconContent", {{"SkinName", vtString, {}}, {"IconName", vtString, {}}}, vtString),
            // Skin repositories
            fn("SC_CreateSkin", {{"SkinURL", vtString, {}}}, vtBoolean),
            fn("SC_GetSkinRepositoryInfo", {{"SkinName", vtString, {}}}, vtVariant),
            fn("SC_UpdateSkin", {{"SkinName", vtString, {}}}, vtBoolean),
            fn("SC_DeleteSkin", {{"SkinName", vtString, {}}}, vtBoolean),
        };
        add(std::move(m));
    }
    // Devices defaults to the string "[]": JSON text held in a string rather than an array. Hooks,
    // StatusEvents, ClientIDs and the configurator's Devices do the same.
    add(core(modid::NotificationControl, "Notification Control", "NC",
             {{"Devices", "[]"}, {"DefaultSound", "alarm"}}));
    {
        // Most Module Control functions take the shared ModuleName parameter. MC_GetModuleList
        // takes only InstanceID, and MC_CreateModule takes a URL string instead.
        ModuleInfo m = core(modid::ModuleControl, "Module Control", "MC", {{"AutoUpdate", false}});
        const FunctionParam name{"ModuleName", vtString, {}};
        m.functions = {
            fn("MC_GetModuleList", {}, vtArray),
            fn("MC_GetModuleRepositoryInfo", {name}, vtVariant),
            fn("MC_IsModuleValid", {name}, vtBoolean),
            fn("MC_CreateModule", {{"ModuleURL", vtString, {}}}, vtBoolean),
            fn("MC_IsModuleUpdateAvailable", {name}, vtBoolean),
            fn("MC_GetModuleRepositoryRemoteBranchList", {name}, vtArray),
            fn("MC_UpdateModuleRepositoryBranch", {name, {"ModuleBranch", vtString, {}}}, vtBoolean),
            fn("MC_IsModuleClean", {name}, vtBoolean),
            fn("MC_RevertModule", {name}, vtBoolean),
            fn("MC_UpdateModule", {name}, vtBoolean),
            fn("MC_DeleteModule", {name}, vtBoolean),
        };
        add(std::move(m));
    }
    add(core(modid::WebHookControl, "WebHook Control", "WC", {{"Hooks", "[]"}}));
    add(core(modid::EventControl, "Event Control", "EC",
             {{"StartupScript", 0}, {"ShutdownScript", 0}, {"WatchdogScript", 0}, {"StatusEvents", "[]"}}));
    // Its prefix, OAUTH, has five letters. Prefixes are compared whole, so findByPrefix needs the
    // full text.
    add(core(modid::WebOAuthControl, "WebOAuth Control", "OAUTH", {{"ClientIDs", "[]"}}));

    // ---- I/O ----
    {
        // I/O modules are built field by field: type mtIO, the I/O library, no parents and no
        // vendor.
        ModuleInfo m;
        m.id = modid::SerialPort;
        m.name = "Serial Port";
        m.type = mtIO;
        m.prefix = "SPRT";
        m.libraryID = lib::IO;
        // DataBits, Parity and StopBits have no form element of their own. The form's Framing
        // select sets all three at once, and their defaults of 8, None and 1 equal its 8N1 option.
        m.properties = {{"Port", "/dev/ttyUSB0"}, {"BaudRate", 9600}, {"DataBits", 8},
                        {"Parity", "None"},       {"StopBits", 1},    {"Open", false}};
        m.form = json::parse(kSerialForm);
        // SPRT_SendText is the function the serial form's Send button calls.
        m.functions = {fn("SPRT_SendText", {{"Text", vtString, {}}}, vtBoolean)};
        add(std::move(m));
    }
    {
        ModuleInfo m;
        m.id = modid::ClientSocket;
        m.name = "Client Socket";
        m.type = mtIO;
        m.prefix = "CSCK";
        m.libraryID = lib::IO;
        m.properties = {{"Host", ""}, {"Port", 0}, {"ReconnectInterval", 30}, {"Open", false}};
        m.form = json::parse(kSocketForm);
        m.functions = {fn("CSCK_SendText", {{"Text", vtString, {}}}, vtBoolean)};
        // The reconnect timer reads ReconnectInterval, which defaults to 30 seconds.
        m.timers = {{"Reconnect", "ReconnectInterval", 0, 1}};
        add(std::move(m));
    }

    // ---- splitter ----
    {
        // The gateway is the only splitter. It may sit under either I/O module and is itself the
        // parent of the demo devices and the demo configurator.
        ModuleInfo m;
        m.id = modid::DemoGateway;
        m.name = "Demo Gateway";
        m.type = mtSplitter;
        // Function names start with the module's prefix and an underscore, as DGW_Ping does here;
        // findByPrefix looks modules up by that prefix.
        m.prefix = "DGW";
        m.vendor = "Demo Devices";
        m.libraryID = lib::Demo;
        m.parents = {modid::SerialPort, modid::ClientSocket};
        m.properties = {{"GatewayMode", 0}, {"Address", 0x1F}, {"Password", ""}, {"PollInterval", 60}};
        m.form = json::parse(kGatewayForm);
        // The gateway asks its parent for a baud rate of 19200, while the serial port's own
        // default is 9600.
        m.configurationForParent = {{"BaudRate", 19200}};
        m.functions = {fn("DGW_Ping", {}, vtBoolean)};
        m.timers = {{"Poll", "PollInterval", 0, 1}};
        add(std::move(m));
    }

    // ---- devices ----
    auto device = [&](const char* id, const char* name, const char* prefix) {
        // Device modules default to the demo library and vendor, type mtDevice and the gateway as
        // their only parent. Properties, status variables, form and functions are set per device.
        ModuleInfo m;
        m.id = id;
        m.name = name;
        m.type = mtDevice;
        m.prefix = prefix;
        m.vendor = "Demo Devices";
        m.libraryID = lib::Demo;
        m.parents = {modid::DemoGateway};
        return m;
    };
    {
        ModuleInfo m = device(modid::DemoLight, "Demo Light", "DLT");
        // The aliases include the module's own name, Demo Light.
        m.aliases = {"Demo Light", "Demo Dimmer", "Demo Switch"};
        m.properties = {{"Address", 1}, {"Dimmable", true}, {"FadeTime", 0.5}, {"Color", -1}};
        // Status variables are given as ident, name, type, profile, initial value and whether the
        // module acts on writes. STATE starts false and INTENSITY at 0, and both accept writes.
        m.statusVariables = {{"STATE", "Status", vtBoolean, "~Switch", false, true},
                             {"INTENSITY", "Intensity", vtInteger, "~Intensity.100", 0, true}};
        m.form = json::parse(kLightForm);
        // These two functions are the ones the light form's buttons and slider call.
        m.functions = {fn("DLT_SwitchMode", {{"Status", vtBoolean, {}}}, vtBoolean),
                       fn("DLT_SetIntensity", {{"Intensity", vtInteger, {}}}, vtBoolean)};
        add(std::move(m));
    }
    {
        ModuleInfo m = device(modid::DemoShutter, "Demo Shutter", "DSH");
        m.properties = {{"Address", 1}, {"RunTime", 30}, {"Inverted", false}, {"WindSensor", 0}};
        // POSITION and CONTROL are integers with initial values 0 and 2, and both accept writes.
        m.statusVariables = {{"POSITION", "Position", vtInteger, "~Shutter", 0, true},
                             {"CONTROL", "Control", vtInteger, "~ShutterMoveStop", 2, true}};
        m.form = json::parse(kShutterForm);
        // The three movement functions take only the instance; DSH_SetPosition adds an integer
        // position.
        m.functions = {fn("DSH_MoveUp", {}, vtBoolean), fn("DSH_MoveDown", {}, vtBoolean),
                       fn("DSH_Stop", {}, vtBoolean),
                       fn("DSH_SetPosition", {{"Position", vtInteger, {}}}, vtBoolean)};
        add(std::move(m));
    }
    {
        ModuleInfo m = device(modid::DemoThermostat, "Demo Thermostat", "DTH");
        m.aliases = {"Demo Thermostat", "Demo Radiator Valve"};
        // Temperatures are written as doubles (21.0, 17.5, 0.0), so their json defaults are
        // floats, matching the decimals the form shows.
        m.properties = {{"Address", 1},  {"ComfortTemperature", 21.0}, {"EcoTemperature", 17.5},
                        {"Offset", 0.0}, {"WindowContact", 0},         {"OnWindowOpen", 0}};
        // Only SETPOINT and MODE act on writes; TEMPERATURE and VALVE do not. MODE starts at 1,
        // which is Comfort both in the enumeration of DTH_SetMode and in the form's select.
        m.statusVariables = {{"TEMPERATURE", "Temperature", vtFloat, "~Temperature", 20.0, false},
                             {"SETPOINT", "Setpoint", vtFloat, "~Temperature.Room", 21.0, true},
                             {"VALVE", "Valve", vtInteger, "~Intensity.100", 0, false},
                             {"MODE", "Mode", vtInteger, "~HeatingMode", 1, true}};
        m.form = json::parse(kThermostatForm);
        // DTH_SetSetpoint has no control in the form, which calls only DTH_SetMode.
        m.functions = {fn("DTH_SetSetpoint", {{"Temperature", vtFloat, {}}}, vtBoolean),
                       fn("DTH_SetMode", {{"Mode", vtInteger, {"Off", "Comfort", "Eco", "Frost protection"}}},
                          vtBoolean)};
        add(std::move(m));
    }
    {
        ModuleInfo m = device(modid::DemoSensor, "Demo Sensor", "DSN");
        m.aliases = {"Demo Climate Sensor", "Demo Window Sensor"};
        // Most sensor properties hold object IDs picked in the form and start at 0. Calibration is
        // a file name and starts empty.
        m.properties = {{"Address", 1},  {"UpdateInterval", 300}, {"Room", 0},
                        {"Heating", 0},  {"AlarmEvent", 0},       {"Picture", 0},
                        {"Shortcut", 0}, {"Target", 0},           {"Calibration", ""}};
        // None of the sensor's four variables act on writes. LASTSEEN is an integer timestamp that
        // starts at 0.
        m.statusVariables = {{"TEMPERATURE", "Temperature", vtFloat, "~Temperature", 20.0, false},
                             {"HUMIDITY", "Humidity", vtFloat, "~Humidity.F", 45.0, false},
                             {"BATTERY", "Battery", vtBoolean, "~Battery", false, false},
                             {"LASTSEEN", "Last seen", vtInteger, "~UnixTimestamp", 0, false}};
        m.form = json::parse(kSensorForm);
        m.functions = {fn("DSN_RequestStatus", {}, vtBoolean)};
        // The update timer reads UpdateInterval, which defaults to 300 seconds.
        m.timers = {{"Update", "UpdateInterval", 0, 1}};
        add(std::move(m));
    }
    {
        ModuleInfo m = device(modid::DemoMeter, "Demo Meter", "DMT");
        // The meter has properties, variables, a form and a function, but no aliases and no timer.
        m.properties = {{"MeterNumber", ""}, {"Factor", 1.0}, {"Reverse", false}};
        m.statusVariables = {{"POWER", "Power", vtFloat, "~Watt.3680", 0.0, false},
                             {"ENERGY", "Energy", vtFloat, "~Electricity", 0.0, false}};
        m.form = json::parse(kMeterForm);
        m.functions = {fn("DMT_ResetCounter", {}, vtBoolean)};
        add(std::move(m));
    }
    {
        // Dummy Module and Media Player have only an id, a name, a type and a library. With no
        // prefix, findByPrefix never returns them, and they have no parents, properties or form.
        ModuleInfo m;
        m.id = modid::DummyModule;
        m.name = "Dummy Module";
        m.type = mtDevice;
        m.libraryID = lib::Misc;
        add(std::move(m));
    }
    {
        ModuleInfo m;
        m.id = modid::MediaPlayer;
        m.name = "Media Player";
        m.type = mtDevice;
        m.libraryID = lib::Misc;
        add(std::move(m));
    }

    // ---- configurators ----
    {
        // The Vistrel configurator has properties but no parents and no functions, and its form
        // stays the empty object.
        ModuleInfo m;
        m.id = modid::VistrelConfigurator;
        m.name = "Vistrel Configurator";
        m.type = mtConfigurator;
        m.prefix = "VC";
        m.libraryID = lib::Vistrel;
        m.properties = {{"MobileID", -1}, {"Password", ""}, {"Theme", "light"}, {"StartCategory", 0}};
        add(std::move(m));
    }
    {
        // The only searchable module. It may sit under the gateway. Its Devices property starts as
        // the string "[]", and the form's Devices list has the same name.
        ModuleInfo m;
        m.id = modid::DemoConfigurator;
        m.name = "Demo Configurator";
        m.type = mtConfigurator;
        m.prefix = "DCFG";
        m.vendor = "Demo Devices";
        m.libraryID = lib::Demo;
        m.parents = {modid::DemoGateway};
        m.searchable = true;
        m.properties = {{"Devices", "[]"}};
        m.form = json::parse(kConfiguratorForm);
        add(std::move(m));
    }
    // ---- generic configuration form: the connect control and the scene table ----
    {
        // Built with the core helper, so it is a core module in the core library even though it
        // stands next to the scene table. CC_GetURL returns a string.
        ModuleInfo m = core(modid::ConnectControl, "Connect Control", "CC",
                            {{"Active", true}, {"URL", "https://demo-home.connect.invalid"}});
        m.form = json::parse(kConnectForm);
        m.functions = {fn("CC_GetURL", {}, vtString)};
        add(std::move(m));
    }
    {
        // A device with no parents and no functions. Its prefix, DST, is set, though no DST
        // function is defined.
        ModuleInfo m;
        m.id = modid::DemoSceneTable;
        m.name = "Demo Scene Table";
        m.type = mtDevice;
        m.prefix = "DST";
        m.vendor = "Demo Devices";
        m.libraryID = lib::Demo;
        // One property per named form element. Curve 1.0 equals the form's Linear option, and
        // BusAddress 0x2A is stored as 42 and shown in hex. Scenes is a string holding a JSON
        // array of two rows, whose keys are the list's column names apart from Note.
        m.properties = {
            {"Title", "Scenes"},
            {"Pin", ""},
            {"Level", 40},
            {"Gain", 1.25},
            {"BusAddress", 0x2A},
            {"Refresh", 30},
            {"Enabled", true},
            {"Curve", 1.0},
            {"Target", 0},
            {"Room", 0},
            {"Gateway", 0},
            {"Trigger", 0},
            {"OnScene", 0},
            {"Timer", 0},
            {"Picture", 0},
            {"Shortcut", 0},
            {"Color", 0x3366CC},
            {"Layout", ""},
            {"Scenes",
             R"([{"Scene":"Morning","Level":70,"Fade":2.0,"Mode":1,"Color":16766720,"Script":0},{"Scene":"Evening","Level":30,"Fade":5.0,"Mode":2,"Color":-1,"Script":0}])"}};
        m.form = json::parse(kSceneTableForm);
        add(std::move(m));
    }
}

} // namespace demo
