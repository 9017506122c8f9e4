/*
 * Computes the list of server-style messages that turns the current mirror (cur) into a freshly
 * loaded snapshot (fr), then feeds that list to a mirror. TDiffBuilder first classifies every id
 * as kept, gone, new or replaced. It then emits, in order: profile creations and changes, moves of
 * surviving objects out of doomed parents, deletions deepest first, registrations and field
 * updates with parents first, children-list fixes, and finally profile deletions. Throughout, it
 * tracks each object's parent, liveness and children list as the messages would leave them, so
 * every message starts from the state the earlier ones made. TMirrorDiffApplier hands the messages
 * to the proxy's MessageSink in time-boxed batches, then sets the lock and read-only flags that no
 * message carries.
 */
#include "core/mirror_diff.h"

#include "core/mirror_storage_p.h"
#include "core/snapshot_changes_reader.h"

#include <algorithm>
#include <unordered_map>

using hvt::mirror_detail::ProxyTexts;

namespace {

using Msgs = std::vector<THVTMessage>;

// Variants compare by kind and value: 1 and 1.0 are different trigger values.
bool sameVariant(const QVariant& a, const QVariant& b)
{
    // A value on one side only is a difference; two invalid variants are equal.
    if (a.isValid() != b.isValid())
        return false;
    // Checking typeId first makes an int 1 and a double 1.0 differ, whatever QVariant's own ==
    // would say.
    return !a.isValid() || (a.typeId() == b.typeId() && a == b);
}

// Field-by-field equality, so the rule comparisons and the cyclic date/time checks below can use
// ==.
bool operator==(const THVTEventDate& a, const THVTEventDate& b)
{
    return a.Day == b.Day && a.Month == b.Month && a.Year == b.Year;
}
bool operator==(const THVTEventTime& a, const THVTEventTime& b)
{
    return a.Hour == b.Hour && a.Minute == b.Minute && a.Second == b.Second;
}

// The four-iterator std::equal fails on differing lengths and compares position by position, so
// the same conditions in another order count as different.
bool sameConditions(const std::vector<THVTEventCondition>& a, const std::vector<THVTEventCondition>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.ID == y.ID && x.ParentID == y.ParentID && x.Operation == y.Operation &&
               std::equal(x.VariableRules.begin(), x.VariableRules.end(), y.VariableRules.begin(),
                          y.VariableRules.end(),
                          [](const auto& r, const auto& s) {
                              // Rule values go through sameVariant, so a change of the value's
                              // type alone is a difference.
                              return r.ID == s.ID && r.VariableID == s.VariableID &&
                                     r.Comparison == s.Comparison && sameVariant(r.Value, s.Value);
                          }) &&
               std::equal(x.DateRules.begin(), x.DateRules.end(), y.DateRules.begin(), y.DateRules.end(),
                          [](const auto& r, const auto& s) {
                              return r.ID == s.ID && r.Comparison == s.Comparison && r.Value == s.Value;
                          }) &&
               std::equal(x.TimeRules.begin(), x.TimeRules.end(), y.TimeRules.begin(), y.TimeRules.end(),
                          [](const auto& r, const auto& s) {
                              return r.ID == s.ID && r.Comparison == s.Comparison && r.Value == s.Value;
                          });
    });
}

// Order-sensitive, like sameConditions: a reordered action list counts as changed and is rebuilt.
bool sameActions(const std::vector<THVTEventAction>& a, const std::vector<THVTEventAction>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.ID == y.ID && x.Name == y.Name && x.Color == y.Color && x.ScriptText == y.ScriptText;
    });
}

// Groups match only when their points also match one by one in the same order.
bool sameGroups(const std::vector<THVTEventGroup>& a, const std::vector<THVTEventGroup>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.ID == y.ID && x.Days == y.Days &&
               std::equal(x.Points.begin(), x.Points.end(), y.Points.begin(), y.Points.end(),
                          [](const auto& p, const auto& q) {
                              return p.ID == q.ID && p.Start == q.Start && p.ActionID == q.ActionID;
                          });
    });
}

// Association lists are compared in order, all four fields each.
bool sameAssociations(const std::vector<THVTValueAssociation>& a, const std::vector<THVTValueAssociation>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.Value == y.Value && x.Name == y.Name && x.Icon == y.Icon && x.Color == y.Color;
    });
}

// Packs the typed value into the QVariant sent with VM_UPDATE; an unknown ValueType gives an
// invalid QVariant.
QVariant valueOf(const THVTVarValue& v)
{
    switch (v.ValueType) {
    case vtBoolean:
        return v.ValueBoolean;
    case vtInteger:
        return v.ValueInteger;
    case vtFloat:
        return v.ValueFloat;
    case vtString:
        return v.ValueString;
    default:
        return QVariant();
    }
}

bool sameValue(const THVTVarValue& a, const THVTVarValue& b)
{
    // Switches on b's type only; a Kept variable has the same type on both sides (sameIdentity),
    // and a created one gets its baseline type copied from b. An unknown type counts as unchanged.
    switch (b.ValueType) {
    case vtBoolean:
        return a.ValueBoolean == b.ValueBoolean;
    case vtInteger:
        return a.ValueInteger == b.ValueInteger;
    case vtFloat:
        return a.ValueFloat == b.ValueFloat;
    case vtString:
        return a.ValueString == b.ValueString;
    default:
        return true;
    }
}

