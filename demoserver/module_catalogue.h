// The modules the demo server offers: core modules, demo I/O, splitter,
// device and configurator modules, with their properties, status variables,
// form descriptions, functions and which modules may serve as their parent.
#pragma once

#include "demoserver/demo_objects.h"

#include <string>
#include <vector>

namespace demo {

struct PropertyDef
{
    std::string name;
    json defaultValue;
};

struct StatusVariableDef
{
    std::string ident;
    std::string name;
    int varType = vtBoolean;
    std::string profile;
    json initial;
    bool hasAction = false; // the module can act on writes from the dashboard
};

struct FunctionParam
{
    std::string name;
    int type = vtInteger;
    std::vector<std::string> enumeration;
};

struct FunctionDef
{
    std::string name;
    std::vector<FunctionParam> params;
    int resultType = vtBoolean;
};

struct TimerDef
{
    std::string name;
    std::string intervalProperty; // property giving the interval; empty = fixed
    int fixedInterval = 0;        // seconds
    int intervalScale = 1;        // property value * scale = seconds
};

struct ModuleInfo
{
    std::string id; // GUID in braces, upper case
    std::string name;
    int type = mtCore;
    std::string prefix;
    std::string vendor;
    std::vector<std::string> aliases;
    std::string libraryID;
    std::vector<std::string> parents; // modules that may serve as parent
    std::vector<PropertyDef> properties;
    std::vector<StatusVariableDef> statusVariables;
    json form = json::object();                   // form description; {} = none
    json configurationForParent = json::object(); // what a child dictates to its parent
    bool searchable = false;
    std::vector<FunctionDef> functions;
    std::vector<TimerDef> timers;

    const PropertyDef* property(const std::string& name) const;
};

struct LibraryInfo
{
    std::string id;
    std::string name;
    std::string author;
    int version = 0; // major << 8 | minor
};

// Well-known module identifiers.
namespace modid {
inline constexpr const char* ArchiveControl = "{43192F0B-135B-4CE7-A0A7-1475603F3060}";
inline constexpr const char* UtilsControl = "{B69010EA-96D5-46DF-B885-24821B8C8DBD}";
inline constexpr const char* SkinControl = "{E8C1043A-E2C2-4CC8-88DC-CBF02D45E15E}";
inline constexpr const char* NotificationControl = "{D4B231D6-8141-4B9E-9B32-82DA3AEEAB78}";
inline constexpr const char* VistrelConfigurator = "{3565B1F2-8F7B-4311-A4B6-1BF1D868F39E}";
inline constexpr const char* ModuleControl = "{7C3A6B52-0E4D-4F1B-9A28-5D61E0C2B8F4}";
inline constexpr const char* WebHookControl = "{2F8E4D19-6A3B-4C70-8E15-B94D7A20C6E3}";
inline constexpr const char* EventControl = "{9B5D2E71-3C8A-4F62-A0D4-1E7B6C9F3A58}";
inline constexpr const char* WebOAuthControl = "{E4A71C3D-58B2-4096-BD1F-6C2A9E8D07B5}";
inline constexpr const char* DummyModule = "{485D0419-BE97-4548-AA9C-C083EB82E61E}";
inline constexpr const char* MediaPlayer = "{5EA439B8-FB5C-4B81-AA35-1D14F4EA9821}";
inline constexpr const char* SerialPort = "{6D0A3B8E-2F41-4C9D-8E57-A1B3C5D7E902}";
inline constexpr const char* ClientSocket = "{3E9F1A6C-7B2D-4E08-95A4-C8D1F0B2E637}";
inline constexpr const char* DemoGateway = "{A81C5E2F-9D46-4B3A-B7E0-2F5C8D1A6E49}";
inline constexpr const char* DemoLight = "{C4E2A9D7-1B58-4F3E-8A06-D9B7E1C3F528}";
inline constexpr const char* DemoShutter = "{5B9E3C1A-8F27-4D64-A3E5-7C0B2D8F1E96}";
inline constexpr const char* DemoThermostat = "{F2D8B4A6-3E91-4C57-9B0D-E6A1C8F4B273}";
inline constexpr const char* DemoSensor = "{8A6F0D3B-C5E2-4197-B8A4-3D9E7F1C6B05}";
inline constexpr const char* DemoMeter = "{1D7B4E9A-6C32-4F85-A0E1-B5F3D8C2A947}";
inline constexpr const char* DemoConfigurator = "{E9C3F7B1-4A6D-4E28-9F5B-0C8A2D6E3B71}";
// Generic configuration form: the connect control and a device whose form
// shows every element type.
inline constexpr const char* ConnectControl = "{9E1D4B7A-2C5F-4A83-B6E0-7D3F1C8A5B24}";
inline constexpr const char* DemoSceneTable = "{6C2E8A1F-4D9B-4F37-A5C0-E8B3D7F2A916}";
} // namespace modid

class ModuleCatalogue
{
public:
    ModuleCatalogue();

    const std::vector<ModuleInfo>& modules() const { return m_modules; }
    const std::vector<LibraryInfo>& libraries() const { return m_libraries; }
    // Case-insensitive lookup by GUID; nullptr when unknown.
    const ModuleInfo* find(const std::string& moduleID) const;
    // The same, failing with a clear message when unknown.
    const ModuleInfo& get(const std::string& moduleID) const;
    // The module whose functions carry this prefix (nullptr when none).
    const ModuleInfo* findByPrefix(const std::string& prefix) const;

private:
    std::vector<ModuleInfo> m_modules;
    std::vector<LibraryInfo> m_libraries;
};

std::string upperGuid(const std::string& id);

} // namespace demo
