/*
 * Adapts the node tree of TLocationStructure to Qt's item model. Each index carries its node as
 * the internal pointer, and its row is the node's stored row. The structure reports every change
 * through the observer methods here, and each becomes the matching begin/end pair or signal. While
 * the proxy hands over a run of messages (batchBegun to batchEnded), changed cells are only
 * gathered in fChangedCells. They are reported when the run ends, or earlier if rows are about to
 * change. Cell contents come from the texts and presentation objects, drags pack object ids as
 * 16-bit values, and drops never change the tree locally.
 */
#include "tree/location_model.h"

#include "core/hvt_soap_proxy.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

#include <algorithm>
#include <bit>
#include <functional>

// Members are built in declaration order, so fStructure exists before fPresentation is built from
// it; the structure is given this model as its observer.
TLocationModel::TLocationModel(THVTSOAPProxy* proxy, QObject* parent)
    : QAbstractItemModel(parent), fStructure(proxy, this), fPresentation(fStructure), fProxy(proxy)
{
    // Without a proxy there are no run notifications, so fInBatch stays false and cellsChanged
    // signals every change at once.
    if (fProxy)
        fProxy->AddChangeListener(this);
}

TLocationModel::~TLocationModel()
{
    if (fProxy)
        fProxy->RemoveChangeListener(this);
}

// ------------------------------------------------- runs of messages

void TLocationModel::batchBegun()
{
    fInBatch = true;
}

void TLocationModel::batchEnded()
{
    fInBatch = false;
    flushChangedCells();
}

// Emits the gathered changes grouped by parent; each entry's mask becomes the column span from its
// lowest to its highest set bit, so unchanged columns in between are covered too.
void TLocationModel::flushChangedCells()
{
    if (fChangedCells.empty())
        return;
    // By parent, then row: neighbours of one parent can share one signal.
    std::vector<std::pair<const TLocationNode*, unsigned>> cells(fChangedCells.begin(), fChangedCells.end());
    // The map is emptied before any signal goes out, so a cell gathered while the signals run
    // waits for the next flush instead of being wiped.
    fChangedCells.clear();
    std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
        // std::less gives a total order over pointers to unrelated nodes, which the plain < does
        // not guarantee.
        if (a.first->parent != b.first->parent)
            return std::less<const TLocationNode*>()(a.first->parent, b.first->parent);
        return a.first->row < b.first->row;
    });
    // Example: mask 0b0110 gives first column 1 and last column 2.
    auto firstColumn = [](unsigned columns) { return std::countr_zero(columns); };
    auto lastColumn = [](unsigned columns) {
        return int(sizeof(unsigned) * 8) - 1 - std::countl_zero(columns);
    };
    // A few rows of a parent get a signal each. Many rows share one signal
    // over their range when they lie close together: a view looks each
    // signalled row up, but walks a range row by row (Qt's tree view spends
    // about a fifth of a single row's cost per row of a range), so a range
    // sparse in changed rows costs more than the rows alone.
    constexpr size_t kSingleRows = 8;
    constexpr size_t kRangeRowsPerChange = 4;
    for (size_t begin = 0; begin < cells.size();) {
        size_t end = begin + 1;
        unsigned columns = cells[begin].second;
        while (end < cells.size() && cells[end].first->parent == cells[begin].first->parent)
            columns |= cells[end++].second;
        // Rows between the first and last changed row of this parent, counted inclusively, whether
        // changed or not.
        const size_t span = size_t(cells[end - 1].first->row - cells[begin].first->row) + 1;
        // Example: 10 changed rows at rows 3..40 give span 38 ≤ 10·4, so one range signal is sent;
        // at rows 3..60 the span is 58 > 40, so ten single-row signals are sent. Eight or fewer
        // rows always get single signals.
        if (end - begin <= kSingleRows || span > (end - begin) * kRangeRowsPerChange) {
            for (size_t i = begin; i < end; ++i)
                Q_EMIT dataChanged(indexOf(cells[i].first, firstColumn(cells[i].second)),
                                   indexOf(cells[i].first, lastColumn(cells[i].second)));
        } else {
            // The range uses the union of all the rows' columns.
            Q_EMIT dataChanged(indexOf(cells[begin].first, firstColumn(columns)),
                               indexOf(cells[end - 1].first, lastColumn(columns)));
        }
        begin = end;
    }
}

