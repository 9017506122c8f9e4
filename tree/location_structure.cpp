/*
 * Builds and maintains a widget-free tree of TLocationNode objects that mirrors the proxy's
 * objects in one of three modes. It keeps each parent's children sorted and filtered, and reports
 * every change to an ILocationObserver in begin/end pairs. reset() empties the tree, runs the
 * mode's builder, sorts everything and records which ids trigger events and links refer to;
 * build() then reruns any active filter. fObjects maps an object id to its node and fGroups a
 * group kind to its caption node, so lookups never walk the tree. compare() and precedes() define
 * the order that sortChildren(), placeFor() and replace() all share, and setFilter() sets shown
 * flags bottom-up before reporting hidden rows top-down.
 */
#include "tree/location_structure.h"

#include "core/hvt_soap_proxy.h"
#include "tree/location_texts.h"

#include <QHash>

#include <algorithm>

namespace {

bool isGroupedModule(THVTModuleType t)
{
    // Instances of these four module types hang under a caption node in the logical mode, not
    // under their server parent.
    return t == mtCore || t == mtIO || t == mtSplitter || t == mtConfigurator;
}

TNodeGroup groupOfModule(THVTModuleType t)
{
    // The None result is only a fallback; the callers here check isGroupedModule() first.
    switch (t) {
    case mtCore:
        return TNodeGroup::Core;
    case mtIO:
        return TNodeGroup::IO;
    case mtSplitter:
        return TNodeGroup::Splitter;
    case mtConfigurator:
        return TNodeGroup::Configurator;
    default:
        return TNodeGroup::None;
    }
}

// Fixed top-level order of the logical mode.
int topRank(const TLocationNode* n)
{
    // At the top level of the logical mode, None is the id-0 root object node, so it ranks before
    // every caption. Unconnected exists only in the physical mode and shares rank 0.
    switch (n->group) {
    case TNodeGroup::None:
    case TNodeGroup::Unconnected:
        return 0;
    case TNodeGroup::IO:
        return 1;
    case TNodeGroup::Splitter:
        return 2;
    case TNodeGroup::Core:
        return 3;
    case TNodeGroup::Configurator:
        return 4;
    case TNodeGroup::Media:
        return 5;
    }
    return 0;
}

int sign(qint64 v)
{
    // Reduces any difference to -1, 0 or 1 so that results of different comparisons can be tested
    // and returned alike.
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

int compareText(const QString& a, const QString& b)
{
    return sign(QString::compare(a, b, Qt::CaseInsensitive));
}

// Stands in when nobody observes the structure.
ILocationObserver& noObserver()
{
    // A function-local static no-op observer, so fObserver is never null and the begin/end calls
    // need no checks.
    static ILocationObserver none;
    return none;
}

} // namespace

// Registers as the proxy's change listener when a proxy is given; the destructor removes it again.
TLocationStructure::TLocationStructure(THVTSOAPProxy* proxy, ILocationObserver* observer)
    : fProxy(proxy), fObserver(observer ? observer : &noObserver()),
      fTexts(std::make_unique<TLocationTexts>(*this)), fRoot(std::make_unique<TLocationNode>())
{
    if (fProxy)
        fProxy->AddChangeListener(this);
}

TLocationStructure::~TLocationStructure()
{
    if (fProxy)
        fProxy->RemoveChangeListener(this);
}

// ---------------------------------------------------------------- building

void TLocationStructure::reset(TTreeView mode, std::vector<THVTID>* misplaced)
{
    // beginReset() is sent before any node is destroyed, so the observer can still see the old
    // tree.
    fObserver->beginReset();
    fRoot->children.clear();
    // Clearing the children destroyed every node, so both lookup tables are emptied to drop the
    // dangling pointers.
    fObjects.fill(nullptr);
    fGroups.fill(nullptr);
    fNodeCount = 0;
    fTreeView = mode;
    // clear() passes null, which leaves the tree empty and built() false.
    fBuilt = misplaced != nullptr;
    fReferenced.reset();
    if (fProxy && misplaced) {
        switch (mode) {
        case tvLogical:
            buildLogical(*misplaced);
            break;
        case tvPhysical:
            buildPhysical();
            break;
        case tvList:
            buildList();
            break;
        }
        // Sorting happens once after the build. The builders therefore append nodes in any order.
        sortChildren(fRoot.get());
        // Collects the variables that trigger events watch and the targets that links point to.
        // The bits are only set here, never cleared outside a reset.
        for (const auto& e : fProxy->EventList)
            if (e && e->EventType == etTrigger)
                fReferenced.set(e->TriggerVariableID);
        for (const auto& l : fProxy->LinkList)
            if (l)
                fReferenced.set(l->TargetID);
    }
    fObserver->endReset();
}

void TLocationStructure::clear()
{
    reset(fTreeView, nullptr);
}

std::vector<THVTID> TLocationStructure::build(TTreeView mode)
{
    std::vector<THVTID> misplaced;
    // New nodes start with shown set to true, so an active filter has to be rerun over them. An
    // inactive filter leaves them all shown.
    reset(mode, &misplaced);
    // Messages must find the filter results of the new nodes.
    if (filterActive())
        setFilter(fKindFilter, fQuickFilter);
    return misplaced;
}

void TLocationStructure::sortAll()
{
    // A whole-tree sort is reported as a layout change, not as row moves.
    fObserver->beginLayoutChange();
    sortChildren(fRoot.get());
    fObserver->endLayoutChange();
}

TLocationNode* TLocationStructure::addNode(TLocationNode* parent, THVTID id, TNodeGroup group)
{
    auto node = std::make_unique<TLocationNode>();
    node->id = id;
    node->group = group;
    node->parent = parent;
    // The node is appended, so its row is the parent's child count before the push. Sorting
    // renumbers the rows later.
    node->row = int(parent->children.size());
    TLocationNode* raw = node.get();
    parent->children.push_back(std::move(node));
    // Object nodes, including the Unconnected caption whose id is 0, are indexed by id in
    // fObjects. In the physical mode the Unconnected caption therefore occupies fObjects[0]. The
    // other captions are indexed by group value in fGroups.
    if (group == TNodeGroup::None || group == TNodeGroup::Unconnected)
        fObjects[id] = raw;
    else
        fGroups[size_t(group)] = raw;
    ++fNodeCount;
    return raw;
}

void TLocationStructure::buildLogical(std::vector<THVTID>& misplaced)
{
    // The id-0 root object and the five captions are all top-level siblings; precedes() later
    // orders them by topRank().
    TLocationNode* root = addNode(fRoot.get(), 0);
    addNode(fRoot.get(), 0, TNodeGroup::IO);
    addNode(fRoot.get(), 0, TNodeGroup::Splitter);
    addNode(fRoot.get(), 0, TNodeGroup::Core);
    addNode(fRoot.get(), 0, TNodeGroup::Configurator);
    addNode(fRoot.get(), 0, TNodeGroup::Media);

    // Depth first from the root along the children lists; an id already
    // placed (a damaged children list) is not placed twice.
    std::vector<std::pair<THVTID, TLocationNode*>> stack;
    // Children are pushed in reverse so the stack pops them in their server order.
    auto pushChildren = [&](THVTID id, TLocationNode* node) {
        const THVTObject* o = fProxy->GetObject(id);
        if (!o)
            return;
        for (auto it = o->ChildrenIDs.rbegin(); it != o->ChildrenIDs.rend(); ++it)
            stack.emplace_back(*it, node);
    };
    pushChildren(0, root);
    while (!stack.empty()) {
        auto [id, parentNode] = stack.back();
        stack.pop_back();
        // Skipping id 0 and any id that already has a node keeps a cycle or a repeated child id
        // from being placed twice.
        if (id == 0 || fObjects[id])
            continue;
        const THVTObject* o = fProxy->GetObject(id);
        if (!o)
            continue;
        TLocationNode* target = parentNode;
        // Grouped instances go under their caption whatever their server parent is. Those whose
        // server parent is not the root are reported as misplaced.
        if (o->ObjectType == otInstance) {
            if (const THVTInstance* inst = fProxy->GetInstance(id);
                inst && isGroupedModule(inst->ModuleInfo.ModuleType)) {
                target = fGroups[size_t(groupOfModule(inst->ModuleInfo.ModuleType))];
                if (o->ParentID != 0)
                    misplaced.push_back(id);
            }
        } else if (o->ObjectType == otMedia && o->ParentID == 0) {
            // Media objects directly under the server root go under the Media caption.
            target = fGroups[size_t(TNodeGroup::Media)];
        }
        TLocationNode* node = addNode(target, id);
        // Children are pushed with the new node as parent, so the subtree of a regrouped instance
        // follows it under the caption.
        pushChildren(id, node);
    }
}

void TLocationStructure::buildPhysical()
{
    // In the physical mode the top level holds only the Unconnected and I/O captions.
    TLocationNode* unconnected = addNode(fRoot.get(), 0, TNodeGroup::Unconnected);
    TLocationNode* io = addNode(fRoot.get(), 0, TNodeGroup::IO);
    const TInstanceIDs instances = fProxy->GetInstanceList();
    // Maps a connection id to the non-I/O instances connected to it, so each instance's children
    // can be found without rescanning the list.
    QHash<THVTID, std::vector<THVTID>> byConnection;
    for (THVTID id : instances) {
        const THVTInstance* inst = fProxy->GetInstance(id);
        if (inst && inst->ModuleInfo.ModuleType != mtIO && inst->ConnectionID != 0)
            byConnection[inst->ConnectionID].push_back(id);
    }
    std::vector<TLocationNode*> stack;
    // Only I/O instances and instances with ConnectionID 0 start a chain. Every other instance
    // gets a node only when the walk from such a start reaches it.
    for (THVTID id : instances) {
        const THVTInstance* inst = fProxy->GetInstance(id);
        if (!inst || fObjects[id])
            continue;
        if (inst->ModuleInfo.ModuleType == mtIO)
            stack.push_back(addNode(io, id));
        else if (inst->ConnectionID == 0)
            stack.push_back(addNode(unconnected, id));
        // A depth-first walk that places each instance connected to a placed node below that node.
        // The fObjects check stops a connection cycle from looping.
        while (!stack.empty()) {
            TLocationNode* n = stack.back();
            stack.pop_back();
            auto it = byConnection.constFind(n->id);
            if (it == byConnection.constEnd())
                continue;
            for (THVTID child : *it)
                if (!fObjects[child])
                    stack.push_back(addNode(n, child));
        }
    }
}

void TLocationStructure::buildList()
{
    // The list mode is flat: every non-category object becomes a top-level node.
    for (THVTID id : fProxy->GetObjectList()) {
        const THVTObject* o = fProxy->GetObject(id);
        if (o && o->ObjectType != otCategory && !fObjects[id])
            addNode(fRoot.get(), id);
    }
}

TLocationNode* TLocationStructure::groupFor(THVTID instanceID) const
{
    const THVTInstance* inst = fProxy->GetInstance(instanceID);
    if (!inst || !isGroupedModule(inst->ModuleInfo.ModuleType))
        return nullptr;
    return fGroups[size_t(groupOfModule(inst->ModuleInfo.ModuleType))];
}

void TLocationStructure::renumber(TLocationNode* parent, int from, int to)
{
    // The range is clipped to 0 and the last child, so callers may pass -1 or a row past the end.
    for (int i = std::max(from, 0); i <= to && i < int(parent->children.size()); ++i)
        parent->children[size_t(i)]->row = i;
}

void TLocationStructure::sortChildren(TLocationNode* top)
{
    // Walks the tree with an explicit stack and sorts each child list, so deep trees cannot
    // overflow the call stack.
    std::vector<TLocationNode*> stack{top};
    while (!stack.empty()) {
        TLocationNode* n = stack.back();
        stack.pop_back();
        auto& ch = n->children;
        // A stable sort keeps the current order of siblings that compare equal, e.g. the captions
        // when their ranks tie.
        std::stable_sort(ch.begin(), ch.end(),
                         [this](const auto& a, const auto& b) { return precedes(a.get(), b.get()); });
        renumber(n, 0, int(ch.size()) - 1);
        for (auto& c : ch)
            if (!c->children.empty())
                stack.push_back(c.get());
    }
}

// ---------------------------------------------------------------- ordering

void TLocationStructure::setSortOrder(int column, Qt::SortOrder order)
{
    // An out-of-range column is clamped into 0..ColumnCount-1.
    fSortColumn = std::clamp(column, 0, ColumnCount - 1);
    fSortOrder = order;
}

int TLocationStructure::compare(const TLocationNode* a, const TLocationNode* b) const
{
    const THVTObject* oa = fProxy->GetObject(a->id);
    const THVTObject* ob = fProxy->GetObject(b->id);
    // If either object is gone, the pair counts as equal and keeps its relative order.
    if (!oa || !ob)
        return 0;

    if (fTreeView == tvList) {
        int c = 0;
        switch (fSortColumn) {
        case colName:
            c = compareText(oa->ObjectName, ob->ObjectName);
            break;
        case colID:
            break;
        case colType:
            // In the list mode, type is compared first by object type, then by the type column's
            // text.
            c = sign(int(oa->ObjectType) - int(ob->ObjectType));
            if (c == 0)
                c = compareText(fTexts->cellText(a, colType), fTexts->cellText(b, colType));
            break;
        case colValue:
        case colInfo:
            c = compareText(fTexts->cellText(a, fSortColumn), fTexts->cellText(b, fSortColumn));
            break;
        case colUpdated: {
            const qint64 ta = fTexts->timestamp(a->id), tb = fTexts->timestamp(b->id);
            // Timestamps are compared directly rather than subtracted, so LLONG_MIN does not
            // overflow.
            c = ta < tb ? -1 : (ta > tb ? 1 : 0);
            break;
        }
        case colStatus:
            c = sign(int(fTexts->nodeStatus(a->id)) - int(fTexts->nodeStatus(b->id)));
            break;
        default:
            break;
        }
        // Equal cells keep a fixed order by id, so rows never swap at random.
        return c != 0 ? c : sign(int(a->id) - int(b->id));
    }

    // The tree modes order by server position, then object type, then the event fields, then name,
    // then id. The position difference is taken in 64 bits.
    if (int c = sign(qint64(oa->ObjectPosition) - ob->ObjectPosition))
        return c;
    if (int c = sign(int(oa->ObjectType) - int(ob->ObjectType)))
        return c;
    // Two events compare by event type first. Trigger events then compare by trigger type and the
    // location of their variable, and cyclic events by date and time type; neither uses the name.
    const THVTEvent* ea = oa->ObjectType == otEvent ? fProxy->GetEvent(a->id) : nullptr;
    const THVTEvent* eb = ob->ObjectType == otEvent ? fProxy->GetEvent(b->id) : nullptr;
    bool byName = true;
    if (ea && eb) {
        if (int c = sign(int(ea->EventType) - int(eb->EventType)))
            return c;
        if (ea->EventType == etTrigger) {
            byName = false;
            if (int c = sign(int(ea->TriggerType) - int(eb->TriggerType)))
                return c;
            if (int c = compareText(fProxy->GetLocation(ea->TriggerVariableID),
                                    fProxy->GetLocation(eb->TriggerVariableID)))
                return c;
        } else if (ea->EventType == etCyclic) {
            byName = false;
            if (int c = sign(int(ea->CyclicDateType) - int(eb->CyclicDateType)))
                return c;
            if (int c = sign(int(ea->CyclicTimeType) - int(eb->CyclicTimeType)))
                return c;
        }
    }
    if (byName)
        if (int c = compareText(oa->ObjectName, ob->ObjectName))
            return c;
    return sign(int(a->id) - int(b->id));
}

bool TLocationStructure::precedes(const TLocationNode* a, const TLocationNode* b) const
{
    // The logical mode's top-level ranks ignore the sort direction. Every other pair is flipped by
    // a descending order.
    if (fTreeView == tvLogical && a->parent == fRoot.get() && b->parent == fRoot.get())
        return topRank(a) < topRank(b);
    const int c = compare(a, b);
    return fSortOrder == Qt::AscendingOrder ? c < 0 : c > 0;
}

int TLocationStructure::placeFor(const TLocationNode* parent, const TLocationNode* node, int skipRow) const
{
    const auto& ch = parent->children;
    // A binary search over the siblings as if the node at skipRow were taken out. With 5 children
    // and skipRow 2, n is 4 and at(2) reads ch[3].
    const int n = int(ch.size()) - (skipRow >= 0 ? 1 : 0);
    auto at = [&](int i) { return ch[size_t(skipRow >= 0 && i >= skipRow ? i + 1 : i)].get(); };
    int lo = 0, hi = n;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (precedes(at(mid), node))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void TLocationStructure::replace(TLocationNode* node)
{
    // The node being edited is never moved, so its row stays put while the user types.
    if (!node || node->id == fEditingId)
        return;
    TLocationNode* parent = node->parent;
    auto& ch = parent->children;
    const int n = int(ch.size());
    const int row = node->row;
    if (n <= 1)
        return;
    // If both neighbours still agree with the order, the node is already in place and no move is
    // reported.
    const bool afterPrev = row == 0 || precedes(ch[size_t(row - 1)].get(), node);
    const bool beforeNext = row == n - 1 || !precedes(ch[size_t(row + 1)].get(), node);
    if (afterPrev && beforeNext)
        return;
    const int target = placeFor(parent, node, row);
    if (target == row)
        return;
    // The destination counts in the list before the removal: moving down
    // means the slot after the target.
    const int dest = target > row ? target + 1 : target;
    if (!fObserver->beginMove(parent, row, parent, dest))
        return;
    // Only the rows between the old and the new place shift.
    const auto first = ch.begin();
    // Rotating only the span between the old and new rows leaves every other child and its row
    // untouched.
    if (target > row)
        std::rotate(first + row, first + row + 1, first + target + 1);
    else
        std::rotate(first + target, first + row, first + row + 1);
    renumber(parent, std::min(row, target), std::max(row, target));
    fObserver->endMove();
}

// ----------------------------------------------------------------- filters

bool TLocationStructure::filterActive() const
{
    // The filter counts as active when there is a quick pattern or when any object kind is
    // unticked.
    return !fPattern.isEmpty() || fKindFilter != TObjectTypes::all(HVT_OBJECTTYPE_COUNT);
}

bool TLocationStructure::passesKindFilter(THVTID id) const
{
    const THVTObject* o = fProxy->GetObject(id);
    if (!o)
        return false;
    // Categories always pass so that the objects inside them keep a visible path.
    return o->ObjectType == otCategory || fKindFilter.contains(o->ObjectType);
}

bool TLocationStructure::matchesFilter(const TLocationNode* node) const
{
    // Group captions never match by themselves ("Instances" would match
    // most short filters); a group stays when something in it does.
    if (node->isGroup())
        return fPattern.isEmpty();
    if (!passesKindFilter(node->id))
        return false;
    if (fPattern.isEmpty())
        return true;
    // passesKindFilter() returned false for an id without an object, so o is not null here.
    const THVTObject* o = fProxy->GetObject(node->id);
    // The name is cut to 255 characters and lower-cased to match the lower-case pattern.
    return MatchesWildcard(o->ObjectName.left(255).toLower(), fPattern);
}

void TLocationStructure::setFilter(TObjectTypes kinds, const QString& quickFilter)
{
    QString pattern;
    if (!quickFilter.isEmpty()) {
        // Wraps the text in stars so it matches anywhere in a name, e.g. "Pump" becomes "*pump*".
        pattern = QLatin1Char('*') + quickFilter.toLower() + QLatin1Char('*');
        MatchesWildcard(QString(), pattern); // raises on an over-long pattern
    }
    // The fields are assigned only after the pattern check above, so a throw leaves the old filter
    // in place.
    fKindFilter = kinds;
    fQuickFilter = quickFilter;
    fPattern = pattern;

    // Children before parents: a parent stays when any child stays.
    std::vector<TLocationNode*> order;
    // Collects every node in pre-order. Walking that list backwards visits each child before its
    // parent.
    order.reserve(size_t(fNodeCount));
    std::vector<TLocationNode*> stack;
    for (auto& c : fRoot->children)
        stack.push_back(c.get());
    while (!stack.empty()) {
        TLocationNode* n = stack.back();
        stack.pop_back();
        order.push_back(n);
        for (auto& c : n->children)
            stack.push_back(c.get());
    }
    const bool quick = !fPattern.isEmpty();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        TLocationNode* n = *it;
        bool shown = false;
        if (quick)
            shown = std::any_of(n->children.begin(), n->children.end(), [](auto& c) { return c->shown; });
        n->shown = shown || matchesFilter(n);
    }
    // Parents first, so a row is hidden only under a shown parent.
    for (TLocationNode* n : order)
        updateRowHidden(n);
}

void TLocationStructure::updateRowHidden(TLocationNode* n)
{
    // Only the topmost unshown row of a branch is hidden, one whose parent is the root or shown.
    // The observer hears only about changes.
    const bool hide = !n->shown && (n->parent == fRoot.get() || n->parent->shown);
    if (hide == n->rowHidden)
        return;
    n->rowHidden = hide;
    fObserver->rowHiddenChanged(n, hide);
}

void TLocationStructure::refreshShown(TLocationNode* node, bool parentToo)
{
    const bool quick = !fPattern.isEmpty();
    while (node && node != fRoot.get()) {
        // Applies the same rule as setFilter() to a single node, then walks up through its
        // ancestors.
        bool shown = matchesFilter(node);
        if (!shown && quick)
            shown =
                std::any_of(node->children.begin(), node->children.end(), [](auto& c) { return c->shown; });
        const bool changed = shown != node->shown;
        node->shown = shown;
        updateRowHidden(node);
        if (changed)
            for (auto& c : node->children)
                updateRowHidden(c.get());
        // With the quick filter a parent shows when a child does: go up while
        // something changed, and at least once for a node new to its parent.
        if (!quick || (!changed && !parentToo))
            return;
        parentToo = false;
        node = node->parent;
    }
}

// ----------------------------------------------------------------- lookups

TLocationNode* TLocationStructure::groupNode(TNodeGroup g) const
{
    // The Unconnected caption lives in fObjects[0], and only the physical mode has it; in other
    // modes that slot holds the root object.
    if (g == TNodeGroup::Unconnected)
        return fTreeView == tvPhysical ? fObjects[0] : nullptr;
    return fGroups[size_t(g)];
}

bool TLocationStructure::isBelow(const TLocationNode* node, const TLocationNode* ancestor) const
{
    // The walk starts at the parent, so a node is never below itself.
    for (const TLocationNode* p = node ? node->parent : nullptr; p; p = p->parent)
        if (p == ancestor)
            return true;
    return false;
}

bool TLocationStructure::isBelowGroup(const TLocationNode* node, TNodeGroup* group) const
{
    // Reports the nearest caption ancestor, stopping before the invisible root.
    for (const TLocationNode* p = node ? node->parent : nullptr; p && p != fRoot.get(); p = p->parent)
        if (p->group != TNodeGroup::None && p->group != TNodeGroup::Unconnected) {
            if (group)
                *group = p->group;
            return true;
        }
    return false;
}

// ------------------------------------------------------------- select mode

void TLocationStructure::setSelectMode(bool select, TObjectTypes allowed, TVarTypes allowedVars)
{
    fSelectMode = select;
    fAllowed = allowed;
    fAllowedVars = allowedVars;
}

bool TLocationStructure::isAllowed(THVTID id) const
{
    const THVTObject* o = fProxy->GetObject(id);
    if (!o)
        return false;
    // An empty allowed set means no restriction, for object kinds as well as for variable types.
    if (!fAllowed.empty() && !fAllowed.contains(o->ObjectType))
        return false;
    if (o->ObjectType == otVariable && !fAllowedVars.empty()) {
        const THVTVariable* v = fProxy->GetVariable(id);
        // A variable without a variable record is refused when variable types are restricted.
        if (!v || !fAllowedVars.contains(v->VariableValue.ValueType))
            return false;
    }
    return true;
}
