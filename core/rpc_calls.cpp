/*
 * Client-side calls into the server's remote methods, plus three helpers that turn a JSON result
 * into a bool, an int or a text. Each call function passes its arguments to hvt::CallTyped in the
 * order of its own parameters, with the server method's name first, and the template argument
 * picks the C++ type of the result. None of the functions keeps state or checks its arguments, so
 * each can be called on its own. The Create calls return an int, and the Set, Get and Delete calls
 * of the same kind take int IDs.
 */
#include "core/rpc_calls.h"

#include <cmath>
#include <limits>

// Booleans count as themselves and numbers as true when non-zero. Strings, null, arrays and
// objects are all false, so a result given as the text "true" reads as false.
bool RPCResultToBool(const nlohmann::json& result)
{
    if (result.is_boolean())
        return result.get<bool>();
    // is_number_integer also holds for unsigned JSON numbers, so this branch takes them too.
    // Reading one as int64_t keeps any non-zero value non-zero, so the answer is the same.
    if (result.is_number_integer())
        return result.get<std::int64_t>() != 0;
    if (result.is_number_unsigned())
        return result.get<std::uint64_t>() != 0;
    // A float such as 0.5 counts as true; only 0.0 or -0.0 is false.
    if (result.is_number_float())
        return result.get<double>() != 0.0;
    return false;
}

// Out-of-range values clamp to the nearest bound instead of wrapping: 5000000000 gives 2147483647
// and -5000000000 gives -2147483648.
int RPCResultToInt(const nlohmann::json& result)
{
    constexpr auto kMin = std::numeric_limits<int>::min();
    constexpr auto kMax = std::numeric_limits<int>::max();
    // Unsigned is tested first because is_number_integer is also true for unsigned numbers. A
    // value above the int64 range read through get<int64_t> would turn negative and clamp to kMin
    // instead of kMax.
    if (result.is_number_unsigned()) {
        const std::uint64_t v = result.get<std::uint64_t>();
        return v > std::uint64_t(kMax) ? kMax : int(v);
    }
    if (result.is_number_integer()) {
        const std::int64_t v = result.get<std::int64_t>();
        // The comparison happens in 64 bits before the cast, so int(v) only ever sees a value that
        // fits.
        return v < kMin ? kMin : v > kMax ? kMax : int(v);
    }
    if (result.is_number_float()) {
        const double v = result.get<double>();
        // NaN fails every comparison below and would reach int(v), which is undefined for it, so 0
        // is returned first.
        if (std::isnan(v))
            return 0;
        // At or beyond a bound the bound is returned, which also covers both infinities. Inside
        // the range, int(v) truncates toward zero, so 2.9 gives 2 and -2.9 gives -2.
        return v <= double(kMin) ? kMin : v >= double(kMax) ? kMax : int(v);
    }
    // true reads as 1 and false as 0. Strings, null, arrays and objects give 0, the same as a real
    // zero result.
    if (result.is_boolean())
        return result.get<bool>() ? 1 : 0;
    return 0;
}

QString RPCResultToText(const nlohmann::json& result)
{
    // A JSON string comes back as its content without quotes. get_ref reads it in place rather
    // than copying it out first.
    if (result.is_string())
        return QString::fromStdString(result.get_ref<const std::string&>());
    // null becomes an empty QString, so an absent result and an empty string read the same.
    if (result.is_null())
        return QString();
    // Any other value comes back as its compact JSON text: the number 42 as "42", true as "true",
    // and an array as "[1,2]".
    return QString::fromStdString(result.dump());
}

nlohmann::json HVT_GetFunctionList(int instanceID)
{
    // The result stays raw JSON, so the caller walks its structure itself.
    return hvt::CallTyped<nlohmann::json>("HVT_GetFunctionList", instanceID);
}

QString HVT_GetSnapshot()
{
    return hvt::CallTyped<QString>("HVT_GetSnapshot");
}

nlohmann::json HVT_GetSnapshotChanges(quint32 position)
{
    return hvt::CallTyped<nlohmann::json>("HVT_GetSnapshotChanges", position);
}

