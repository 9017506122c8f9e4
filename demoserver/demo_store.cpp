/*
 * Keeps every object in a 65536-slot array indexed by identifier, with the root category in slot
 * 0. New identifiers are drawn at random from two free pools; a reverse index keeps take and
 * release constant-time. Changes go through emit() or invalidate(): both raise the revision and
 * mark the object for takeChanges(), and emit also appends a message. The snapshot is assembled
 * from per-object fragments, cached in escaped form until invalidate() clears them. The restore
 * methods place objects without messages, and rebuildChildren() must follow them.
 */
#include "demoserver/demo_store.h"

#include "demoserver/content_files.h"
#include "demoserver/json_text.h"
#include "demoserver/module_catalogue.h"
#include "demoserver/snapshot_writer.h"

#include <algorithm>
#include <chrono>

namespace demo {

const char* objectTypeName(int type)
{
    static const char* names[] = {"category", "instance", "variable", "script", "event", "media", "link"};
    // Any type outside the table, such as -1, gives "object".
    return type >= 0 && type < HVT_OBJECTTYPE_COUNT ? names[type] : "object";
}

const char* varTypeName(int type)
{
    static const char* names[] = {"Boolean", "Integer", "Float", "String", "Variant", "Array"};
    return type >= 0 && type <= vtArray ? names[type] : "Unknown";
}

DemoStore::DemoStore(Options options, const ModuleCatalogue& modules, ContentFiles& files)
    : m_modules(modules), m_files(files), m_log(options.bufferSize, options.startPosition),
      m_random(options.seed)
{
    // Default clock: system time in whole unix seconds.
    clock = [] {
        return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count());
    };
    // Slots 0 and 65535 stay at -1 and never enter a pool: 0 is the root, and 65535 is rejected as
    // HVT_NOID by restoreObject.
    m_freeIndex.assign(65536, -1);
    for (int id = 1; id < 65535; ++id) {
        // 10000–59999 go to the primary pool; 1–9999 and 60000–65534 go to the secondary.
        auto& pool = (id >= 10000 && id <= 59999) ? m_freePrimary : m_freeSecondary;
        m_freeIndex[id] = static_cast<int32_t>(pool.size());
        pool.push_back(static_cast<THVTID>(id));
    }
    auto root = std::make_unique<DemoObject>();
    root->id = 0;
    root->type = otCategory;
    root->name = "Halvetra";
    m_objects[0] = std::move(root);
    m_count = 1;
}

DemoStore::~DemoStore() = default;

// ---- identifiers --------------------------------------------------------

THVTID DemoStore::allocateID()
{
    // The secondary pool is used only once the primary is empty.
    auto& pool = !m_freePrimary.empty() ? m_freePrimary : m_freeSecondary;
    if (pool.empty())
        fail("No free object identifier left");
    // Swap-and-pop keeps the pool dense. Example: pool [10003, 10007, 10011], pick 0: 10011 moves
    // to index 0, pool becomes [10011, 10007], and 10003's index becomes -1.
    std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
    size_t index = pick(m_random);
    THVTID id = pool[index];
    THVTID last = pool.back();
    pool[index] = last;
    m_freeIndex[last] = static_cast<int32_t>(index);
    pool.pop_back();
    m_freeIndex[id] = -1;
    return id;
}

void DemoStore::releaseID(THVTID id)
{
    // Skips the root, HVT_NOID and already-free identifiers, so a double release cannot list an id
    // twice.
    if (id == 0 || id == HVT_NOID || m_freeIndex[id] >= 0)
        return;
    auto& pool = (id >= 10000 && id <= 59999) ? m_freePrimary : m_freeSecondary;
    m_freeIndex[id] = static_cast<int32_t>(pool.size());
    pool.push_back(id);
}

// ---- lookup -------------------------------------------------------------

DemoObject* DemoStore::find(THVTID id)
{
    return m_objects[id].get();
}

const DemoObject* DemoStore::find(THVTID id) const
{
    return m_objects[id].get();
}

DemoObject& DemoStore::get(THVTID id)
{
    if (auto* o = m_objects[id].get())
        return *o;
    fail("Object #" + std::to_string(id) + " does not exist");
}

DemoObject& DemoStore::getKind(THVTID id, int type)
{
    auto& o = get(id);
    if (o.type != type)
        fail("Object #" + std::to_string(id) + " is not a " + objectTypeName(type));
    return o;
}

InstanceData& DemoStore::getInstanceOf(THVTID id, const std::string& moduleID)
{
    auto& inst = getKind(id, otInstance).instance();
    // Module identifiers compare case-insensitively through upperGuid; the error uses the
    // catalogue name when known.
    if (upperGuid(inst.moduleID) != upperGuid(moduleID)) {
        const auto* m = m_modules.find(moduleID);
        fail("Instance #" + std::to_string(id) + " is not a " + (m ? m->name : moduleID) + " instance");
    }
    return inst;
}

