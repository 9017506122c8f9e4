#include "tree/location_model.h"

#include "core/event_description.h"
#include "core/hvt_soap_proxy.h"
#include "tree/tree_icons.h"

#include <QDataStream>
#include <QDateTime>
#include <QGuiApplication>
#include <QHash>
#include <QIODevice>
#include <QMimeData>
#include <QPalette>
#include <QTimeZone>

#include <algorithm>
#include <climits>

namespace {

// How often the status chain of an instance may be followed before it is
// taken as a loop.
constexpr int kMaxChainLength = 256;

bool isGroupedModule(THVTModuleType t)
{
    return t == mtCore || t == mtIO || t == mtSplitter || t == mtConfigurator;
}

TNodeGroup groupOfModule(THVTModuleType t)
{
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
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

int compareText(const QString& a, const QString& b)
{
    return sign(QString::compare(a, b, Qt::CaseInsensitive));
}

bool nameContainsOwnId(const THVTObject* o)
{
    return o->ObjectName.contains(QString::number(o->ObjectID));
}

} // namespace

TLocationModel::TLocationModel(THVTSOAPProxy* proxy, QObject* parent)
    : QAbstractItemModel(parent), fProxy(proxy), fRoot(std::make_unique<TLocationNode>())
{
}

TLocationModel::~TLocationModel() = default;

// ---------------------------------------------------------------- building

void TLocationModel::clear()
{
    beginResetModel();
    fRoot->children.clear();
    fObjects.fill(nullptr);
    fGroups.fill(nullptr);
    fNodeCount = 0;
    endResetModel();
}

TLocationNode* TLocationModel::addNode(TLocationNode* parent, THVTID id, TNodeGroup group)
{
    auto node = std::make_unique<TLocationNode>();
    node->id = id;
    node->group = group;
    node->parent = parent;
    node->row = int(parent->children.size());
    TLocationNode* raw = node.get();
    parent->children.push_back(std::move(node));
    if (group == TNodeGroup::None || group == TNodeGroup::Unconnected)
        fObjects[id] = raw;
    else
        fGroups[size_t(group)] = raw;
    ++fNodeCount;
    return raw;
}

std::vector<THVTID> TLocationModel::build(TTreeView mode)
{
    std::vector<THVTID> misplaced;
    beginResetModel();
    fRoot->children.clear();
    fObjects.fill(nullptr);
    fGroups.fill(nullptr);
    fNodeCount = 0;
    fTreeView = mode;
    if (fProxy) {
        switch (mode) {
        case tvLogical:
            buildLogical(misplaced);
            break;
        case tvPhysical:
            buildPhysical();
            break;
        case tvList:
            buildList();
            break;
        }
        sortChildren(fRoot.get());
    }
    endResetModel();
    // Messages must find the filter results of the new nodes.
    if (filterActive())
        setFilter(fKindFilter, fQuickFilter);
    return misplaced;
}

void TLocationModel::buildLogical(std::vector<THVTID>& misplaced)
{
    TLocationNode* root = addNode(fRoot.get(), 0);
    addNode(fRoot.get(), 0, TNodeGroup::IO);
    addNode(fRoot.get(), 0, TNodeGroup::Splitter);
    addNode(fRoot.get(), 0, TNodeGroup::Core);
    addNode(fRoot.get(), 0, TNodeGroup::Configurator);
    addNode(fRoot.get(), 0, TNodeGroup::Media);

    // Depth first from the root along the children lists; an id already
    // placed (a damaged children list) is not placed twice.
    std::vector<std::pair<THVTID, TLocationNode*>> stack;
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
        if (id == 0 || fObjects[id])
            continue;
        const THVTObject* o = fProxy->GetObject(id);
        if (!o)
            continue;
        TLocationNode* target = parentNode;
        if (o->ObjectType == otInstance) {
            if (const THVTInstance* inst = fProxy->GetInstance(id);
                inst && isGroupedModule(inst->ModuleInfo.ModuleType)) {
                target = fGroups[size_t(groupOfModule(inst->ModuleInfo.ModuleType))];
                if (o->ParentID != 0)
                    misplaced.push_back(id);
            }
        } else if (o->ObjectType == otMedia && o->ParentID == 0) {
            target = fGroups[size_t(TNodeGroup::Media)];
        }
        TLocationNode* node = addNode(target, id);
        pushChildren(id, node);
    }
}