// The option is named by text. Setting returns success as bool, while HVT_GetOption below reads
// the value back as int.
bool HVT_SetOption(const QString& option, int value)
{
    return hvt::CallTyped<bool>("HVT_SetOption", option, value);
}

int HVT_GetOption(const QString& option)
{
    return hvt::CallTyped<int>("HVT_GetOption", option);
}

bool HVT_CreateVariableProfile(const QString& profileName, int profileType)
{
    // profileType is an int code passed through unchanged. The name given here is the one the
    // other variable-profile calls and HVT_DeleteVariableProfile take.
    return hvt::CallTyped<bool>("HVT_CreateVariableProfile", profileName, profileType);
}

bool HVT_DeleteVariableProfile(const QString& profileName)
{
    return hvt::CallTyped<bool>("HVT_DeleteVariableProfile", profileName);
}

bool HVT_SetVariableProfileText(const QString& profileName, const QString& prefix, const QString& suffix)
{
    return hvt::CallTyped<bool>("HVT_SetVariableProfileText", profileName, prefix, suffix);
}

bool HVT_SetVariableProfileValues(const QString& profileName, double minValue, double maxValue,
                                  double stepSize)
{
    // Three doubles go in this order: minimum, maximum, step. All have the same type, so swapping
    // two at a call site compiles without warning.
    return hvt::CallTyped<bool>("HVT_SetVariableProfileValues", profileName, minValue, maxValue, stepSize);
}

bool HVT_SetVariableProfileDigits(const QString& profileName, int digits)
{
    return hvt::CallTyped<bool>("HVT_SetVariableProfileDigits", profileName, digits);
}

bool HVT_SetVariableProfileIcon(const QString& profileName, const QString& icon)
{
    return hvt::CallTyped<bool>("HVT_SetVariableProfileIcon", profileName, icon);
}

bool HVT_SetVariableProfileAssociation(const QString& profileName, double value, const QString& name,
                                       const QString& icon, int color)
{
    // value is sent as a double; name and icon follow as text, then color as int.
    return hvt::CallTyped<bool>("HVT_SetVariableProfileAssociation", profileName, value, name, icon, color);
}

bool HVT_SetParent(int id, int parentID)
{
    // The object's ID comes first and the new parent's ID second. Both are ints, so the compiler
    // does not check their order at the call site.
    return hvt::CallTyped<bool>("HVT_SetParent", id, parentID);
}

bool HVT_SetName(int id, const QString& name)
{
    return hvt::CallTyped<bool>("HVT_SetName", id, name);
}

bool HVT_SetInfo(int id, const QString& info)
{
    return hvt::CallTyped<bool>("HVT_SetInfo", id, info);
}

bool HVT_SetIcon(int id, const QString& icon)
{
    return hvt::CallTyped<bool>("HVT_SetIcon", id, icon);
}

bool HVT_SetPosition(int id, int position)
{
    return hvt::CallTyped<bool>("HVT_SetPosition", id, position);
}

bool HVT_SetHidden(int id, bool hidden)
{
    // The flag keeps its C++ bool type when passed on, as in HVT_SetDisabled below.
    return hvt::CallTyped<bool>("HVT_SetHidden", id, hidden);
}

bool HVT_SetDisabled(int id, bool disabled)
{
    return hvt::CallTyped<bool>("HVT_SetDisabled", id, disabled);
}

int HVT_CreateCategory()
{
    // Takes no arguments; the server's answer is returned as int.
    return hvt::CallTyped<int>("HVT_CreateCategory");
}

bool HVT_DeleteCategory(int categoryID)
{
    return hvt::CallTyped<bool>("HVT_DeleteCategory", categoryID);
}

int HVT_GetCategoryIDByName(const QString& name, int parentID)
{
    return hvt::CallTyped<int>("HVT_GetCategoryIDByName", name, parentID);
}

int HVT_CreateInstance(const QString& moduleID)
{
    // The module is named by a text ID, unlike the int IDs of instances.
    return hvt::CallTyped<int>("HVT_CreateInstance", moduleID);
}

