// The location structure's incremental updates: the mirror's typed change
// events, each mapped onto one node inserted, removed or moved and the cells
// that show what changed.
#include "tree/location_structure.h"

#include "core/hvt_soap_proxy.h"

namespace {

// How far up the tree a location path is followed (a parent cycle ends there).
constexpr int kMaxPathDepth = 256;

} // namespace

// ------------------------------------------------------- one-node changes

void TLocationStructure::insertNode(TLocationNode* parent, THVTID id)
{
    auto node = std::make_unique<TLocationNode>();
    node->id = id;
    node->parent = parent;
    const int target = placeFor(parent, node.get(), -1);
    node->row = target;
    TLocationNode* raw = node.get();
    fObserver->beginInsert(parent, target);
    parent->children.insert(parent->children.begin() + target, std::move(node));
    renumber(parent, target + 1, int(parent->children.size()) - 1);
    fObjects[id] = raw;
    ++fNodeCount;
    fObserver->endInsert();
    if (filterActive() || (parent != fRoot.get() && !parent->shown))
        refreshShown(raw, true);
}

void TLocationStructure::forgetSubtree(TLocationNode* top)
{
    std::vector<TLocationNode*> stack{top};
    while (!stack.empty()) {
        TLocationNode* n = stack.back();
        stack.pop_back();
        if (n->group == TNodeGroup::None || n->group == TNodeGroup::Unconnected) {
            if (fObjects[n->id] == n)
                fObjects[n->id] = nullptr;
        } else if (fGroups[size_t(n->group)] == n) {
            fGroups[size_t(n->group)] = nullptr;
        }
        --fNodeCount;
        for (auto& c : n->children)
            stack.push_back(c.get());
    }
}

void TLocationStructure::removeNode(TLocationNode* node)
{
    TLocationNode* parent = node->parent;
    const int row = node->row;
    fObserver->beginRemove(parent, row);
    forgetSubtree(node);
    parent->children.erase(parent->children.begin() + row);
    renumber(parent, row, int(parent->children.size()) - 1);
    fObserver->endRemove();
    if (filterActive() && parent != fRoot.get())
        refreshShown(parent);
}

void TLocationStructure::moveNode(TLocationNode* node, TLocationNode* newParent)
{
    if (!node || !newParent)
        return;
    if (newParent == node->parent) {
        replace(node);
        return;
    }
    if (newParent == node || isBelow(newParent, node))
        return; // would make the node its own ancestor
    TLocationNode* oldParent = node->parent;
    const int row = node->row;
    const int target = placeFor(newParent, node, -1);
    // Into another parent: the destination row needs no correction.
    if (!fObserver->beginMove(oldParent, row, newParent, target))
        return;
    auto owned = std::move(oldParent->children[size_t(row)]);
    oldParent->children.erase(oldParent->children.begin() + row);
    renumber(oldParent, row, int(oldParent->children.size()) - 1);
    owned->parent = newParent;
    newParent->children.insert(newParent->children.begin() + target, std::move(owned));
    renumber(newParent, target, int(newParent->children.size()) - 1);
    fObserver->endMove();
    if (filterActive() || node->rowHidden) {
        refreshShown(node, true);
        updateRowHidden(node);
        if (oldParent != fRoot.get())
            refreshShown(oldParent);
    }
}

void TLocationStructure::cellsChanged(TLocationNode* node, unsigned columns)
{
    // One call per run of neighbouring columns.
    for (int first = 0; first < ColumnCount; ++first) {
        if (!(columns & (1u << first)))
            continue;
        int last = first;
        while (last + 1 < ColumnCount && (columns & (1u << (last + 1))))
            ++last;
        fObserver->cellsChanged(node, first, last);
        first = last;
    }
}

// -------------------------------------------------------- what shows what

unsigned TLocationStructure::columnsShowing(TMirrorFields fields)
{
    using F = TMirrorField;
    constexpr unsigned name = 1u << colName, value = 1u << colValue, updated = 1u << colUpdated,
                       status = 1u << colStatus, info = 1u << colInfo, all = (1u << ColumnCount) - 1;
    // Texts, pictures and colours per column as TLocationTexts and the model's
    // presentation compute them.
    static const std::pair<TMirrorField, unsigned> shownIn[] = {
        {F::Name, name},
        {F::Info, info},
        {F::Type, all},
        {F::Record, all},
        {F::EventActive, all}, // the background of the whole row
        {F::Summary, value},
        {F::Hidden, name},
        {F::Status, name | status},
        {F::Connection, name | status},
        {F::Value, value},
        {F::Profile, value},
        {F::Action, value},
        {F::Updated, updated},
        {F::Executed, updated},
        {F::EventRun, updated},
        {F::MediaContent, updated},
        {F::ScriptFile, name | value},
        {F::Broken, name | status},
        {F::Available, name | status},
        {F::Trigger, name}, // the event description
        {F::TriggerValue, name},
        {F::Cyclic, name},
        {F::Schedule, name},
        {F::MediaFile, value},
        {F::Target, name | value | status},
    };
    unsigned columns = 0;
    for (const auto& [field, shown] : shownIn)
        if (fields.has(field))
            columns |= shown;
    return columns;
}