// ------------------------------------------------- structure -> signals

void TLocationModel::beginReset()
{
    // Gathered node pointers may not survive the reset, and none of them is needed after it.
    fChangedCells.clear(); // every cell is read again after the reset
    beginResetModel();
}

void TLocationModel::endReset()
{
    endResetModel();
}

void TLocationModel::beginInsert(TLocationNode* parent, int row)
{
    // indexOf reads node->row, which the insert shifts, so gathered cells must be reported while
    // their rows still hold.
    flushChangedCells();
    beginInsertRows(indexOf(parent), row, row);
}

void TLocationModel::endInsert()
{
    endInsertRows();
}

void TLocationModel::beginRemove(TLocationNode* parent, int row)
{
    // Flushing here also reports cells of the node being removed while it still exists.
    flushChangedCells();
    beginRemoveRows(indexOf(parent), row, row);
}

void TLocationModel::endRemove()
{
    endRemoveRows();
}

// Passes on beginMoveRows' answer, which is false when Qt rejects the move; the structure receives
// that result.
bool TLocationModel::beginMove(TLocationNode* from, int row, TLocationNode* to, int destination)
{
    flushChangedCells();
    // The structure already counts `destination` the way beginMoveRows does.
    return beginMoveRows(indexOf(from), row, row, indexOf(to), destination);
}

void TLocationModel::endMove()
{
    endMoveRows();
}

void TLocationModel::beginLayoutChange()
{
    flushChangedCells();
    // Each persistent index is recorded as node plus column, so it can be rebuilt from the node's
    // new row after the layout change.
    Q_EMIT layoutAboutToBeChanged();
    // Remember where every persistent index points, by node.
    fLayoutBefore = persistentIndexList();
    fLayoutNodes.clear();
    fLayoutNodes.reserve(size_t(fLayoutBefore.size()));
    for (const QModelIndex& i : fLayoutBefore)
        fLayoutNodes.emplace_back(nodeFromIndex(i), i.column());
}

void TLocationModel::endLayoutChange()
{
    QModelIndexList after;
    after.reserve(fLayoutBefore.size());
    // Entries whose node could not be found map to an invalid index.
    for (auto& [n, col] : fLayoutNodes)
        after.append(n ? indexOf(n, col) : QModelIndex());
    changePersistentIndexList(fLayoutBefore, after);
    fLayoutBefore.clear();
    fLayoutNodes.clear();
    Q_EMIT layoutChanged();
}

void TLocationModel::cellsChanged(TLocationNode* node, int firstColumn, int lastColumn)
{
    if (fInBatch && node && node != rootNode()) {
        // Example: columns 1..3 give ((2<<3)-1) & ~((1<<1)-1) = 0b1111 & ~0b1 = 0b1110. The root
        // and null nodes are never gathered and are signalled at once.
        fChangedCells[node] |= ((2u << lastColumn) - 1) & ~((1u << firstColumn) - 1);
        return;
    }
    Q_EMIT dataChanged(indexOf(node, firstColumn), indexOf(node, lastColumn));
}

void TLocationModel::rowHiddenChanged(TLocationNode* node, bool hidden)
{
    Q_EMIT visibilityChanged(indexOf(node), hidden);
}

void TLocationModel::expandWanted(TLocationNode* node)
{
    Q_EMIT expandRequested(indexOf(node));
}

// ------------------------------------------------------------------ lookups

TLocationNode* TLocationModel::nodeFromIndex(const QModelIndex& index) const
{
    // Indexes of any other model are refused, because their internal pointer is not a node.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<TLocationNode*>(index.internalPointer());
}

QModelIndex TLocationModel::indexOf(const TLocationNode* node, int column) const
{
    // The root is Qt's invisible top, so it maps to the invalid index.
    if (!node || node == rootNode())
        return {};
    return createIndex(node->row, column, const_cast<TLocationNode*>(node));
}

// ------------------------------------------------------ QAbstractItemModel

QModelIndex TLocationModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column < 0 || column >= ColumnCount || row < 0)
        return {};
    const TLocationNode* p = parent.isValid() ? nodeFromIndex(parent) : rootNode();
    if (!p || row >= int(p->children.size()))
        return {};
    // The index holds a raw pointer into the parent's owned children; it stays valid only while
    // that node lives.
    return createIndex(row, column, p->children[size_t(row)].get());
}

