// Records of the object mirror: plain data owned by THVTSOAPProxy. Views read
// them through the mirror's lookups and never change them.
#pragma once

#include "core/hvt_types.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <vector>

using THVTIDs = std::vector<THVTID>;
using TInstanceIDs = THVTIDs;
using TVariableIDs = THVTIDs;
using TScriptIDs = THVTIDs;
using TEventIDs = THVTIDs;
using TMediaIDs = THVTIDs;
using TLinkIDs = THVTIDs;

// One per snapshot object entry. ObjectType tells which of the typed records shares this ObjectID
// in the mirror.
struct THVTObject
{
    // Read as a word in 0..65535. An object whose ParentID is absent from the snapshot, or equals
    // its own ObjectID, is linked into no parent's ChildrenIDs.
    THVTID ParentID = 0;
    THVTID ObjectID = 0;
    THVTObjectType ObjectType = otCategory;
    QString ObjectIdent;
    QString ObjectName;
    QString ObjectInfo;
    QString ObjectIcon;
    QString ObjectSummary;
    int ObjectPosition = 0;
    bool ObjectIsReadOnly = false;
    bool ObjectIsHidden = false;
    bool ObjectIsDisabled = false;
    // Filled only after the whole snapshot is read, in snapshot order rather than by
    // ObjectPosition.
    THVTIDs ChildrenIDs;
};

struct THVTBasicModuleInformation
{
    QString ModuleID;   // GUID text
    // The loader cuts longer names to their first 255 QChars.
    QString ModuleName; // at most 255 characters
    THVTModuleType ModuleType = mtCore;
};

struct THVTInstance
{
    // Equal to the ObjectID of the object entry it was loaded with. The same holds for the ID
    // fields of variables, scripts, events, media and links.
    THVTID InstanceID = 0;
    THVTID ConnectionID = 0;
    int InstanceStatus = 0;
    THVTBasicModuleInformation ModuleInfo;
};

struct THVTVarValue
{
    // Only the field that matches ValueType is filled. For vtVariant and vtArray, every value
    // field keeps its default.
    THVTVarType ValueType = vtBoolean;
    bool ValueBoolean = false;
    int ValueInteger = 0;
    double ValueFloat = 0.0;
    QString ValueString;
};

struct THVTVariable
{
    THVTID VariableID = 0;
    QString VariableProfile;
    THVTID VariableAction = 0;
    QString VariableCustomProfile;
    THVTID VariableCustomAction = 0;
    qint64 VariableUpdated = 0;
    qint64 VariableChanged = 0;
    THVTVarValue VariableValue;
    bool VariableIsLocked = false;
};

struct THVTValueAssociation
{
    double Value = 0.0;
    QString Name;
    QString Icon;
    int Color = 0;
};

// ProfileName is also the profile's key in the mirror's name index. A snapshot that names a
// profile twice fails to load.
struct THVTVarProfile
{
    QString ProfileName;
    THVTVarType ProfileType = vtBoolean;
    QString Prefix;
    QString Suffix;
    double MinValue = 0.0;
    double MaxValue = 0.0;
    double StepSize = 0.0;
    int Digits = 0;
    QString Icon;
    bool IsReadOnly = false;
    // Kept in snapshot order.
    std::vector<THVTValueAssociation> Associations;
};

struct THVTScript
{
    THVTID ScriptID = 0;
    THVTScriptType ScriptType = stPHPScript;
    QString ScriptFile;
    bool IsBroken = false;
    qint64 LastExecute = 0;
};

struct THVTEventDate
{
    int Day = 0;
    int Month = 0;
    int Year = 0;
};

struct THVTEventTime
{
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
};

// The loader requires every member of a rule, so each of these fields comes from the snapshot.
struct THVTEventConditionVariableRule
{
    int ID = 0;
    THVTID VariableID = 0;
    THVTEventConditionComparison Comparison = ecEqual;
    QVariant Value; // invalid QVariant = empty; else bool, qint64, double or QString
};

