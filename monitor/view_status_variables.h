// The status variables of an object (its variable children with an ident),
// with a box per variable that has an action: checked while the variable
// uses its default action.
#pragma once

#include "viewkit/view_interfaces.h"

#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

class TfrmViewStatusVariables : public QWidget, public IWindow
{
    Q_OBJECT
public:
    explicit TfrmViewStatusVariables(QWidget* parent = nullptr);

    void OpenObject(THVTID ID);
    THVTID ObjectID() const { return fObjectID; }
    void MessageSink(const THVTMessage& Msg) override;

    // The row of a variable, nullptr when it is not listed.
    QTreeWidgetItem* RowOf(THVTID variableID) const;

    QTreeWidget* vtVariables;

private:
    void addRow(THVTID variableID);
    void updateRow(QTreeWidgetItem* item);
    void setAction(QTreeWidgetItem* item, bool hasAction, bool usesDefault);
    void itemChanged(QTreeWidgetItem* item, int column);

    THVTID fObjectID = 0;
    bool fFilling = false;
};
