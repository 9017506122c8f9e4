// Application of change-stream messages to the mirror, and the reader's
// life cycle.
#include "core/hvt_soap_proxy.h"

#include "core/mirror_storage_p.h"
#include "core/snapshot_changes_reader.h"

#include <QTextStream>

#include <algorithm>
#include <cstdio>

using namespace hvt::mirror_detail;

namespace {

// Raised for a message whose data does not fit its layout; MessageSink
// discards it like any other error while applying.
struct BadData
{
};

// Looks up element n of a message's data; a list shorter than the layout expects raises BadData.
// For example, a two-element list asked for element 3 throws, and MessageSink then drops the
// message. Every reader below goes through here, so no reader ever indexes past the end.
const QVariant& at(const QVariantList& d, int n)
{
    if (n >= d.size())
        throw BadData{};
    return d[n];
}

// Accepts whatever QVariant can turn into a 64-bit integer, then keeps only values that fit 32
// bits. For example, 3000000000 or a value that does not convert raises BadData instead of being
// truncated.
int dInt(const QVariantList& d, int n)
{
    bool ok = false;
    const qlonglong v = at(d, n).toLongLong(&ok);
    if (!ok || v < INT32_MIN || v > INT32_MAX)
        throw BadData{};
    return int(v);
}

// Like dInt, but with no 32-bit limit. It is used for times and sizes.
qint64 dInt64(const QVariantList& d, int n)
{
    bool ok = false;
    const qlonglong v = at(d, n).toLongLong(&ok);
    if (!ok)
        throw BadData{};
    return v;
}

// Narrows to the identifier range 0..65535, the size of the index arrays. For example, -1 or 65536
// raises BadData, so no bad identifier reaches a lookup.
THVTID dWord(const QVariantList& d, int n)
{
    const int v = dInt(d, n);
    if (v < 0 || v > 0xFFFF)
        throw BadData{};
    return THVTID(v);
}

// `count` is the enumeration's member count, so the accepted range is 0..count-1. For example,
// with count 5, a value of 5 raises BadData rather than becoming an undefined enumerator.
template <class E> E dEnum(const QVariantList& d, int n, int count)
{
    const int v = dInt(d, n);
    if (v < 0 || v >= count)
        throw BadData{};
    return E(v);
}

// Raises BadData when the element cannot be converted to a double.
double dDouble(const QVariantList& d, int n)
{
    bool ok = false;
    const double v = at(d, n).toDouble(&ok);
    if (!ok)
        throw BadData{};
    return v;
}

// Never rejects a present element: any kind is turned into a bool by QVariant's own rules. Only a
// missing element raises BadData.
bool dBool(const QVariantList& d, int n)
{
    return at(d, n).toBool();
}

// Converts with QVariant::toString, so a kind it cannot convert yields an empty string rather than
// an error.
QString dString(const QVariantList& d, int n)
{
    return at(d, n).toString();
}

// Variants keep their own kind; integers are widened to qint64 as the
// snapshot stores them.
QVariant dVariant(const QVariantList& d, int n)
{
    const QVariant& v = at(d, n);
    // The integer kinds Int, UInt and LongLong all become qint64; for example, an Int 5 is stored
    // as a qint64 5. Lists, maps, null and other kinds become an empty QVariant instead of failing
    // the message.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return QVariant(v.toLongLong());
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::QString:
        return v;
    default:
        return QVariant();
    }
}

// The returned pointer points into the vector itself. Any later insert into or erase from that
// list invalidates it.
template <class T, class Pred> T* findFirst(std::vector<T>& list, Pred pred)
{
    auto it = std::find_if(list.begin(), list.end(), pred);
    return it == list.end() ? nullptr : &*it;
}

// Erases only the first match; later entries with the same key stay in the list.
template <class T, class Pred> void eraseFirst(std::vector<T>& list, Pred pred)
{
    auto it = std::find_if(list.begin(), list.end(), pred);
    if (it != list.end())
        list.erase(it);
}

// Inserts before the first entry whose ID is greater, else appends.
template <class T> T& insertById(std::vector<T>& list, T item)
{
    // Equal IDs go after the ones already there, and an ascending list stays ascending. For
    // example, inserting 3 into 1,3,3,7 gives 1,3,3,3,7.
    auto it = std::find_if(list.begin(), list.end(), [&](const T& e) { return e.ID > item.ID; });
    return *list.insert(it, std::move(item));
}

// Calls each listener, one's failure not keeping the call from the others.
// Listeners added during the calls hear from the next call on; those removed
// meanwhile are left as holes (null), skipped and squeezed out once the
// outermost walk ends.
template <class Call>
void forEachListener(std::vector<IMirrorListener*>& listeners, int& notifying, bool& removed,
                     const Call& call)
{
    // While the counter is above zero, RemoveChangeListener nulls entries instead of erasing them.
    // This keeps the indices of the walk valid.
    ++notifying;
    // The count is fixed before the loop, so listeners appended during a call are not reached.
    // Access goes by index, because a push_back may reallocate the vector.
    const size_t count = listeners.size();
    for (size_t i = 0; i < count; ++i) {
        IMirrorListener* l = listeners[i];
        if (!l)
            continue;
        // Any exception from a listener is swallowed, so the remaining listeners are still called.
        try {
            call(l);
        } catch (...) {
        }
    }
    // Only the outermost walk compacts the list. A nested walk that compacted would shift entries
    // under the outer loop's index.
    if (--notifying == 0 && removed) {
        listeners.erase(std::remove(listeners.begin(), listeners.end(), nullptr), listeners.end());
        removed = false;
    }
}

} // namespace