// Whether the object behind an id is still the same one: an id whose object
// was deleted may have been given to a new object, and a kind record is
// never re-typed by any message.
bool sameIdentity(const THVTSOAPProxy& cur, const THVTSOAPProxy& fr, THVTID id)
{
    // Both records must exist and share ObjectType before any kind-specific check.
    const THVTObject* a = cur.GetObject(id);
    const THVTObject* b = fr.GetObject(id);
    if (!a || !b || a->ObjectType != b->ObjectType)
        return false;
    switch (b->ObjectType) {
    // A category has no kind record, so a matching type is enough.
    case otCategory:
        return true;
    // An instance stays the same only when all three module fields match; otherwise the id is
    // treated as deleted and re-created.
    case otInstance: {
        const THVTInstance *x = cur.GetInstance(id), *y = fr.GetInstance(id);
        return x && y && x->ModuleInfo.ModuleID == y->ModuleInfo.ModuleID &&
               x->ModuleInfo.ModuleName == y->ModuleInfo.ModuleName &&
               x->ModuleInfo.ModuleType == y->ModuleInfo.ModuleType;
    }
    case otVariable: {
        const THVTVariable *x = cur.GetVariable(id), *y = fr.GetVariable(id);
        return x && y && x->VariableValue.ValueType == y->VariableValue.ValueType;
    }
    case otScript: {
        const THVTScript *x = cur.GetScript(id), *y = fr.GetScript(id);
        return x && y && x->ScriptType == y->ScriptType;
    }
    case otEvent: {
        const THVTEvent *x = cur.GetEvent(id), *y = fr.GetEvent(id);
        return x && y && x->EventType == y->EventType;
    }
    case otMedia: {
        const THVTMedia *x = cur.GetMedia(id), *y = fr.GetMedia(id);
        return x && y && x->MediaType == y->MediaType;
    }
    // A link only needs a link record on both sides; a target change is an update, not a new
    // object.
    case otLink:
        return cur.GetLink(id) && fr.GetLink(id);
    }
    // An ObjectType outside the handled ones is treated as a different object, so the id becomes
    // Replaced.
    return false;
}

// Builds the messages. Children lists and parents are tracked as the
// messages leave them, so that every OM_CHILDADDED/OM_CHILDREMOVED and every
// move starts from the state the earlier messages made.
class TDiffBuilder
{
public:
    // m aliases out.Messages, so add() appends straight into the result.
    TDiffBuilder(const THVTSOAPProxy& cur, const THVTSOAPProxy& fr, TMirrorDiff& out)
        : cur(cur), fr(fr), out(out), m(out.Messages)
    {
    }

    // Profiles are created or changed before any object message and deleted only after all of
    // them, so the object messages run while both the old and the new profiles exist.
    void build()
    {
        classify();
        profilesFirst();
        detachSurvivors();
        removeGone();
        placeAndUpdate();
        reconcileChildren();
        profilesLast();
        // Position is the fresh snapshot's timestamp; callers can resume the change stream from
        // it.
        out.Position = fr.SnapshotTimestamp();
        // An id can be pushed several times (a field change plus a move); sort and unique leave
        // each once, ascending.
        std::sort(out.Changed.begin(), out.Changed.end());
        out.Changed.erase(std::unique(out.Changed.begin(), out.Changed.end()), out.Changed.end());
    }

private:
    enum State : quint8
    {
        Absent,
        Kept,
        Gone,     // in the mirror only
        New,      // in the fresh snapshot only
        // Present in both with sameIdentity false: it gets delete messages and then register
        // messages.
        Replaced, // gone and new under the same id
    };

    void add(THVTID id, int message, QVariantList data) { m.emplace_back(id, message, std::move(data)); }

    // Only Kept ids are reported as changed; new and replaced ones are reported through Added.
    void touched(THVTID id)
    {
        if (state[id] == Kept)
            out.Changed.push_back(id);
    }

    void classify()
    {
        // Tables of 65536 entries indexed directly by id.
        state.assign(65536, Absent);
        parent.assign(65536, 0);
        for (const auto& o : cur.ObjectList)
            if (o) {
                state[o->ObjectID] = Gone;
                // parent starts as the mirror's parent and is rewritten by each move message
                // emitted later.
                parent[o->ObjectID] = o->ParentID;
            }
        for (const auto& o : fr.ObjectList) {
            if (!o)
                continue;
            const THVTID id = o->ObjectID;
            // Example: id 5 a variable in the mirror and a script in fresh gives Replaced; id 0 in
            // both is always Kept without the identity check.
            if (state[id] == Absent)
                state[id] = New;
            else
                state[id] = (id == 0 || sameIdentity(cur, fr, id)) ? Kept : Replaced;
        }
        // Walking by id keeps Added and Removed ascending; a Replaced id lands in both.
        for (size_t id = 0; id < state.size(); ++id) {
            if (state[id] == New || state[id] == Replaced)
                out.Added.push_back(THVTID(id));
            if (state[id] == Gone || state[id] == Replaced)
                out.Removed.push_back(THVTID(id));
        }
    }

