// The structure of the location tree, without any widget: nodes that hold
// only an object id (plus a group kind for the captioned group nodes), the
// build of the three modes, the ordering, the filters and the mapping of the
// mirror's typed change events onto one-node changes. An observer hears about
// every change in the about-to/done pairs an item model needs; the item model
// (TLocationModel) is one such observer. Needs QtCore and the core library only.
#pragma once

#include "core/hvt_records.h"
#include "core/mirror_listener.h"
#include "viewkit/view_types.h"

#include <QString>

#include <array>
#include <bitset>
#include <memory>
#include <vector>

class THVTSOAPProxy;
class TLocationTexts;

enum class TNodeGroup : quint8
{
    None,
    IO,
    Splitter,
    Core,
    Configurator,
    Media,
    Unconnected // the id-0 node of the physical mode
};

struct TLocationNode
{
    THVTID id = 0;
    TNodeGroup group = TNodeGroup::None;
    bool shown = true;      // result of the last filter run
    bool rowHidden = false; // what the view was told: hidden under a shown parent
    int row = 0;            // index in parent->children
    TLocationNode* parent = nullptr;
    std::vector<std::unique_ptr<TLocationNode>> children;

    bool isGroup() const { return group != TNodeGroup::None; }
};

// The columns of the location tree, by index.
struct TLocationColumns
{
    enum Column
    {
        colName,
        colID,
        colType,
        colValue,
        colUpdated,
        colStatus,
        colInfo,
        ColumnCount
    };
};

// Hears about every change of a TLocationStructure. Calls come in pairs
// around the change itself (begin before, end after), as QAbstractItemModel
// wants them; nodes named in a begin call are still where they were.
class ILocationObserver
{
public:
    virtual ~ILocationObserver() = default;
    virtual void beginReset() {}
    virtual void endReset() {}
    virtual void beginInsert(TLocationNode* parent, int row)
    {
        (void)parent;
        (void)row;
    }
    virtual void endInsert() {}
    virtual void beginRemove(TLocationNode* parent, int row)
    {
        (void)parent;
        (void)row;
    }
    virtual void endRemove() {}
    // One node moves from (from, row) to `to`. `destination` is a row in the
    // destination's list as it is before the node is taken out, the way
    // QAbstractItemModel::beginMoveRows counts: moving down within the same
    // parent means one past the target row. Returning false refuses the move.
    virtual bool beginMove(TLocationNode* from, int row, TLocationNode* to, int destination)
    {
        (void)from;
        (void)row;
        (void)to;
        (void)destination;
        return true;
    }
    virtual void endMove() {}
    // The whole tree is re-sorted in place.
    virtual void beginLayoutChange() {}
    virtual void endLayoutChange() {}
    // Cells firstColumn..lastColumn of a node show something else now.
    virtual void cellsChanged(TLocationNode* node, int firstColumn, int lastColumn)
    {
        (void)node;
        (void)firstColumn;
        (void)lastColumn;
    }
    // A row must be hidden or shown. Only the topmost hidden row of a branch
    // is hidden; everything below it goes with it.
    virtual void rowHiddenChanged(TLocationNode* node, bool hidden)
    {
        (void)node;
        (void)hidden;
    }
    // A node was moved below a new parent that should be expanded.
    virtual void expandWanted(TLocationNode* node) { (void)node; }
};

class TLocationStructure : public TLocationColumns, public IMirrorListener
{
public:
    // Listens to the mirror's change events from construction on; they change
    // the structure only once it has been built.
    explicit TLocationStructure(THVTSOAPProxy* proxy, ILocationObserver* observer = nullptr);
    ~TLocationStructure() override;
    TLocationStructure(const TLocationStructure&) = delete;
    TLocationStructure& operator=(const TLocationStructure&) = delete;

    THVTSOAPProxy* proxy() const { return fProxy; }
    const TLocationTexts& texts() const { return *fTexts; }

    // Builds the tree for a mode and sorts it. Returns the ids of core, I/O,
    // splitter and configurator instances that are not at the root on the
    // server (logical mode only): the caller moves them back.
    std::vector<THVTID> build(TTreeView mode);
    void clear();
    bool built() const { return fBuilt; }
    TTreeView treeView() const { return fTreeView; }

    void setSelectMode(bool select, TObjectTypes allowed, TVarTypes allowedVars);
    bool selectMode() const { return fSelectMode; }
    bool isAllowed(THVTID id) const;

    // Sorting: the column and direction used by comparisons and re-placing.
    void setSortOrder(int column, Qt::SortOrder order);
    int sortColumn() const { return fSortColumn; }
    Qt::SortOrder sortOrder() const { return fSortOrder; }
    // Sorts the whole tree (a layout change).
    void sortAll();

