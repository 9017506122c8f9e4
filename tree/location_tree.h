// The tree-grid of the location view (VTLocations): reports mouse presses,
// double clicks, keys, the context menu and drops to its view, and draws
// grid lines and tree lines whatever the style.
#pragma once

#include <QTreeView>

class TfrmViewLocations;

class TLocationTree : public QTreeView
{
    Q_OBJECT

public:
    explicit TLocationTree(TfrmViewLocations* view);
    void keyboardSearch(const QString& search) override;
    // Scrolls rows into view vertically only: rows are selected whole, and
    // scrolling sideways to the name cell in a window narrower than the
    // columns (the picker) would hide the id column.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    // The width a column's content wants (over a bounded number of rows).
    using QTreeView::sizeHintForColumn;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

private:
    TfrmViewLocations* fView;
};