void TLocationModel::buildPhysical()
{
    TLocationNode* unconnected = addNode(fRoot.get(), 0, TNodeGroup::Unconnected);
    TLocationNode* io = addNode(fRoot.get(), 0, TNodeGroup::IO);
    const TInstanceIDs instances = fProxy->GetInstanceList();
    QHash<THVTID, std::vector<THVTID>> byConnection;
    for (THVTID id : instances) {
        const THVTInstance* inst = fProxy->GetInstance(id);
        if (inst && inst->ModuleInfo.ModuleType != mtIO && inst->ConnectionID != 0)
            byConnection[inst->ConnectionID].push_back(id);
    }
    std::vector<TLocationNode*> stack;
    for (THVTID id : instances) {
        const THVTInstance* inst = fProxy->GetInstance(id);
        if (!inst || fObjects[id])
            continue;
        if (inst->ModuleInfo.ModuleType == mtIO)
            stack.push_back(addNode(io, id));
        else if (inst->ConnectionID == 0)
            stack.push_back(addNode(unconnected, id));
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

void TLocationModel::buildList()
{
    for (THVTID id : fProxy->GetObjectList()) {
        const THVTObject* o = fProxy->GetObject(id);
        if (o && o->ObjectType != otCategory && !fObjects[id])
            addNode(fRoot.get(), id);
    }
}

void TLocationModel::renumber(TLocationNode* parent, int from, int to)
{
    for (int i = std::max(from, 0); i <= to && i < int(parent->children.size()); ++i)
        parent->children[size_t(i)]->row = i;
}

void TLocationModel::sortChildren(TLocationNode* top)
{
    std::vector<TLocationNode*> stack{top};
    while (!stack.empty()) {
        TLocationNode* n = stack.back();
        stack.pop_back();
        auto& ch = n->children;
        std::stable_sort(ch.begin(), ch.end(),
                         [this](const auto& a, const auto& b) { return precedes(a.get(), b.get()); });
        renumber(n, 0, int(ch.size()) - 1);
        for (auto& c : ch)
            if (!c->children.empty())
                stack.push_back(c.get());
    }
}

void TLocationModel::sortAll()
{
    Q_EMIT layoutAboutToBeChanged();
    // Remember where every persistent index points, by node.
    const QModelIndexList before = persistentIndexList();
    std::vector<std::pair<TLocationNode*, int>> nodes;
    nodes.reserve(size_t(before.size()));
    for (const QModelIndex& i : before)
        nodes.emplace_back(nodeFromIndex(i), i.column());
    sortChildren(fRoot.get());
    QModelIndexList after;
    after.reserve(before.size());
    for (auto& [n, col] : nodes)
        after.append(n ? indexOf(n, col) : QModelIndex());
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged();
}

void TLocationModel::setSortOrder(int column, Qt::SortOrder order)
{
    fSortColumn = std::clamp(column, 0, ColumnCount - 1);
    fSortOrder = order;
}

// --------------------------------------------------------------- ordering

qint64 TLocationModel::timestamp(THVTID id) const
{
    const THVTObject* o = fProxy->GetObject(id);
    if (!o)
        return LLONG_MIN;
    switch (o->ObjectType) {
    case otVariable:
        if (auto* v = fProxy->GetVariable(id))
            return v->VariableUpdated;
        break;
    case otScript:
        if (auto* s = fProxy->GetScript(id))
            return s->LastExecute;
        break;
    case otEvent:
        if (auto* e = fProxy->GetEvent(id))
            return e->LastRun;
        break;
    case otMedia:
        if (auto* m = fProxy->GetMedia(id))
            return m->LastUpdate;
        break;
    default:
        break;
    }
    return LLONG_MIN;
}

int TLocationModel::compare(const TLocationNode* a, const TLocationNode* b) const
{
    const THVTObject* oa = fProxy->GetObject(a->id);
    const THVTObject* ob = fProxy->GetObject(b->id);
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
            c = sign(int(oa->ObjectType) - int(ob->ObjectType));
            if (c == 0)
                c = compareText(cellText(a, colType), cellText(b, colType));
            break;
        case colValue:
        case colInfo:
            c = compareText(cellText(a, fSortColumn), cellText(b, fSortColumn));
            break;
        case colUpdated: {
            const qint64 ta = timestamp(a->id), tb = timestamp(b->id);
            c = ta < tb ? -1 : (ta > tb ? 1 : 0);
            break;
        }
        case colStatus:
            c = sign(int(nodeStatus(a->id)) - int(nodeStatus(b->id)));
            break;
        default:
            break;
        }
        // Equal cells keep a fixed order by id, so rows never swap at random.
        return c != 0 ? c : sign(int(a->id) - int(b->id));
    }

    if (int c = sign(qint64(oa->ObjectPosition) - ob->ObjectPosition))
        return c;
    if (int c = sign(int(oa->ObjectType) - int(ob->ObjectType)))
        return c;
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

bool TLocationModel::precedes(const TLocationNode* a, const TLocationNode* b) const
{
    if (fTreeView == tvLogical && a->parent == fRoot.get() && b->parent == fRoot.get())
        return topRank(a) < topRank(b);
    const int c = compare(a, b);
    return fSortOrder == Qt::AscendingOrder ? c < 0 : c > 0;
}

// First index (in the sibling list without skipRow) that `node` does not
// follow. Siblings are kept sorted, so this is a binary search; it gives the
// same place as walking the siblings from the start.
int TLocationModel::placeFor(const TLocationNode* parent, const TLocationNode* node, int skipRow) const
{
    const auto& ch = parent->children;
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

void TLocationModel::replace(TLocationNode* node)
{
    if (!node || node->id == fEditingId)
        return;
    TLocationNode* parent = node->parent;
    auto& ch = parent->children;
    const int n = int(ch.size());
    const int row = node->row;
    if (n <= 1)
        return;
    const bool afterPrev = row == 0 || precedes(ch[size_t(row - 1)].get(), node);
    const bool beforeNext = row == n - 1 || !precedes(ch[size_t(row + 1)].get(), node);
    if (afterPrev && beforeNext)
        return;
    const int target = placeFor(parent, node, row);
    if (target == row)
        return;
    const QModelIndex parentIndex = indexOf(parent);
    // beginMoveRows wants the destination in the list before the removal:
    // moving down means the slot after the target.
    const int dest = target > row ? target + 1 : target;
    if (!beginMoveRows(parentIndex, row, row, parentIndex, dest))
        return;
    auto owned = std::move(ch[size_t(row)]);
    ch.erase(ch.begin() + row);
    ch.insert(ch.begin() + target, std::move(owned));
    renumber(parent, std::min(row, target), std::max(row, target));
    endMoveRows();
}

// ------------------------------------------------------- incremental updates

void TLocationModel::insertNode(TLocationNode* parent, THVTID id)
{
    auto node = std::make_unique<TLocationNode>();
    node->id = id;
    node->parent = parent;
    const int target = placeFor(parent, node.get(), -1);
    node->row = target;
    TLocationNode* raw = node.get();
    beginInsertRows(indexOf(parent), target, target);
    parent->children.insert(parent->children.begin() + target, std::move(node));
    renumber(parent, target + 1, int(parent->children.size()) - 1);
    fObjects[id] = raw;
    ++fNodeCount;
    endInsertRows();
    if (filterActive() || (parent != fRoot.get() && !parent->shown))
        refreshShown(raw);
}

void TLocationModel::forgetSubtree(TLocationNode* top)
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

void TLocationModel::removeNode(TLocationNode* node)
{
    TLocationNode* parent = node->parent;
    const int row = node->row;
    beginRemoveRows(indexOf(parent), row, row);
    forgetSubtree(node);
    parent->children.erase(parent->children.begin() + row);
    renumber(parent, row, int(parent->children.size()) - 1);
    endRemoveRows();
    if (filterActive() && parent != fRoot.get())
        refreshShown(parent);
}

void TLocationModel::moveNode(TLocationNode* node, TLocationNode* newParent)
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
    if (!beginMoveRows(indexOf(oldParent), row, row, indexOf(newParent), target))
        return;
    auto owned = std::move(oldParent->children[size_t(row)]);
    oldParent->children.erase(oldParent->children.begin() + row);
    renumber(oldParent, row, int(oldParent->children.size()) - 1);
    owned->parent = newParent;
    newParent->children.insert(newParent->children.begin() + target, std::move(owned));
    renumber(newParent, target, int(newParent->children.size()) - 1);
    endMoveRows();
    if (filterActive() || node->rowHidden) {
        refreshShown(node);
        updateRowHidden(node);
        if (oldParent != fRoot.get())
            refreshShown(oldParent);
    }
}

void TLocationModel::repaint(TLocationNode* node)
{
    const QModelIndex first = indexOf(node, 0);
    Q_EMIT dataChanged(first, first.siblingAtColumn(ColumnCount - 1));
}

TLocationNode* TLocationModel::groupFor(THVTID instanceID) const
{
    const THVTInstance* inst = fProxy->GetInstance(instanceID);
    if (!inst || !isGroupedModule(inst->ModuleInfo.ModuleType))
        return nullptr;
    return fGroups[size_t(groupOfModule(inst->ModuleInfo.ModuleType))];
}

void TLocationModel::messageSink(const THVTMessage& msg)
{
    const THVTID id = msg.SenderID;
    TLocationNode* node = fObjects[id];
    const int m = msg.Message;
    switch (m) {
    case OM_REGISTER: {
        if (node) {
            replace(node);
            return;
        }
        const THVTObject* o = fProxy->GetObject(id);
        // The physical and list modes take what their build takes.
        if (o && fTreeView == tvPhysical && o->ObjectType != otInstance)
            return;
        if (o && fTreeView == tvList && o->ObjectType == otCategory)
            return;
        TLocationNode* parent = fObjects[0] ? fObjects[0] : fRoot.get();
        insertNode(parent, id);
        return;
    }
    case OM_UNREGISTER:
        if (node)
            removeNode(node);
        return;
    case OM_CHANGEPARENT: {
        if (fTreeView != tvLogical || !node || msg.Data.isEmpty())
            return;
        const THVTID newParent = THVTID(msg.Data.at(0).toInt());
        const THVTObject* o = fProxy->GetObject(id);
        if (o && o->ObjectType == otInstance && groupFor(id))
            return;
        TLocationNode* target = nullptr;
        if (o && o->ObjectType == otMedia && newParent == 0)
            target = fGroups[size_t(TNodeGroup::Media)];
        else
            target = fObjects[newParent];
        if (!target)
            return;
        moveNode(node, target);
        if (target != fRoot.get())
            Q_EMIT expandRequested(indexOf(target));
        return;
    }
    case DM_CONNECT:
    case DM_DISCONNECT: {
        if (!node)
            return;
        repaint(node);
        if (fTreeView != tvPhysical)
            return;
        const THVTID newParent = m == DM_CONNECT && !msg.Data.isEmpty() ? THVTID(msg.Data.at(0).toInt()) : 0;
        TLocationNode* target = fObjects[newParent];
        if (!target)
            return;
        moveNode(node, target);
        Q_EMIT expandRequested(indexOf(target));
        return;
    }
    case IM_CREATE:
        if (node) {
            if (TLocationNode* g = groupFor(id); g && fTreeView == tvLogical)
                moveNode(node, g);
            else if (fTreeView == tvPhysical && g && g->group == TNodeGroup::IO)
                moveNode(node, g);
            else if (fTreeView == tvPhysical) {
                if (const THVTInstance* inst = fProxy->GetInstance(id);
                    inst && inst->ModuleInfo.ModuleType == mtIO && fGroups[size_t(TNodeGroup::IO)])
                    moveNode(node, fGroups[size_t(TNodeGroup::IO)]);
            }
        }
        break;
    case MM_CREATE:
        if (node && fTreeView == tvLogical) {
            const THVTObject* o = fProxy->GetObject(id);
            if (o && o->ParentID == 0 && fGroups[size_t(TNodeGroup::Media)])
                moveNode(node, fGroups[size_t(TNodeGroup::Media)]);
        }
        break;
    default:
        break;
    }

    switch (m) {
    case OM_CHANGENAME:
    case OM_CHANGEINFO:
    case OM_CHANGETYPE:
    case OM_CHANGESUMMARY:
    case OM_CHANGEPOSITION:
    case OM_CHANGEHIDDEN:
    case IM_CREATE:
    case IM_CHANGESTATUS:
    case VM_CREATE:
    case VM_UPDATE:
    case VM_CHANGEPROFILENAME:
    case VM_CHANGEPROFILEACTION:
    case SM_CREATE:
    case SM_CHANGEFILE:
    case SM_BROKEN:
    case EM_CREATE:
    case MM_CREATE:
    case MM_CHANGEFILE:
    case MM_AVAILABLE:
    case MM_UPDATE:
    case LM_CREATE:
    case LM_CHANGETARGET:
    case SE_EXECUTE:
        break;
    default:
        if (m < EM_UPDATE || m > EM_CHANGECYCLICTIMETO)
            return;
    }
    if (!node)
        return;
    repaint(node);
    replace(node);
    if (filterActive() && (m == OM_CHANGENAME || m == OM_CHANGETYPE))
        refreshShown(node);
}

// ---------------------------------------------------------------- filters

bool TLocationModel::filterActive() const
{
    return !fPattern.isEmpty() || fKindFilter != TObjectTypes::all(HVT_OBJECTTYPE_COUNT);
}

bool TLocationModel::passesKindFilter(THVTID id) const
{
    const THVTObject* o = fProxy->GetObject(id);
    if (!o)
        return false;
    return o->ObjectType == otCategory || fKindFilter.contains(o->ObjectType);
}

bool TLocationModel::matchesFilter(const TLocationNode* node) const
{
    // Group captions never match by themselves ("Instances" would match
    // most short filters); a group stays when something in it does.
    if (node->isGroup())
        return fPattern.isEmpty();
    if (!passesKindFilter(node->id))
        return false;
    if (fPattern.isEmpty())
        return true;
    const THVTObject* o = fProxy->GetObject(node->id);
    return MatchesWildcard(o->ObjectName.left(255).toLower(), fPattern);
}

void TLocationModel::setFilter(TObjectTypes kinds, const QString& quickFilter)
{
    QString pattern;
    if (!quickFilter.isEmpty()) {
        pattern = QLatin1Char('*') + quickFilter.toLower() + QLatin1Char('*');
        MatchesWildcard(QString(), pattern); // raises on an over-long pattern
    }
    fKindFilter = kinds;
    fQuickFilter = quickFilter;
    fPattern = pattern;

    // Children before parents: a parent stays when any child stays.
    std::vector<TLocationNode*> order;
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

void TLocationModel::updateRowHidden(TLocationNode* n)
{
    const bool hide = !n->shown && (n->parent == fRoot.get() || n->parent->shown);
    if (hide == n->rowHidden)
        return;
    n->rowHidden = hide;
    Q_EMIT visibilityChanged(indexOf(n), hide);
}

void TLocationModel::refreshShown(TLocationNode* node)
{
    const bool quick = !fPattern.isEmpty();
    while (node && node != fRoot.get()) {
        bool shown = matchesFilter(node);
        if (!shown && quick)
            shown =
                std::any_of(node->children.begin(), node->children.end(), [](auto& c) { return c->shown; });
        const bool changed = shown != node->shown;
        node->shown = shown;
        updateRowHidden(node);
        if (!changed)
            return;
        for (auto& c : node->children)
            updateRowHidden(c.get());
        if (!quick)
            return;
        node = node->parent;
    }
}

// ------------------------------------------------------------------ lookups

TLocationNode* TLocationModel::groupNode(TNodeGroup g) const
{
    if (g == TNodeGroup::Unconnected)
        return fTreeView == tvPhysical ? fObjects[0] : nullptr;
    return fGroups[size_t(g)];
}

TLocationNode* TLocationModel::nodeFromIndex(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<TLocationNode*>(index.internalPointer());
}

QModelIndex TLocationModel::indexOf(const TLocationNode* node, int column) const
{
    if (!node || node == fRoot.get())
        return {};
    return createIndex(node->row, column, const_cast<TLocationNode*>(node));
}

bool TLocationModel::isBelow(const TLocationNode* node, const TLocationNode* ancestor) const
{
    for (const TLocationNode* p = node ? node->parent : nullptr; p; p = p->parent)
        if (p == ancestor)
            return true;
    return false;
}

bool TLocationModel::isBelowGroup(const TLocationNode* node, TNodeGroup* group) const
{
    for (const TLocationNode* p = node ? node->parent : nullptr; p && p != fRoot.get(); p = p->parent)
        if (p->group != TNodeGroup::None && p->group != TNodeGroup::Unconnected) {
            if (group)
                *group = p->group;
            return true;
        }
    return false;
}

// --------------------------------------------------------- select mode

void TLocationModel::setSelectMode(bool select, TObjectTypes allowed, TVarTypes allowedVars)
{
    fSelectMode = select;
    fAllowed = allowed;
    fAllowedVars = allowedVars;
}

bool TLocationModel::isAllowed(THVTID id) const
{
    const THVTObject* o = fProxy->GetObject(id);
    if (!o)
        return false;
    if (!fAllowed.empty() && !fAllowed.contains(o->ObjectType))
        return false;
    if (o->ObjectType == otVariable && !fAllowedVars.empty()) {
        const THVTVariable* v = fProxy->GetVariable(id);
        if (!v || !fAllowedVars.contains(v->VariableValue.ValueType))
            return false;
    }
    return true;
}

// ------------------------------------------------------------- cell content

QString TLocationModel::groupCaption(TNodeGroup g) const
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

QString TLocationModel::columnHeader(int column) const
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

QString TLocationModel::parentPath(THVTID id) const
{
    const THVTObject* o = fProxy->GetObject(id);
    if (!o || o->ParentID == 0)
        return {};
    return fProxy->GetLocation(o->ParentID);
}

QString TLocationModel::eventDescription(THVTID eventID) const
{
    const THVTEvent* e = fProxy->GetEvent(eventID);
    if (!e)
        return {};
    QString location;
    if (e->EventType == etTrigger)
        location = fObjects[e->TriggerVariableID] ? fProxy->GetLocation(e->TriggerVariableID) : tr("Invalid");
    return GetEventDescription(*e, location);
}

QString TLocationModel::nameText(const TLocationNode* node) const
{
    if (node->isGroup())
        return groupCaption(node->group);
    const THVTObject* o = fProxy->GetObject(node->id);
    if (!o)
        return {};
    const bool editing = node->id == fEditingId;
    if (o->ObjectType == otEvent && !editing && fProxy->GetEvent(node->id)) {
        const QString description = eventDescription(node->id);
        if (nameContainsOwnId(o)) {
            if (fTreeView == tvList) {
                const QString path = parentPath(node->id);
                return path.isEmpty() ? description
                                      : description + QStringLiteral(" (") + path + QLatin1Char(')');
            }
            return tr("Event: %1").arg(description);
        }
        return tr("%1 (Event: %2)").arg(o->ObjectName, description);
    }
    if (o->ObjectType == otLink && !editing) {
        if (const THVTLink* l = fProxy->GetLink(node->id)) {
            const QString target = fProxy->GetLocation(l->TargetID);
            if (nameContainsOwnId(o))
                return tr("Link: %1").arg(target);
            return tr("%1 (Link: %2)").arg(o->ObjectName, target);
        }
    }
    if (fTreeView == tvLogical)
        return o->ObjectName;
    if (o->ObjectType == otInstance) {
        const THVTInstance* inst = fProxy->GetInstance(node->id);
        if (inst && inst->ModuleInfo.ModuleType != mtDevice)
            return o->ObjectName;
    }
    const QString path = parentPath(node->id);
    return path.isEmpty() ? o->ObjectName : o->ObjectName + QStringLiteral(" (") + path + QLatin1Char(')');
}

QString TLocationModel::timeText(THVTID id, qint64* stamp) const
{
    const qint64 t = timestamp(id);
    if (stamp)
        *stamp = t;
    if (t == LLONG_MIN)
        return tr("N/A");
    if (t == 0)
        return tr("Never");
    return DateTimeText(t);
}

QString TLocationModel::cellText(const TLocationNode* node, int column) const
{
    if (!node)
        return {};
    if (column == colName)
        return nameText(node);
    if (node->isGroup() && node->group != TNodeGroup::Unconnected)
        return {};
    const THVTObject* o = fProxy->GetObject(node->id);
    if (!o)
        return {};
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
    switch (o->ObjectType) {
    case otCategory:
        return {};
    case otInstance:
        if (column == colType) {
            const THVTInstance* inst = fProxy->GetInstance(node->id);
            return inst ? inst->ModuleInfo.ModuleName : QString();
        }
        if (column == colValue)
            return o->ObjectSummary;
        return tr("N/A");
    case otVariable:
        if (column == colType) {
            const THVTVariable* v = fProxy->GetVariable(node->id);
            return v ? VarTypeName(v->VariableValue.ValueType) : QString();
        }
        if (column == colValue)
            return fProxy->GetValueFormatted(node->id);
        return timeText(node->id, nullptr);
    case otScript:
        if (column == colType)
            return tr("Script");
        if (column == colValue) {
            const THVTScript* s = fProxy->GetScript(node->id);
            return s ? s->ScriptFile : QString();
        }
        return timeText(node->id, nullptr);
    case otEvent:
        if (column == colType)
            return tr("Event");
        if (column == colValue)
            return {};
        return timeText(node->id, nullptr);
    case otMedia:
        if (column == colType)
            return tr("Media");
        if (column == colValue) {
            const THVTMedia* md = fProxy->GetMedia(node->id);
            return md ? md->MediaFile : QString();
        }
        return timeText(node->id, nullptr);
    case otLink:
        if (column == colType)
            return tr("Link");
        if (column == colValue) {
            const THVTLink* l = fProxy->GetLink(node->id);
            return l ? QString::number(l->TargetID) : QString();
        }
        return tr("N/A");
    }
    return {};
}

QIcon TLocationModel::nodePicture(const TLocationNode* node) const
{
    if (node->isGroup())
        return TreeIcon(imgGroup);
    const THVTObject* o = fProxy->GetObject(node->id);
    if (!o)
        return {};
    switch (o->ObjectType) {
    case otCategory:
        return TreeIcon(imgCategory);
    case otInstance:
        return TreeIcon(imgInstance);
    case otVariable:
        return TreeIcon(imgVariable);
    case otScript:
        return TreeIcon(imgScript);
    case otEvent:
        if (const THVTEvent* e = fProxy->GetEvent(node->id)) {
            if (e->EventType == etCyclic)
                return TreeIcon(imgCyclicEvent);
            if (e->EventType == etSchedule)
                return TreeIcon(imgScheduleEvent);
            return TreeIcon(imgTriggerEvent + std::clamp(int(e->TriggerType), 0, 4));
        }
        return TreeIcon(imgTriggerEvent);
    case otMedia:
        return TreeIcon(imgMedia);
    case otLink:
        return TreeIcon(imgLink);
    }
    return {};
}

TNodeStatus TLocationModel::nodeStatus(THVTID id) const
{
    const THVTObject* o = fProxy->GetObject(id);
    if (!o)
        return TNodeStatus::None;
    switch (o->ObjectType) {
    case otInstance: {
        const THVTInstance* inst = fProxy->GetInstance(id);
        if (!inst)
            return TNodeStatus::None;
        if (inst->InstanceStatus >= 200)
            return TNodeStatus::Error;
        if (inst->InstanceStatus == 104)
            return TNodeStatus::Inactive;
        if (inst->ConnectionID == 0 || inst->ModuleInfo.ModuleType == mtIO)
            return TNodeStatus::None;
        bool inactive = false;
        THVTID cur = inst->ConnectionID;
        for (int i = 0; i < kMaxChainLength; ++i) {
            const THVTInstance* p = fProxy->GetInstance(cur);
            if (!p)
                break;
            if (p->InstanceStatus >= 200)
                return TNodeStatus::ParentError;
            if (p->InstanceStatus == 104)
                inactive = true;
            if (p->ModuleInfo.ModuleType == mtIO || p->ConnectionID == 0 || p->ConnectionID == cur)
                break;
            cur = p->ConnectionID;
        }
        return inactive ? TNodeStatus::ParentInactive : TNodeStatus::None;
    }
    case otScript: {
        const THVTScript* s = fProxy->GetScript(id);
        return s && s->IsBroken ? TNodeStatus::Error : TNodeStatus::None;
    }
    case otMedia: {
        const THVTMedia* m = fProxy->GetMedia(id);
        return m && !m->IsAvailable ? TNodeStatus::Error : TNodeStatus::None;
    }
    case otLink: {
        const THVTLink* l = fProxy->GetLink(id);
        return l && !fProxy->GetObject(l->TargetID) ? TNodeStatus::Error : TNodeStatus::None;
    }
    default:
        return TNodeStatus::None;
    }
}

bool TLocationModel::chainHasError(THVTID id) const
{
    return nodeStatus(id) == TNodeStatus::ParentError;
}

// Named colours are tuned for a light base; on a dark base they are lifted
// so that the text stays readable.
QColor TLocationModel::readable(const QColor& c) const
{
    const QColor base = QGuiApplication::palette().color(QPalette::Base);
    if (base.lightness() >= 128)
        return c;
    QColor h = c.toHsl();
    return QColor::fromHsl(h.hslHue(), h.hslSaturation(), std::max(h.lightness(), 170));
}

QVariant TLocationModel::background(const TLocationNode* node, int column) const
{
    if (node->isGroup())
        return {};
    const THVTObject* o = fProxy->GetObject(node->id);
    if (!o)
        return QColor(240, 80, 80);
    switch (o->ObjectType) {
    case otCategory:
        return {};
    case otInstance:
        if (!fProxy->GetInstance(node->id))
            return QColor(240, 80, 80);
        return {};
    case otVariable: {
        const THVTVariable* v = fProxy->GetVariable(node->id);
        if (!v)
            return QColor(240, 80, 80);
        if (column == colValue && v->VariableValue.ValueType == vtBoolean)
            return v->VariableValue.ValueBoolean ? QColor(192, 255, 192) : QColor(255, 192, 192);
        if (v->VariableIsLocked)
            return QColor(255, 223, 192);
        return {};
    }
    case otScript:
        return fProxy->GetScript(node->id) ? QVariant() : QVariant(QColor(240, 80, 80));
    case otEvent: {
        const THVTEvent* e = fProxy->GetEvent(node->id);
        if (!e)
            return QColor(240, 80, 80);
        return e->EventActive ? QVariant() : QVariant(QColor(192, 192, 192));
    }
    case otMedia:
        return fProxy->GetMedia(node->id) ? QVariant() : QVariant(QColor(240, 80, 80));
    case otLink:
        return fProxy->GetLink(node->id) ? QVariant() : QVariant(QColor(240, 80, 80));
    }
    return {};
}

QVariant TLocationModel::foreground(const TLocationNode* node, int column) const
{
    const QPalette pal = QGuiApplication::palette();
    const QColor gray = pal.color(QPalette::Disabled, QPalette::Text);
    QColor c;
    if (fSelectMode && !node->isGroup() && !isAllowed(node->id)) {
        c = gray;
    } else if (node->isGroup()) {
        if (column == colName && fTreeView == tvLogical) {
            switch (node->group) {
            case TNodeGroup::IO:
            case TNodeGroup::Splitter:
                c = gray;
                break;
            case TNodeGroup::Core:
            case TNodeGroup::Configurator:
                c = readable(QColor(0, 0, 128));
                break;
            case TNodeGroup::Media:
                c = readable(QColor(128, 0, 128));
                break;
            default:
                break;
            }
        }
    } else if (const THVTObject* o = fProxy->GetObject(node->id)) {
        if (column == colName) {
            if (o->ObjectIsHidden)
                c = gray;
            switch (o->ObjectType) {
            case otInstance:
                if (const THVTInstance* inst = fProxy->GetInstance(node->id)) {
                    if (inst->InstanceStatus == 200)
                        c = QColor(128, 0, 0);
                    else if (inst->InstanceStatus > 200)
                        c = QColor(255, 0, 0);
                    else if (chainHasError(node->id))
                        c = QColor(191, 127, 127);
                }
                break;
            case otScript:
                if (const THVTScript* s = fProxy->GetScript(node->id)) {
                    if (s->ScriptFile.isEmpty())
                        c = QColor(0, 128, 0);
                    else if (s->IsBroken)
                        c = QColor(128, 0, 0);
                }
                break;
            case otMedia:
                if (const THVTMedia* m = fProxy->GetMedia(node->id); m && !m->IsAvailable)
                    c = QColor(128, 0, 0);
                break;
            case otLink:
                if (const THVTLink* l = fProxy->GetLink(node->id); l && !fProxy->GetObject(l->TargetID))
                    c = QColor(128, 0, 0);
                break;
            default:
                break;
            }
        } else if (column == colUpdated) {
            const qint64 t = timestamp(node->id);
            if (t != LLONG_MIN) {
                const qint64 today =
                    QDateTime(QDate::currentDate(), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
                if (t < today)
                    c = gray;
            }
        }
    }
    const QVariant bg = background(node, column);
    if (bg.isValid()) // light cell backgrounds need dark text in every theme
        return c.isValid() && c != gray ? c : QColor(c == gray ? QColor(96, 96, 96) : QColor(Qt::black));
    if (!c.isValid())
        return {};
    return c == gray ? c : readable(c);
}

// ------------------------------------------------------ QAbstractItemModel

QModelIndex TLocationModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column < 0 || column >= ColumnCount || row < 0)
        return {};
    const TLocationNode* p = parent.isValid() ? nodeFromIndex(parent) : fRoot.get();
    if (!p || row >= int(p->children.size()))
        return {};
    return createIndex(row, column, p->children[size_t(row)].get());
}

QModelIndex TLocationModel::parent(const QModelIndex& child) const
{
    const TLocationNode* n = nodeFromIndex(child);
    if (!n || !n->parent || n->parent == fRoot.get())
        return {};
    return createIndex(n->parent->row, 0, n->parent);
}

int TLocationModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    const TLocationNode* p = parent.isValid() ? nodeFromIndex(parent) : fRoot.get();
    return p ? int(p->children.size()) : 0;
}

int TLocationModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

bool TLocationModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant TLocationModel::data(const QModelIndex& index, int role) const
{
    const TLocationNode* node = nodeFromIndex(index);
    if (!node || !fProxy)
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return column == colStatus ? QVariant() : QVariant(cellText(node, column));
    case Qt::EditRole:
        if (column == colName) {
            const THVTObject* o = fProxy->GetObject(node->id);
            return o && !node->isGroup() ? o->ObjectName : QString();
        }
        return cellText(node, column);
    case Qt::DecorationRole:
        if (column == colName)
            return nodePicture(node);
        if (column == colStatus && !node->isGroup()) {
            switch (nodeStatus(node->id)) {
            case TNodeStatus::Error:
                return TreeIcon(imgError);
            case TNodeStatus::Inactive:
                return TreeIcon(imgInactive);
            case TNodeStatus::ParentError:
                return TreeIcon(imgParentError);
            case TNodeStatus::ParentInactive:
                return TreeIcon(imgParentInactive);
            case TNodeStatus::None:
                break;
            }
        }
        return {};
    case Qt::ToolTipRole:
        if (column == colUpdated && !node->isGroup()) {
            const THVTObject* o = fProxy->GetObject(node->id);
            if (!o)
                return {};
            if (o->ObjectType == otInstance || o->ObjectType == otLink)
                return tr("N/A");
            const qint64 t = timestamp(node->id);
            if (t == LLONG_MIN || t == 0)
                return QString();
            return QLocale().toString(QDateTime::fromSecsSinceEpoch(t), QLocale::LongFormat);
        }
        return {};
    case Qt::BackgroundRole:
        return background(node, column);
    case Qt::ForegroundRole:
        return foreground(node, column);
    case Qt::TextAlignmentRole:
        if (column == colStatus)
            return int(Qt::AlignCenter);
        return {};
    case IdRole:
        return int(node->id);
    case GroupRole:
        return int(node->group);
    default:
        return {};
    }
}

