// Typed server calls: one function per server method the console uses, named
// after it, each a one-line use of hvt::CallTyped: the arguments become the
// positional parameter list, CallRPC runs on the calling thread and "result"
// is converted to the return type. Windows call these, never CallRPC with a
// method name of their own.
//
// A missing, null or differently typed "result" never raises here; it gives
// the neutral value of the return type:
//   bool    - true only for JSON true or a non-zero number; else false
//   int     - a JSON integer in the 32-bit range (other numbers truncated
//             and clamped), true/false as 1/0; else 0
//   QString - a JSON string; null or missing gives an empty text; any other
//             JSON value its compact JSON text
//   json    - the value as it came (null when missing)
// Failed exchanges raise as CallRPC does.
#pragma once

#include "core/json_rpc.h"

#include <type_traits>

bool RPCResultToBool(const nlohmann::json& result);
int RPCResultToInt(const nlohmann::json& result);
QString RPCResultToText(const nlohmann::json& result);

namespace hvt {

inline nlohmann::json RPCParam(const QString& value)
{
    return toJson(value);
}
template <class T> nlohmann::json RPCParam(const T& value)
{
    return nlohmann::json(value);
}

// Calls `method` with the arguments as positional parameters and converts the
// result to R (bool, int, QString or nlohmann::json) as described above.
template <class R, class... Args> R CallTyped(const char* method, const Args&... args)
{
    nlohmann::json result = CallRPC(QString::fromLatin1(method), nlohmann::json::array({RPCParam(args)...}));
    if constexpr (std::is_same_v<R, bool>)
        return RPCResultToBool(result);
    else if constexpr (std::is_same_v<R, int>)
        return RPCResultToInt(result);
    else if constexpr (std::is_same_v<R, QString>)
        return RPCResultToText(result);
    else {
        static_assert(std::is_same_v<R, nlohmann::json>, "typed calls return bool, int, QString or json");
        return result;
    }
}

} // namespace hvt

nlohmann::json HVT_GetFunctionList(int instanceID);
QString HVT_GetSnapshot();
nlohmann::json HVT_GetSnapshotChanges(quint32 position);
bool HVT_SetOption(const QString& option, int value);
int HVT_GetOption(const QString& option);
bool HVT_CreateVariableProfile(const QString& profileName, int profileType);
bool HVT_DeleteVariableProfile(const QString& profileName);
bool HVT_SetVariableProfileText(const QString& profileName, const QString& prefix, const QString& suffix);
bool HVT_SetVariableProfileValues(const QString& profileName, double minValue, double maxValue,
                                  double stepSize);
bool HVT_SetVariableProfileDigits(const QString& profileName, int digits);
bool HVT_SetVariableProfileIcon(const QString& profileName, const QString& icon);
bool HVT_SetVariableProfileAssociation(const QString& profileName, double value, const QString& name,
                                       const QString& icon, int color);
bool HVT_SetParent(int id, int parentID);
bool HVT_SetName(int id, const QString& name);
bool HVT_SetInfo(int id, const QString& info);
bool HVT_SetIcon(int id, const QString& icon);
bool HVT_SetPosition(int id, int position);
bool HVT_SetHidden(int id, bool hidden);
bool HVT_SetDisabled(int id, bool disabled);
int HVT_CreateCategory();
bool HVT_DeleteCategory(int categoryID);
int HVT_GetCategoryIDByName(const QString& name, int parentID);
int HVT_CreateInstance(const QString& moduleID);
bool HVT_DeleteInstance(int instanceID);
nlohmann::json HVT_GetInstance(int instanceID);
nlohmann::json HVT_GetInstanceListByModuleID(const QString& moduleID);
bool HVT_IsInstanceCompatible(int instanceID, int parentID);
int HVT_CreateEvent(int eventType);
bool HVT_DeleteEvent(int eventID);
bool HVT_SetEventActive(int eventID, bool active);
bool HVT_SetEventScript(int eventID, const QString& scriptText);
bool HVT_SetEventTrigger(int eventID, int triggerType, int triggerVariableID);
bool HVT_SetEventTriggerValue(int eventID, const nlohmann::json& value);
bool HVT_SetEventTriggerSubsequentExecution(int eventID, bool flag);
bool HVT_SetEventCyclic(int eventID, int dateType, int dateValue, int dateDay, int dateDayValue, int timeType,
                        int timeValue);
