// Running scripts, saving script content, and the utils-control functions
// (duplicating objects, searching and replacing in scripts, renaming files).
#include "demoserver/content_files.h"
#include "demoserver/demo_server.h"
#include "demoserver/rpc_params.h"
#include "demoserver/script_engine.h"
#include "demoserver/text_util.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace demo {

using namespace params;

namespace {

// Splits at each "\n" and drops one trailing "\r" per line, so CRLF and LF text give the same
// lines. "a\r\nb\n" gives "a", "b" and a final empty line, and an empty text gives one empty line.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // The loop also runs when start equals the size, so text ending in "\n" still yields its last,
    // empty line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        if (end == text.size())
            break;
        start = end + 1;
    }
    return lines;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The id as a number of its own (not part of a longer number).
bool mentionsID(const std::string& line, const std::string& id)
{
    size_t pos = 0;
    // Example with id "12": "Get(12)" matches, while "Get(112)" and "Get(123)" do not. After a
    // rejected match the search moves on by the id's length.
    while ((pos = line.find(id, pos)) != std::string::npos) {
        bool before = pos == 0 || !isDigit(line[pos - 1]);
        // A match at the very end of the line has no following character and counts as standing
        // alone.
        bool after = pos + id.size() >= line.size() || !isDigit(line[pos + id.size()]);
        if (before && after)
            return true;
        pos += id.size();
    }
    return false;
}

// Callers pass 1-based line numbers.
json hit(THVTID id, size_t line, const std::string& content)
{
    return {{"ObjectID", id}, {"LineNumber", static_cast<int64_t>(line)}, {"LineContent", content}};
}

// Case-insensitive replacement of every occurrence (ASCII letters).
std::string replaceAll(const std::string& text, const std::string& search, const std::string& replacement,
                       bool& changed)
{
    // Matches are found in lowered copies but text is copied from the original, which relies on
    // lower keeping every position. For example "Echo ECHO" with search "echo" and replacement
    // "print" gives "print print".
    const std::string lowText = lower(text), lowSearch = lower(search);
    std::string out;
    size_t pos = 0;
    while (true) {
        size_t found = lowText.find(lowSearch, pos);
        if (found == std::string::npos)
            break;
        out.append(text, pos, found - pos);
        out += replacement;
        // Moving past the whole match means replaced text is never searched again. With search
        // "aa" in "aaa", only the first two letters are replaced.
        pos = found + search.size();
        // changed is only ever set, never cleared, so callers start it false. Callers also reject
        // an empty search text before calling.
        changed = true;
    }
    out.append(text, pos, std::string::npos);
    return out;
}

std::vector<THVTID> scriptSelection(DemoStore& store, const json& ids)
{
    std::vector<THVTID> out;
    // An empty ID list selects every script. Otherwise each entry must be an integer from 0 to
    // 65535 naming a script, and entries keep the given order, duplicates included.
    if (ids.empty())
        return store.idsOfType(otScript);
    for (const auto& v : ids) {
        if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 65535)
            fail("Script identifiers must be integers from 0 to 65535");
        THVTID id = static_cast<THVTID>(v.get<int64_t>());
        // The ID is looked up as a script before it is added.
        store.getKind(id, otScript);
        out.push_back(id);
    }
    return out;
}

