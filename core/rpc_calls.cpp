#include "core/rpc_calls.h"

#include <cmath>
#include <limits>

bool RPCResultToBool(const nlohmann::json& result)
{
    if (result.is_boolean())
        return result.get<bool>();
    if (result.is_number_integer())
        return result.get<std::int64_t>() != 0;
    if (result.is_number_unsigned())
        return result.get<std::uint64_t>() != 0;
    if (result.is_number_float())
        return result.get<double>() != 0.0;
    return false;
}

int RPCResultToInt(const nlohmann::json& result)
{
    constexpr auto kMin = std::numeric_limits<int>::min();
    constexpr auto kMax = std::numeric_limits<int>::max();
    if (result.is_number_unsigned()) {
        const std::uint64_t v = result.get<std::uint64_t>();
        return v > std::uint64_t(kMax) ? kMax : int(v);
    }
    if (result.is_number_integer()) {
        const std::int64_t v = result.get<std::int64_t>();
        return v < kMin ? kMin : v > kMax ? kMax : int(v);
    }
    if (result.is_number_float()) {
        const double v = result.get<double>();
        if (std::isnan(v))
            return 0;
        return v <= double(kMin) ? kMin : v >= double(kMax) ? kMax : int(v);
    }
    if (result.is_boolean())
        return result.get<bool>() ? 1 : 0;
    return 0;
}

QString RPCResultToText(const nlohmann::json& result)
{
    if (result.is_string())
        return QString::fromStdString(result.get_ref<const std::string&>());
    if (result.is_null())
        return QString();
    return QString::fromStdString(result.dump());
}

nlohmann::json HVT_GetFunctionList(int instanceID)
{
    return CallRPC(QStringLiteral("HVT_GetFunctionList"), nlohmann::json::array({instanceID}));
}

QString HVT_GetSnapshot()
{
    const nlohmann::json result = CallRPC(QStringLiteral("HVT_GetSnapshot"), nlohmann::json::array({}));
    return RPCResultToText(result);
}

nlohmann::json HVT_GetSnapshotChanges(quint32 position)
{
    return CallRPC(QStringLiteral("HVT_GetSnapshotChanges"), nlohmann::json::array({position}));
}

bool HVT_SetOption(const QString& option, int value)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_SetOption"), nlohmann::json::array({toJson(option), value}));
    return RPCResultToBool(result);
}

int HVT_GetOption(const QString& option)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_GetOption"), nlohmann::json::array({toJson(option)}));
    return RPCResultToInt(result);
}

bool HVT_CreateVariableProfile(const QString& profileName, int profileType)
{
    const nlohmann::json result = CallRPC(QStringLiteral("HVT_CreateVariableProfile"),
                                          nlohmann::json::array({toJson(profileName), profileType}));
    return RPCResultToBool(result);
}

bool HVT_DeleteVariableProfile(const QString& profileName)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_DeleteVariableProfile"), nlohmann::json::array({toJson(profileName)}));
    return RPCResultToBool(result);
}

bool HVT_SetVariableProfileText(const QString& profileName, const QString& prefix, const QString& suffix)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_SetVariableProfileText"),
                nlohmann::json::array({toJson(profileName), toJson(prefix), toJson(suffix)}));
    return RPCResultToBool(result);
}

bool HVT_SetVariableProfileValues(const QString& profileName, double minValue, double maxValue,
                                  double stepSize)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_SetVariableProfileValues"),
                nlohmann::json::array({toJson(profileName), minValue, maxValue, stepSize}));
    return RPCResultToBool(result);
}

bool HVT_SetVariableProfileDigits(const QString& profileName, int digits)
{
    const nlohmann::json result = CallRPC(QStringLiteral("HVT_SetVariableProfileDigits"),
                                          nlohmann::json::array({toJson(profileName), digits}));
    return RPCResultToBool(result);
}

bool HVT_SetVariableProfileIcon(const QString& profileName, const QString& icon)
{
    const nlohmann::json result = CallRPC(QStringLiteral("HVT_SetVariableProfileIcon"),
                                          nlohmann::json::array({toJson(profileName), toJson(icon)}));
    return RPCResultToBool(result);
}

