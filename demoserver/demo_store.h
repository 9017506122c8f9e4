// The demo server's state: the object tree, the variable profiles and the
// message stream. Every change goes through this class, which emits the
// catalogue's messages in an order that keeps a client's mirror right.
//
// Not thread-safe by itself: callers hold mutex() around every use.
#pragma once

#include "demoserver/archive_state.h"
#include "demoserver/demo_objects.h"
#include "demoserver/message_log.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace demo {

// How errors and log lines name an object: "#12345".
inline std::string idText(THVTID id)
{
    return "#" + std::to_string(id);
}

class ModuleCatalogue;
class ContentFiles;

class DemoStore
{
public:
    struct Options
    {
        uint64_t seed = 0;
        size_t bufferSize = 100000;
        uint32_t startPosition = 0;
    };

    DemoStore(Options options, const ModuleCatalogue& modules, ContentFiles& files);
    ~DemoStore();
    DemoStore(const DemoStore&) = delete;
    DemoStore& operator=(const DemoStore&) = delete;

    std::mutex& mutex() const { return m_mutex; }
    const ModuleCatalogue& modules() const { return m_modules; }
    ContentFiles& files() { return m_files; }

    // Clock used for time stamps (unix seconds); tests may replace it.
    std::function<int64_t()> clock;
    int64_t now() const { return clock(); }

    // ---- lookup -------------------------------------------------------
    DemoObject* find(THVTID id);
    const DemoObject* find(THVTID id) const;
    DemoObject& get(THVTID id);               // error when absent
    DemoObject& getKind(THVTID id, int type); // error when absent or of another kind
    InstanceData& getInstanceOf(THVTID id, const std::string& moduleID); // instance of that module
    size_t objectCount() const { return m_count; }
    bool isDescendant(THVTID id, THVTID ancestor) const; // id lies below ancestor
    std::string locationOf(THVTID id) const;             // "Parent\Child\Name"
    template <class F> void forEachObject(F&& f)
    {
        for (auto& o : m_objects)
            if (o)
                f(*o);
    }
    template <class F> void forEachObject(F&& f) const
    {
        for (const auto& o : m_objects)
            if (o)
                f(static_cast<const DemoObject&>(*o));
    }
    std::vector<THVTID> idsOfType(int type) const;

    // ---- messages -----------------------------------------------------
    MessageLog& log() { return m_log; }
    const MessageLog& log() const { return m_log; }
    void emit(THVTID sender, int message, json data = json::array());
    void logMessage(int kind, THVTID sender, const std::string& senderText, const std::string& text);

    // ---- snapshot -----------------------------------------------------
    std::string snapshotDocument();   // the document's JSON text
    std::string snapshotResultText(); // the same as a JSON string (the RPC result)

    // ---- object life cycle ---------------------------------------------
    THVTID createCategory(THVTID parent = 0);
    THVTID createVariable(int varType, THVTID parent = 0);
    THVTID createScript(int scriptType, THVTID parent = 0, const std::string* content = nullptr);
    THVTID createEvent(int eventType, THVTID parent = 0);
    THVTID createMedia(int mediaType, THVTID parent = 0);
    THVTID createLink(THVTID parent = 0);
    THVTID createInstance(const std::string& moduleID, THVTID parent = 0);
    // Deletes an object of the given kind (-1: any kind); fails when it has children.
    void deleteObject(THVTID id, int expectedType, bool deleteFiles = false);

    // ---- object setters (emit only when the value changes) -------------
    void setParent(THVTID id, THVTID parent);
    void setName(THVTID id, const std::string& name);
    void setInfo(THVTID id, const std::string& info);
    void setIcon(THVTID id, const std::string& icon);
    void setSummary(THVTID id, const std::string& summary);
    void setIdent(THVTID id, const std::string& ident);
    void setPosition(THVTID id, int position);
    void setHidden(THVTID id, bool hidden);
    void setDisabled(THVTID id, bool disabled);
    void setReadOnly(THVTID id, bool readOnly);