bool HVT_DeleteInstance(int instanceID)
{
    return hvt::CallTyped<bool>("HVT_DeleteInstance", instanceID);
}

nlohmann::json HVT_GetInstance(int instanceID)
{
    return hvt::CallTyped<nlohmann::json>("HVT_GetInstance", instanceID);
}

nlohmann::json HVT_GetInstanceListByModuleID(const QString& moduleID)
{
    // The list comes back as raw JSON rather than as a container.
    return hvt::CallTyped<nlohmann::json>("HVT_GetInstanceListByModuleID", moduleID);
}

bool HVT_IsInstanceCompatible(int instanceID, int parentID)
{
    return hvt::CallTyped<bool>("HVT_IsInstanceCompatible", instanceID, parentID);
}

int HVT_CreateEvent(int eventType)
{
    return hvt::CallTyped<int>("HVT_CreateEvent", eventType);
}

bool HVT_DeleteEvent(int eventID)
{
    return hvt::CallTyped<bool>("HVT_DeleteEvent", eventID);
}

bool HVT_SetEventActive(int eventID, bool active)
{
    return hvt::CallTyped<bool>("HVT_SetEventActive", eventID, active);
}

bool HVT_SetEventScript(int eventID, const QString& scriptText)
{
    return hvt::CallTyped<bool>("HVT_SetEventScript", eventID, scriptText);
}

bool HVT_SetEventTrigger(int eventID, int triggerType, int triggerVariableID)
{
    return hvt::CallTyped<bool>("HVT_SetEventTrigger", eventID, triggerType, triggerVariableID);
}

bool HVT_SetEventTriggerValue(int eventID, const nlohmann::json& value)
{
    // The trigger value is forwarded as JSON, so one function serves booleans, numbers and texts
    // alike.
    return hvt::CallTyped<bool>("HVT_SetEventTriggerValue", eventID, value);
}

bool HVT_SetEventTriggerSubsequentExecution(int eventID, bool flag)
{
    return hvt::CallTyped<bool>("HVT_SetEventTriggerSubsequentExecution", eventID, flag);
}

bool HVT_SetEventCyclic(int eventID, int dateType, int dateValue, int dateDay, int dateDayValue, int timeType,
                        int timeValue)
{
    // Six int settings follow the event ID in a fixed order. A swapped pair still compiles, so
    // call sites must keep this order.
    return hvt::CallTyped<bool>("HVT_SetEventCyclic", eventID, dateType, dateValue, dateDay, dateDayValue,
                                timeType, timeValue);
}

bool HVT_SetEventCyclicDateFrom(int eventID, int day, int month, int year)
{
    // Day, month and year go in that order, the same as in HVT_SetEventCyclicDateTo below.
    return hvt::CallTyped<bool>("HVT_SetEventCyclicDateFrom", eventID, day, month, year);
}

bool HVT_SetEventCyclicDateTo(int eventID, int day, int month, int year)
{
    return hvt::CallTyped<bool>("HVT_SetEventCyclicDateTo", eventID, day, month, year);
}

bool HVT_SetEventCyclicTimeFrom(int eventID, int hour, int minute, int second)
{
    // Hour, minute and second go in that order, the same as in HVT_SetEventCyclicTimeTo below.
    return hvt::CallTyped<bool>("HVT_SetEventCyclicTimeFrom", eventID, hour, minute, second);
}

bool HVT_SetEventCyclicTimeTo(int eventID, int hour, int minute, int second)
{
    return hvt::CallTyped<bool>("HVT_SetEventCyclicTimeTo", eventID, hour, minute, second);
}

int HVT_CreateScript(int scriptType)
{
    return hvt::CallTyped<int>("HVT_CreateScript", scriptType);
}

bool HVT_DeleteScript(int scriptID, bool flag)
{
    // The bool flag is passed on unchanged; HVT_DeleteMedia takes its flag the same way.
    return hvt::CallTyped<bool>("HVT_DeleteScript", scriptID, flag);
}

