// The item model of the location tree: a tree of nodes that hold only an
// object id (plus a group kind for the captioned group nodes) over the mirror.
// Texts, pictures, colours and tooltips are computed from the mirror each time
// a cell is asked for; the structure follows the server's messages one node at
// a time.
#pragma once

#include "core/hvt_records.h"
#include "viewkit/view_types.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QIcon>

#include <array>
#include <memory>
#include <vector>

class THVTSOAPProxy;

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

// Status picture of column 5, in the order the list mode sorts them.
enum class TNodeStatus : int
{
    Error,
    Inactive,
    ParentError,
    ParentInactive,
    None
};

class TLocationModel : public QAbstractItemModel
{
    Q_OBJECT

public:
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
    enum Role
    {
        IdRole = Qt::UserRole + 1,
        GroupRole
    };

    explicit TLocationModel(THVTSOAPProxy* proxy, QObject* parent = nullptr);
    ~TLocationModel() override;

    // Builds the tree for a mode and sorts it. Returns the ids of core, I/O,
    // splitter and configurator instances that are not at the root on the
    // server (logical mode only): the caller moves them back.
    std::vector<THVTID> build(TTreeView mode);
    void clear();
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

    // Applies one server message (after the mirror applied it).
    void messageSink(const THVTMessage& msg);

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
    TLocationNode* nodeFromIndex(const QModelIndex& index) const;
    QModelIndex indexOf(const TLocationNode* node, int column = 0) const;
    bool isBelowGroup(const TLocationNode* node, TNodeGroup* group = nullptr) const;
    bool isBelow(const TLocationNode* node, const TLocationNode* ancestor) const;
    int nodeCount() const { return fNodeCount; }

    // Cell contents, also used by type-ahead and the commands.
    QString cellText(const TLocationNode* node, int column) const;
    QIcon nodePicture(const TLocationNode* node) const;
    TNodeStatus nodeStatus(THVTID id) const;
    bool chainHasError(THVTID id) const;
    QString groupCaption(TNodeGroup g) const;
    QString columnHeader(int column) const;

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    bool canDropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) const override;
    bool dropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) override;

    // Whether a row may start a drag (mode, object and instance rules).
    bool canDrag(const TLocationNode* node) const;
    static std::vector<THVTID> idsFromMime(const QMimeData* mime);
    static QString mimeType();

Q_SIGNALS:
    // A row must be hidden or shown in the view. Only the topmost hidden row
    // of a branch is hidden; everything below it goes with it.
    void visibilityChanged(const QModelIndex& index, bool hidden);
    // A node was moved below a new parent that should be expanded.
    void expandRequested(const QModelIndex& index);

private:
    TLocationNode* addNode(TLocationNode* parent, THVTID id, TNodeGroup group = TNodeGroup::None);
    void sortChildren(TLocationNode* node);
    void renumber(TLocationNode* parent, int from, int to);
    int placeFor(const TLocationNode* parent, const TLocationNode* node, int skipRow) const;
    void insertNode(TLocationNode* parent, THVTID id);
    void removeNode(TLocationNode* node);
    void moveNode(TLocationNode* node, TLocationNode* newParent);
    void forgetSubtree(TLocationNode* node);
    void repaint(TLocationNode* node);
    TLocationNode* groupFor(THVTID instanceID) const;
    void buildLogical(std::vector<THVTID>& misplaced);
    void buildPhysical();
    void buildList();

    bool matchesFilter(const TLocationNode* node) const;
    void refreshShown(TLocationNode* node); // one node and, for the quick filter, its ancestors
    void updateRowHidden(TLocationNode* node);

    QString nameText(const TLocationNode* node) const;
    QString eventDescription(THVTID eventID) const;
    QString parentPath(THVTID id) const;
    QVariant background(const TLocationNode* node, int column) const;
    QVariant foreground(const TLocationNode* node, int column) const;
    QString timeText(THVTID id, qint64* stamp) const;
    qint64 timestamp(THVTID id) const;
    QColor readable(const QColor& c) const;

    THVTSOAPProxy* fProxy;
    std::unique_ptr<TLocationNode> fRoot; // invisible root; its children are top level
    std::array<TLocationNode*, 65536> fObjects{};
    std::array<TLocationNode*, 7> fGroups{};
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
