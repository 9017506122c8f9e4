// The archive control's page: a maintenance tool over the variables the
// archive holds data for (record count, size, time range): delete a
// variable's data (all or a time span), move its records to another
// variable, remove data of variables that no longer exist, and re-aggregate
// one, all or the outdated variables. A run over several variables goes one
// variable at a time and moves on only when the archive reports that the
// running variable is done (KL_NOTIFY).
#pragma once

#include "config/property_page.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;

class TfrmPArchiveControl : public TPropertyPageFrame
{
    Q_OBJECT
public:
    enum TColumn
    {
        colVariableID,
        colVariable,
        colFirstValue,
        colLastValue,
        colRecords,
        colSize,
        colCount
    };

    TfrmPArchiveControl(QWidget* owner, THVTID instanceID);

    // The list is loaded by the opening check, not here.
    void UpdateGUI() override {}
    void MessageSink(const THVTMessage& msg) override;

    // Loads the list (keeping the scroll offset and the sort order).
    void LoadList();
    // What the one-shot timer runs 500 ms after creation: loads the list and
    // offers to re-aggregate the outdated variables.
    void OpeningCheck();

    // The commands (the selected row where they need one).
    void DeleteSelected();
    void TimespanDeleteSelected();
    void TransferSelected();
    void ViewSelected();
    void EditRow(int row);
    void ReaggregateSelected();
    void ReaggregateAll();
    void Cleanup();
    // Sorting as a header click does it.
    void SortBy(int column);

    bool Running() const;
    THVTID RunningVariable() const { return fRunningID; }
    // The row objects in display order.
    const std::vector<nlohmann::json>& Rows() const { return fRows; }

    QLabel* lblStatistics;
    QTreeWidget* lvVariables;
    QPushButton* btnTransfer;
    QPushButton* btnView;
    QPushButton* btnDelete;
    QPushButton* btnTimespanDelete;
    QPushButton* btnReaggregate;
    QPushButton* btnReaggregateAll;
    QPushButton* btnCleanup;
    QFrame* pnlProgress;
    QLabel* lblRemaining;
    QLabel* lblStatus;
    QTimer* tmrOpening;

private:
    bool isDue(const nlohmann::json& row) const;
    int dueCount() const;
    // Starts the next due variable; false when none is left.
    bool startNext();
    void finishRun();
    void setRunning(bool running);
    void setStatus(const QString& text, bool error);
    void fillList();
    void sortRows();
    void updateButtons();
    int selectedRow() const;
    QString cellText(const nlohmann::json& row, int column) const;

    std::vector<nlohmann::json> fRows;
    QWidget* fContent = nullptr; // everything the page disables while a run goes on
    int fSortColumn = colVariable;
    bool fSortAscending = true;
    THVTID fRunningID = 0;
};