// Runs in a fixed order: apply, then tell the typed listeners, then forward the raw message.
// Calling it before a snapshot is loaded raises std::runtime_error.
void THVTSOAPProxy::MessageSink(const THVTMessage& msg)
{
    if (!fObjectsLoaded)
        throw std::runtime_error(ProxyTexts::tr("Proxy not loaded. This should never happen!").toStdString());
    TAppliedChange change;
    try {
        applyMessage(msg, change);
    } catch (...) {
        // A message that does not apply leaves the mirror as far as it got
        // and tells the listeners nothing.
        change.kind = TAppliedChange::None;
    }
    // Listeners hear only about messages that changed something. Unknown senders, duplicates and
    // failed messages produce no call.
    if (change.kind != TAppliedChange::None && !fListeners.empty())
        notifyListeners(change, msg);
    // The raw message is forwarded even when it failed to apply or changed nothing.
    if (OnSnapshotChanges)
        OnSnapshotChanges(msg);
}

// Null pointers and listeners already registered are ignored, so each listener is called at most
// once per change.
void THVTSOAPProxy::AddChangeListener(IMirrorListener* listener)
{
    if (listener && std::find(fListeners.begin(), fListeners.end(), listener) == fListeners.end())
        fListeners.push_back(listener);
}

void THVTSOAPProxy::RemoveChangeListener(IMirrorListener* listener)
{
    // Removing a listener that is not registered does nothing.
    auto it = std::find(fListeners.begin(), fListeners.end(), listener);
    if (it == fListeners.end())
        return;
    if (fNotifying > 0) {
        // The list is being walked: leave a hole, squeezed out afterwards.
        *it = nullptr;
        fListenersRemoved = true;
    } else {
        fListeners.erase(it);
    }
}

void THVTSOAPProxy::BeginMessageBatch()
{
    // Only the step from depth 0 to 1 is reported. For example, the calls Begin, Begin, End, End
    // yield a single batchBegun and a single batchEnded.
    if (fBatchDepth++ == 0)
        notifyBatch(true);
}

void THVTSOAPProxy::EndMessageBatch()
{
    // An End with no open Begin is ignored, so the depth never goes below zero.
    if (fBatchDepth > 0 && --fBatchDepth == 0)
        notifyBatch(false);
}

void THVTSOAPProxy::notifyBatch(bool begins)
{
    forEachListener(fListeners, fNotifying, fListenersRemoved, [begins](IMirrorListener* l) {
        if (begins)
            l->batchBegun();
        else
            l->batchEnded();
    });
}

void THVTSOAPProxy::notifyListeners(const TAppliedChange& c, const THVTMessage& msg)
{
    forEachListener(fListeners, fNotifying, fListenersRemoved, [&](IMirrorListener* l) {
        switch (c.kind) {
        case TAppliedChange::Added:
            l->objectAdded(c.id);
            break;
        case TAppliedChange::Removed:
            l->objectRemoved(c.id, c.parent);
            break;
        case TAppliedChange::Moved:
            l->parentChanged(c.move);
            break;
        case TAppliedChange::Changed:
            l->objectChanged(c.id, c.fields);
            break;
        case TAppliedChange::ProfileAdded:
            // Element 0 is known to exist here, because applyMessage read the name through dString
            // before it set any profile kind.
            l->profileAdded(msg.Data.at(0).toString(), c.profileIndex);
            break;
        case TAppliedChange::ProfileChanged:
            l->profileChanged(msg.Data.at(0).toString(), c.profileIndex);
            break;
        case TAppliedChange::ProfileRemoved:
            l->profileRemoved(msg.Data.at(0).toString(), c.profileIndex);
            break;
        case TAppliedChange::None:
            break;
        }
    });
}

