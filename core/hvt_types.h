// Protocol constants shared by the console's core and the demo server:
// enumerations (sent as 0-based ordinals) and kernel message identifiers.
#pragma once

#include <cstdint>

using THVTID = std::uint16_t;
// 0xFFFF is the largest value of the 16-bit THVTID, and an index array entry holding it refers to
// no object.
constexpr THVTID HVT_NOID = 0xFFFF; // marks an absent object in the index arrays

// Each enumeration's count of members sits beside it: readers refuse an
// ordinal at or above it.
// clang-format off
enum THVTObjectType : int { otCategory, otInstance, otVariable, otScript, otEvent, otMedia, otLink };
// These enumerations are unscoped, so their members live in the enclosing namespace and convert to
// int. Because ordinals travel on the wire, a new member goes at the end and its count rises by
// one; inserting one in the middle would shift every later ordinal.
constexpr int HVT_OBJECTTYPE_COUNT = 7;
// THVTModuleType and THVTMediaType both use the mt prefix in the same namespace, so a new member
// of either must not reuse a name from the other.
enum THVTModuleType : int { mtCore, mtIO, mtSplitter, mtDevice, mtConfigurator };
constexpr int HVT_MODULETYPE_COUNT = 5;
enum THVTVarType : int { vtBoolean, vtInteger, vtFloat, vtString, vtVariant, vtArray };
constexpr int HVT_VARTYPE_COUNT = 6;
enum THVTEventType : int { etTrigger, etCyclic, etSchedule };
constexpr int HVT_EVENTTYPE_COUNT = 3;
enum THVTTriggerType : int { evtOnUpdate, evtOnChange, evtOnLimitExceed, evtOnLimitDrop, evtOnValue };
constexpr int HVT_TRIGGERTYPE_COUNT = 5;
enum THVTCyclicDateType : int { cdtNone, cdtOnce, cdtDay, cdtWeek, cdtMonth, cdtYear };
constexpr int HVT_CYCLICDATETYPE_COUNT = 6;
enum THVTCyclicTimeType : int { cttOnce, cttSecond, cttMinute, cttHour, cttSpecial };
constexpr int HVT_CYCLICTIMETYPE_COUNT = 5;
// Though split over lines, the six comparisons still run from ecEqual = 0 to ecSmallerOrEqual = 5,
// matching HVT_CONDITIONCOMPARISON_COUNT.
enum THVTEventConditionComparison : int {
    ecEqual, ecNotEqual, ecGreater, ecGreaterOrEqual, ecSmaller, ecSmallerOrEqual
};
constexpr int HVT_CONDITIONCOMPARISON_COUNT = 6;
enum THVTEventConditionOperation : int { eoAND, eoOR, eoNAND, eoNOR };
constexpr int HVT_CONDITIONOPERATION_COUNT = 4;
enum THVTScriptType : int { stPHPScript, stMacroScript, stBrickScript };
constexpr int HVT_SCRIPTTYPE_COUNT = 3;
enum THVTMediaType : int { mtForm, mtImage, mtSound, mtStream, mtChart, mtDocument };
constexpr int HVT_MEDIATYPE_COUNT = 6;
// clang-format on

// Instance status codes: 101 while being created, 102 active, 104 inactive;
// 200 and above are error states (a module may define its own there).
constexpr int HVT_INSTANCE_STATUS_CREATING = 101;
// The values skip 103, so status codes are not consecutive ordinals and cannot be range-checked
// the way the enumerations above are.
constexpr int HVT_INSTANCE_STATUS_ACTIVE = 102;
constexpr int HVT_INSTANCE_STATUS_INACTIVE = 104;
// Test for errors with status >= HVT_INSTANCE_STATUS_ERROR rather than with equality, since a
// module's own error codes lie above 200.
constexpr int HVT_INSTANCE_STATUS_ERROR = 200; // lowest error code

// Kernel message identifiers, grouped by hundreds.
enum : int
{
    // Each group has a base that is a multiple of 100 from 10000 up, and its members are numbered
    // from base + 1. A message's group is therefore id / 100 * 100: OM_CHANGENAME 10404 gives
    // 10400, which is HVT_OBJECTMESSAGE.
    HVT_BASE = 10000,
    // HVT_BASE's own group holds just these two kernel notices, apart from the KR_ kernel states
    // in the group at 10100.
    HVT_KERNELSHUTDOWN = 10001,
    HVT_KERNELSTARTED = 10002,

    HVT_KERNELMESSAGE = 10100,
    KR_CREATE = 10101,
    KR_INIT = 10102,
    KR_READY = 10103,
    KR_UNINIT = 10104,
    KR_SHUTDOWN = 10105,

    HVT_LOGMESSAGE = 10200,
    KL_MESSAGE = 10201,
    KL_SUCCESS = 10202,
    KL_NOTIFY = 10203,
    KL_WARNING = 10204,
    KL_ERROR = 10205,
    KL_DEBUG = 10206,
    KL_CUSTOM = 10207,

    HVT_MODULEMESSAGE = 10300,
    ML_LOAD = 10301,
    ML_UNLOAD = 10302,