bool HVT_SetVariableProfileAssociation(const QString& profileName, double value, const QString& name,
                                       const QString& icon, int color)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_SetVariableProfileAssociation"),
                nlohmann::json::array({toJson(profileName), value, toJson(name), toJson(icon), color}));
    return RPCResultToBool(result);
}

bool HVT_SetParent(int id, int parentID)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_SetParent"), nlohmann::json::array({id, parentID}));
    return RPCResultToBool(result);
}

bool HVT_SetName(int id, const QString& name)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_SetName"), nlohmann::json::array({id, toJson(name)}));
    return RPCResultToBool(result);
}

bool HVT_SetInfo(int id, const QString& info)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_SetInfo"), nlohmann::json::array({id, toJson(info)}));
    return RPCResultToBool(result);
}

bool HVT_SetIcon(int id, const QString& icon)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_SetIcon"), nlohmann::json::array({id, toJson(icon)}));
    return RPCResultToBool(result);
}

bool HVT_SetPosition(int id, int position)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_SetPosition"), nlohmann::json::array({id, position}));
    return RPCResultToBool(result);
}

bool HVT_SetHidden(int id, bool hidden)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_SetHidden"), nlohmann::json::array({id, hidden}));
    return RPCResultToBool(result);
}

int HVT_CreateCategory()
{
    const nlohmann::json result = CallRPC(QStringLiteral("HVT_CreateCategory"), nlohmann::json::array({}));
    return RPCResultToInt(result);
}

bool HVT_DeleteCategory(int categoryID)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_DeleteCategory"), nlohmann::json::array({categoryID}));
    return RPCResultToBool(result);
}

int HVT_GetCategoryIDByName(const QString& name, int parentID)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_GetCategoryIDByName"), nlohmann::json::array({toJson(name), parentID}));
    return RPCResultToInt(result);
}

int HVT_CreateInstance(const QString& moduleID)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_CreateInstance"), nlohmann::json::array({toJson(moduleID)}));
    return RPCResultToInt(result);
}

bool HVT_DeleteInstance(int instanceID)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_DeleteInstance"), nlohmann::json::array({instanceID}));
    return RPCResultToBool(result);
}

nlohmann::json HVT_GetInstance(int instanceID)
{
    return CallRPC(QStringLiteral("HVT_GetInstance"), nlohmann::json::array({instanceID}));
}

nlohmann::json HVT_GetInstanceListByModuleID(const QString& moduleID)
{
    return CallRPC(QStringLiteral("HVT_GetInstanceListByModuleID"),
                   nlohmann::json::array({toJson(moduleID)}));
}

bool HVT_IsInstanceCompatible(int instanceID, int parentID)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_IsInstanceCompatible"), nlohmann::json::array({instanceID, parentID}));
    return RPCResultToBool(result);
}

int HVT_CreateEvent(int eventType)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_CreateEvent"), nlohmann::json::array({eventType}));
    return RPCResultToInt(result);
}

bool HVT_DeleteEvent(int eventID)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_DeleteEvent"), nlohmann::json::array({eventID}));
    return RPCResultToBool(result);
}

bool HVT_SetEventActive(int eventID, bool active)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_SetEventActive"), nlohmann::json::array({eventID, active}));
    return RPCResultToBool(result);
}

bool HVT_SetEventScript(int eventID, const QString& scriptText)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_SetEventScript"), nlohmann::json::array({eventID, toJson(scriptText)}));
    return RPCResultToBool(result);
}

bool HVT_SetEventTrigger(int eventID, int triggerType, int triggerVariableID)
{
    const nlohmann::json result = CallRPC(QStringLiteral("HVT_SetEventTrigger"),
                                          nlohmann::json::array({eventID, triggerType, triggerVariableID}));
    return RPCResultToBool(result);
}

bool HVT_SetEventTriggerValue(int eventID, const nlohmann::json& value)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_SetEventTriggerValue"), nlohmann::json::array({eventID, value}));
    return RPCResultToBool(result);
}