// Dispatches on message ranges whose base constants are excluded. It fills `change` only when the
// mirror actually changed; in every other case the kind stays None. Most cases read all their data
// into locals before writing, so a BadData mid-message leaves those records unchanged.
void THVTSOAPProxy::applyMessage(const THVTMessage& msg, TAppliedChange& change)
{
    const QVariantList& d = msg.Data;
    const THVTID id = msg.SenderID;
    change.id = id;
    // Every field-level change is reported as Changed together with its set of fields.
    auto changed = [&](TMirrorFields fields) {
        change.kind = TAppliedChange::Changed;
        change.fields = fields;
    };

    // Profile messages name their profile in element 0.
    if (msg.Message > HVT_PROFILEMESSAGE && msg.Message < HVT_TIMERMESSAGE) {
        // The name is read first, so a message without element 0 fails before anything is touched.
        const QString name = dString(d, 0);
        if (msg.Message == PM_CREATE) {
            auto profile = std::make_unique<THVTVarProfile>();
            profile->ProfileName = name;
            // The type is validated before the lists are touched. A bad type leaves both Profiles
            // and the index unchanged.
            profile->ProfileType = dEnum<THVTVarType>(d, 1, HVT_VARTYPE_COUNT);
            auto it = fProfileIndex.constFind(name);
            // Recreating an existing name swaps in a fresh record at the same position and reports
            // ProfileChanged. This keeps names unique and indices stable.
            if (it != fProfileIndex.constEnd()) {
                Profiles[size_t(*it)].second = std::move(profile); // names are unique
                change.kind = TAppliedChange::ProfileChanged;
                change.profileIndex = *it;
            } else {
                change.kind = TAppliedChange::ProfileAdded;
                change.profileIndex = int(Profiles.size());
                // The new index is the size before the append; for example, with 3 profiles the
                // new one gets 3.
                fProfileIndex.insert(name, int(Profiles.size()));
                Profiles.emplace_back(name, std::move(profile));
            }
            return;
        }
        if (msg.Message == PM_DELETE) {
            auto it = fProfileIndex.constFind(name);
            // Deleting an unknown name is not a change.
            if (it == fProfileIndex.constEnd())
                return;
            const int index = *it;
            // Erasing shifts every later profile down by one, so the whole name index is rebuilt.
            // For example, deleting index 1 of 4 moves the old 2 and 3 to 1 and 2.
            Profiles.erase(Profiles.begin() + index);
            rebuildProfileIndex();
            change.kind = TAppliedChange::ProfileRemoved;
            change.profileIndex = index;
            return;
        }
        auto it = fProfileIndex.constFind(name);
        // The other profile messages need a known name whose index is within Profiles; otherwise
        // they are ignored.
        if (it == fProfileIndex.constEnd() || size_t(*it) >= Profiles.size())
            return;
        const int index = *it;
        THVTVarProfile* p = Profiles[size_t(index)].second.get();
        // Starts true and is cleared for unknown messages or an association that is missing, so
        // only real edits are reported.
        bool done = true;
        switch (msg.Message) {
        case PM_CHANGETEXT:
            p->Prefix = dString(d, 1);
            p->Suffix = dString(d, 2);
            break;
        case PM_CHANGEVALUES: {
            // All three numbers are read before any is stored, so a bad element leaves the range
            // unchanged.
            const double minValue = dDouble(d, 1), maxValue = dDouble(d, 2), step = dDouble(d, 3);
            p->MinValue = minValue;
            p->MaxValue = maxValue;
            p->StepSize = step;
            break;
        }
        case PM_CHANGEDIGITS:
            p->Digits = dInt(d, 1);
            break;
        case PM_CHANGEICON:
            p->Icon = dString(d, 1);
            break;
        case PM_ASSOCIATIONADDED: {
            // The layout is value, name, icon, colour in elements 1 to 4.
            THVTValueAssociation a{dDouble(d, 1), dString(d, 2), dString(d, 3), dInt(d, 4)};
            // After any equal values: the first strictly greater one.
            auto pos = std::find_if(p->Associations.begin(), p->Associations.end(),
                                    [&](const THVTValueAssociation& e) { return e.Value > a.Value; });
            // For example, inserting value 1 into 0,1,1,2 places it after both 1s and before the
            // 2, so associations stay sorted by value.
            p->Associations.insert(pos, std::move(a));
            break;
        }
        case PM_ASSOCIATIONREMOVED: {
            const double value = dDouble(d, 1);
            const size_t before = p->Associations.size();
            // Matches by exact double equality and removes only the first association with that
            // value.
            eraseFirst(p->Associations, [&](const THVTValueAssociation& e) { return e.Value == value; });
            done = p->Associations.size() != before;
            break;
        }
        case PM_ASSOCIATIONCHANGED: {
            const double value = dDouble(d, 1);
            auto* a =
                findFirst(p->Associations, [&](const THVTValueAssociation& e) { return e.Value == value; });
            // The value itself is kept: only the name, icon and colour of the first exact match
            // are replaced.
            done = a != nullptr;
            if (a) {
                QString name2 = dString(d, 2), icon = dString(d, 3);
                const int color = dInt(d, 4);
                a->Name = std::move(name2);
                a->Icon = std::move(icon);
                a->Color = color;
            }
            break;
        }
        default:
            done = false;
            break;
        }
        if (done) {
            change.kind = TAppliedChange::ProfileChanged;
            change.profileIndex = index;
        }
        return;
    }

    // The lookup happens before OM_REGISTER, which is the only message handled for a sender the
    // mirror does not yet know.
    THVTObject* obj = GetObject(id);
    if (msg.Message == OM_REGISTER) {
        auto o = std::make_unique<THVTObject>();
        o->ObjectID = id;
        // The type is validated before the record is added. The placeholder name stands until an
        // OM_CHANGENAME arrives.
        o->ObjectType = dEnum<THVTObjectType>(d, 0, HVT_OBJECTTYPE_COUNT);
        o->ObjectName = ProxyTexts::tr("Unnamed Object (ID: %1)").arg(id);
        appendRecord(ObjectList, Objects, std::move(o));
        change.kind = TAppliedChange::Added;
        return;
    }
    // Every other message from an unknown sender is ignored.
    if (!obj)
        return;

    switch (msg.Message) {
    // --- objects
    case OM_UNREGISTER:
        change.kind = TAppliedChange::Removed;
        // The parent is captured before the records go, so objectRemoved can still name it.
        change.parent = obj->ParentID;
        // Every kind's index is cleared, not only the current type's: after an
        // OM_CHANGETYPE the kind record may belong to the earlier type.
        removeRecord(InstanceList, Instances, id);
        removeRecord(VariableList, Variables, id);
        removeRecord(ScriptList, Scripts, id);
        removeRecord(EventList, Events, id);
        removeRecord(MediaList, Medias, id);
        removeRecord(LinkList, Links, id);
        removeRecord(ObjectList, Objects, id);
        return;
    case OM_CHANGEPARENT: {
        // The new parent is validated before anything is written. It does not have to exist in the
        // mirror.
        const THVTID parent = dWord(d, 0);
        TMirrorMove& m = change.move;
        m.id = id;
        m.oldParent = obj->ParentID;
        m.newParent = parent;
        // Yields -1 when the parent is not mirrored or does not list the object.
        auto indexIn = [&](THVTID parentID) {
            const THVTObject* p = GetObject(parentID);
            if (!p)
                return -1;
            auto it = std::find(p->ChildrenIDs.begin(), p->ChildrenIDs.end(), id);
            return it == p->ChildrenIDs.end() ? -1 : int(it - p->ChildrenIDs.begin());
        };
        m.oldIndex = indexIn(m.oldParent);
        // When OM_CHILDREMOVED came first, the old parent no longer lists the object. For example,
        // parent 10 has children [4,7,9]; removing 7 records {7,10,1}, and this move then takes
        // old index 1.
        if (m.oldIndex < 0 && fLastUnlisted.child == id && fLastUnlisted.parent == m.oldParent)
            m.oldIndex = fLastUnlisted.index;
        obj->ParentID = parent;
        // Computed after ParentID changes. The new parent usually lists the object only after a
        // later OM_CHILDADDED, so this is often -1.
        m.newIndex = indexIn(parent);
        change.kind = TAppliedChange::Moved;
        return;
    }
    // The plain field setters each read one element. A missing element throws before the field is
    // written.
    case OM_CHANGENAME:
        obj->ObjectName = dString(d, 0);
        changed(TMirrorField::Name);
        return;
    case OM_CHANGEINFO:
        obj->ObjectInfo = dString(d, 0);
        changed(TMirrorField::Info);
        return;
    case OM_CHANGETYPE:
        obj->ObjectType = dEnum<THVTObjectType>(d, 0, HVT_OBJECTTYPE_COUNT);
        changed(TMirrorField::Type);
        return;
    case OM_CHANGESUMMARY:
        obj->ObjectSummary = dString(d, 0);
        changed(TMirrorField::Summary);
        return;
    case OM_CHANGEPOSITION:
        obj->ObjectPosition = dInt(d, 0);
        changed(TMirrorField::Position);
        return;
    case OM_CHANGEREADONLY:
        obj->ObjectIsReadOnly = dBool(d, 0);
        changed(TMirrorField::ReadOnly);
        return;
    case OM_CHANGEHIDDEN:
        obj->ObjectIsHidden = dBool(d, 0);
        changed(TMirrorField::Hidden);
        return;
    case OM_CHANGEICON:
        obj->ObjectIcon = dString(d, 0);
        changed(TMirrorField::Icon);
        return;
    case OM_CHILDADDED: {
        // The child need not exist in the mirror. A duplicate is not added again and not reported.
        const THVTID child = dWord(d, 0);
        // Never its own child: a self-loop would send tree walks round forever.
        if (child != id &&
            std::find(obj->ChildrenIDs.begin(), obj->ChildrenIDs.end(), child) == obj->ChildrenIDs.end()) {
            obj->ChildrenIDs.push_back(child);
            changed(TMirrorField::Children);
        }
        return;
    }
    case OM_CHILDREMOVED: {
        const THVTID child = dWord(d, 0);
        auto it = std::find(obj->ChildrenIDs.begin(), obj->ChildrenIDs.end(), child);
        if (it != obj->ChildrenIDs.end()) {
            // Only the most recent removal is remembered, with the position the child had before
            // the erase.
            fLastUnlisted = {child, id, int(it - obj->ChildrenIDs.begin())};
            obj->ChildrenIDs.erase(it);
            changed(TMirrorField::Children);
        }
        return;
    }
    case OM_CHANGEIDENT:
        obj->ObjectIdent = dString(d, 0);
        changed(TMirrorField::Ident);
        return;
    case OM_CHANGEDISABLED:
        obj->ObjectIsDisabled = dBool(d, 0);
        changed(TMirrorField::Disabled);
        return;

    // --- creates
    case IM_CREATE: {
        auto r = std::make_unique<THVTInstance>();
        r->InstanceID = id;
        r->ModuleInfo.ModuleID = dString(d, 0);
        // The module name is cut to 255 characters. The status and connection start at their
        // initial values until IM_CHANGESTATUS or DM_CONNECT arrives.
        r->ModuleInfo.ModuleName = dString(d, 1).left(255);
        r->ModuleInfo.ModuleType = dEnum<THVTModuleType>(d, 2, HVT_MODULETYPE_COUNT);
        r->InstanceStatus = HVT_INSTANCE_STATUS_CREATING;
        r->ConnectionID = 0;
        appendRecord(InstanceList, Instances, std::move(r));
        changed(TMirrorField::Record);
        return;
    }
    case VM_CREATE: {
        auto r = std::make_unique<THVTVariable>();
        r->VariableID = id;
        r->VariableValue.ValueType = dEnum<THVTVarType>(d, 0, HVT_VARTYPE_COUNT);
        appendRecord(VariableList, Variables, std::move(r));
        changed(TMirrorField::Record);
        return;
    }
    case SM_CREATE: {
        auto r = std::make_unique<THVTScript>();
        r->ScriptID = id;
        r->ScriptType = dEnum<THVTScriptType>(d, 0, HVT_SCRIPTTYPE_COUNT);
        // The default file name is derived from the ID; for example, ID 12345 gives
        // "12345.hvt.php".
        r->ScriptFile = QString::number(id) + QStringLiteral(".hvt.php");
        appendRecord(ScriptList, Scripts, std::move(r));
        changed(TMirrorField::Record);
        return;
    }
    case EM_CREATE: {
        auto r = std::make_unique<THVTEvent>();
        r->EventID = id;
        r->EventType = dEnum<THVTEventType>(d, 0, HVT_EVENTTYPE_COUNT);
        appendRecord(EventList, Events, std::move(r));
        changed(TMirrorField::Record);
        return;
    }
    case MM_CREATE: {
        auto r = std::make_unique<THVTMedia>();
        r->MediaID = id;
        r->MediaType = dEnum<THVTMediaType>(d, 0, HVT_MEDIATYPE_COUNT);
        appendRecord(MediaList, Medias, std::move(r));
        changed(TMirrorField::Record);
        return;
    }
    case LM_CREATE: {
        auto r = std::make_unique<THVTLink>();
        r->LinkID = id;
        appendRecord(LinkList, Links, std::move(r));
        changed(TMirrorField::Record);
        return;
    }
    default:
        break;
    }

    if (msg.Message > HVT_INSTANCEMESSAGE && msg.Message < HVT_VARIABLEMESSAGE) {
        THVTInstance* r = GetInstance(id);
        // Only IM_CHANGESTATUS applies. The status is taken as any 32-bit integer, with no range
        // check against the status constants.
        if (r && msg.Message == IM_CHANGESTATUS) {
            r->InstanceStatus = dInt(d, 0);
            changed(TMirrorField::Status);
        }
        return;
    }
    if (msg.Message > HVT_DATAMESSAGE && msg.Message < HVT_ENGINEMESSAGE) {
        THVTInstance* r = GetInstance(id);
        if (!r)
            return;
        if (msg.Message == DM_CONNECT) {
            r->ConnectionID = dWord(d, 0);
            changed(TMirrorField::Connection);
        } else if (msg.Message == DM_DISCONNECT) {
            r->ConnectionID = 0;
            changed(TMirrorField::Connection);
        }
        return;
    }
    if (msg.Message > HVT_VARIABLEMESSAGE && msg.Message < HVT_SCRIPTMESSAGE) {
        THVTVariable* r = GetVariable(id);
        if (!r)
            return;
        switch (msg.Message) {
        case VM_UPDATE: {
            // The layout is value 0, changed flag 1 and time 3; element 2 is not read. The flag
            // and time are read before any write. With the flag false, only VariableUpdated moves
            // and only Updated is reported.
            const bool valueChanged = dBool(d, 1);
            const qint64 time = dInt64(d, 3);
            if (valueChanged) {
                THVTVarValue& v = r->VariableValue;
                // The value is read according to the variable's own type. Variant and array
                // variables keep their stored value, yet their change time moves and Value is
                // still reported.
                switch (v.ValueType) {
                case vtBoolean:
                    v.ValueBoolean = dBool(d, 0);
                    break;
                case vtInteger:
                    v.ValueInteger = dInt(d, 0);
                    break;
                case vtFloat:
                    v.ValueFloat = dDouble(d, 0);
                    break;
                case vtString:
                    v.ValueString = dString(d, 0);
                    break;
                case vtVariant:
                case vtArray:
                    break;
                }
                r->VariableChanged = time;
            }
            r->VariableUpdated = time;
            changed(valueChanged ? TMirrorField::Value | TMirrorField::Updated
                                 : TMirrorFields(TMirrorField::Updated));
            return;
        }
        case VM_CHANGEPROFILENAME: {
            // Both names are read before either is stored, so a missing element leaves both as
            // they were.
            QString custom = dString(d, 0), profile = dString(d, 1);
            r->VariableCustomProfile = std::move(custom);
            r->VariableProfile = std::move(profile);
            changed(TMirrorField::Profile);
            return;
        }
        case VM_CHANGEPROFILEACTION: {
            const THVTID custom = dWord(d, 0), action = dWord(d, 1);
            r->VariableCustomAction = custom;
            r->VariableAction = action;
            changed(TMirrorField::Action);
            return;
        }
        default:
            return;
        }
    }
    if (msg.Message > HVT_SCRIPTMESSAGE && msg.Message < HVT_EVENTMESSAGE) {
        THVTScript* r = GetScript(id);
        if (!r)
            return;
        if (msg.Message == SM_CHANGEFILE) {
            r->ScriptFile = dString(d, 0);
            changed(TMirrorField::ScriptFile);
        } else if (msg.Message == SM_BROKEN) {
            r->IsBroken = dBool(d, 0);
            changed(TMirrorField::Broken);
        }
        return;
    }
    if (msg.Message > HVT_ENGINEMESSAGE && msg.Message < HVT_PROFILEMESSAGE) {
        THVTScript* r = GetScript(id);
        if (r && msg.Message == SE_EXECUTE) {
            // The execution time is element 3 of the engine message; the earlier elements are not
            // read.
            r->LastExecute = dInt64(d, 3);
            changed(TMirrorField::Executed);
        }
        return;
    }
    if (msg.Message > HVT_MEDIAMESSAGE && msg.Message < HVT_LINKMESSAGE) {
        THVTMedia* r = GetMedia(id);
        if (!r)
            return;
        switch (msg.Message) {
        case MM_CHANGEFILE:
            r->MediaFile = dString(d, 0);
            changed(TMirrorField::MediaFile);
            return;
        case MM_AVAILABLE:
            r->IsAvailable = dBool(d, 0);
            changed(TMirrorField::Available);
            return;
        case MM_UPDATE: {
            QString crc = dString(d, 0);
            // All three are read first, so the CRC, size and time change together or not at all.
            const qint64 size = dInt64(d, 1), time = dInt64(d, 2);
            r->MediaCRC = std::move(crc);
            r->MediaSize = size;
            r->LastUpdate = time;
            changed(TMirrorField::MediaContent);
            return;
        }
        default:
            return;
        }
    }
    if (msg.Message > HVT_LINKMESSAGE && msg.Message < HVT_DATAMESSAGE) {
        THVTLink* r = GetLink(id);
        if (r && msg.Message == LM_CHANGETARGET) {
            r->TargetID = dWord(d, 0);
            changed(TMirrorField::Target);
        }
        return;
    }
    if (msg.Message > HVT_EVENTMESSAGE && msg.Message < HVT_MEDIAMESSAGE) {
        if (THVTEvent* e = GetEvent(id)) {
            const TMirrorFields fields = applyEventMessage(*e, msg.Message, d);
            // An empty field set means the named entry did not exist, so nothing is reported.
            if (!fields.isEmpty())
                changed(fields);
        }
    }
}