void copyEvent(DemoStore& s, THVTID from, THVTID to)
{
    const EventData src = s.getKind(from, otEvent).event(); // copy: the store changes below
    // Limit and script text are copied for every event type, and the per-type settings follow.
    s.setEventLimit(to, src.limit);
    s.setEventScript(to, src.script);
    switch (src.eventType) {
    case etTrigger:
        // The trigger is copied only when its variable is 0 or still exists in the store.
        if (src.triggerVariableID == 0 || s.find(static_cast<THVTID>(src.triggerVariableID)))
            s.setEventTrigger(to, src.triggerType, src.triggerVariableID);
        if (!src.triggerValue.is_null())
            s.setEventTriggerValue(to, src.triggerValue);
        s.setEventTriggerSubsequentExecution(to, src.triggerSubsequentExecution);
        break;
    case etCyclic:
        s.setEventCyclic(to, src.cyclicDateType, src.cyclicDateValue, src.cyclicDateDay,
                         src.cyclicDateDayValue, src.cyclicTimeType, src.cyclicTimeValue);
        s.setEventCyclicDateFrom(to, src.cyclicDateFrom);
        s.setEventCyclicDateTo(to, src.cyclicDateTo);
        s.setEventCyclicTimeFrom(to, src.cyclicTimeFrom);
        s.setEventCyclicTimeTo(to, src.cyclicTimeTo);
        break;
    case etSchedule:
        // Actions go in before groups and their points, since points refer to action IDs.
        for (const auto& a : src.scheduleActions)
            s.setEventScheduleAction(to, a.id, a.name, a.color, a.scriptText);
        for (const auto& g : src.scheduleGroups) {
            s.setEventScheduleGroup(to, g.id, g.days);
            for (const auto& p : g.points)
                s.setEventScheduleGroupPoint(to, g.id, p.id, p.start.hour, p.start.minute, p.start.second,
                                             p.actionID);
        }
        break;
    }
    // Parents before children, so nested conditions find their parent.
    std::vector<const EventCondition*> pending;
    // Example: A (id 1, parent 0), B (id 2, parent 3) and C (id 3, parent 1). The first pass adds
    // A, skips B and adds C; the second pass adds B.
    for (const auto& c : src.conditions)
        pending.push_back(&c);
    std::vector<int> added;
    while (!pending.empty()) {
        bool progress = false;
        for (auto it = pending.begin(); it != pending.end();) {
            const EventCondition& c = **it;
            if (c.parentID != 0 && std::find(added.begin(), added.end(), c.parentID) == added.end()) {
                ++it;
                continue;
            }
            s.setEventCondition(to, c.id, c.parentID, c.operation);
            // Variable rules that name a variable no longer in the store are left out; date and
            // time rules are copied as they are.
            for (const auto& r : c.variableRules)
                if (s.find(static_cast<THVTID>(r.variableID)))
                    s.setEventConditionVariableRule(to, c.id, r.id, r.variableID, r.comparison, r.value);
            for (const auto& r : c.dateRules)
                s.setEventConditionDateRule(to, c.id, r.id, r.comparison, r.value);
            for (const auto& r : c.timeRules)
                s.setEventConditionTimeRule(to, c.id, r.id, r.comparison, r.value);
            added.push_back(c.id);
            it = pending.erase(it);
            progress = true;
        }
        if (!progress)
            break; // conditions whose parent is missing are not copied
    }
    // The active state is set last, after the whole configuration is in place.
    s.setEventActive(to, src.active);
}

void collectSubtree(DemoStore& s, THVTID id, std::set<THVTID>& ids)
{
    // insert returns false for an ID already in the set, which ends the recursion there.
    if (!ids.insert(id).second)
        return;
    for (THVTID c : s.get(id).children)
        collectSubtree(s, c, ids);
}

// `original` holds the objects that existed below the source before copying
// started, so a copy placed inside its own source is not copied again.
THVTID duplicate(DemoStore& s, THVTID id, THVTID parent, bool recursive, const std::set<THVTID>& original)
{
    if (id == 0)
        fail("The root category cannot be duplicated");
    const DemoObject& src = s.get(id);
    // The parent is fetched so it is checked before anything is created.
    s.get(parent);
    // Type and children are taken into locals before the create calls below change the store.
    const int type = src.type;
    const std::vector<THVTID> children = src.children;
    THVTID copy = 0;
    switch (type) {
    case otCategory:
        copy = s.createCategory(parent);
        break;
    case otVariable: {
        const VariableData v = src.variable();
        copy = s.createVariable(v.varType, parent);
        // The value is written only when it differs from what createVariable set up.
        if (v.value != s.get(copy).variable().value)
            s.writeValue(copy, v.value);
        s.setVariableProfile(copy, v.profile);
        // A custom profile is kept only if a profile of that name still exists. A custom action is
        // kept only if it is 0 or 1 or names an existing object.
        if (!v.customProfile.empty() && s.findProfile(v.customProfile))
            s.setVariableCustomProfile(copy, v.customProfile);
        if (v.customAction <= 1 || s.find(v.customAction))
            s.setVariableCustomAction(copy, v.customAction);
        break;
    }
    case otScript: {
        const int scriptType = src.script().scriptType;
        // The source's text is read first and handed to createScript for the new script.
        std::string content = s.scriptContent(id);
        copy = s.createScript(scriptType, parent, &content);
        break;
    }
    case otEvent:
        copy = s.createEvent(src.event().eventType, parent);
        copyEvent(s, id, copy);
        break;
    case otMedia: {
        const MediaData m = src.media();
        copy = s.createMedia(m.mediaType, parent);
        s.setMediaFile(copy, m.file);
        // Content is copied only when the source has it available and is not a stream.
        if (m.available && m.mediaType != mtStream)
            s.setMediaContent(copy, s.mediaContent(id));
        break;
    }
    case otLink: {
        THVTID target = src.link().targetID;
        copy = s.createLink(parent);
        s.setLinkTarget(copy, target);
        break;
    }
    case otInstance: {
        const InstanceData inst = src.instance();
        copy = s.createInstance(inst.moduleID, parent);
        json configuration = inst.applied;
        // The applied configuration is staged on the copy and applied only if the store reports it
        // as a change.
        if (!configuration.empty()) {
            s.stageConfiguration(copy, configuration);
            if (s.hasChanges(copy))
                s.applyChanges(copy);
        }
        // The connection is reused only when the copy is compatible with it.
        if (inst.connectionID != 0 && s.isInstanceCompatible(copy, inst.connectionID))
            s.connectInstance(copy, inst.connectionID);
        break;
    }
    default:
        fail("Object #" + std::to_string(id) + " cannot be duplicated");
    }
    // The source is fetched again after the create calls, and its common fields are copied into
    // locals before the setters run on the copy.
    const DemoObject& from = s.get(id);
    const std::string name = from.name, info = from.info, icon = from.icon;
    const int position = from.position;
    const bool hidden = from.hidden, disabled = from.disabled;
    s.setName(copy, name);
    s.setInfo(copy, info);
    s.setIcon(copy, icon);
    s.setPosition(copy, position);
    s.setHidden(copy, hidden);
    s.setDisabled(copy, disabled);
    // Children come from the list taken before copying. Example: duplicating category 10 into its
    // own child 11 places copy 20 under 11. When 11 is copied, its children include 20, but 20 is
    // not in original, so it is not copied again.
    if (recursive)
        for (THVTID child : children) {
            const DemoObject* c = s.find(child);
            // Status variables (with an ident) belong to their instance, which makes its own.
            if (c && c->ident.empty() && original.count(child))
                duplicate(s, child, copy, true, original);
        }
    return copy;
}

} // namespace