    // --- children lists as the messages leave them

    std::vector<THVTID>& children(THVTID id)
    {
        // First use copies a base list into lists; later calls return the tracked copy that
        // messages have edited.
        auto it = lists.find(id);
        if (it != lists.end())
            return it->second;
        std::vector<THVTID> base;
        // A Replaced id starts empty because the mirror's list belonged to the deleted object; a
        // New id has no mirror record.
        if (const THVTObject* o = cur.GetObject(id); o && (state[id] == Kept || state[id] == Gone))
            base = o->ChildrenIDs;
        return lists.emplace(id, std::move(base)).first->second;
    }
    const std::vector<THVTID>* childrenNow(THVTID id) const
    {
        // Read-only lookup that never creates an entry; it falls back to the mirror's list without
        // checking state, so reconcileChildren applies that check itself.
        auto it = lists.find(id);
        if (it != lists.end())
            return &it->second;
        const THVTObject* o = cur.GetObject(id);
        return o ? &o->ChildrenIDs : nullptr;
    }
    bool isListed(THVTID p, THVTID child)
    {
        const auto& c = children(p);
        return std::find(c.begin(), c.end(), child) != c.end();
    }
    void unlist(THVTID p, THVTID child)
    {
        // Emits nothing when the parent does not exist at this point in the sequence or does not
        // list the child, so no OM_CHILDREMOVED goes to a deleted parent and none is sent twice.
        if (!exists(p) || !isListed(p, child))
            return;
        auto& c = children(p);
        c.erase(std::find(c.begin(), c.end(), child));
        add(p, OM_CHILDREMOVED, {int(child)});
    }
    void list(THVTID p, THVTID child)
    {
        // Refuses to list an object under itself and refuses duplicates.
        if (!exists(p) || child == p || isListed(p, child))
            return;
        children(p).push_back(child);
        add(p, OM_CHILDADDED, {int(child)});
    }
    // Whether the object exists at this point of the message sequence.
    bool exists(THVTID id) const { return alive.empty() ? false : alive[id]; }

    // Unlist from the tracked parent, move, then optionally list under the new one. Example: 11
    // under 10 moved to 0 gives OM_CHILDREMOVED on 10, OM_CHANGEPARENT on 11, OM_CHILDADDED on 0.
    void moveTo(THVTID id, THVTID newParent, bool listThere)
    {
        unlist(parent[id], id);
        add(id, OM_CHANGEPARENT, {int(newParent)});
        parent[id] = newParent;
        if (listThere)
            list(newParent, id);
        touched(id);
    }

    // --- steps

    void profilesFirst()
    {
        for (const auto& [name, p] : fr.Profiles) {
            const THVTVarProfile* q = cur.GetVariableProfile(name);
            // Default-constructed profile: the baseline a fresh PM_CREATE is compared against.
            static const THVTVarProfile empty;
            const THVTVarProfile* from = q;
            const size_t before = m.size();
            // A missing profile, or one whose type changed, gets PM_CREATE (which replaces an
            // existing name). Every later field is then compared with the defaults rather than
            // with the old profile.
            if (!q || q->ProfileType != p->ProfileType) {
                // A name that exists is replaced by the create message.
                add(0, PM_CREATE, {name, int(p->ProfileType)});
                from = &empty;
            }
            if (from->Prefix != p->Prefix || from->Suffix != p->Suffix)
                add(0, PM_CHANGETEXT, {name, p->Prefix, p->Suffix});
            if (from->MinValue != p->MinValue || from->MaxValue != p->MaxValue ||
                from->StepSize != p->StepSize)
                add(0, PM_CHANGEVALUES, {name, p->MinValue, p->MaxValue, p->StepSize});
            if (from->Digits != p->Digits)
                add(0, PM_CHANGEDIGITS, {name, p->Digits});
            if (from->Icon != p->Icon)
                add(0, PM_CHANGEICON, {name, p->Icon});
            // Associations are rebuilt whole: all old values removed, then all new ones added.
            // Example: old {0,1}, fresh {0,1,2} gives 2 removals and 3 additions; a newly created
            // profile has no removals.
            if (!sameAssociations(from->Associations, p->Associations)) {
                for (const auto& a : from->Associations)
                    add(0, PM_ASSOCIATIONREMOVED, {name, a.Value});
                for (const auto& a : p->Associations)
                    add(0, PM_ASSOCIATIONADDED, {name, a.Value, a.Name, a.Icon, a.Color});
            }
            // A new profile starts writable.
            const bool readOnlyNow = from == q ? q->IsReadOnly : false;
            // Read-only has no message; it is queued in ProfileReadOnly and set by the applier
            // after all messages.
            if (readOnlyNow != p->IsReadOnly)
                out.ProfileReadOnly.push_back({name, p->IsReadOnly});
            // Each profile counts once, whether it got messages, a read-only change, or both.
            if (m.size() != before || readOnlyNow != p->IsReadOnly)
                ++out.ProfilesChanged;
        }
    }

