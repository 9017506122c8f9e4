// TfrmViewEventInfo: the "Event Info" view. Lists the cyclic and schedule
// events with their periods and run times, switches them on and off, and
// follows the event messages.
#pragma once

#include "core/hvt_records.h"
#include "viewkit/view_interfaces.h"

#include <QHash>
#include <QWidget>

class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmViewEventInfo : public QWidget, public IWindow
{
    Q_OBJECT

public:
    enum TColumn
    {
        colEventID,
        colTarget,
        colDescription,
        colFromDate,
        colToDate,
        colFromTime,
        colToTime,
        colLastRun,
        colNextRun,
        colCount
    };

    explicit TfrmViewEventInfo(QWidget* parent = nullptr);

    void MessageSink(const THVTMessage& Msg) override;

    // Fills the table from the mirror when it is still empty.
    void Fill();
    // A header click: sorts by the column (again: the other way), or says
    // that the column cannot be sorted.
    void SortBy(int column);
    int SortColumn() const { return fSortColumn; }
    bool SortAscending() const { return fAscending; }
    // Row order as event ids.
    QList<THVTID> RowOrder() const;
    QTreeWidgetItem* RowOf(THVTID id) const { return fRows.value(id); }

    QToolBar* tbMain;
    QTreeWidget* vtEvents;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addRow(THVTID id);
    void updateRow(QTreeWidgetItem* item);
    void sortRows();
    void onItemChanged(QTreeWidgetItem* item, int column);

    QHash<THVTID, QTreeWidgetItem*> fRows;
    int fSortColumn = colTarget;
    bool fAscending = true;
    bool fUpdating = false;
};