    // The object group's members are ordered by value, not by topic: OM_CHANGEIDENT and
    // OM_CHANGEDISABLED follow OM_CHILDREMOVED. A new member takes the next free number, 10416, so
    // that existing values stay fixed.
    HVT_OBJECTMESSAGE = 10400,
    OM_REGISTER = 10401,
    OM_UNREGISTER = 10402,
    OM_CHANGEPARENT = 10403,
    OM_CHANGENAME = 10404,
    OM_CHANGEINFO = 10405,
    OM_CHANGETYPE = 10406,
    OM_CHANGESUMMARY = 10407,
    OM_CHANGEPOSITION = 10408,
    OM_CHANGEREADONLY = 10409,
    OM_CHANGEHIDDEN = 10410,
    OM_CHANGEICON = 10411,
    OM_CHILDADDED = 10412,
    OM_CHILDREMOVED = 10413,
    OM_CHANGEIDENT = 10414,
    OM_CHANGEDISABLED = 10415,

    HVT_INSTANCEMESSAGE = 10500,
    IM_CREATE = 10501,
    IM_DELETE = 10502,
    IM_CONNECT = 10503,
    IM_DISCONNECT = 10504,
    IM_CHANGESTATUS = 10505,
    IM_CHANGESETTINGS = 10506,
    IM_CHANGESEARCH = 10507,
    IM_SEARCHUPDATE = 10508,
    IM_SEARCHPROGRESS = 10509,
    IM_SEARCHCOMPLETE = 10510,

    HVT_VARIABLEMESSAGE = 10600,
    VM_CREATE = 10601,
    VM_DELETE = 10602,
    VM_UPDATE = 10603,
    VM_CHANGEPROFILENAME = 10604,
    VM_CHANGEPROFILEACTION = 10605,

    HVT_SCRIPTMESSAGE = 10700,
    SM_CREATE = 10701,
    SM_DELETE = 10702,
    SM_CHANGEFILE = 10703,
    SM_BROKEN = 10704,

    // The event group is the largest, running to 10835; a group can hold 99 members before it
    // would reach the next group's base.
    HVT_EVENTMESSAGE = 10800,
    EM_CREATE = 10801,
    EM_DELETE = 10802,
    EM_UPDATE = 10803,
    EM_CHANGEACTIVE = 10804,
    EM_CHANGELIMIT = 10805,
    EM_CHANGESCRIPT = 10806,
    EM_CHANGETRIGGER = 10807,
    EM_CHANGETRIGGERVALUE = 10808,
    EM_CHANGETRIGGEREXECUTION = 10809,
    EM_CHANGECYCLIC = 10810,
    EM_CHANGECYCLICDATEFROM = 10811,
    EM_CHANGECYCLICDATETO = 10812,
    EM_CHANGECYCLICTIMEFROM = 10813,
    EM_CHANGECYCLICTIMETO = 10814,
    EM_ADDSCHEDULEACTION = 10815,
    EM_REMOVESCHEDULEACTION = 10816,
    EM_CHANGESCHEDULEACTION = 10817,
    EM_ADDSCHEDULEGROUP = 10818,
    EM_REMOVESCHEDULEGROUP = 10819,
    EM_CHANGESCHEDULEGROUP = 10820,
    EM_ADDSCHEDULEGROUPPOINT = 10821,
    EM_REMOVESCHEDULEGROUPPOINT = 10822,
    EM_CHANGESCHEDULEGROUPPOINT = 10823,
    EM_ADDCONDITION = 10824,
    EM_REMOVECONDITION = 10825,
    EM_CHANGECONDITION = 10826,
    EM_ADDCONDITIONVARIABLERULE = 10827,
    EM_REMOVECONDITIONVARIABLERULE = 10828,
    EM_CHANGECONDITIONVARIABLERULE = 10829,
    EM_ADDCONDITIONDATERULE = 10830,
    EM_REMOVECONDITIONDATERULE = 10831,
    EM_CHANGECONDITIONDATERULE = 10832,
    EM_ADDCONDITIONTIMERULE = 10833,
    EM_REMOVECONDITIONTIMERULE = 10834,
    EM_CHANGECONDITIONTIMERULE = 10835,

    HVT_MEDIAMESSAGE = 10900,
    MM_CREATE = 10901,
    MM_DELETE = 10902,
    MM_CHANGEFILE = 10903,
    MM_AVAILABLE = 10904,
    MM_UPDATE = 10905,

    HVT_LINKMESSAGE = 11000,
    LM_CREATE = 11001,
    LM_DELETE = 11002,
    LM_CHANGETARGET = 11003,

    HVT_DATAMESSAGE = 11100,
    DM_CONNECT = 11101,
    DM_DISCONNECT = 11102,

    HVT_ENGINEMESSAGE = 11200,
    SE_UPDATE = 11201,
    SE_EXECUTE = 11202,
    SE_RUNNING = 11203,

    HVT_PROFILEMESSAGE = 11300,
    PM_CREATE = 11301,
    PM_DELETE = 11302,
    PM_CHANGETEXT = 11303,
    PM_CHANGEVALUES = 11304,
    PM_CHANGEDIGITS = 11305,
    PM_CHANGEICON = 11306,
    PM_ASSOCIATIONADDED = 11307,
    PM_ASSOCIATIONREMOVED = 11308,
    PM_ASSOCIATIONCHANGED = 11309,

    // HVT_TIMERMESSAGE is a group base with no members in this enumeration.
    HVT_TIMERMESSAGE = 11400,
};