// Returns the fields it changed (none when the message named an entry that
// does not exist).
TMirrorFields THVTSOAPProxy::applyEventMessage(THVTEvent& e, int message, const QVariantList& d)
{
    // Builds an ID-match predicate that works for every entry type with an ID member.
    auto byId = [](int wanted) { return [wanted](const auto& x) { return x.ID == wanted; }; };
    auto condition = [&](int wanted) { return findFirst(e.EventConditions, byId(wanted)); };
    // Reports whether an entry was actually removed, so removing a missing ID yields no change.
    auto erased = [](auto& list, auto pred) {
        const size_t before = list.size();
        eraseFirst(list, pred);
        return list.size() != before;
    };
    const TMirrorFields none;
    const TMirrorFields schedule = TMirrorField::Schedule;
    const TMirrorFields conditions = TMirrorField::Conditions;

    switch (message) {
    case EM_UPDATE: {
        // Both times are read before writing, so the last and next run change together.
        const qint64 last = dInt64(d, 0), next = dInt64(d, 1);
        e.LastRun = last;
        e.NextRun = next;
        return TMirrorField::EventRun;
    }
    case EM_CHANGEACTIVE:
        e.EventActive = dBool(d, 0);
        return TMirrorField::EventActive;
    case EM_CHANGELIMIT:
        e.EventLimit = dInt(d, 0);
        return TMirrorField::EventLimit;
    case EM_CHANGESCRIPT:
        e.EventScript = dString(d, 0);
        return TMirrorField::EventScript;
    case EM_CHANGETRIGGER: {
        const auto type = dEnum<THVTTriggerType>(d, 0, HVT_TRIGGERTYPE_COUNT);
        const THVTID variable = dWord(d, 1);
        e.TriggerType = type;
        e.TriggerVariableID = variable;
        return TMirrorField::Trigger;
    }
    case EM_CHANGETRIGGERVALUE:
        // Never fails on the value's kind; an unsupported kind stores an empty variant.
        e.TriggerValue = dVariant(d, 0);
        return TMirrorField::TriggerValue;
    case EM_CHANGETRIGGEREXECUTION:
        e.TriggerSubsequentExecution = dBool(d, 0);
        return TMirrorField::TriggerExecution;
    case EM_CHANGECYCLIC: {
        // All six values are read and the enumerations validated before any field changes. A bad
        // element leaves the whole cyclic setting intact.
        const auto dateType = dEnum<THVTCyclicDateType>(d, 0, HVT_CYCLICDATETYPE_COUNT);
        const int dateValue = dInt(d, 1), dateDay = dInt(d, 2), dateDayValue = dInt(d, 3);
        const auto timeType = dEnum<THVTCyclicTimeType>(d, 4, HVT_CYCLICTIMETYPE_COUNT);
        const int timeValue = dInt(d, 5);
        e.CyclicDateType = dateType;
        e.CyclicDateValue = dateValue;
        e.CyclicDateDay = dateDay;
        e.CyclicDateDayValue = dateDayValue;
        e.CyclicTimeType = timeType;
        e.CyclicTimeValue = timeValue;
        return TMirrorField::Cyclic;
    }
    case EM_CHANGECYCLICDATEFROM:
        // Each date or time is built whole from three integers before it is assigned.
        e.CyclicDateFrom = THVTEventDate{dInt(d, 0), dInt(d, 1), dInt(d, 2)};
        return TMirrorField::Cyclic;
    case EM_CHANGECYCLICDATETO:
        e.CyclicDateTo = THVTEventDate{dInt(d, 0), dInt(d, 1), dInt(d, 2)};
        return TMirrorField::Cyclic;
    case EM_CHANGECYCLICTIMEFROM:
        e.CyclicTimeFrom = THVTEventTime{dInt(d, 0), dInt(d, 1), dInt(d, 2)};
        return TMirrorField::Cyclic;
    case EM_CHANGECYCLICTIMETO:
        e.CyclicTimeTo = THVTEventTime{dInt(d, 0), dInt(d, 1), dInt(d, 2)};
        return TMirrorField::Cyclic;

    case EM_ADDSCHEDULEACTION:
        // The layout is ID, name, colour, script. The action is inserted in ID order, and an ID
        // already present is not rejected.
        insertById(e.ScheduleActions, THVTEventAction{dInt(d, 0), dString(d, 1), dInt(d, 2), dString(d, 3)});
        return schedule;
    case EM_REMOVESCHEDULEACTION:
        // Removing an absent ID returns none, so listeners hear nothing.
        return erased(e.ScheduleActions, byId(dInt(d, 0))) ? schedule : none;
    case EM_CHANGESCHEDULEACTION:
        if (auto* a = findFirst(e.ScheduleActions, byId(dInt(d, 0)))) {
            QString name = dString(d, 1), script = dString(d, 3);
            const int color = dInt(d, 2);
            a->Name = std::move(name);
            a->Color = color;
            a->ScriptText = std::move(script);
            return schedule;
        }
        return none;
    case EM_ADDSCHEDULEGROUP:
        // A new group starts with no points, which arrive through EM_ADDSCHEDULEGROUPPOINT.
        insertById(e.ScheduleGroups, THVTEventGroup{dInt(d, 0), dInt(d, 1), {}});
        return schedule;
    case EM_REMOVESCHEDULEGROUP:
        return erased(e.ScheduleGroups, byId(dInt(d, 0))) ? schedule : none;
    case EM_CHANGESCHEDULEGROUP:
        if (auto* g = findFirst(e.ScheduleGroups, byId(dInt(d, 0)))) {
            g->Days = dInt(d, 1);
            return schedule;
        }
        return none;
    case EM_ADDSCHEDULEGROUPPOINT:
        if (auto* g = findFirst(e.ScheduleGroups, byId(dInt(d, 0)))) {
            // The layout is group ID, point ID, three time elements and the action ID. A point for
            // an unknown group is dropped.
            insertById(
                g->Points,
                THVTEventPoint{dInt(d, 1), THVTEventTime{dInt(d, 2), dInt(d, 3), dInt(d, 4)}, dInt(d, 5)});
            return schedule;
        }
        return none;
    case EM_REMOVESCHEDULEGROUPPOINT:
        if (auto* g = findFirst(e.ScheduleGroups, byId(dInt(d, 0))))
            return erased(g->Points, byId(dInt(d, 1))) ? schedule : none;
        return none;
    case EM_CHANGESCHEDULEGROUPPOINT:
        if (auto* g = findFirst(e.ScheduleGroups, byId(dInt(d, 0))))
            if (auto* pt = findFirst(g->Points, byId(dInt(d, 1)))) {
                const THVTEventTime start{dInt(d, 2), dInt(d, 3), dInt(d, 4)};
                const int action = dInt(d, 5);
                pt->Start = start;
                pt->ActionID = action;
                return schedule;
            }
        return none;

    case EM_ADDCONDITION:
        // Conditions are appended in arrival order, not sorted by ID as the schedule lists are.
        // The rule lists start empty.
        e.EventConditions.push_back(
            THVTEventCondition{dInt(d, 0),
                               dInt(d, 1),
                               dEnum<THVTEventConditionOperation>(d, 2, HVT_CONDITIONOPERATION_COUNT),
                               {},
                               {},
                               {}});
        return conditions;
    case EM_REMOVECONDITION:
        return erased(e.EventConditions, byId(dInt(d, 0))) ? conditions : none;
    case EM_CHANGECONDITION:
        if (auto* c = condition(dInt(d, 0))) {
            const int parent = dInt(d, 1);
            const auto op = dEnum<THVTEventConditionOperation>(d, 2, HVT_CONDITIONOPERATION_COUNT);
            c->ParentID = parent;
            c->Operation = op;
            return conditions;
        }
        return none;
    case EM_ADDCONDITIONVARIABLERULE:
        if (auto* c = condition(dInt(d, 0))) {
            // The layout is condition ID, rule ID, variable ID (16-bit), comparison and variant
            // value.
            c->VariableRules.push_back(THVTEventConditionVariableRule{
                dInt(d, 1), dWord(d, 2),
                dEnum<THVTEventConditionComparison>(d, 3, HVT_CONDITIONCOMPARISON_COUNT), dVariant(d, 4)});
            return conditions;
        }
        return none;
    case EM_REMOVECONDITIONVARIABLERULE:
        if (auto* c = condition(dInt(d, 0)))
            return erased(c->VariableRules, byId(dInt(d, 1))) ? conditions : none;
        return none;
    case EM_CHANGECONDITIONVARIABLERULE:
        if (auto* c = condition(dInt(d, 0)))
            if (auto* r = findFirst(c->VariableRules, byId(dInt(d, 1)))) {
                const THVTID variable = dWord(d, 2);
                const auto cmp = dEnum<THVTEventConditionComparison>(d, 3, HVT_CONDITIONCOMPARISON_COUNT);
                QVariant value = dVariant(d, 4);
                r->VariableID = variable;
                r->Comparison = cmp;
                r->Value = std::move(value);
                return conditions;
            }
        return none;
    case EM_ADDCONDITIONDATERULE:
        if (auto* c = condition(dInt(d, 0))) {
            // Date and time rules share one layout: condition ID, rule ID, comparison and three
            // value elements.
            c->DateRules.push_back(THVTEventConditionDateRule{
                dInt(d, 1), dEnum<THVTEventConditionComparison>(d, 2, HVT_CONDITIONCOMPARISON_COUNT),
                THVTEventDate{dInt(d, 3), dInt(d, 4), dInt(d, 5)}});
            return conditions;
        }
        return none;
    case EM_REMOVECONDITIONDATERULE:
        if (auto* c = condition(dInt(d, 0)))
            return erased(c->DateRules, byId(dInt(d, 1))) ? conditions : none;
        return none;
    case EM_CHANGECONDITIONDATERULE:
        if (auto* c = condition(dInt(d, 0)))
            if (auto* r = findFirst(c->DateRules, byId(dInt(d, 1)))) {
                const auto cmp = dEnum<THVTEventConditionComparison>(d, 2, HVT_CONDITIONCOMPARISON_COUNT);
                const THVTEventDate date{dInt(d, 3), dInt(d, 4), dInt(d, 5)};
                r->Comparison = cmp;
                r->Value = date;
                return conditions;
            }
        return none;
    case EM_ADDCONDITIONTIMERULE:
        if (auto* c = condition(dInt(d, 0))) {
            c->TimeRules.push_back(THVTEventConditionTimeRule{
                dInt(d, 1), dEnum<THVTEventConditionComparison>(d, 2, HVT_CONDITIONCOMPARISON_COUNT),
                THVTEventTime{dInt(d, 3), dInt(d, 4), dInt(d, 5)}});
            return conditions;
        }
        return none;
    case EM_REMOVECONDITIONTIMERULE:
        if (auto* c = condition(dInt(d, 0)))
            return erased(c->TimeRules, byId(dInt(d, 1))) ? conditions : none;
        return none;
    case EM_CHANGECONDITIONTIMERULE:
        if (auto* c = condition(dInt(d, 0)))
            if (auto* r = findFirst(c->TimeRules, byId(dInt(d, 1)))) {
                const auto cmp = dEnum<THVTEventConditionComparison>(d, 2, HVT_CONDITIONCOMPARISON_COUNT);
                const THVTEventTime time{dInt(d, 3), dInt(d, 4), dInt(d, 5)};
                r->Comparison = cmp;
                r->Value = time;
                return conditions;
            }
        return none;
    default:
        return none;
    }
}