TMirrorFields TLocationStructure::orderFields() const
{
    using F = TMirrorField;
    const TMirrorFields always = F::Type | F::Record;
    if (fTreeView != tvList)
        return always | F::Name | F::Position | F::Trigger | F::Cyclic;
    switch (fSortColumn) {
    case colName:
        return always | F::Name;
    case colValue:
        return always | F::Summary | F::Value | F::Profile | F::Action | F::ScriptFile | F::MediaFile |
               F::Target;
    case colInfo:
        return always | F::Info;
    case colUpdated:
        return always | F::Updated | F::Executed | F::EventRun | F::MediaContent;
    case colStatus:
        return always | F::Status | F::Connection | F::Broken | F::Available | F::Target;
    default:
        return always;
    }
}

// --------------------------------------------------------- mirror events

void TLocationStructure::objectAdded(THVTID id)
{
    if (!fBuilt)
        return;
    if (TLocationNode* node = fObjects[id]) {
        replace(node);
        return;
    }
    const THVTObject* o = fProxy->GetObject(id);
    // The physical and list modes take what their build takes.
    if (o && fTreeView == tvPhysical && o->ObjectType != otInstance)
        return;
    if (o && fTreeView == tvList && o->ObjectType == otCategory)
        return;
    insertNode(fObjects[0] ? fObjects[0] : fRoot.get(), id);
}

void TLocationStructure::objectRemoved(THVTID id, THVTID)
{
    if (!fBuilt)
        return;
    if (TLocationNode* node = fObjects[id])
        removeNode(node);
    locationChanged(id, false);
}

void TLocationStructure::parentChanged(const TMirrorMove& move)
{
    if (!fBuilt)
        return;
    const THVTObject* o = fProxy->GetObject(move.id);
    locationChanged(move.id, !o || !o->ChildrenIDs.empty());
    TLocationNode* node = fObjects[move.id];
    if (fTreeView != tvLogical || !node)
        return;
    // Grouped instances stay in their group whatever their parent.
    if (o && o->ObjectType == otInstance && groupFor(move.id))
        return;
    TLocationNode* target = nullptr;
    if (o && o->ObjectType == otMedia && move.newParent == 0)
        target = fGroups[size_t(TNodeGroup::Media)];
    else
        target = fObjects[move.newParent];
    if (!target)
        return;
    moveNode(node, target);
    if (target != fRoot.get())
        fObserver->expandWanted(target);
}

void TLocationStructure::objectChanged(THVTID id, TMirrorFields fields)
{
    if (!fBuilt)
        return;
    const THVTObject* o = fProxy->GetObject(id);
    if (fields.hasAny(TMirrorField::Trigger | TMirrorField::Target | TMirrorField::Record))
        noteReference(id);
    if (fields.has(TMirrorField::Name))
        locationChanged(id, !o || !o->ChildrenIDs.empty());
    TLocationNode* node = fObjects[id];
    if (!node)
        return;

    // A new kind record can decide the node's group.
    if (fields.has(TMirrorField::Record) && o) {
        if (o->ObjectType == otInstance) {
            // The logical mode has every group, the physical mode only I/O.
            if (TLocationNode* g = groupFor(id))
                moveNode(node, g);
        } else if (o->ObjectType == otMedia && fTreeView == tvLogical && o->ParentID == 0 &&
                   fGroups[size_t(TNodeGroup::Media)]) {
            moveNode(node, fGroups[size_t(TNodeGroup::Media)]);
        }
    }

    // The node moves first and its cells change at their new place: a view
    // that lays out again after a move takes the changed cells with it.
    if (fields.has(TMirrorField::Connection) && fTreeView == tvPhysical) {
        // The physical mode hangs instances below their gateway.
        const THVTInstance* inst = fProxy->GetInstance(id);
        if (TLocationNode* target = fObjects[inst ? inst->ConnectionID : 0]) {
            moveNode(node, target);
            fObserver->expandWanted(target);
        }
    } else if (fields.hasAny(orderFields())) {
        replace(node);
    }
    cellsChanged(node, columnsShowing(fields));
    if (filterActive() && fields.hasAny(TMirrorField::Name | TMirrorField::Type))
        refreshShown(node);
}

// Trigger events and links show the location path of another object (their
// trigger variable, their target), and trigger events sort by it: when the
// path of `id` changes, so does theirs when it runs through `id`.
void TLocationStructure::noteReference(THVTID id)
{
    if (const THVTEvent* e = fProxy->GetEvent(id); e && e->EventType == etTrigger)
        fReferenced.set(e->TriggerVariableID);
    if (const THVTLink* l = fProxy->GetLink(id))
        fReferenced.set(l->TargetID);
}

void TLocationStructure::locationChanged(THVTID id, bool withDescendants)
{
    // A single object that nothing refers to changes nobody else's path: the
    // common rename of a leaf costs one bit test.
    if (!withDescendants && !fReferenced.test(id))
        return;
    // Whether `id` is `other` or, for a changed subtree, one of its ancestors.
    auto runsThrough = [&](THVTID other) {
        if (!withDescendants)
            return other == id;
        for (int depth = 0; depth < kMaxPathDepth; ++depth) {
            if (other == id)
                return true;
            const THVTObject* o = other == 0 ? nullptr : fProxy->GetObject(other);
            if (!o)
                return false;
            other = o->ParentID;
        }
        return false;
    };
    for (const auto& e : fProxy->EventList) {
        if (!e || e->EventType != etTrigger || !runsThrough(e->TriggerVariableID))
            continue;
        if (TLocationNode* node = fObjects[e->EventID]) {
            replace(node);
            fObserver->cellsChanged(node, colName, colName);
        }
    }
    for (const auto& l : fProxy->LinkList)
        if (l && runsThrough(l->TargetID))
            if (TLocationNode* node = fObjects[l->LinkID])
                fObserver->cellsChanged(node, colName, colName);
}