QVariant TLocationModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == colStatus ? QString() : columnHeader(section);
}

bool TLocationModel::canDrag(const TLocationNode* node) const
{
    if (!node || fTreeView == tvList || fSelectMode || node->isGroup() || node->id == 0)
        return false;
    const THVTObject* o = fProxy->GetObject(node->id);
    if (!o || o->ObjectIsReadOnly)
        return false;
    if (o->ObjectType == otInstance) {
        if (const THVTInstance* inst = fProxy->GetInstance(node->id)) {
            const THVTModuleType t = inst->ModuleInfo.ModuleType;
            if (t == mtIO || t == mtCore || t == mtConfigurator)
                return false;
            if (t == mtSplitter && fTreeView == tvLogical)
                return false;
        }
    }
    return true;
}

Qt::ItemFlags TLocationModel::flags(const QModelIndex& index) const
{
    const TLocationNode* node = nodeFromIndex(index);
    if (!node)
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == colName && !node->isGroup() && !fSelectMode && fProxy->GetObject(node->id))
        f |= Qt::ItemIsEditable;
    if (canDrag(node))
        f |= Qt::ItemIsDragEnabled;
    if (!fSelectMode)
        f |= Qt::ItemIsDropEnabled;
    return f;
}

QString TLocationModel::mimeType()
{
    return QStringLiteral("application/x-halvetra-object-ids");
}