bool HVT_SetEventCyclicDateFrom(int eventID, int day, int month, int year);
bool HVT_SetEventCyclicDateTo(int eventID, int day, int month, int year);
bool HVT_SetEventCyclicTimeFrom(int eventID, int hour, int minute, int second);
bool HVT_SetEventCyclicTimeTo(int eventID, int hour, int minute, int second);
int HVT_CreateScript(int scriptType);
bool HVT_DeleteScript(int scriptID, bool flag);
int HVT_GetScriptIDByFile(const QString& fileName);
bool HVT_SetScriptContent(int scriptID, const QString& content);
int HVT_CreateVariable(int variableType);
bool HVT_DeleteVariable(int variableID);
bool HVT_SetVariableCustomProfile(int variableID, const QString& profileName);
bool HVT_SetVariableCustomAction(int variableID, int actionID);
int HVT_CreateMedia(int mediaType);
bool HVT_DeleteMedia(int mediaID, bool flag);
bool HVT_SetMediaFile(int mediaID, const QString& fileName, bool flag);
bool HVT_SetMediaContent(int mediaID, const QString& content);
int HVT_CreateLink();
bool HVT_DeleteLink(int linkID);
bool HVT_SetLinkTargetID(int linkID, int targetID);
bool HVT_ConnectInstance(int instanceID, int parentID);
bool HVT_DisconnectInstance(int instanceID);
nlohmann::json HVT_GetCompatibleModules(const QString& moduleID);
bool HVT_SetProperty(int instanceID, const QString& propertyName, const nlohmann::json& value);
nlohmann::json HVT_GetProperty(int instanceID, const QString& propertyName);
bool HVT_SetConfiguration(int instanceID, const QString& configuration);
QString HVT_GetConfiguration(int instanceID);
QString HVT_GetConfigurationForm(int instanceID);
bool HVT_HasChanges(int instanceID);
bool HVT_ResetChanges(int instanceID);
bool HVT_ApplyChanges(int instanceID);
bool HVT_SupportsSearching(int instanceID);
bool HVT_StartSearch(int instanceID);
bool HVT_StopSearch(int instanceID);
bool SetValueBoolean(int variableID, bool value);
bool SetValueInteger(int variableID, int value);
bool SetValueFloat(int variableID, double value);
bool SetValueString(int variableID, const QString& value);
QString HVT_RunScriptTextWait(const QString& scriptText);

// Further server methods the console calls.
QString HVT_GetKernelDir();
QString HVT_GetKernelVersion();
QString HVT_GetLiveConsoleCRC();
QString HVT_GetLiveConsoleFile();
QString HVT_GetMediaContent(int mediaID);
QString HVT_RunScriptWaitEx(int scriptID, const nlohmann::json& parameters);
bool UC_DuplicateObject(int utilsControlID, int objectID, int parentID, bool recursive);
nlohmann::json UC_FindReferences(int utilsControlID, int objectID);
bool UC_SendUsageData(int utilsControlID);
bool AC_GetLoggingStatus(int archiveControlID, int variableID);
nlohmann::json SC_GetSkinList(int skinControlID);
nlohmann::json SC_GetSkin(int skinControlID, const QString& skinName);
QString SC_GetSkinIconContent(int skinControlID, const QString& skinName, const QString& iconName);

// Instances: the module catalogue of add instance and the parent
// configuration of the edit-instance view.
nlohmann::json HVT_GetLibraries(const nlohmann::json& libraryIDs);
nlohmann::json HVT_GetModules(const nlohmann::json& moduleIDs);
nlohmann::json HVT_GetModuleListByType(int moduleType);
QString HVT_GetConfigurationForParent(int instanceID);

// Function list: descriptions of script functions by name, in request order.
nlohmann::json HVT_GetFunctions(const nlohmann::json& functionNames);