// --- reader life cycle ---------------------------------------------------------

void THVTSOAPProxy::reapRetiredReader()
{
    // A retired reader is joined only once its hand-off has returned. Joining earlier would wait
    // on a thread that is waiting for this one.
    if (fRetiredReader && !fRetiredReader->InHandOff()) {
        fRetiredReader->WaitFor();
        fRetiredReader.reset();
    }
}

void THVTSOAPProxy::StartChangesReader()
{
    reapRetiredReader();
    // Raises even when the existing reader has already finished; it has to be stopped first.
    if (fReader)
        throw std::runtime_error(ProxyTexts::tr("SnapshotChangesReader already started").toStdString());
    // Without a notice set, the interrupted text goes to stderr.
    std::function<void(const QString&)> notice = fInterruptedNotice;
    if (!notice)
        notice = [](const QString& text) { QTextStream(stderr) << text << Qt::endl; };
    // The hand-off, interval, clock and slice settings are copied now. Later setter calls take
    // effect only at the next start.
    fReader = std::make_unique<TSnapshotChangesReader>(this, fHandOff, fPollInterval, std::move(notice),
                                                       fReaderClock);
    fReader->SetSlices(fSliceBudgetMs, fSliceMessages);
    fReader->Start();
}

void THVTSOAPProxy::StopChangesReader()
{
    // Raises when no reader exists, so an unmatched stop is reported rather than ignored.
    if (!fReader)
        throw std::runtime_error(ProxyTexts::tr("SnapshotChangesReader not started").toStdString());
    fReader->Terminate();
    if (fReader->InHandOff()) {
        // Called from within the reader's own hand-off: waiting here would
        // never end, because the reader waits for this very call to return.
        reapRetiredReader();
        // The reader is parked only when the retirement slot is free after reaping. Otherwise
        // control goes on to the wait below.
        if (!fRetiredReader) {
            fRetiredReader = std::move(fReader);
            return;
        }
    }
    // The reader is joined and freed, and then any earlier retired reader whose hand-off has ended
    // is reaped too.
    fReader->WaitFor();
    fReader.reset();
    reapRetiredReader();
}