bool HVT_SetEventTriggerSubsequentExecution(int eventID, bool flag)
{
    const nlohmann::json result = CallRPC(QStringLiteral("HVT_SetEventTriggerSubsequentExecution"),
                                          nlohmann::json::array({eventID, flag}));
    return RPCResultToBool(result);
}

bool HVT_SetEventCyclic(int eventID, int dateType, int dateValue, int dateDay, int dateDayValue, int timeType,
                        int timeValue)
{
    const nlohmann::json result = CallRPC(
        QStringLiteral("HVT_SetEventCyclic"),
        nlohmann::json::array({eventID, dateType, dateValue, dateDay, dateDayValue, timeType, timeValue}));
    return RPCResultToBool(result);
}

bool HVT_SetEventCyclicDateFrom(int eventID, int day, int month, int year)
{
    const nlohmann::json result = CallRPC(QStringLiteral("HVT_SetEventCyclicDateFrom"),
                                          nlohmann::json::array({eventID, day, month, year}));
    return RPCResultToBool(result);
}

bool HVT_SetEventCyclicDateTo(int eventID, int day, int month, int year)
{
    const nlohmann::json result = CallRPC(QStringLiteral("HVT_SetEventCyclicDateTo"),
                                          nlohmann::json::array({eventID, day, month, year}));
    return RPCResultToBool(result);
}

bool HVT_SetEventCyclicTimeFrom(int eventID, int hour, int minute, int second)
{
    const nlohmann::json result = CallRPC(QStringLiteral("HVT_SetEventCyclicTimeFrom"),
                                          nlohmann::json::array({eventID, hour, minute, second}));
    return RPCResultToBool(result);
}

bool HVT_SetEventCyclicTimeTo(int eventID, int hour, int minute, int second)
{
    const nlohmann::json result = CallRPC(QStringLiteral("HVT_SetEventCyclicTimeTo"),
                                          nlohmann::json::array({eventID, hour, minute, second}));
    return RPCResultToBool(result);
}

int HVT_CreateScript(int scriptType)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_CreateScript"), nlohmann::json::array({scriptType}));
    return RPCResultToInt(result);
}

bool HVT_DeleteScript(int scriptID, bool flag)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_DeleteScript"), nlohmann::json::array({scriptID, flag}));
    return RPCResultToBool(result);
}

int HVT_GetScriptIDByFile(const QString& fileName)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_GetScriptIDByFile"), nlohmann::json::array({toJson(fileName)}));
    return RPCResultToInt(result);
}

bool HVT_SetScriptContent(int scriptID, const QString& content)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_SetScriptContent"), nlohmann::json::array({scriptID, toJson(content)}));
    return RPCResultToBool(result);
}

int HVT_CreateVariable(int variableType)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_CreateVariable"), nlohmann::json::array({variableType}));
    return RPCResultToInt(result);
}

bool HVT_DeleteVariable(int variableID)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_DeleteVariable"), nlohmann::json::array({variableID}));
    return RPCResultToBool(result);
}

bool HVT_SetVariableCustomProfile(int variableID, const QString& profileName)
{
    const nlohmann::json result = CallRPC(QStringLiteral("HVT_SetVariableCustomProfile"),
                                          nlohmann::json::array({variableID, toJson(profileName)}));
    return RPCResultToBool(result);
}

bool HVT_SetVariableCustomAction(int variableID, int actionID)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_SetVariableCustomAction"), nlohmann::json::array({variableID, actionID}));
    return RPCResultToBool(result);
}

int HVT_CreateMedia(int mediaType)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_CreateMedia"), nlohmann::json::array({mediaType}));
    return RPCResultToInt(result);
}

bool HVT_DeleteMedia(int mediaID, bool flag)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_DeleteMedia"), nlohmann::json::array({mediaID, flag}));
    return RPCResultToBool(result);
}

bool HVT_SetMediaFile(int mediaID, const QString& fileName, bool flag)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_SetMediaFile"), nlohmann::json::array({mediaID, toJson(fileName), flag}));
    return RPCResultToBool(result);
}

