/*
 * Works out what each cell of the location tree shows and the status of a node, reading the mirror
 * through the structure's proxy on every call and keeping no state of its own. cellText hands the
 * name column to nameText and picks the other columns' texts by object kind. nameText chooses
 * between an event's description, a link's target location and a parent path, depending on the
 * structure's tree view and on whether the node is being edited. timestamp feeds timeText, and
 * nodeStatus follows an instance's connection chain to report trouble further up.
 */
#include "tree/location_texts.h"

#include "core/event_description.h"
#include "core/hvt_soap_proxy.h"

#include <climits>

namespace {

// How often the status chain of an instance may be followed before it is
// taken as a loop.
constexpr int kMaxChainLength = 256;

// True when the name contains the object's own ID as decimal text; for example, object 42 named
// "Event 42". nameText then shows the description or link target in place of the name.
bool nameContainsOwnId(const THVTObject* o)
{
    return o->ObjectName.contains(QString::number(o->ObjectID));
}

} // namespace

// Returns LLONG_MIN for a missing object, for kinds without a time and for a missing typed record.
// timeText can then tell "N/A" apart from a stored zero, which it shows as "Never".
qint64 TLocationTexts::timestamp(THVTID id) const
{
    const THVTObject* o = proxy()->GetObject(id);
    if (!o)
        return LLONG_MIN;
    switch (o->ObjectType) {
    case otVariable:
        if (auto* v = proxy()->GetVariable(id))
            return v->VariableUpdated;
        break;
    case otScript:
        if (auto* s = proxy()->GetScript(id))
            return s->LastExecute;
        break;
    case otEvent:
        if (auto* e = proxy()->GetEvent(id))
            return e->LastRun;
        break;
    case otMedia:
        if (auto* m = proxy()->GetMedia(id))
            return m->LastUpdate;
        break;
    default:
        break;
    }
    return LLONG_MIN;
}

TNodeStatus TLocationTexts::nodeStatus(THVTID id) const
{
    const THVTObject* o = proxy()->GetObject(id);
    if (!o)
        return TNodeStatus::None;
    switch (o->ObjectType) {
    // An instance's own error outranks its own inactivity. Instances without a connection, and
    // those whose module is I/O, report nothing about the chain above them.
    case otInstance: {
        const THVTInstance* inst = proxy()->GetInstance(id);
        if (!inst)
            return TNodeStatus::None;
        if (inst->InstanceStatus >= HVT_INSTANCE_STATUS_ERROR)
            return TNodeStatus::Error;
        if (inst->InstanceStatus == HVT_INSTANCE_STATUS_INACTIVE)
            return TNodeStatus::Inactive;
        if (inst->ConnectionID == 0 || inst->ModuleInfo.ModuleType == mtIO)
            return TNodeStatus::None;
        // Walks the ConnectionID chain for at most kMaxChainLength steps, and the first error
        // found returns at once. An inactive link is only remembered, so an error higher up still
        // wins: with A connected to inactive B, and B to C in error, A gets ParentError.
        bool inactive = false;
        THVTID cur = inst->ConnectionID;
        for (int i = 0; i < kMaxChainLength; ++i) {
            const THVTInstance* p = proxy()->GetInstance(cur);
            if (!p)
                break;
            if (p->InstanceStatus >= HVT_INSTANCE_STATUS_ERROR)
                return TNodeStatus::ParentError;
            if (p->InstanceStatus == HVT_INSTANCE_STATUS_INACTIVE)
                inactive = true;
            // Stops at an I/O module, at an instance without a connection, or at one connected to
            // itself. Longer loops end when the step count runs out.
            if (p->ModuleInfo.ModuleType == mtIO || p->ConnectionID == 0 || p->ConnectionID == cur)
                break;
            cur = p->ConnectionID;
        }
        return inactive ? TNodeStatus::ParentInactive : TNodeStatus::None;
    }
    case otScript: {
        const THVTScript* s = proxy()->GetScript(id);
        return s && s->IsBroken ? TNodeStatus::Error : TNodeStatus::None;
    }
    case otMedia: {
        const THVTMedia* m = proxy()->GetMedia(id);
        return m && !m->IsAvailable ? TNodeStatus::Error : TNodeStatus::None;
    }
    case otLink: {
        const THVTLink* l = proxy()->GetLink(id);
        // A link is in error when its target object is not in the mirror.
        return l && !proxy()->GetObject(l->TargetID) ? TNodeStatus::Error : TNodeStatus::None;
    }
    default:
        return TNodeStatus::None;
    }
}

QString TLocationTexts::groupCaption(TNodeGroup g) const
{
    switch (g) {
    case TNodeGroup::IO:
        return tr("I/O Instances");
    case TNodeGroup::Splitter:
        return tr("Splitter Instances");
    case TNodeGroup::Core:
        return tr("Core Instances");
    case TNodeGroup::Configurator:
        return tr("Configurator Instances");
    case TNodeGroup::Media:
        return tr("Media Files");
    case TNodeGroup::Unconnected:
        return tr("Unconnected Instances");
    case TNodeGroup::None:
        break;
    }
    return {};
}

QString TLocationTexts::columnHeader(int column) const
{
    switch (column) {
    case colName:
        return tr("Location\\Object");
    case colID:
        return tr("ObjectID");
    case colType:
        return tr("Type");
    case colValue:
        return tr("Value");
    case colUpdated:
        return tr("Updated");
    case colStatus:
        return tr("Status");
    case colInfo:
        return tr("Info");
    default:
        return {};
    }
}