bool DemoStore::isDescendant(THVTID id, THVTID ancestor) const
{
    // Walks up parent links, true once a parent equals ancestor. It stops at the root, at a
    // missing object or after 65536 steps, so a parent cycle ends. The root itself is never below
    // anything.
    const DemoObject* o = find(id);
    int guard = 0;
    while (o && o->id != 0 && guard++ < 65536) {
        if (o->parentID == ancestor)
            return true;
        o = find(o->parentID);
    }
    return false;
}

// Example: root → "Living" → "Lamp" gives "Living\Lamp"; the root's name appears only when id is
// the root.
std::string DemoStore::locationOf(THVTID id) const
{
    std::vector<const DemoObject*> chain;
    const DemoObject* o = find(id);
    int guard = 0;
    while (o && guard++ < 65536) {
        chain.push_back(o);
        if (o->id == 0)
            break;
        o = find(o->parentID);
    }
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if ((*it)->id == 0 && chain.size() > 1)
            continue;
        if (!out.empty())
            out += '\\';
        out += (*it)->name;
    }
    return out;
}

std::vector<THVTID> DemoStore::idsOfType(int type) const
{
    std::vector<THVTID> ids;
    // Ascending id order, root excluded.
    for (const auto& o : m_objects)
        if (o && o->type == type && o->id != 0)
            ids.push_back(o->id);
    return ids;
}

THVTID DemoStore::childByIdent(THVTID parent, const std::string& ident) const
{
    const DemoObject* p = find(parent);
    if (!p)
        return 0;
    // Returns the first match; 0, the root's id, means none.
    for (THVTID c : p->children) {
        const DemoObject* o = find(c);
        if (o && o->ident == ident)
            return c;
    }
    return 0;
}

// ---- messages -----------------------------------------------------------

void DemoStore::emit(THVTID sender, int message, json data)
{
    // Each message raises the revision, so savers see every emitted change.
    ++m_revision;
    // Every change of an object sends a message from it (profile and
    // kernel messages come from the root, which costs only a small entry).
    markChanged(sender);
    m_log.append(sender, message, std::move(data));
}

void DemoStore::logMessage(int kind, THVTID sender, const std::string& senderText, const std::string& text)
{
    emit(sender, kind, json::array({senderText, text, now()}));
}

void DemoStore::invalidate(DemoObject& object)
{
    // The cleared fragment is rebuilt by the next snapshot.
    object.snapshotFragment.clear();
    markChanged(object.id);
    ++m_revision;
}

// ---- snapshot -----------------------------------------------------------

std::string DemoStore::snapshotDocument()
{
    // Parses the string literal back to recover the document text.
    return json::parse(snapshotResultText()).get<std::string>();
}

// Returns the document as one JSON string literal, ready as the RPC result. Object fragments are
// built only when empty; the profiles fragment only when m_profilesValid is false. total sizes the
// buffer from the cached parts.
std::string DemoStore::snapshotResultText()
{
    std::string entry;
    size_t total = 64;
    for (auto& o : m_objects) {
        if (!o)
            continue;
        if (o->snapshotFragment.empty()) {
            entry.clear();
            entry += "\"ID";
            entry += std::to_string(o->id);
            entry += "\":";
            appendObjectEntry(entry, *o);
            // Escaped once here, so assembly below only concatenates.
            appendJsonEscaped(o->snapshotFragment, entry);
        }
        total += o->snapshotFragment.size() + 1;
    }
    if (!m_profilesValid) {
        m_profilesFragment.clear();
        bool first = true;
        for (const auto& p : m_profiles) {
            entry.clear();
            if (!first)
                entry += ',';
            first = false;
            appendJsonString(entry, p.name);
            entry += ':';
            appendProfileEntry(entry, p);
            appendJsonEscaped(m_profilesFragment, entry);
        }
        m_profilesValid = true;
    }
    total += m_profilesFragment.size();

    std::string out;
    out.reserve(total + 128); // room for the JSON-RPC envelope around it
    // The document {"objects":{…},"profiles":{…},"timestamp":N} is written inside a JSON string,
    // hence the escaped quotes.
    out += "\"{\\\"objects\\\":{";
    bool first = true;
    for (auto& o : m_objects) {
        if (!o)
            continue;
        if (!first)
            out += ',';
        first = false;
        out += o->snapshotFragment;
    }
    out += "},\\\"profiles\\\":{";
    out += m_profilesFragment;
    out += "},\\\"timestamp\\\":";
    // The message log's current position.
    out += std::to_string(m_log.position());
    out += "}\"";
    return out;
}

// ---- object life cycle --------------------------------------------------