    // The ordering of two sibling nodes: < 0 when a sorts before b in the
    // ascending direction, 0 when their order is free. Includes the list
    // mode's column rule; the logical mode's top-level ranks are applied by
    // precedes() because they ignore the direction.
    int compare(const TLocationNode* a, const TLocationNode* b) const;
    // True when a must come before b in the current direction.
    bool precedes(const TLocationNode* a, const TLocationNode* b) const;
    // Moves one node to its sorted place among its siblings.
    void replace(TLocationNode* node);

    // The object whose name is being edited: no re-placing and plain name.
    void setEditingId(int id) { fEditingId = id; }
    int editingId() const { return fEditingId; }

    // Filters. Throws when the quick-filter pattern is too long (nothing
    // changes then). `kinds` holds the ticked kinds (categories always pass).
    void setFilter(TObjectTypes kinds, const QString& quickFilter);
    TObjectTypes kindFilter() const { return fKindFilter; }
    QString quickFilter() const { return fQuickFilter; }
    bool filterActive() const;
    bool passesKindFilter(THVTID id) const;

    // Lookups.
    TLocationNode* nodeOf(THVTID id) const { return fObjects[id]; }
    TLocationNode* rootNode() const { return fRoot.get(); }
    TLocationNode* groupNode(TNodeGroup g) const;
    bool isBelowGroup(const TLocationNode* node, TNodeGroup* group = nullptr) const;
    bool isBelow(const TLocationNode* node, const TLocationNode* ancestor) const;
    int nodeCount() const { return fNodeCount; }

    // The columns (bit n for column n) whose cells show one of `fields`.
    static unsigned columnsShowing(TMirrorFields fields);
    // The fields the current ordering reads: a change of one of them moves
    // the node to its new place.
    TMirrorFields orderFields() const;

    // IMirrorListener: every change becomes one node inserted, removed or
    // moved and the cells that show the changed fields.
    void objectAdded(THVTID id) override;
    void objectRemoved(THVTID id, THVTID parent) override;
    void parentChanged(const TMirrorMove& move) override;
    void objectChanged(THVTID id, TMirrorFields fields) override;

private:
    TLocationNode* addNode(TLocationNode* parent, THVTID id, TNodeGroup group = TNodeGroup::None);
    void reset(TTreeView mode, std::vector<THVTID>* misplaced);
    void sortChildren(TLocationNode* node);
    void renumber(TLocationNode* parent, int from, int to);
    int placeFor(const TLocationNode* parent, const TLocationNode* node, int skipRow) const;
    void insertNode(TLocationNode* parent, THVTID id);
    void removeNode(TLocationNode* node);
    void moveNode(TLocationNode* node, TLocationNode* newParent);
    void forgetSubtree(TLocationNode* node);
    void cellsChanged(TLocationNode* node, unsigned columns);
    void locationChanged(THVTID id, bool withDescendants);
    void noteReference(THVTID id);
    TLocationNode* groupFor(THVTID instanceID) const;
    void buildLogical(std::vector<THVTID>& misplaced);
    void buildPhysical();
    void buildList();

    bool matchesFilter(const TLocationNode* node) const;
    // One node and, for the quick filter, its ancestors as far as their state
    // changes; `parentToo` for a node that is new below its parent.
    void refreshShown(TLocationNode* node, bool parentToo = false);
    void updateRowHidden(TLocationNode* node);

    THVTSOAPProxy* fProxy;
    ILocationObserver* fObserver;
    std::unique_ptr<TLocationTexts> fTexts;
    std::unique_ptr<TLocationNode> fRoot; // invisible root; its children are top level
    std::array<TLocationNode*, 65536> fObjects{};
    std::array<TLocationNode*, 7> fGroups{};
    // Objects a trigger event or a link refers to (set when seen, cleared
    // only by a build: a stale bit costs one scan, never a missed update).
    std::bitset<65536> fReferenced;
    bool fBuilt = false;
    TTreeView fTreeView = tvLogical;
    int fSortColumn = 0;
    Qt::SortOrder fSortOrder = Qt::AscendingOrder;
    int fEditingId = -1;
    bool fSelectMode = false;
    TObjectTypes fAllowed;
    TVarTypes fAllowedVars;
    TObjectTypes fKindFilter = TObjectTypes::all(HVT_OBJECTTYPE_COUNT);
    QString fQuickFilter;
    QString fPattern; // lower-case "*text*"
    int fNodeCount = 0;
};
