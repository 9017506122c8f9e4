// The tree-grid of the location view (VTLocations): reports mouse presses,
// double clicks, keys, the context menu and drops to its view.
#pragma once

#include <QTreeView>

class TfrmViewLocations;

class TLocationTree : public QTreeView
{
    Q_OBJECT

public:
    explicit TLocationTree(TfrmViewLocations* view);
    void keyboardSearch(const QString& search) override;
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TfrmViewLocations* fView;
};