QStringList TLocationModel::mimeTypes() const
{
    return {mimeType()};
}

QMimeData* TLocationModel::mimeData(const QModelIndexList& indexes) const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    std::vector<THVTID> seen;
    for (const QModelIndex& i : indexes) {
        const TLocationNode* n = nodeFromIndex(i);
        if (!n || n->isGroup() || std::find(seen.begin(), seen.end(), n->id) != seen.end())
            continue;
        seen.push_back(n->id);
        out << quint16(n->id);
    }
    auto* mime = new QMimeData;
    mime->setData(mimeType(), bytes);
    return mime;
}

std::vector<THVTID> TLocationModel::idsFromMime(const QMimeData* mime)
{
    std::vector<THVTID> ids;
    if (!mime)
        return ids;
    QByteArray bytes = mime->data(mimeType());
    QDataStream in(&bytes, QIODevice::ReadOnly);
    while (!in.atEnd()) {
        quint16 id = 0;
        in >> id;
        if (in.status() != QDataStream::Ok)
            break;
        ids.push_back(id);
    }
    return ids;
}

Qt::DropActions TLocationModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions TLocationModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

bool TLocationModel::canDropMimeData(const QMimeData* mime, Qt::DropAction, int row, int,
                                     const QModelIndex& parent) const
{
    // Only onto an existing, non-link node; the view adds the server checks.
    if (row != -1 || !parent.isValid() || !mime || !mime->hasFormat(mimeType()))
        return false;
    const TLocationNode* target = nodeFromIndex(parent);
    if (!target)
        return false;
    const THVTObject* o = fProxy->GetObject(target->id);
    if (!o || o->ObjectType == otLink)
        return false;
    for (THVTID id : idsFromMime(mime)) {
        const TLocationNode* dragged = fObjects[id];
        if (dragged && (dragged == target || isBelow(target, dragged)))
            return false;
    }
    return true;
}

bool TLocationModel::dropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&)
{
    // The tree never changes itself: the view sends the server calls and the
    // messages move the nodes.
    return false;
}