    // ---- variables -----------------------------------------------------
    // Writes a value of the variable's own type; emits VM_UPDATE.
    void writeValue(THVTID id, const json& value);
    // Converting write used by scripts (SetValue): numbers and booleans are
    // converted to the variable's type.
    void writeValueConverted(THVTID id, const json& value);
    void setVariableCustomProfile(THVTID id, const std::string& profile);
    void setVariableProfile(THVTID id, const std::string& profile); // the module's default profile
    void setVariableCustomAction(THVTID id, int action);
    void setVariableAction(THVTID id, int action);

    // ---- scripts -------------------------------------------------------
    std::string scriptContent(THVTID id);
    void setScriptContent(THVTID id, const std::string& content);
    void renameScriptFile(THVTID id, const std::string& newFile);
    THVTID scriptIDByFile(const std::string& file) const;
    void setScriptBroken(THVTID id, bool broken);
    void setScriptExecuted(THVTID id, int64_t when);

    // ---- events --------------------------------------------------------
    EventData& eventOfType(THVTID id, int eventType); // -1: any type
    void setEventActive(THVTID id, bool active);
    void setEventLimit(THVTID id, int limit);
    void setEventScript(THVTID id, const std::string& script);
    void setEventTrigger(THVTID id, int triggerType, int variableID);
    void setEventTriggerValue(THVTID id, const json& value);
    void setEventTriggerSubsequentExecution(THVTID id, bool flag);
    void setEventCyclic(THVTID id, int dateType, int dateValue, int dateDay, int dateDayValue, int timeType,
                        int timeValue);
    void setEventCyclicDateFrom(THVTID id, EventDate date);
    void setEventCyclicDateTo(THVTID id, EventDate date);
    void setEventCyclicTimeFrom(THVTID id, EventTime time);
    void setEventCyclicTimeTo(THVTID id, EventTime time);
    void setEventCondition(THVTID id, int conditionID, int parentID, int operation);
    void setEventConditionVariableRule(THVTID id, int conditionID, int ruleID, int variableID, int comparison,
                                       const json& value);
    void setEventConditionDateRule(THVTID id, int conditionID, int ruleID, int comparison, EventDate date);
    void setEventConditionTimeRule(THVTID id, int conditionID, int ruleID, int comparison, EventTime time);
    void setEventScheduleAction(THVTID id, int actionID, const std::string& name, int color,
                                const std::string& scriptText);
    void setEventScheduleGroup(THVTID id, int groupID, int days);
    void setEventScheduleGroupPoint(THVTID id, int groupID, int pointID, int hour, int minute, int second,
                                    int actionID);
    void setEventRun(THVTID id, int64_t lastRun, int64_t nextRun);

    // ---- media ---------------------------------------------------------
    void setMediaFile(THVTID id, const std::string& file);
    void setMediaContent(THVTID id, const std::string& bytes);
    std::string mediaContent(THVTID id);

    // ---- archive -------------------------------------------------------
    // The archive control's settings per variable; a change is journalled
    // with the next call's changes.
    ArchiveState& archive() { return m_archive; }
    const ArchiveState& archive() const { return m_archive; }
    // Takes the record limit from the archive instance's applied
    // "RecordLimit" (the first archive instance; the archive is one).
    void syncArchiveLimit();
    // Stages a variable's archive settings on the archive instance; tells
    // clients when the instance's staged changes appear or go.
    void stageArchiveSettings(THVTID archiveID, THVTID variableID, const ArchiveState::Settings& settings);

    // ---- links ---------------------------------------------------------
    void setLinkTarget(THVTID id, THVTID target);