void DemoServer::registerScriptMethods()
{
    auto& d = *m_dispatcher;
    auto& s = *m_store;

    d.add(MethodSpec{
        "HVT_RunScriptTextWait",
        {Str("ScriptText")},
        vtString,
        [this](CallContext& context, const json& p) -> RpcResult {
            // Each run receives the caller's script depth from the call context.
            return json(m_scripts->runText(argString(p, 0), json::object(), context.scriptDepth));
        }}.unlocked());
    d.add(MethodSpec{
        "HVT_RunScriptWaitEx",
        {Int("ScriptID"), Obj("Parameters")},
        vtString,
        [this](CallContext& context, const json& p) -> RpcResult {
            // The Parameters object is passed to the script as given.
            return json(m_scripts->runScript(argID(p, 0), p[1], context.scriptDepth));
        }}.unlocked());
    d.add(MethodSpec{
        "HVT_RunScriptWait",
        {Int("ScriptID")},
        vtString,
        [this](CallContext& context, const json& p) -> RpcResult {
            return json(m_scripts->runScript(argID(p, 0), json::object(), context.scriptDepth));
        }}.unlocked());
    d.add(MethodSpec{
        "HVT_RunScript",
        {Int("ScriptID")},
        vtBoolean,
        [this](CallContext& context, const json& p) -> RpcResult {
            // Starts the script without waiting and answers true at once. The script sees SENDER
            // "RunScript".
            m_scripts->runScriptAsync(argID(p, 0), json{{"SENDER", "RunScript"}}, context.scriptDepth);
            return json(true);
        }}.unlocked());
    d.add(MethodSpec{
        "HVT_SetScriptContent",
        {Int("ScriptID"), Str("Content")},
        vtBoolean,
        [this](CallContext&, const json& p) -> RpcResult {
            THVTID id = argID(p, 0);
            std::string path;
            {
                // The store lock is held only while the content is saved and the path is read.
                std::lock_guard lock(m_store->mutex());
                m_store->setScriptContent(id, argString(p, 1));
                path = m_files->scriptPath(m_store->get(id).script().file);
            }
            // Checking the syntax takes a PHP start: done without the lock.
            bool broken = !m_scripts->lint(path);
            std::lock_guard lock(m_store->mutex());
            // The script may have been deleted while the lock was released, so the broken flag is
            // set only if the ID is still a script.
            if (DemoObject* o = m_store->find(id); o && o->type == otScript)
                m_store->setScriptBroken(id, broken);
            return json(true);
        }}.unlocked());

    // ---- utils control ----
    const std::string utils = modid::UtilsControl;
    d.add(MethodSpec{
        "UC_DuplicateObject",
        {Int("InstanceID"), Int("ObjectID"), Int("ParentID"), Bool("Recursive")},
        vtInteger,
        [&s, utils](CallContext&, const json& p) -> RpcResult {
            // Each utils method first looks up InstanceID as an instance of that module.
            s.getInstanceOf(argID(p, 0), utils);
            std::set<THVTID> original;
            // The source subtree is collected before any copy exists; duplicate uses it to skip
            // copies made inside the source.
            collectSubtree(s, argID(p, 1), original);
            return json(duplicate(s, argID(p, 1), argID(p, 2), argBool(p, 3), original));
        }}.of(utils));
    d.add(MethodSpec{
        "UC_FindReferences",
        {Int("InstanceID"), Int("ObjectID")},
        vtArray,
        [&s, utils](CallContext&, const json& p) -> RpcResult {
            s.getInstanceOf(argID(p, 0), utils);
            // The ID is matched as decimal text in scripts read from their files and in event
            // script text. Other object types are skipped.
            const std::string id = std::to_string(argID(p, 1));
            json out = json::array();
            s.forEachObject([&](const DemoObject& o) {
                std::string text;
                if (o.type == otScript)
                    text = s.files().readScript(o.script().file);
                else if (o.type == otEvent)
                    text = o.event().script;
                else
                    return;
                auto lines = splitLines(text);
                for (size_t i = 0; i < lines.size(); ++i)
                    if (mentionsID(lines[i], id))
                        out.push_back(hit(o.id, i + 1, lines[i]));
            });
            return out;
        }}.of(utils));
    d.add(MethodSpec{
        "UC_FindInFiles",
        {Int("InstanceID"), Arr("ScriptIDs"), Str("SearchText")},
        vtArray,
        [&s, utils](CallContext&, const json& p) -> RpcResult {
            s.getInstanceOf(argID(p, 0), utils);
            // The needle and each line are both lowered, so the search ignores ASCII case. The
            // emptiness check runs on the lowered needle.
            const std::string needle = lower(argString(p, 2));
            if (needle.empty())
                fail("The search text is empty");
            json out = json::array();
            for (THVTID id : scriptSelection(s, p[1])) {
                auto lines = splitLines(s.scriptContent(id));
                for (size_t i = 0; i < lines.size(); ++i)
                    if (lower(lines[i]).find(needle) != std::string::npos)
                        out.push_back(hit(id, i + 1, lines[i]));
            }
            return out;
        }}.of(utils));
    d.add(MethodSpec{
        "UC_ReplaceInFiles",
        {Int("InstanceID"), Arr("ScriptIDs"), Str("SearchText"), Str("ReplaceText")},
        vtArray,
        [&s, utils](CallContext&, const json& p) -> RpcResult {
            s.getInstanceOf(argID(p, 0), utils);
            const std::string& search = argString(p, 2);
            if (search.empty())
                fail("The search text is empty");
            json out = json::array();
            for (THVTID id : scriptSelection(s, p[1])) {
                auto lines = splitLines(s.scriptContent(id));
                bool any = false;
                for (size_t i = 0; i < lines.size(); ++i) {
                    bool changed = false;
                    // Lines are replaced one by one only to find and report the changed lines.
                    // Each hit shows its line after replacement.
                    lines[i] = replaceAll(lines[i], search, argString(p, 3), changed);
                    if (changed) {
                        out.push_back(hit(id, i + 1, lines[i]));
                        any = true;
                    }
                }
                // A script with no changed line is left untouched. Otherwise replaceAll runs once
                // over the whole stored text, so the written content matches the reported lines.
                if (!any)
                    continue;
                // Line ends are kept as the file had them.
                std::string original = s.scriptContent(id);
                bool changed = false;
                s.setScriptContent(id, replaceAll(original, search, argString(p, 3), changed));
            }
            return out;
        }}.of(utils));
    d.add(MethodSpec{
        "UC_RenameScript",
        {Int("InstanceID"), Int("ScriptID"), Str("FileName")},
        vtBoolean,
        [&s, utils](CallContext&, const json& p) -> RpcResult {
            s.getInstanceOf(argID(p, 0), utils);
            // Renaming is left to the store, which receives the script ID and the new file name.
            s.renameScriptFile(argID(p, 1), argString(p, 2));
            return json(true);
        }}.of(utils));
    d.add(MethodSpec{
        "UC_SendUsageData",
        {Int("InstanceID")},
        vtBoolean,
        [&s, utils](CallContext&, const json& p) -> RpcResult {
            s.getInstanceOf(argID(p, 0), utils);
            // A demo server has nobody to send them to.
            s.logMessage(KL_MESSAGE, argID(p, 0), "Utils Control",
                         "Usage data accepted (the demo server sends nothing anywhere)");
            return json(true);
        }}.of(utils));
}

} // namespace demo