int HVT_GetScriptIDByFile(const QString& fileName)
{
    return hvt::CallTyped<int>("HVT_GetScriptIDByFile", fileName);
}

bool HVT_SetScriptContent(int scriptID, const QString& content)
{
    return hvt::CallTyped<bool>("HVT_SetScriptContent", scriptID, content);
}

int HVT_CreateVariable(int variableType)
{
    // variableType is an int code passed through; the server's answer is returned as int.
    return hvt::CallTyped<int>("HVT_CreateVariable", variableType);
}

bool HVT_DeleteVariable(int variableID)
{
    return hvt::CallTyped<bool>("HVT_DeleteVariable", variableID);
}

bool HVT_SetVariableCustomProfile(int variableID, const QString& profileName)
{
    return hvt::CallTyped<bool>("HVT_SetVariableCustomProfile", variableID, profileName);
}

bool HVT_SetVariableCustomAction(int variableID, int actionID)
{
    return hvt::CallTyped<bool>("HVT_SetVariableCustomAction", variableID, actionID);
}

int HVT_CreateMedia(int mediaType)
{
    return hvt::CallTyped<int>("HVT_CreateMedia", mediaType);
}

bool HVT_DeleteMedia(int mediaID, bool flag)
{
    return hvt::CallTyped<bool>("HVT_DeleteMedia", mediaID, flag);
}

bool HVT_SetMediaFile(int mediaID, const QString& fileName, bool flag)
{
    return hvt::CallTyped<bool>("HVT_SetMediaFile", mediaID, fileName, flag);
}

bool HVT_SetMediaContent(int mediaID, const QString& content)
{
    return hvt::CallTyped<bool>("HVT_SetMediaContent", mediaID, content);
}

int HVT_CreateLink()
{
    return hvt::CallTyped<int>("HVT_CreateLink");
}

bool HVT_DeleteLink(int linkID)
{
    return hvt::CallTyped<bool>("HVT_DeleteLink", linkID);
}

bool HVT_SetLinkTargetID(int linkID, int targetID)
{
    return hvt::CallTyped<bool>("HVT_SetLinkTargetID", linkID, targetID);
}

bool HVT_ConnectInstance(int instanceID, int parentID)
{
    return hvt::CallTyped<bool>("HVT_ConnectInstance", instanceID, parentID);
}

bool HVT_DisconnectInstance(int instanceID)
{
    return hvt::CallTyped<bool>("HVT_DisconnectInstance", instanceID);
}

nlohmann::json HVT_GetCompatibleModules(const QString& moduleID)
{
    return hvt::CallTyped<nlohmann::json>("HVT_GetCompatibleModules", moduleID);
}

bool HVT_SetProperty(int instanceID, const QString& propertyName, const nlohmann::json& value)
{
    // The property name is text and the value is JSON, so any JSON type can be set.
    // HVT_GetProperty also returns raw JSON.
    return hvt::CallTyped<bool>("HVT_SetProperty", instanceID, propertyName, value);
}

nlohmann::json HVT_GetProperty(int instanceID, const QString& propertyName)
{
    return hvt::CallTyped<nlohmann::json>("HVT_GetProperty", instanceID, propertyName);
}

bool HVT_SetConfiguration(int instanceID, const QString& configuration)
{
    // The configuration travels as a single text, and HVT_GetConfiguration also returns text.
    return hvt::CallTyped<bool>("HVT_SetConfiguration", instanceID, configuration);
}

QString HVT_GetConfiguration(int instanceID)
{
    return hvt::CallTyped<QString>("HVT_GetConfiguration", instanceID);
}

QString HVT_GetConfigurationForm(int instanceID)
{
    return hvt::CallTyped<QString>("HVT_GetConfigurationForm", instanceID);
}

bool HVT_HasChanges(int instanceID)
{
    // HVT_HasChanges, HVT_ResetChanges and HVT_ApplyChanges each take only the instance ID and
    // return bool.
    return hvt::CallTyped<bool>("HVT_HasChanges", instanceID);
}

bool HVT_ResetChanges(int instanceID)
{
    return hvt::CallTyped<bool>("HVT_ResetChanges", instanceID);
}