    void profilesLast()
    {
        // Profiles the fresh load lacks are deleted last, after every object message.
        for (const auto& entry : cur.Profiles)
            if (!fr.GetVariableProfile(entry.first)) {
                add(0, PM_DELETE, {entry.first});
                ++out.ProfilesChanged;
            }
    }

    // Objects that stay while their parent goes are moved to the root first:
    // a parent leaves the views with everything below it.
    void detachSurvivors()
    {
        // alive starts as the mirror's object set; removeGone and placeOne update it as messages
        // delete and register ids.
        alive.assign(65536, false);
        for (const auto& o : cur.ObjectList)
            if (o)
                alive[o->ObjectID] = true;
        for (const auto& o : cur.ObjectList) {
            // The root and objects that are themselves leaving stay where they are.
            if (!o || o->ObjectID == 0 || state[o->ObjectID] != Kept)
                continue;
            const THVTID p = o->ParentID;
            // Example: category 10 Gone with Kept variable 11 under it: 11 moves to the root now,
            // before 10 is deleted, and placeAndUpdate later moves it to its fresh parent.
            if (p != 0 && (state[p] == Gone || state[p] == Replaced))
                moveTo(o->ObjectID, 0, true);
        }
    }

    // Counts parent steps up to the root (a child of the root gives 1); the 65536 cap ends the
    // walk on a parent cycle, and a missing parent stops it early.
    int depthIn(const THVTSOAPProxy& mirror, THVTID id) const
    {
        int depth = 0;
        for (const THVTObject* o = mirror.GetObject(id); o && o->ObjectID != 0 && depth < 65536; ++depth)
            o = mirror.GetObject(o->ParentID);
        return depth;
    }