DemoObject& DemoStore::newObject(int type, THVTID parent, THVTID presetID)
{
    // A missing parent fails through get(); a preset identifier is first returned to its pool, so
    // it is not lost.
    if (parent != 0 && !find(parent)) {
        if (presetID != HVT_NOID)
            releaseID(presetID);
        get(parent);
    }
    THVTID id = presetID != HVT_NOID ? presetID : allocateID();
    auto object = std::make_unique<DemoObject>();
    object->id = id;
    object->type = type;
    object->name = "Unnamed Object (ID: " + std::to_string(id) + ")";
    DemoObject& ref = *object;
    m_objects[id] = std::move(object);
    ++m_count;
    // OM_REGISTER precedes every other message about the new object.
    emit(id, OM_REGISTER, json::array({type}));
    return ref;
}

void DemoStore::attach(DemoObject& object, THVTID parent)
{
    // The mirror registers new objects below the root; a different parent
    // needs the parent change before the child is listed there.
    if (parent != 0) {
        object.parentID = parent;
        emit(object.id, OM_CHANGEPARENT, json::array({parent}));
    }
    get(parent).children.push_back(object.id);
    invalidate(object);
    // The parent's OM_CHILDADDED comes last, after the child's own messages.
    emit(parent, OM_CHILDADDED, json::array({object.id}));
}

THVTID DemoStore::createCategory(THVTID parent)
{
    DemoObject& o = newObject(otCategory, parent);
    attach(o, parent);
    return o.id;
}

THVTID DemoStore::createLink(THVTID parent)
{
    DemoObject& o = newObject(otLink, parent);
    // A link gets its LinkData and LM_CREATE before it is attached.
    o.data = LinkData{};
    emit(o.id, LM_CREATE);
    attach(o, parent);
    return o.id;
}

void DemoStore::removeChild(DemoObject& parent, THVTID child)
{
    auto it = std::find(parent.children.begin(), parent.children.end(), child);
    if (it != parent.children.end())
        parent.children.erase(it);
}

void DemoStore::restoreObject(std::unique_ptr<DemoObject> object)
{
    THVTID id = object->id;
    if (id == HVT_NOID)
        throw std::runtime_error("Object identifier 65535 is not allowed");
    // Only an id that is off the free pools and already holds an object is a duplicate; the root
    // slot may be replaced.
    if (id != 0 && m_freeIndex[id] < 0 && m_objects[id])
        throw std::runtime_error("Object #" + std::to_string(id) + " appears twice");
    if (id != 0) {
        // Take the identifier out of its pool.
        auto& pool = (id >= 10000 && id <= 59999) ? m_freePrimary : m_freeSecondary;
        int32_t index = m_freeIndex[id];
        // Same swap-and-pop as allocateID.
        if (index >= 0) {
            THVTID last = pool.back();
            pool[static_cast<size_t>(index)] = last;
            m_freeIndex[last] = index;
            pool.pop_back();
            m_freeIndex[id] = -1;
        }
        // Replacing an existing object leaves the count as it is.
        if (!m_objects[id])
            ++m_count;
    }
    // Fragment and children are cleared; rebuildChildren() repopulates children after a batch of
    // restores.
    object->snapshotFragment.clear();
    object->children.clear();
    m_objects[id] = std::move(object);
    ++m_revision;
}

DemoStore::Changes DemoStore::takeChanges()
{
    Changes out;
    // The swap hands over the list and leaves it empty; cleared flags let the next change be
    // marked again.
    out.objects.swap(m_changed);
    for (THVTID id : out.objects)
        m_changedFlag[id] = false;
    out.profiles = m_profilesChanged;
    m_profilesChanged = false;
    out.archive = m_archive.takeChanges();
    return out;
}

void DemoStore::restoreRemoval(THVTID id)
{
    if (id == 0 || id == HVT_NOID || !m_objects[id])
        return;
    m_objects[id].reset();
    --m_count;
    releaseID(id);
    ++m_revision;
}

void DemoStore::restoreUserProfiles(std::vector<VariableProfile> profiles)
{
    // Read-only profiles stay; the index is rebuilt because erasing shifts positions.
    std::erase_if(m_profiles, [](const VariableProfile& p) { return !p.readOnly; });
    m_profileIndex.clear();
    for (size_t i = 0; i < m_profiles.size(); ++i)
        m_profileIndex[m_profiles[i].name] = i;
    for (auto& p : profiles)
        restoreProfile(std::move(p));
    m_profilesValid = false;
    ++m_revision;
}

void DemoStore::rebuildChildren()
{
    // Lists are cleared, then refilled in ascending id order, so children follow identifier order.
    for (auto& o : m_objects)
        if (o)
            o->children.clear();
    for (auto& o : m_objects) {
        if (!o || o->id == 0)
            continue;
        DemoObject* parent = find(o->parentID);
        // A missing parent, the object itself, or a parent below the object (a cycle) sends it
        // under the root; its fragment is cleared since parentID changed.
        if (!parent || isDescendant(o->parentID, o->id) || o->parentID == o->id) {
            // A lost parent: keep the object reachable below the root.
            o->parentID = 0;
            o->snapshotFragment.clear();
            parent = find(0);
        }
        parent->children.push_back(o->id);
    }
}

} // namespace demo