bool HVT_ApplyChanges(int instanceID)
{
    return hvt::CallTyped<bool>("HVT_ApplyChanges", instanceID);
}

bool HVT_SupportsSearching(int instanceID)
{
    return hvt::CallTyped<bool>("HVT_SupportsSearching", instanceID);
}

bool HVT_StartSearch(int instanceID)
{
    // Start and stop are separate calls with the same one-argument form, and each returns the
    // server's bool.
    return hvt::CallTyped<bool>("HVT_StartSearch", instanceID);
}

bool HVT_StopSearch(int instanceID)
{
    return hvt::CallTyped<bool>("HVT_StopSearch", instanceID);
}

bool SetValueBoolean(int variableID, bool value)
{
    // The SetValue calls differ only in method name and in the value's C++ type: bool, int, double
    // or text. The caller picks the one that matches the value it holds.
    return hvt::CallTyped<bool>("SetValueBoolean", variableID, value);
}

bool SetValueInteger(int variableID, int value)
{
    return hvt::CallTyped<bool>("SetValueInteger", variableID, value);
}

bool SetValueFloat(int variableID, double value)
{
    return hvt::CallTyped<bool>("SetValueFloat", variableID, value);
}

bool SetValueString(int variableID, const QString& value)
{
    return hvt::CallTyped<bool>("SetValueString", variableID, value);
}

QString HVT_RunScriptTextWait(const QString& scriptText)
{
    // The script text goes as one parameter, and the result is asked for as text.
    return hvt::CallTyped<QString>("HVT_RunScriptTextWait", scriptText);
}

// Further server methods the console calls.

QString HVT_GetKernelDir()
{
    // These kernel queries take no parameters and return text.
    return hvt::CallTyped<QString>("HVT_GetKernelDir");
}

QString HVT_GetKernelVersion()
{
    return hvt::CallTyped<QString>("HVT_GetKernelVersion");
}

QString HVT_GetLiveConsoleCRC()
{
    return hvt::CallTyped<QString>("HVT_GetLiveConsoleCRC");
}

QString HVT_GetLiveConsoleFile()
{
    return hvt::CallTyped<QString>("HVT_GetLiveConsoleFile");
}

QString HVT_GetMediaContent(int mediaID)
{
    return hvt::CallTyped<QString>("HVT_GetMediaContent", mediaID);
}

QString HVT_RunScriptWaitEx(int scriptID, const nlohmann::json& parameters)
{
    // The script parameters go as one JSON value after the script ID.
    return hvt::CallTyped<QString>("HVT_RunScriptWaitEx", scriptID, parameters);
}

bool UC_DuplicateObject(int utilsControlID, int objectID, int parentID, bool recursive)
{
    // The UC_ calls take utilsControlID first and then their own arguments. The AC_, SC_, MC_ and
    // CC_ calls likewise start with their control ID parameter.
    return hvt::CallTyped<bool>("UC_DuplicateObject", utilsControlID, objectID, parentID, recursive);
}

nlohmann::json UC_FindReferences(int utilsControlID, int objectID)
{
    return hvt::CallTyped<nlohmann::json>("UC_FindReferences", utilsControlID, objectID);
}

bool UC_SendUsageData(int utilsControlID)
{
    return hvt::CallTyped<bool>("UC_SendUsageData", utilsControlID);
}

bool AC_GetLoggingStatus(int archiveControlID, int variableID)
{
    return hvt::CallTyped<bool>("AC_GetLoggingStatus", archiveControlID, variableID);
}

nlohmann::json SC_GetSkinList(int skinControlID)
{
    return hvt::CallTyped<nlohmann::json>("SC_GetSkinList", skinControlID);
}

nlohmann::json SC_GetSkin(int skinControlID, const QString& skinName)
{
    return hvt::CallTyped<nlohmann::json>("SC_GetSkin", skinControlID, skinName);
}

QString SC_GetSkinIconContent(int skinControlID, const QString& skinName, const QString& iconName)
{
    return hvt::CallTyped<QString>("SC_GetSkinIconContent", skinControlID, skinName, iconName);
}

