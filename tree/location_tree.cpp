#include "tree/location_tree.h"

#include "tree/view_locations.h"
#include "viewkit/message_dlg.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

TLocationTree::TLocationTree(TfrmViewLocations* view) : QTreeView(view), fView(view)
{
    setObjectName(QStringLiteral("VTLocations"));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::SelectedClicked);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setAutoExpandDelay(700);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

void TLocationTree::keyboardSearch(const QString& search)
{
    if (!search.isEmpty())
        fView->TypeAhead(search.back());
}

void TLocationTree::mousePressEvent(QMouseEvent* event)
{
    fView->fHitColumn = columnAt(event->position().toPoint().x());
    QTreeView::mousePressEvent(event);
}

void TLocationTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    fView->fHitColumn = columnAt(event->position().toPoint().x());
    if (!index.isValid() || event->button() != Qt::LeftButton) {
        QTreeView::mouseDoubleClickEvent(event);
        return;
    }
    if (fView->fTreeMode == tmSelect)
        Guarded([&] { fView->pickSelected(); }, fView);
    else
        Guarded([&] { fView->OpenSelected(); }, fView);
}

void TLocationTree::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    TLocationNode* node = fView->model()->nodeFromIndex(index);
    if (!node)
        return;
    // The clicked row is selected first when it is not.
    if (!selectionModel()->isRowSelected(index.row(), index.parent()))
        selectionModel()->setCurrentIndex(index,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QMenu* menu = fView->contextMenuFor(node);
    menu->exec(event->globalPos());
    menu->deleteLater();
}

void TLocationTree::keyPressEvent(QKeyEvent* event)
{
    if (state() != QAbstractItemView::EditingState && fView->handleKey(event))
        return;
    QTreeView::keyPressEvent(event);
}

void TLocationTree::startDrag(Qt::DropActions supportedActions)
{
    const QModelIndex current = currentIndex();
    if (!fView->model()->canDrag(fView->model()->nodeFromIndex(current)))
        return;
    QTreeView::startDrag(supportedActions);
}

void TLocationTree::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasFormat(TLocationModel::mimeType())) {
        event->ignore();
        return;
    }
    QTreeView::dragEnterEvent(event);
}

void TLocationTree::dragMoveEvent(QDragMoveEvent* event)
{
    QTreeView::dragMoveEvent(event);
    if (!event->isAccepted())
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    bool ok = false;
    if (dropIndicatorPosition() == QAbstractItemView::OnItem && index.isValid()) {
        const std::vector<THVTID> ids = TLocationModel::idsFromMime(event->mimeData());
        Guarded([&] { ok = fView->CanDropOn(ids, fView->model()->nodeFromIndex(index)); }, fView);
    }
    if (ok) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TLocationTree::dropEvent(QDropEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const std::vector<THVTID> ids = TLocationModel::idsFromMime(event->mimeData());
    TLocationNode* target = fView->model()->nodeFromIndex(index);
    // Nothing is removed from the model by the drag itself: the server's
    // messages move the nodes.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
    viewport()->update();
    if (target && dropIndicatorPosition() == QAbstractItemView::OnItem)
        Guarded(
            [&] {
                if (fView->CanDropOn(ids, target))
                    fView->DropObjects(ids, target);
            },
            fView);
}
