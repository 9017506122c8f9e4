/*
 * Provides the tree widget of the locations view, which hands typing, double clicks, context
 * menus, key presses and drops to its owning TfrmViewLocations. It draws dotted tree lines through
 * a proxy style and light grid lines on each row. Every mouse press and double click records the
 * hit column in the view first. A drag starts only for a node the model allows, and a drop is
 * accepted only in the model's MIME type, onto an item, for IDs the view accepts. The dropped
 * objects are handed to the view, while the model's nodes stay where they are until the server's
 * messages move them.
 */
#include "tree/location_tree.h"

#include "tree/view_locations.h"
#include "viewkit/message_dlg.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>

namespace {

// The application's style with tree lines: dotted lines from each item to
// its parent's line and on to its next sibling (most styles draw only the
// expand arrows).
class TTreeLineStyle : public QProxyStyle
{
public:
    explicit TTreeLineStyle(QStyle* base) : QProxyStyle(base) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        // The lines are drawn before the base style's primitive, so the expand arrow paints over
        // them.
        if (element == PE_IndicatorBranch)
            drawLines(option, painter);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

private:
    // The horizontal stub leads to the item, the lower vertical half leads on to a next sibling,
    // and the upper half connects to the line above. For example, a last child without children
    // has Item set but not Sibling, giving an L shape. The gap of 5 pixels keeps the arrow's box
    // free.
    static void drawLines(const QStyleOption* option, QPainter* painter)
    {
        const QRect r = option->rect;
        const int midX = r.x() + r.width() / 2;
        const int midY = r.y() + r.height() / 2;
        // The expand arrow keeps a free box in the middle.
        const int gap = (option->state & State_Children) ? 5 : 0;
        painter->save();
        QPen pen(option->palette.color(QPalette::Dark));
        pen.setStyle(Qt::DotLine);
        painter->setPen(pen);
        if (option->state & State_Item) {
            if (option->direction == Qt::RightToLeft)
                painter->drawLine(r.left(), midY, midX - gap, midY);
            else
                painter->drawLine(midX + gap, midY, r.right(), midY);
        }
        if (option->state & State_Sibling)
            painter->drawLine(midX, midY + gap, midX, r.bottom());
        if (option->state & (State_Open | State_Children | State_Item | State_Sibling))
            painter->drawLine(midX, r.top(), midX, midY - gap);
        painter->restore();
    }
};

} // namespace

TLocationTree::TLocationTree(TfrmViewLocations* view) : QTreeView(view), fView(view)
{
    setObjectName(QStringLiteral("VTLocations"));
    // Extended row selection, editing on a click of an already selected item, and move as the
    // default drop action. A hovered collapsed item expands after 700 ms.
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
    // A style of its own (the proxy owns a base instance); it belongs to the
    // view, which deletes this tree first.
    if (QStyle* base = QStyleFactory::create(style()->name())) {
        auto* lines = new TTreeLineStyle(base);
        lines->setParent(view);
        setStyle(lines);
    }
}

void TLocationTree::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    QTreeView::drawRow(painter, option, index);
    // Grid lines: below the row and at the right edge of every shown column.
    painter->save();
    // The grid uses the Mid colour at alpha 90. Vertical lines sit on the last pixel of each
    // visible section in viewport coordinates, so they follow horizontal scrolling.
    QColor grid = option.palette.color(QPalette::Mid);
    grid.setAlpha(90);
    painter->setPen(grid);
    const QRect r = option.rect;
    painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    const QHeaderView* h = header();
    for (int section = 0; section < h->count(); ++section) {
        if (h->isSectionHidden(section))
            continue;
        const int x = h->sectionViewportPosition(section) + h->sectionSize(section) - 1;
        painter->drawLine(x, r.top(), x, r.bottom());
    }
    painter->restore();
}

void TLocationTree::keyboardSearch(const QString& search)
{
    // Qt passes its accumulated search text; only the last character typed goes on to the view's
    // TypeAhead.
    if (!search.isEmpty())
        fView->TypeAhead(search.back());
}

void TLocationTree::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QScrollBar* sideways = horizontalScrollBar();
    const int x = sideways->value();
    // The base scrollTo may also scroll sideways to reach the index. Restoring the old horizontal
    // value keeps the columns in place while moving to the row.
    QTreeView::scrollTo(index, hint);
    sideways->setValue(x);
}

void TLocationTree::mousePressEvent(QMouseEvent* event)
{
    // The hit column is stored before the base handler runs, so the selection and editing that it
    // triggers can read it.
    fView->fHitColumn = columnAt(event->position().toPoint().x());
    QTreeView::mousePressEvent(event);
}

void TLocationTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    fView->fHitColumn = columnAt(event->position().toPoint().x());
    // A left double click on a row picks it in select mode and opens it otherwise. The base
    // handler is skipped for that double click.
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
    // Right clicks on empty space show no menu. The menu is deleted later, after exec returns.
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
    // While an editor is open, keys go straight to the base class. Otherwise the view's handleKey
    // sees them first, and the base class gets only those it does not handle.
    if (state() != QAbstractItemView::EditingState && fView->handleKey(event))
        return;
    QTreeView::keyPressEvent(event);
}

void TLocationTree::startDrag(Qt::DropActions supportedActions)
{
    const QModelIndex current = currentIndex();
    // Only the current node is checked, not every selected row.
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
    // The base class judges first; then only an OnItem position over a valid row the view accepts
    // is allowed, and always as a move.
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
    // CanDropOn is asked again at drop time before DropObjects is called.
    if (target && dropIndicatorPosition() == QAbstractItemView::OnItem)
        Guarded(
            [&] {
                if (fView->CanDropOn(ids, target))
                    fView->DropObjects(ids, target);
            },
            fView);
}