// Instances: the module catalogue of add instance and the parent
// configuration of the edit-instance view.
nlohmann::json HVT_GetLibraries(const nlohmann::json& libraryIDs)
{
    // The IDs go as one JSON value, so a whole list travels as a single parameter; the same holds
    // for HVT_GetModules.
    return hvt::CallTyped<nlohmann::json>("HVT_GetLibraries", libraryIDs);
}

nlohmann::json HVT_GetModules(const nlohmann::json& moduleIDs)
{
    return hvt::CallTyped<nlohmann::json>("HVT_GetModules", moduleIDs);
}

nlohmann::json HVT_GetModuleListByType(int moduleType)
{
    return hvt::CallTyped<nlohmann::json>("HVT_GetModuleListByType", moduleType);
}

QString HVT_GetConfigurationForParent(int instanceID)
{
    return hvt::CallTyped<QString>("HVT_GetConfigurationForParent", instanceID);
}

nlohmann::json MC_GetModuleList(int moduleControlID)
{
    return hvt::CallTyped<nlohmann::json>("MC_GetModuleList", moduleControlID);
}

nlohmann::json MC_GetModuleRepositoryInfo(int moduleControlID, const QString& moduleName)
{
    // In every MC_ call that takes a module name, the name is text and comes right after the
    // control ID.
    return hvt::CallTyped<nlohmann::json>("MC_GetModuleRepositoryInfo", moduleControlID, moduleName);
}

bool MC_IsModuleValid(int moduleControlID, const QString& moduleName)
{
    return hvt::CallTyped<bool>("MC_IsModuleValid", moduleControlID, moduleName);
}

bool MC_CreateModule(int moduleControlID, const QString& moduleURL)
{
    // MC_CreateModule takes a URL instead of a name, and SC_CreateSkin below does the same for
    // skins.
    return hvt::CallTyped<bool>("MC_CreateModule", moduleControlID, moduleURL);
}

bool MC_IsModuleUpdateAvailable(int moduleControlID, const QString& moduleName)
{
    return hvt::CallTyped<bool>("MC_IsModuleUpdateAvailable", moduleControlID, moduleName);
}

nlohmann::json MC_GetModuleRepositoryRemoteBranchList(int moduleControlID, const QString& moduleName)
{
    return hvt::CallTyped<nlohmann::json>("MC_GetModuleRepositoryRemoteBranchList", moduleControlID,
                                          moduleName);
}

bool MC_UpdateModuleRepositoryBranch(int moduleControlID, const QString& moduleName, const QString& branch)
{
    // The branch name comes last, after the module name.
    return hvt::CallTyped<bool>("MC_UpdateModuleRepositoryBranch", moduleControlID, moduleName, branch);
}

bool MC_IsModuleClean(int moduleControlID, const QString& moduleName)
{
    return hvt::CallTyped<bool>("MC_IsModuleClean", moduleControlID, moduleName);
}

bool MC_RevertModule(int moduleControlID, const QString& moduleName)
{
    return hvt::CallTyped<bool>("MC_RevertModule", moduleControlID, moduleName);
}

bool MC_UpdateModule(int moduleControlID, const QString& moduleName)
{
    return hvt::CallTyped<bool>("MC_UpdateModule", moduleControlID, moduleName);
}

bool MC_DeleteModule(int moduleControlID, const QString& moduleName)
{
    return hvt::CallTyped<bool>("MC_DeleteModule", moduleControlID, moduleName);
}

bool SC_CreateSkin(int skinControlID, const QString& skinURL)
{
    return hvt::CallTyped<bool>("SC_CreateSkin", skinControlID, skinURL);
}

nlohmann::json SC_GetSkinRepositoryInfo(int skinControlID, const QString& skinName)
{
    return hvt::CallTyped<nlohmann::json>("SC_GetSkinRepositoryInfo", skinControlID, skinName);
}

bool SC_UpdateSkin(int skinControlID, const QString& skinName)
{
    return hvt::CallTyped<bool>("SC_UpdateSkin", skinControlID, skinName);
}

