// The item model of the location tree: an adaptor over TLocationStructure
// that turns each of its changes one-to-one into the model's signals
// (insert, remove and move rows, dataChanged for the changed columns only,
// layout changes) and presents the cells (TLocationTexts for the texts,
// TLocationPresentation for pictures, colours and tooltips). Also the drag
// side of drag and drop. While the mirror applies a run of messages handed
// over together, changed cells are gathered and reported once at its end,
// narrowly or, where many rows of one parent changed, as one range.
#pragma once

#include "tree/location_presentation.h"
#include "tree/location_structure.h"
#include "tree/location_texts.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QIcon>

#include <unordered_map>
#include <vector>

class THVTSOAPProxy;

class TLocationModel : public QAbstractItemModel,
                       public TLocationColumns,
                       private ILocationObserver,
                       private IMirrorListener
{
    Q_OBJECT

public:
    enum Role
    {
        IdRole = Qt::UserRole + 1,
        GroupRole
    };

    explicit TLocationModel(THVTSOAPProxy* proxy, QObject* parent = nullptr);
    ~TLocationModel() override;

    TLocationStructure& structure() { return fStructure; }
    const TLocationStructure& structure() const { return fStructure; }
    const TLocationTexts& texts() const { return fStructure.texts(); }

    // The structure's operations (see TLocationStructure).
    std::vector<THVTID> build(TTreeView mode) { return fStructure.build(mode); }
    void clear() { fStructure.clear(); }
    TTreeView treeView() const { return fStructure.treeView(); }
    void setSelectMode(bool select, TObjectTypes allowed, TVarTypes allowedVars)
    {
        fStructure.setSelectMode(select, allowed, allowedVars);
    }
    bool selectMode() const { return fStructure.selectMode(); }
    bool isAllowed(THVTID id) const { return fStructure.isAllowed(id); }
    void setSortOrder(int column, Qt::SortOrder order) { fStructure.setSortOrder(column, order); }
    int sortColumn() const { return fStructure.sortColumn(); }
    Qt::SortOrder sortOrder() const { return fStructure.sortOrder(); }
    void sortAll() { fStructure.sortAll(); }
    int compare(const TLocationNode* a, const TLocationNode* b) const { return fStructure.compare(a, b); }
    bool precedes(const TLocationNode* a, const TLocationNode* b) const { return fStructure.precedes(a, b); }
    void replace(TLocationNode* node) { fStructure.replace(node); }
    void setEditingId(int id) { fStructure.setEditingId(id); }
    int editingId() const { return fStructure.editingId(); }
    void setFilter(TObjectTypes kinds, const QString& quickFilter)
    {
        fStructure.setFilter(kinds, quickFilter);
    }
    TObjectTypes kindFilter() const { return fStructure.kindFilter(); }
    QString quickFilter() const { return fStructure.quickFilter(); }
    bool filterActive() const { return fStructure.filterActive(); }
    bool passesKindFilter(THVTID id) const { return fStructure.passesKindFilter(id); }
    TLocationNode* nodeOf(THVTID id) const { return fStructure.nodeOf(id); }
    TLocationNode* rootNode() const { return fStructure.rootNode(); }
    TLocationNode* groupNode(TNodeGroup g) const { return fStructure.groupNode(g); }
    bool isBelowGroup(const TLocationNode* node, TNodeGroup* group = nullptr) const
    {
        return fStructure.isBelowGroup(node, group);
    }
    bool isBelow(const TLocationNode* node, const TLocationNode* ancestor) const
    {
        return fStructure.isBelow(node, ancestor);
    }
    int nodeCount() const { return fStructure.nodeCount(); }

    // Cells, also used by type-ahead and the commands.
    QString cellText(const TLocationNode* node, int column) const { return texts().cellText(node, column); }
    QIcon nodePicture(const TLocationNode* node) const { return fPresentation.picture(node); }
    TNodeStatus nodeStatus(THVTID id) const { return texts().nodeStatus(id); }
    bool chainHasError(THVTID id) const { return texts().chainHasError(id); }
    QString groupCaption(TNodeGroup g) const { return texts().groupCaption(g); }
    QString columnHeader(int column) const { return texts().columnHeader(column); }

    TLocationNode* nodeFromIndex(const QModelIndex& index) const;
    QModelIndex indexOf(const TLocationNode* node, int column = 0) const;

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
    // ILocationObserver: one model signal per structure change.
    void beginReset() override;
    void endReset() override;
    void beginInsert(TLocationNode* parent, int row) override;
    void endInsert() override;
    void beginRemove(TLocationNode* parent, int row) override;
    void endRemove() override;
    bool beginMove(TLocationNode* from, int row, TLocationNode* to, int destination) override;
    void endMove() override;
    void beginLayoutChange() override;
    void endLayoutChange() override;
    void cellsChanged(TLocationNode* node, int firstColumn, int lastColumn) override;
    void rowHiddenChanged(TLocationNode* node, bool hidden) override;
    void expandWanted(TLocationNode* node) override;
    // IMirrorListener: only the runs of messages.
    void batchBegun() override;
    void batchEnded() override;
    // Reports the cells gathered during a run (before any change of rows, so
    // that the gathered nodes are still where they were).
    void flushChangedCells();

    TLocationStructure fStructure;
    TLocationPresentation fPresentation;
    THVTSOAPProxy* fProxy;
    bool fInBatch = false;
    // Changed columns (bit n for column n) per node, gathered during a run.
    std::unordered_map<const TLocationNode*, unsigned> fChangedCells;
    // Persistent indexes by node across a layout change.
    QModelIndexList fLayoutBefore;
    std::vector<std::pair<TLocationNode*, int>> fLayoutNodes;
};