    // Deepest first: whatever is below an object goes before it, as the
    // server deletes.
    void removeGone()
    {
        // Pairs of (depth in the mirror, id) for every Removed id.
        std::vector<std::pair<int, THVTID>> order;
        for (THVTID id : out.Removed)
            order.emplace_back(depthIn(cur, id), id);
        // Deepest first; stable_sort keeps ids of equal depth in ascending order from Removed.
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [depth, id] : order) {
            (void)depth;
            const THVTObject* o = cur.GetObject(id);
            // Indexed by ObjectType: the kind's own delete message precedes OM_UNREGISTER, and a
            // category gets only the unregister.
            static const int deletes[] = {0,         IM_DELETE, VM_DELETE, SM_DELETE,
                                          EM_DELETE, MM_DELETE, LM_DELETE};
            if (o->ObjectType != otCategory)
                add(id, deletes[o->ObjectType], {});
            // Children go first, so the parent is still alive here and gets its OM_CHILDREMOVED; a
            // parent already deleted gets none (see unlist).
            unlist(parent[id], id);
            add(id, OM_UNREGISTER, {});
            // Marked dead with an empty list, so later list()/unlist() skip it; a Replaced id is
            // revived and re-registered in placeOne.
            alive[id] = false;
            lists[id].clear();
        }
    }

    // Parents before children (breadth first down the fresh tree), then
    // whatever no walk from the root reaches.
    void placeAndUpdate()
    {
        // Breadth-first over the fresh tree from the root, so each parent is placed before its
        // children.
        std::vector<bool> seen(65536, false);
        std::vector<THVTID> queue{0};
        seen[0] = true;
        for (size_t i = 0; i < queue.size(); ++i) {
            const THVTObject* o = fr.GetObject(queue[i]);
            if (!o)
                continue;
            for (THVTID c : o->ChildrenIDs)
                if (!seen[c] && fr.GetObject(c)) {
                    seen[c] = true;
                    queue.push_back(c);
                }
        }
        // Objects no walk from the root reaches are appended in ObjectList order, so every fresh
        // object is placed exactly once.
        for (const auto& o : fr.ObjectList)
            if (o && !seen[o->ObjectID]) {
                seen[o->ObjectID] = true;
                queue.push_back(o->ObjectID);
            }
        for (THVTID id : queue)
            placeOne(id);
    }

    void placeOne(THVTID id)
    {
        const THVTObject* b = fr.GetObject(id);
        if (!b)
            return;
        // An object can name a parent whose list does not include it; then it is moved without
        // being listed there.
        const THVTObject* parentRecord = fr.GetObject(b->ParentID);
        const bool listed =
            parentRecord && std::find(parentRecord->ChildrenIDs.begin(), parentRecord->ChildrenIDs.end(),
                                      id) != parentRecord->ChildrenIDs.end();
        // New or Replaced: register, send the kind's create message, send the fields that differ
        // from a blank object, then the parent.
        if (state[id] == New || state[id] == Replaced) {
            add(id, OM_REGISTER, {int(b->ObjectType)});
            alive[id] = true;
            lists[id].clear();
            parent[id] = 0;
            createKind(id, b->ObjectType);
            THVTObject blank;
            // The blank name is the baseline, so OM_CHANGENAME is sent only when the fresh name
            // differs from it.
            blank.ObjectName = ProxyTexts::tr("Unnamed Object (ID: %1)").arg(id);
            objectFields(id, blank, *b);
            // A registered object starts under the root (parent 0) and is in no list, so only a
            // non-root parent needs a move.
            if (b->ParentID != 0) {
                add(id, OM_CHANGEPARENT, {int(b->ParentID)});
                parent[id] = b->ParentID;
            }
            if (listed)
                list(b->ParentID, id);
            return;
        }
        // Kept, so the mirror holds a record for this id.
        const THVTObject* a = cur.GetObject(id);
        const size_t before = m.size();
        objectFields(id, *a, *b);
        kindFields(id, b->ObjectType);
        // Only field messages count here; moveTo marks moves itself.
        if (m.size() != before)
            touched(id);
        // The root never moves. parent[id] already reflects detachSurvivors, so a survivor moved
        // to 0 is brought to its fresh parent here.
        if (id != 0 && parent[id] != b->ParentID)
            moveTo(id, b->ParentID, listed);
    }

    // One message per differing field, each carrying only the fresh value.
    void objectFields(THVTID id, const THVTObject& a, const THVTObject& b)
    {
        if (a.ObjectName != b.ObjectName)
            add(id, OM_CHANGENAME, {b.ObjectName});
        if (a.ObjectInfo != b.ObjectInfo)
            add(id, OM_CHANGEINFO, {b.ObjectInfo});
        if (a.ObjectSummary != b.ObjectSummary)
            add(id, OM_CHANGESUMMARY, {b.ObjectSummary});
        if (a.ObjectPosition != b.ObjectPosition)
            add(id, OM_CHANGEPOSITION, {b.ObjectPosition});
        if (a.ObjectIsReadOnly != b.ObjectIsReadOnly)
            add(id, OM_CHANGEREADONLY, {b.ObjectIsReadOnly});
        if (a.ObjectIsHidden != b.ObjectIsHidden)
            add(id, OM_CHANGEHIDDEN, {b.ObjectIsHidden});
        if (a.ObjectIcon != b.ObjectIcon)
            add(id, OM_CHANGEICON, {b.ObjectIcon});
        if (a.ObjectIdent != b.ObjectIdent)
            add(id, OM_CHANGEIDENT, {b.ObjectIdent});
        if (a.ObjectIsDisabled != b.ObjectIsDisabled)
            add(id, OM_CHANGEDISABLED, {b.ObjectIsDisabled});
    }

    // The kind's create message, then whatever differs from what it sets.
    void createKind(THVTID id, THVTObjectType type)
    {
        switch (type) {
        case otCategory:
            return;
        case otInstance: {
            const THVTInstance* y = fr.GetInstance(id);
            if (!y)
                return;
            add(id, IM_CREATE,
                {y->ModuleInfo.ModuleID, y->ModuleInfo.ModuleName, int(y->ModuleInfo.ModuleType)});
            THVTInstance x;
            // Baseline status CREATING: IM_CHANGESTATUS follows unless the fresh status is the
            // same.
            x.InstanceStatus = HVT_INSTANCE_STATUS_CREATING;
            instanceFields(id, x, *y);
            return;
        }
        case otVariable: {
            const THVTVariable* y = fr.GetVariable(id);
            if (!y)
                return;
            add(id, VM_CREATE, {int(y->VariableValue.ValueType)});
            THVTVariable x;
            // The baseline takes the fresh value type, so sameValue compares against that type's
            // default value.
            x.VariableValue.ValueType = y->VariableValue.ValueType;
            variableFields(id, x, *y);
            return;
        }
        case otScript: {
            const THVTScript* y = fr.GetScript(id);
            if (!y)
                return;
            add(id, SM_CREATE, {int(y->ScriptType)});
            THVTScript x;
            // Baseline file name, e.g. id 42 gives "42.hvt.php"; SM_CHANGEFILE is sent only when
            // the fresh name differs.
            x.ScriptFile = QString::number(id) + QStringLiteral(".hvt.php");
            scriptFields(id, x, *y);
            return;
        }
        case otEvent: {
            const THVTEvent* y = fr.GetEvent(id);
            if (!y)
                return;
            add(id, EM_CREATE, {int(y->EventType)});
            THVTEvent x;
            x.EventType = y->EventType;
            eventFields(id, x, *y);
            return;
        }
        case otMedia: {
            const THVTMedia* y = fr.GetMedia(id);
            if (!y)
                return;
            add(id, MM_CREATE, {int(y->MediaType)});
            // Media fields are compared against a default-constructed record.
            mediaFields(id, THVTMedia{}, *y);
            return;
        }
        case otLink: {
            const THVTLink* y = fr.GetLink(id);
            if (!y)
                return;
            add(id, LM_CREATE, {});
            // A target of 0 needs no message after LM_CREATE.
            if (y->TargetID != 0)
                add(id, LM_CHANGETARGET, {int(y->TargetID)});
            return;
        }
        }
    }

    // For Kept objects; a missing kind record on either side skips the comparison silently.
    void kindFields(THVTID id, THVTObjectType type)
    {
        switch (type) {
        case otCategory:
            return;
        case otInstance:
            if (cur.GetInstance(id) && fr.GetInstance(id))
                instanceFields(id, *cur.GetInstance(id), *fr.GetInstance(id));
            return;
        case otVariable:
            if (cur.GetVariable(id) && fr.GetVariable(id))
                variableFields(id, *cur.GetVariable(id), *fr.GetVariable(id));
            return;
        case otScript:
            if (cur.GetScript(id) && fr.GetScript(id))
                scriptFields(id, *cur.GetScript(id), *fr.GetScript(id));
            return;
        case otEvent:
            if (cur.GetEvent(id) && fr.GetEvent(id))
                eventFields(id, *cur.GetEvent(id), *fr.GetEvent(id));
            return;
        case otMedia:
            if (cur.GetMedia(id) && fr.GetMedia(id))
                mediaFields(id, *cur.GetMedia(id), *fr.GetMedia(id));
            return;
        case otLink:
            if (cur.GetLink(id) && fr.GetLink(id) && cur.GetLink(id)->TargetID != fr.GetLink(id)->TargetID)
                add(id, LM_CHANGETARGET, {int(fr.GetLink(id)->TargetID)});
            return;
        }
    }

    void instanceFields(THVTID id, const THVTInstance& a, const THVTInstance& b)
    {
        if (a.InstanceStatus != b.InstanceStatus)
            add(id, IM_CHANGESTATUS, {b.InstanceStatus});
        // ConnectionID 0 means no connection, so the change becomes DM_DISCONNECT; any other id
        // becomes DM_CONNECT with it.
        if (a.ConnectionID != b.ConnectionID) {
            if (b.ConnectionID == 0)
                add(id, DM_DISCONNECT, {});
            else
                add(id, DM_CONNECT, {int(b.ConnectionID)});
        }
    }

    void variableFields(THVTID id, const THVTVariable& a, const THVTVariable& b)
    {
        // Up to two VM_UPDATE messages: one flagged true carrying VariableChanged when the value
        // or that time differs, then one flagged false when VariableUpdated still differs.
        const QVariant value = valueOf(b.VariableValue);
        // Example: Changed 50 to 60 with Updated 60 gives one message; with Updated 70, a second
        // one follows carrying 70.
        qint64 updated = a.VariableUpdated;
        if (!sameValue(a.VariableValue, b.VariableValue) || a.VariableChanged != b.VariableChanged) {
            add(id, VM_UPDATE, {value, true, value, b.VariableChanged});
            updated = b.VariableChanged;
        }
        if (updated != b.VariableUpdated)
            add(id, VM_UPDATE, {value, false, value, b.VariableUpdated});
        if (a.VariableCustomProfile != b.VariableCustomProfile || a.VariableProfile != b.VariableProfile)
            add(id, VM_CHANGEPROFILENAME, {b.VariableCustomProfile, b.VariableProfile});
        if (a.VariableCustomAction != b.VariableCustomAction || a.VariableAction != b.VariableAction)
            add(id, VM_CHANGEPROFILEACTION, {int(b.VariableCustomAction), int(b.VariableAction)});
        // Locks have no message; they are queued and applied after all messages.
        if (a.VariableIsLocked != b.VariableIsLocked)
            out.VariableLocks.push_back({id, b.VariableIsLocked});
    }

    void scriptFields(THVTID id, const THVTScript& a, const THVTScript& b)
    {
        if (a.ScriptFile != b.ScriptFile)
            add(id, SM_CHANGEFILE, {b.ScriptFile});
        if (a.IsBroken != b.IsBroken)
            add(id, SM_BROKEN, {b.IsBroken});
        // The run time travels in SE_EXECUTE, with three empty strings before it.
        if (a.LastExecute != b.LastExecute)
            add(id, SE_EXECUTE, {QString(), QString(), QString(), b.LastExecute});
    }

    void mediaFields(THVTID id, const THVTMedia& a, const THVTMedia& b)
    {
        if (a.MediaFile != b.MediaFile)
            add(id, MM_CHANGEFILE, {b.MediaFile});
        if (a.IsAvailable != b.IsAvailable)
            add(id, MM_AVAILABLE, {b.IsAvailable});
        // One MM_UPDATE carries all three fields when any of them differs.
        if (a.MediaCRC != b.MediaCRC || a.MediaSize != b.MediaSize || a.LastUpdate != b.LastUpdate)
            add(id, MM_UPDATE, {b.MediaCRC, b.MediaSize, b.LastUpdate});
    }

    void eventFields(THVTID id, const THVTEvent& a, const THVTEvent& b)
    {
        // LastRun and NextRun travel together in one EM_UPDATE.
        if (a.LastRun != b.LastRun || a.NextRun != b.NextRun)
            add(id, EM_UPDATE, {b.LastRun, b.NextRun});
        if (a.EventActive != b.EventActive)
            add(id, EM_CHANGEACTIVE, {b.EventActive});
        if (a.EventLimit != b.EventLimit)
            add(id, EM_CHANGELIMIT, {b.EventLimit});
        if (a.EventScript != b.EventScript)
            add(id, EM_CHANGESCRIPT, {b.EventScript});
        if (a.TriggerType != b.TriggerType || a.TriggerVariableID != b.TriggerVariableID)
            add(id, EM_CHANGETRIGGER, {int(b.TriggerType), int(b.TriggerVariableID)});
        if (!sameVariant(a.TriggerValue, b.TriggerValue))
            add(id, EM_CHANGETRIGGERVALUE, {b.TriggerValue});
        if (a.TriggerSubsequentExecution != b.TriggerSubsequentExecution)
            add(id, EM_CHANGETRIGGEREXECUTION, {b.TriggerSubsequentExecution});
        if (a.CyclicDateType != b.CyclicDateType || a.CyclicDateValue != b.CyclicDateValue ||
            a.CyclicDateDay != b.CyclicDateDay || a.CyclicDateDayValue != b.CyclicDateDayValue ||
            a.CyclicTimeType != b.CyclicTimeType || a.CyclicTimeValue != b.CyclicTimeValue)
            add(id, EM_CHANGECYCLIC,
                {int(b.CyclicDateType), b.CyclicDateValue, b.CyclicDateDay, b.CyclicDateDayValue,
                 int(b.CyclicTimeType), b.CyclicTimeValue});
        // Payload builders for the date and time range messages.
        auto date = [](const THVTEventDate& d) { return QVariantList{d.Day, d.Month, d.Year}; };
        auto time = [](const THVTEventTime& t) { return QVariantList{t.Hour, t.Minute, t.Second}; };
        if (!(a.CyclicDateFrom == b.CyclicDateFrom))
            add(id, EM_CHANGECYCLICDATEFROM, date(b.CyclicDateFrom));
        if (!(a.CyclicDateTo == b.CyclicDateTo))
            add(id, EM_CHANGECYCLICDATETO, date(b.CyclicDateTo));
        if (!(a.CyclicTimeFrom == b.CyclicTimeFrom))
            add(id, EM_CHANGECYCLICTIMEFROM, time(b.CyclicTimeFrom));
        if (!(a.CyclicTimeTo == b.CyclicTimeTo))
            add(id, EM_CHANGECYCLICTIMETO, time(b.CyclicTimeTo));

        // Nested lists are rebuilt whole when they differ: the add messages
        // then leave them in the fresh order.
        if (!sameActions(a.ScheduleActions, b.ScheduleActions)) {
            for (const auto& x : a.ScheduleActions)
                add(id, EM_REMOVESCHEDULEACTION, {x.ID});
            for (const auto& x : b.ScheduleActions)
                add(id, EM_ADDSCHEDULEACTION, {x.ID, x.Name, x.Color, x.ScriptText});
        }
        if (!sameGroups(a.ScheduleGroups, b.ScheduleGroups)) {
            for (const auto& g : a.ScheduleGroups)
                add(id, EM_REMOVESCHEDULEGROUP, {g.ID});
            for (const auto& g : b.ScheduleGroups) {
                // Each group is followed by its points, so the points are added to a group that
                // already exists.
                add(id, EM_ADDSCHEDULEGROUP, {g.ID, g.Days});
                for (const auto& p : g.Points)
                    add(id, EM_ADDSCHEDULEGROUPPOINT,
                        {g.ID, p.ID, p.Start.Hour, p.Start.Minute, p.Start.Second, p.ActionID});
            }
        }
        if (!sameConditions(a.EventConditions, b.EventConditions)) {
            for (const auto& c : a.EventConditions)
                add(id, EM_REMOVECONDITION, {c.ID});
            for (const auto& c : b.EventConditions) {
                // Each condition is added before its variable, date and time rules.
                add(id, EM_ADDCONDITION, {c.ID, c.ParentID, int(c.Operation)});
                for (const auto& r : c.VariableRules)
                    add(id, EM_ADDCONDITIONVARIABLERULE,
                        {c.ID, r.ID, int(r.VariableID), int(r.Comparison), r.Value});
                for (const auto& r : c.DateRules)
                    add(id, EM_ADDCONDITIONDATERULE,
                        {c.ID, r.ID, int(r.Comparison), r.Value.Day, r.Value.Month, r.Value.Year});
                for (const auto& r : c.TimeRules)
                    add(id, EM_ADDCONDITIONTIMERULE,
                        {c.ID, r.ID, int(r.Comparison), r.Value.Hour, r.Value.Minute, r.Value.Second});
            }
        }
    }

    // Children lists end as the fresh load has them (as sets: the order of a
    // list carries no meaning).
    void reconcileChildren()
    {
        // Runs after all moves and registrations; only differences that remain at that point get
        // messages.
        for (const auto& o : fr.ObjectList) {
            if (!o)
                continue;
            const THVTID id = o->ObjectID;
            const std::vector<THVTID>* now = childrenNow(id);
            // An id with no tracked list may use the mirror's list only if it is Kept; any other
            // starts from an empty list.
            if (lists.find(id) == lists.end() && state[id] != Kept)
                now = nullptr;
            static const std::vector<THVTID> none;
            const std::vector<THVTID>& have = now ? *now : none;
            if (have == o->ChildrenIDs)
                continue;
            std::vector<THVTID> want(o->ChildrenIDs), got(have);
            std::sort(want.begin(), want.end());
            std::sort(got.begin(), got.end());
            // Same members in a different order: nothing is sent.
            if (want == got)
                continue;
            std::vector<THVTID> extra, missing;
            std::set_difference(got.begin(), got.end(), want.begin(), want.end(), std::back_inserter(extra));
            std::set_difference(want.begin(), want.end(), got.begin(), got.end(),
                                std::back_inserter(missing));
            // Example: have {3,5}, want {5,7}: 3 is unlisted, 7 is listed.
            for (THVTID c : extra)
                unlist(id, c);
            for (THVTID c : missing)
                list(id, c);
        }
    }

    // The two snapshots are only read; all output goes into out.
    const THVTSOAPProxy& cur;
    const THVTSOAPProxy& fr;
    TMirrorDiff& out;
    Msgs& m;
    // Per-id classification from classify(), indexed by id.
    std::vector<State> state;
    // Each object's parent as the emitted messages leave it.
    std::vector<THVTID> parent;
    // Whether each id exists at the current point in the message sequence.
    std::vector<bool> alive;
    // Children lists touched so far, as the messages left them; untouched ids fall back to the
    // mirror.
    std::unordered_map<THVTID, std::vector<THVTID>> lists;
};

} // namespace