bool HVT_SetMediaContent(int mediaID, const QString& content)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_SetMediaContent"), nlohmann::json::array({mediaID, toJson(content)}));
    return RPCResultToBool(result);
}

int HVT_CreateLink()
{
    const nlohmann::json result = CallRPC(QStringLiteral("HVT_CreateLink"), nlohmann::json::array({}));
    return RPCResultToInt(result);
}

bool HVT_DeleteLink(int linkID)
{
    const nlohmann::json result = CallRPC(QStringLiteral("HVT_DeleteLink"), nlohmann::json::array({linkID}));
    return RPCResultToBool(result);
}

bool HVT_SetLinkTargetID(int linkID, int targetID)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_SetLinkTargetID"), nlohmann::json::array({linkID, targetID}));
    return RPCResultToBool(result);
}

bool HVT_ConnectInstance(int instanceID, int parentID)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_ConnectInstance"), nlohmann::json::array({instanceID, parentID}));
    return RPCResultToBool(result);
}

bool HVT_DisconnectInstance(int instanceID)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_DisconnectInstance"), nlohmann::json::array({instanceID}));
    return RPCResultToBool(result);
}

nlohmann::json HVT_GetCompatibleModules(const QString& moduleID)
{
    return CallRPC(QStringLiteral("HVT_GetCompatibleModules"), nlohmann::json::array({toJson(moduleID)}));
}

bool HVT_SetProperty(int instanceID, const QString& propertyName, const nlohmann::json& value)
{
    const nlohmann::json result = CallRPC(QStringLiteral("HVT_SetProperty"),
                                          nlohmann::json::array({instanceID, toJson(propertyName), value}));
    return RPCResultToBool(result);
}

nlohmann::json HVT_GetProperty(int instanceID, const QString& propertyName)
{
    return CallRPC(QStringLiteral("HVT_GetProperty"),
                   nlohmann::json::array({instanceID, toJson(propertyName)}));
}

bool HVT_SetConfiguration(int instanceID, const QString& configuration)
{
    const nlohmann::json result = CallRPC(QStringLiteral("HVT_SetConfiguration"),
                                          nlohmann::json::array({instanceID, toJson(configuration)}));
    return RPCResultToBool(result);
}

QString HVT_GetConfiguration(int instanceID)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_GetConfiguration"), nlohmann::json::array({instanceID}));
    return RPCResultToText(result);
}

QString HVT_GetConfigurationForm(int instanceID)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_GetConfigurationForm"), nlohmann::json::array({instanceID}));
    return RPCResultToText(result);
}

bool HVT_HasChanges(int instanceID)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_HasChanges"), nlohmann::json::array({instanceID}));
    return RPCResultToBool(result);
}

bool HVT_ResetChanges(int instanceID)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_ResetChanges"), nlohmann::json::array({instanceID}));
    return RPCResultToBool(result);
}

bool HVT_ApplyChanges(int instanceID)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_ApplyChanges"), nlohmann::json::array({instanceID}));
    return RPCResultToBool(result);
}

bool SetValueBoolean(int variableID, bool value)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("SetValueBoolean"), nlohmann::json::array({variableID, value}));
    return RPCResultToBool(result);
}

bool SetValueInteger(int variableID, int value)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("SetValueInteger"), nlohmann::json::array({variableID, value}));
    return RPCResultToBool(result);
}

bool SetValueFloat(int variableID, double value)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("SetValueFloat"), nlohmann::json::array({variableID, value}));
    return RPCResultToBool(result);
}

bool SetValueString(int variableID, const QString& value)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("SetValueString"), nlohmann::json::array({variableID, toJson(value)}));
    return RPCResultToBool(result);
}

QString HVT_RunScriptTextWait(const QString& scriptText)
{
    const nlohmann::json result =
        CallRPC(QStringLiteral("HVT_RunScriptTextWait"), nlohmann::json::array({toJson(scriptText)}));
    return RPCResultToText(result);
}
