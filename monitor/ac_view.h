// TfrmACView: what the archive holds for one variable on one day, with a
// record limit (100 at first, 500 after "Previous day", none after "Load all
// records..."), and deletion of single records.
#pragma once

#include "core/hvt_types.h"

#include <QDialog>

#include <nlohmann/json.hpp>

class QDateEdit;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmACView : public QDialog
{
    Q_OBJECT

public:
    TfrmACView(THVTID archiveID, THVTID variableID, qint64 startTime, QWidget* parent = nullptr);

    // Loads the picked day with the limit last set.
    void LoadRecords();
    void LoadAll();     // limit 0
    void PreviousDay(); // limit 500, one day back
    // Asks, then deletes the record of the row and loads again.
    void DeleteRecord(int row);
    int Limit() const { return fLimit; }
    // The unix times the picked day spans.
    std::pair<qint64, qint64> DayBounds() const;
    static QString ValueText(const nlohmann::json& value);

    QDateEdit* dtDate;
    QTreeWidget* lvRecords;
    QLabel* pnlNoRecords;
    QLabel* pnlNotAll;
    QPushButton* btnLoadAll;
    QPushButton* btnPreviousDay;

protected:
    void showEvent(QShowEvent* event) override;

private:
    THVTID fArchiveID;
    THVTID fVariableID;
    int fLimit = 100;
    bool fShown = false;
    std::vector<qint64> fTimes; // per row
};