// Pure: neither proxy is changed; the result is applied with ApplyMirrorDiff or
// TMirrorDiffApplier.
TMirrorDiff ComputeMirrorDiff(const THVTSOAPProxy& current, const THVTSOAPProxy& fresh)
{
    TMirrorDiff diff;
    TDiffBuilder(current, fresh, diff).build();
    return diff;
}

// Returns true once everything is applied. The do-while sends at least one message per call, even
// with a zero budget.
bool TMirrorDiffApplier::Step(std::chrono::milliseconds budget)
{
    if (fDone)
        return true;
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + budget;
    if (fNext < fDiff.Messages.size()) {
        // The batch is ended even when MessageSink throws; fNext has already moved past the
        // failing message, so a later Step resumes after it.
        fProxy.BeginMessageBatch();
        try {
            do {
                fProxy.MessageSink(fDiff.Messages[fNext++]);
            } while (fNext < fDiff.Messages.size() && clock::now() < deadline);
        } catch (...) {
            fProxy.EndMessageBatch();
            throw;
        }
        fProxy.EndMessageBatch();
        // Time ran out with messages left: the caller should call Step again.
        if (fNext < fDiff.Messages.size())
            return false;
    }
    // Locks and read-only flags go last, in one batch of their own, once per applier.
    fProxy.BeginMessageBatch();
    for (const auto& lock : fDiff.VariableLocks)
        fProxy.SetVariableLocked(lock.id, lock.locked);
    for (const auto& p : fDiff.ProfileReadOnly)
        fProxy.SetProfileReadOnly(p.name, p.readOnly);
    fProxy.EndMessageBatch();
    fDone = true;
    return true;
}