bool THVTSOAPProxy::ChangesReaderRunning() const
{
    // A finished reader is still held until it is stopped, so this reports false while fReader is
    // still set.
    return fReader && !fReader->Finished();
}

void THVTSOAPProxy::SetHandOff(THandOff handOff)
{
    fHandOff = std::move(handOff);
}

void THVTSOAPProxy::SetPollInterval(int ms)
{
    // Negative intervals are clamped to zero.
    fPollInterval = std::max(0, ms);
}

void THVTSOAPProxy::SetHandOffSlices(int budgetMs, int maxMessages)
{
    fSliceBudgetMs = std::max(0, budgetMs);
    // Zero, which is also where negatives clamp, means no count limit on a slice.
    fSliceMessages = std::max(0, maxMessages);
}

void THVTSOAPProxy::SetReaderClock(std::shared_ptr<TReaderClock> clock)
{
    fReaderClock = std::move(clock);
}

void THVTSOAPProxy::SetInterruptedNotice(std::function<void(const QString& text)> notice)
{
    fInterruptedNotice = std::move(notice);
}

QString THVTSOAPProxy::LastReaderError() const
{
    return fLastReaderError;
}

void THVTSOAPProxy::readerDied(const QString& message)
{
    // The message is only stored here; LastReaderError returns it.
    fLastReaderError = message;
}