// Event conditions and schedules (the event editor).
bool HVT_SetEventCondition(int eventID, int conditionID, int parentID, int operation);
bool HVT_SetEventConditionVariableRule(int eventID, int conditionID, int ruleID, int variableID,
                                       int comparison, const nlohmann::json& value);
bool HVT_SetEventConditionDateRule(int eventID, int conditionID, int ruleID, int comparison, int day,
                                   int month, int year);
bool HVT_SetEventConditionTimeRule(int eventID, int conditionID, int ruleID, int comparison, int hour,
                                   int minute, int second);
bool HVT_SetEventScheduleGroup(int eventID, int groupID, int days);
bool HVT_SetEventScheduleAction(int eventID, int actionID, const QString& name, int color,
                                const QString& scriptText);
bool HVT_SetEventScheduleGroupPoint(int eventID, int groupID, int pointID, int startHour, int startMinute,
                                    int startSecond, int actionID);
// Server settings and diagnostics: security, script threads and timers.
int HVT_GetSecurityMode();
bool HVT_SetSecurity(int mode, const QString& password);
nlohmann::json HVT_GetScriptThreads();
nlohmann::json HVT_GetTimers();
// Maintenance pages: module control and skin control repositories.
nlohmann::json MC_GetModuleList(int moduleControlID);
nlohmann::json MC_GetModuleRepositoryInfo(int moduleControlID, const QString& moduleName);
bool MC_IsModuleValid(int moduleControlID, const QString& moduleName);
bool MC_CreateModule(int moduleControlID, const QString& moduleURL);
bool MC_IsModuleUpdateAvailable(int moduleControlID, const QString& moduleName);
nlohmann::json MC_GetModuleRepositoryRemoteBranchList(int moduleControlID, const QString& moduleName);
bool MC_UpdateModuleRepositoryBranch(int moduleControlID, const QString& moduleName, const QString& branch);
bool MC_IsModuleClean(int moduleControlID, const QString& moduleName);
bool MC_RevertModule(int moduleControlID, const QString& moduleName);
bool MC_UpdateModule(int moduleControlID, const QString& moduleName);
bool MC_DeleteModule(int moduleControlID, const QString& moduleName);
bool SC_CreateSkin(int skinControlID, const QString& skinURL);
nlohmann::json SC_GetSkinRepositoryInfo(int skinControlID, const QString& skinName);
bool SC_UpdateSkin(int skinControlID, const QString& skinName);
bool SC_DeleteSkin(int skinControlID, const QString& skinName);

// Archive control page: the archive's variables and their maintenance.
nlohmann::json AC_GetAggregationVariables(int archiveControlID, bool calculateStatistics);
bool AC_ChangeVariableID(int archiveControlID, int oldVariableID, int newVariableID);
bool AC_ReAggregateVariable(int archiveControlID, int variableID);
bool AC_DeleteVariableData(int archiveControlID, int variableID, qint64 startTime, qint64 endTime);

// Archive control: logging, graph and aggregation settings, logged values.
bool AC_SetLoggingStatus(int archiveControlID, int variableID, bool active);
bool AC_GetGraphStatus(int archiveControlID, int variableID);
bool AC_SetGraphStatus(int archiveControlID, int variableID, bool active);
int AC_GetAggregationType(int archiveControlID, int variableID);
bool AC_SetAggregationType(int archiveControlID, int variableID, int aggregationType);
nlohmann::json AC_GetLoggedValues(int archiveControlID, int variableID, qint64 startTime, qint64 endTime,
                                  int limit);

// Configuration forms: connect control, licensee, script content.
QString CC_GetURL(int connectControlID);
QString HVT_GetLicensee();
QString HVT_GetScriptContent(int scriptID);

// Script editor and instance debug view.
bool UC_RenameScript(int utilsControlID, int scriptID, const QString& fileName);
nlohmann::json UC_FindInFiles(int utilsControlID, const nlohmann::json& scriptIDs, const QString& searchText);
nlohmann::json UC_ReplaceInFiles(int utilsControlID, const nlohmann::json& scriptIDs,
                                 const QString& searchText, const QString& replaceText);
bool HVT_EnableDebug(int instanceID, int duration);
bool HVT_DisableDebug(int instanceID);