    // ---- instances -----------------------------------------------------
    void setInstanceStatus(THVTID id, int status);
    void connectInstance(THVTID id, THVTID parent);
    void disconnectInstance(THVTID id);
    bool isInstanceCompatible(THVTID id, THVTID parent) const;
    json instanceProperty(THVTID id, const std::string& name); // staged value when there is one
    void stageProperty(THVTID id, const std::string& name, const json& value);
    void stageConfiguration(THVTID id, const json& configuration);
    json instanceConfiguration(THVTID id); // applied + staged
    bool hasChanges(THVTID id);
    void applyChanges(THVTID id);
    void resetChanges(THVTID id);
    // Sets status variables of an instance by ident (creating none).
    void writeStatusVariable(THVTID instance, const std::string& ident, const json& value);
    THVTID childByIdent(THVTID parent, const std::string& ident) const;

    // ---- profiles ------------------------------------------------------
    const std::vector<VariableProfile>& profiles() const { return m_profiles; }
    const VariableProfile* findProfile(const std::string& name) const;
    void addBuiltinProfile(VariableProfile profile); // no message: part of the initial state
    void createProfile(const std::string& name, int type);
    void deleteProfile(const std::string& name);
    void setProfileText(const std::string& name, const std::string& prefix, const std::string& suffix);
    void setProfileValues(const std::string& name, double min, double max, double step);
    void setProfileDigits(const std::string& name, int digits);
    void setProfileIcon(const std::string& name, const std::string& icon);
    void setProfileAssociation(const std::string& name, double value, const std::string& text,
                               const std::string& icon, int color);

    // ---- state file support ---------------------------------------------
    // Puts a complete object in place without messages (loading, generators).
    void restoreObject(std::unique_ptr<DemoObject> object);
    // Rebuilds the children lists from the parents (after restoreObject calls).
    void rebuildChildren();
    void restoreProfile(VariableProfile profile);
    // Change counter: grows with every change, so savers can tell when to write.
    uint64_t revision() const { return m_revision + m_archive.revision(); }

    // ---- journal support --------------------------------------------------
    // What changed since the last takeChanges(): the objects (present or
    // removed) and whether the user profiles did.
    struct Changes
    {
        std::vector<THVTID> objects;
        bool profiles = false;
        ArchiveState::Changes archive;
        bool empty() const { return objects.empty() && !profiles && archive.empty(); }
    };
    Changes takeChanges();
    // Removes an object without messages (replaying a journal).
    void restoreRemoval(THVTID id);
    // Replaces every user profile (replaying a journal).
    void restoreUserProfiles(std::vector<VariableProfile> profiles);

private:
    DemoObject& newObject(int type, THVTID parent, THVTID presetID = HVT_NOID);
    void attach(DemoObject& object, THVTID parent);
    void invalidate(DemoObject& object);
    VariableProfile& editableProfile(const std::string& name);
    void removeChild(DemoObject& parent, THVTID child);
    THVTID allocateID();
    void releaseID(THVTID id);
    void createStatusVariables(THVTID instance);
    void applyInstanceEffects(THVTID id, const json& changedProperties);
    void markChanged(THVTID id)
    {
        if (!m_changedFlag[id]) {
            m_changedFlag[id] = true;
            m_changed.push_back(id);
        }
    }

    mutable std::mutex m_mutex;
    const ModuleCatalogue& m_modules;
    ContentFiles& m_files;
    MessageLog m_log;
    std::array<std::unique_ptr<DemoObject>, 65536> m_objects;
    size_t m_count = 0;
    std::vector<VariableProfile> m_profiles;
    std::map<std::string, size_t> m_profileIndex;
    std::string m_profilesFragment; // cached escaped "profiles" members
    bool m_profilesValid = false;
    uint64_t m_revision = 0;
    std::vector<bool> m_changedFlag = std::vector<bool>(65536, false);
    std::vector<THVTID> m_changed;
    bool m_profilesChanged = false;
    ArchiveState m_archive;

    // Identifier pools: users know identifiers as five-digit numbers, so
    // those come first; the rest of the 16-bit range is used once they run out.
    std::mt19937_64 m_random;
    std::vector<THVTID> m_freePrimary, m_freeSecondary;
    std::vector<int32_t> m_freeIndex; // id -> index in its pool, -1 when taken
};

} // namespace demo