void ApplyMirrorDiff(THVTSOAPProxy& proxy, const TMirrorDiff& diff)
{
    TMirrorDiffApplier applier(proxy, diff);
    // Loops one-second steps until done; exceptions from MessageSink propagate to the caller.
    while (!applier.Step(std::chrono::milliseconds(1000)))
        ;
}

// --- the mirror's side of a re-sync ---------------------------------------------

void THVTSOAPProxy::SetVariableLocked(THVTID id, bool locked)
{
    THVTVariable* v = GetVariable(id);
    // A missing variable or an unchanged flag sends no notification.
    if (!v || v->VariableIsLocked == locked)
        return;
    v->VariableIsLocked = locked;
    TAppliedChange change;
    change.kind = TAppliedChange::Changed;
    change.id = id;
    // Listeners get a Changed notice for the whole record, with an empty message.
    change.fields = TMirrorField::Record;
    notifyListeners(change, THVTMessage());
}

void THVTSOAPProxy::SetProfileReadOnly(const QString& name, bool readOnly)
{
    auto it = fProfileIndex.constFind(name);
    // The index from fProfileIndex is bounds-checked against Profiles before use.
    if (it == fProfileIndex.constEnd() || size_t(*it) >= Profiles.size())
        return;
    THVTVarProfile* p = Profiles[size_t(*it)].second.get();
    if (p->IsReadOnly == readOnly)
        return;
    p->IsReadOnly = readOnly;
    TAppliedChange change;
    change.kind = TAppliedChange::ProfileChanged;
    change.profileIndex = *it;
    // Listeners get a ProfileChanged notice with the profile's index and a PM_CHANGEICON message
    // naming it.
    notifyListeners(change, THVTMessage(0, PM_CHANGEICON, {name}));
}

void THVTSOAPProxy::RestartChangesReader(quint32 position)
{
    // A running reader is stopped first; the new one starts at position with the last error
    // cleared.
    if (fReader)
        StopChangesReader();
    fSnapshotTimestamp = position;
    fLastReaderError.clear();
    StartChangesReader();
}

size_t THVTSOAPProxy::PendingRecords() const
{
    // 0 when there is no reader or it has finished.
    return fReader && !fReader->Finished() ? fReader->Pending() : 0;
}

qint64 THVTSOAPProxy::LastPollMicroseconds() const
{
    // -1 when no reader exists.
    return fReader ? fReader->LastPollMicroseconds() : -1;
}