QModelIndex TLocationModel::parent(const QModelIndex& child) const
{
    const TLocationNode* n = nodeFromIndex(child);
    // Top-level rows have the root as parent, so their parent is the invalid index.
    if (!n || !n->parent || n->parent == rootNode())
        return {};
    return createIndex(n->parent->row, 0, n->parent);
}

int TLocationModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children, following Qt's tree convention.
    if (parent.column() > 0)
        return 0;
    const TLocationNode* p = parent.isValid() ? nodeFromIndex(parent) : rootNode();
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
    if (!node || !fStructure.proxy())
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return column == colStatus ? QVariant() : QVariant(cellText(node, column));
    case Qt::EditRole:
        if (column == colName) {
            const THVTObject* o = fStructure.proxy()->GetObject(node->id);
            // Editing starts from the bare ObjectName of the proxy's object rather than the cell
            // text; groups and objects the proxy lacks edit as empty.
            return o && !node->isGroup() ? o->ObjectName : QString();
        }
        return cellText(node, column);
    case Qt::DecorationRole:
        if (column == colName)
            return fPresentation.picture(node);
        if (column == colStatus) {
            const QIcon status = fPresentation.statusPicture(node);
            // A null icon becomes an empty QVariant, so nothing is drawn.
            return status.isNull() ? QVariant() : QVariant(status);
        }
        return {};
    case Qt::ToolTipRole:
        return fPresentation.toolTip(node, column);
    case Qt::BackgroundRole:
        return fPresentation.background(node, column);
    case Qt::ForegroundRole:
        return fPresentation.foreground(node, column);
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
    // No drags happen in list view or select mode, or from groups, id 0, read-only objects, IO,
    // core or configurator instances, or splitters in logical view.
    if (!node || treeView() == tvList || selectMode() || node->isGroup() || node->id == 0)
        return false;
    const THVTObject* o = fStructure.proxy()->GetObject(node->id);
    if (!o || o->ObjectIsReadOnly)
        return false;
    if (o->ObjectType == otInstance) {
        if (const THVTInstance* inst = fStructure.proxy()->GetInstance(node->id)) {
            const THVTModuleType t = inst->ModuleInfo.ModuleType;
            if (t == mtIO || t == mtCore || t == mtConfigurator)
                return false;
            if (t == mtSplitter && treeView() == tvLogical)
                return false;
        }
    }
    return true;
}

Qt::ItemFlags TLocationModel::flags(const QModelIndex& index) const
{
    const TLocationNode* node = nodeFromIndex(index);
    // The invalid index (the area outside rows) only offers dropping; canDropMimeData still
    // refuses it because its parent is invalid.
    if (!node)
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == colName && !node->isGroup() && !selectMode() &&
        fStructure.proxy()->GetObject(node->id))
        f |= Qt::ItemIsEditable;
    if (canDrag(node))
        f |= Qt::ItemIsDragEnabled;
    if (!selectMode())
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
    // A selected row gives one index per column; seen writes each id once, in first-seen order,
    // and skips groups.
    for (const QModelIndex& i : indexes) {
        const TLocationNode* n = nodeFromIndex(i);
        if (!n || n->isGroup() || std::find(seen.begin(), seen.end(), n->id) != seen.end())
            continue;
        seen.push_back(n->id);
        // Written as quint16, which is the width idsFromMime reads back.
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
    // Reading stops at the end or at the first failed read, so a trailing partial value is
    // dropped.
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
    const THVTObject* o = fStructure.proxy()->GetObject(target->id);
    if (!o || o->ObjectType == otLink)
        return false;
    for (THVTID id : idsFromMime(mime)) {
        const TLocationNode* dragged = nodeOf(id);
        // A node cannot be dropped onto itself or into its own subtree; ids without a node here
        // are not checked.
        if (dragged && (dragged == target || isBelow(target, dragged)))
            return false;
    }
    return true;
}

// Returning false tells Qt that no data was taken in.
bool TLocationModel::dropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&)
{
    // The tree never changes itself: the view sends the server calls and the
    // messages move the nodes.
    return false;
}