struct THVTEventConditionDateRule
{
    int ID = 0;
    THVTEventConditionComparison Comparison = ecEqual;
    THVTEventDate Value;
};

struct THVTEventConditionTimeRule
{
    int ID = 0;
    THVTEventConditionComparison Comparison = ecEqual;
    THVTEventTime Value;
};

struct THVTEventCondition
{
    int ID = 0;
    int ParentID = 0;
    THVTEventConditionOperation Operation = eoAND;
    std::vector<THVTEventConditionVariableRule> VariableRules;
    std::vector<THVTEventConditionDateRule> DateRules;
    std::vector<THVTEventConditionTimeRule> TimeRules;
};

struct THVTEventPoint
{
    int ID = 0;
    THVTEventTime Start;
    int ActionID = 0;
};

struct THVTEventGroup
{
    int ID = 0;
    int Days = 0; // bit 0 Monday .. bit 6 Sunday
    std::vector<THVTEventPoint> Points;
};

struct THVTEventAction
{
    int ID = 0;
    QString Name;
    int Color = 0;
    QString ScriptText;
};

// The trigger fields are read only for etTrigger, the cyclic fields only for etCyclic and the two
// schedule lists only for etSchedule. All other fields keep the defaults shown here.
struct THVTEvent
{
    THVTID EventID = 0;
    THVTEventType EventType = etTrigger;
    bool EventActive = false;
    int EventLimit = 0;
    QString EventScript;
    std::vector<THVTEventCondition> EventConditions;
    THVTTriggerType TriggerType = evtOnUpdate;
    THVTID TriggerVariableID = 0;
    // A JSON null, array or object becomes the empty QVariant. An integer above the signed 64-bit
    // range is held as a double.
    QVariant TriggerValue; // invalid QVariant = empty; else bool, qint64, double or QString
    bool TriggerSubsequentExecution = false;
    THVTCyclicDateType CyclicDateType = cdtNone;
    THVTEventDate CyclicDateFrom;
    THVTEventDate CyclicDateTo;
    int CyclicDateValue = 0;
    int CyclicDateDay = 0;
    int CyclicDateDayValue = 0;
    THVTCyclicTimeType CyclicTimeType = cttOnce;
    THVTEventTime CyclicTimeFrom;
    THVTEventTime CyclicTimeTo;
    int CyclicTimeValue = 0;
    std::vector<THVTEventAction> ScheduleActions;
    std::vector<THVTEventGroup> ScheduleGroups;
    qint64 LastRun = 0;
    qint64 NextRun = 0;
};

struct THVTMedia
{
    THVTID MediaID = 0;
    THVTMediaType MediaType = mtForm;
    QString MediaFile;
    QString MediaCRC;
    qint64 MediaSize = 0;
    bool IsAvailable = false;
    qint64 LastUpdate = 0;
};

struct THVTLink
{
    THVTID LinkID = 0;
    THVTID TargetID = 0;
};

// One kernel message as the change stream delivers it. Data elements are
// bool, int (32-bit), double or QString (an integer beyond 32 bits arrives
// as qint64 rather than being cut).
struct THVTMessage
{
    THVTID SenderID = 0;
    int Message = 0;
    QVariantList Data;

    THVTMessage() = default;
    // Data is taken by value and moved in, so a caller that passes an rvalue causes no copy of the
    // list.
    THVTMessage(THVTID sender, int message, QVariantList data)
        : SenderID(sender), Message(message), Data(std::move(data))
    {
    }
};

struct THVTPHPParameterInfo
{
    QString Description;
    THVTVarType Type_ = vtVariant;
    QStringList Enumeration;
};

struct THVTPHPFunction
{
    QString FunctionName;
    std::vector<THVTPHPParameterInfo> Parameters;
    THVTPHPParameterInfo Result;
};