// Empty for a missing object and for a top-level one (ParentID 0), so callers append no
// parentheses.
QString TLocationTexts::parentPath(THVTID id) const
{
    const THVTObject* o = proxy()->GetObject(id);
    if (!o || o->ParentID == 0)
        return {};
    return proxy()->GetLocation(o->ParentID);
}

QString TLocationTexts::eventDescription(THVTID eventID) const
{
    const THVTEvent* e = proxy()->GetEvent(eventID);
    if (!e)
        return {};
    QString location;
    // Only trigger events get a location. It reads "Invalid" when the structure has no node for
    // the trigger variable, even if the mirror still resolves the ID. Other events pass an empty
    // location.
    if (e->EventType == etTrigger)
        location = fStructure.nodeOf(e->TriggerVariableID) ? proxy()->GetLocation(e->TriggerVariableID)
                                                           : tr("Invalid");
    return GetEventDescription(*e, location);
}

QString TLocationTexts::nameText(const TLocationNode* node) const
{
    if (node->isGroup())
        return groupCaption(node->group);
    const THVTObject* o = proxy()->GetObject(node->id);
    if (!o)
        return {};
    // While this node is being edited, the event and link branches are skipped, so the text falls
    // through to the plain name rules below.
    const bool editing = node->id == fStructure.editingId();
    if (o->ObjectType == otEvent && !editing && proxy()->GetEvent(node->id)) {
        const QString description = eventDescription(node->id);
        // With a name that contains its own ID, the list mode shows the description followed by
        // the parent path in parentheses, and the other modes show "Event: " and the description.
        // Any other name comes first, with the description in parentheses.
        if (nameContainsOwnId(o)) {
            if (fStructure.treeView() == tvList) {
                const QString path = parentPath(node->id);
                return path.isEmpty() ? description
                                      : description + QStringLiteral(" (") + path + QLatin1Char(')');
            }
            return tr("Event: %1").arg(description);
        }
        return tr("%1 (Event: %2)").arg(o->ObjectName, description);
    }
    if (o->ObjectType == otLink && !editing) {
        if (const THVTLink* l = proxy()->GetLink(node->id)) {
            const QString target = proxy()->GetLocation(l->TargetID);
            if (nameContainsOwnId(o))
                return tr("Link: %1").arg(target);
            return tr("%1 (Link: %2)").arg(o->ObjectName, target);
        }
    }
    // In the logical mode every remaining object shows its bare name. In the other modes so do
    // instances whose module is not a device; everything else gets its parent path in parentheses
    // when it has one.
    if (fStructure.treeView() == tvLogical)
        return o->ObjectName;
    if (o->ObjectType == otInstance) {
        const THVTInstance* inst = proxy()->GetInstance(node->id);
        if (inst && inst->ModuleInfo.ModuleType != mtDevice)
            return o->ObjectName;
    }
    const QString path = parentPath(node->id);
    return path.isEmpty() ? o->ObjectName : o->ObjectName + QStringLiteral(" (") + path + QLatin1Char(')');
}

QString TLocationTexts::timeText(THVTID id) const
{
    const qint64 t = timestamp(id);
    if (t == LLONG_MIN)
        return tr("N/A");
    if (t == 0)
        return tr("Never");
    return DateTimeText(t);
}

QString TLocationTexts::cellText(const TLocationNode* node, int column) const
{
    if (!node)
        return {};
    if (column == colName)
        return nameText(node);
    // The Unconnected group alone gets past here, and only if its id resolves to an object. It can
    // then show its ID, while its Info and the per-kind columns stay empty.
    if (node->isGroup() && node->group != TNodeGroup::Unconnected)
        return {};
    const THVTObject* o = proxy()->GetObject(node->id);
    if (!o)
        return {};
    // ID and Info are answered here, and Type, Value and Updated go on to the per-kind switch. Any
    // other column, Status included, gets no text.
    switch (column) {
    case colID:
        return QString::number(node->id);
    case colInfo:
        return node->isGroup() ? QString() : o->ObjectInfo;
    case colType:
    case colValue:
    case colUpdated:
        break;
    default:
        return {};
    }
    if (node->isGroup())
        return {};
    // Categories show nothing. Instances and links have no time, so their Updated cell reads
    // "N/A". An event's Value cell is empty.
    switch (o->ObjectType) {
    case otCategory:
        return {};
    case otInstance:
        if (column == colType) {
            const THVTInstance* inst = proxy()->GetInstance(node->id);
            return inst ? inst->ModuleInfo.ModuleName : QString();
        }
        if (column == colValue)
            return o->ObjectSummary;
        return tr("N/A");
    case otVariable:
        if (column == colType) {
            const THVTVariable* v = proxy()->GetVariable(node->id);
            return v ? VarTypeName(v->VariableValue.ValueType) : QString();
        }
        if (column == colValue)
            return proxy()->GetValueFormatted(node->id);
        return timeText(node->id);
    case otScript:
        if (column == colType)
            return tr("Script");
        if (column == colValue) {
            const THVTScript* s = proxy()->GetScript(node->id);
            return s ? s->ScriptFile : QString();
        }
        return timeText(node->id);
    case otEvent:
        if (column == colType)
            return tr("Event");
        if (column == colValue)
            return {};
        return timeText(node->id);
    case otMedia:
        if (column == colType)
            return tr("Media");
        if (column == colValue) {
            const THVTMedia* md = proxy()->GetMedia(node->id);
            return md ? md->MediaFile : QString();
        }
        return timeText(node->id);
    case otLink:
        if (column == colType)
            return tr("Link");
        if (column == colValue) {
            const THVTLink* l = proxy()->GetLink(node->id);
            // A link's Value is its target's ID number; the target's path appears in the name
            // column.
            return l ? QString::number(l->TargetID) : QString();
        }
        return tr("N/A");
    }
    return {};
}
