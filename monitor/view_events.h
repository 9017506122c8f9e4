// The events below an object, grouped by kind, with their scripts; schedule
// events list their actions. Rows open the event editor or delete the event.
#pragma once

#include "viewkit/view_interfaces.h"

#include <QWidget>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmViewEvents : public QWidget, public IWindow
{
    Q_OBJECT
public:
    explicit TfrmViewEvents(QWidget* parent = nullptr);

    void OpenObject(THVTID ID);
    THVTID ObjectID() const { return fObjectID; }
    void MessageSink(const THVTMessage& Msg) override;

    // The click on a row's picture column (2: edit, 3: delete).
    void CellClicked(QTreeWidgetItem* item, int column);
    QTreeWidgetItem* RowOf(THVTID eventID) const;
    // The group rows: cyclic, trigger, schedule.
    QTreeWidgetItem* Group(int eventType) const;

    QTreeWidget* vtEvents;
    QPushButton* btnNew;

private:
    void addEvent(THVTID eventID);
    void fillRow(QTreeWidgetItem* item);

    THVTID fObjectID = 0;
    QTreeWidgetItem* fGroups[3] = {}; // by event type
};