bool SC_DeleteSkin(int skinControlID, const QString& skinName)
{
    return hvt::CallTyped<bool>("SC_DeleteSkin", skinControlID, skinName);
}

// Function list.
nlohmann::json HVT_GetFunctions(const nlohmann::json& functionNames)
{
    return hvt::CallTyped<nlohmann::json>("HVT_GetFunctions", functionNames);
}

// Event conditions and schedules (the event editor).
bool HVT_SetEventCondition(int eventID, int conditionID, int parentID, int operation)
{
    // Four ints go in this order: event, condition, parent, operation. The compiler cannot catch a
    // swap.
    return hvt::CallTyped<bool>("HVT_SetEventCondition", eventID, conditionID, parentID, operation);
}

bool HVT_SetEventConditionVariableRule(int eventID, int conditionID, int ruleID, int variableID,
                                       int comparison, const nlohmann::json& value)
{
    // Rule IDs follow the event and condition IDs. The comparison value is JSON, as with
    // HVT_SetEventTriggerValue.
    return hvt::CallTyped<bool>("HVT_SetEventConditionVariableRule", eventID, conditionID, ruleID, variableID,
                                comparison, value);
}

bool HVT_SetEventConditionDateRule(int eventID, int conditionID, int ruleID, int comparison, int day,
                                   int month, int year)
{
    // Date rules end in day, month and year, the same order as the cyclic date calls.
    return hvt::CallTyped<bool>("HVT_SetEventConditionDateRule", eventID, conditionID, ruleID, comparison,
                                day, month, year);
}

bool HVT_SetEventConditionTimeRule(int eventID, int conditionID, int ruleID, int comparison, int hour,
                                   int minute, int second)
{
    // Time rules end in hour, minute and second.
    return hvt::CallTyped<bool>("HVT_SetEventConditionTimeRule", eventID, conditionID, ruleID, comparison,
                                hour, minute, second);
}

bool HVT_SetEventScheduleGroup(int eventID, int groupID, int days)
{
    return hvt::CallTyped<bool>("HVT_SetEventScheduleGroup", eventID, groupID, days);
}

bool HVT_SetEventScheduleAction(int eventID, int actionID, const QString& name, int color,
                                const QString& scriptText)
{
    return hvt::CallTyped<bool>("HVT_SetEventScheduleAction", eventID, actionID, name, color, scriptText);
}

bool HVT_SetEventScheduleGroupPoint(int eventID, int groupID, int pointID, int startHour, int startMinute,
                                    int startSecond, int actionID)
{
    // The start time goes as hour, minute and second, before the action ID.
    return hvt::CallTyped<bool>("HVT_SetEventScheduleGroupPoint", eventID, groupID, pointID, startHour,
                                startMinute, startSecond, actionID);
}

// Server settings and diagnostics.
int HVT_GetSecurityMode()
{
    return hvt::CallTyped<int>("HVT_GetSecurityMode");
}

bool HVT_SetSecurity(int mode, const QString& password)
{
    return hvt::CallTyped<bool>("HVT_SetSecurity", mode, password);
}

// The list calls take one parameter, an empty array: "all of them".
nlohmann::json HVT_GetScriptThreads()
{
    // nlohmann::json::array() gives [] rather than the null a default-constructed json would be,
    // so one array parameter is always sent.
    return hvt::CallTyped<nlohmann::json>("HVT_GetScriptThreads", nlohmann::json::array());
}

nlohmann::json HVT_GetTimers()
{
    return hvt::CallTyped<nlohmann::json>("HVT_GetTimers", nlohmann::json::array());
}

nlohmann::json AC_GetAggregationVariables(int archiveControlID, bool calculateStatistics)
{
    return hvt::CallTyped<nlohmann::json>("AC_GetAggregationVariables", archiveControlID,
                                          calculateStatistics);
}

bool AC_ChangeVariableID(int archiveControlID, int oldVariableID, int newVariableID)
{
    // The old ID goes before the new ID. Both are ints, so a swap compiles.
    return hvt::CallTyped<bool>("AC_ChangeVariableID", archiveControlID, oldVariableID, newVariableID);
}

bool AC_ReAggregateVariable(int archiveControlID, int variableID)
{
    return hvt::CallTyped<bool>("AC_ReAggregateVariable", archiveControlID, variableID);
}

bool AC_DeleteVariableData(int archiveControlID, int variableID, qint64 startTime, qint64 endTime)
{
    // The start and end times are qint64, so they pass without being narrowed to int.
    return hvt::CallTyped<bool>("AC_DeleteVariableData", archiveControlID, variableID, startTime, endTime);
}

// Archive control: logging, graph and aggregation settings, logged values.
bool AC_SetLoggingStatus(int archiveControlID, int variableID, bool active)
{
    return hvt::CallTyped<bool>("AC_SetLoggingStatus", archiveControlID, variableID, active);
}

bool AC_GetGraphStatus(int archiveControlID, int variableID)
{
    // AC_GetGraphStatus and AC_SetGraphStatus mirror the logging status pair: a bool read and a
    // bool write for each variable.
    return hvt::CallTyped<bool>("AC_GetGraphStatus", archiveControlID, variableID);
}

bool AC_SetGraphStatus(int archiveControlID, int variableID, bool active)
{
    return hvt::CallTyped<bool>("AC_SetGraphStatus", archiveControlID, variableID, active);
}

int AC_GetAggregationType(int archiveControlID, int variableID)
{
    return hvt::CallTyped<int>("AC_GetAggregationType", archiveControlID, variableID);
}

bool AC_SetAggregationType(int archiveControlID, int variableID, int aggregationType)
{
    // aggregationType is an int code, and AC_GetAggregationType reads it back as int.
    return hvt::CallTyped<bool>("AC_SetAggregationType", archiveControlID, variableID, aggregationType);
}

nlohmann::json AC_GetLoggedValues(int archiveControlID, int variableID, qint64 startTime, qint64 endTime,
                                  int limit)
{
    // limit comes last, after the time range.
    return hvt::CallTyped<nlohmann::json>("AC_GetLoggedValues", archiveControlID, variableID, startTime,
                                          endTime, limit);
}

// Configuration forms: connect control, licensee, script content.
QString CC_GetURL(int connectControlID)
{
    return hvt::CallTyped<QString>("CC_GetURL", connectControlID);
}

QString HVT_GetLicensee()
{
    return hvt::CallTyped<QString>("HVT_GetLicensee");
}

QString HVT_GetScriptContent(int scriptID)
{
    return hvt::CallTyped<QString>("HVT_GetScriptContent", scriptID);
}

// Script editor and instance debug view.
bool UC_RenameScript(int utilsControlID, int scriptID, const QString& fileName)
{
    // The script ID comes before the new file name, after utilsControlID.
    return hvt::CallTyped<bool>("UC_RenameScript", utilsControlID, scriptID, fileName);
}

nlohmann::json UC_FindInFiles(int utilsControlID, const nlohmann::json& scriptIDs, const QString& searchText)
{
    // The script IDs go as one JSON value, before the search text.
    return hvt::CallTyped<nlohmann::json>("UC_FindInFiles", utilsControlID, scriptIDs, searchText);
}

nlohmann::json UC_ReplaceInFiles(int utilsControlID, const nlohmann::json& scriptIDs,
                                 const QString& searchText, const QString& replaceText)
{
    // The search text goes before the replacement text. Both are QString, so a swap compiles.
    return hvt::CallTyped<nlohmann::json>("UC_ReplaceInFiles", utilsControlID, scriptIDs, searchText,
                                          replaceText);
}

bool HVT_EnableDebug(int instanceID, int duration)
{
    // duration is an int passed through unchanged; HVT_DisableDebug below takes only the instance
    // ID.
    return hvt::CallTyped<bool>("HVT_EnableDebug", instanceID, duration);
}

bool HVT_DisableDebug(int instanceID)
{
    return hvt::CallTyped<bool>("HVT_DisableDebug", instanceID);
}
