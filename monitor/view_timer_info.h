// "Timer Info": the timers that instances have created, on request.
#pragma once

#include "viewkit/view_interfaces.h"

#include <QWidget>

#include <vector>

class QPushButton;
class QTreeWidget;

class TfrmViewTimerInfo : public QWidget, public IWindow
{
    Q_OBJECT
public:
    explicit TfrmViewTimerInfo(QWidget* parent = nullptr);

    struct TTimerRow
    {
        int InstanceID = 0;
        int TimerID = 0;
        QString Name;
        qint64 Interval = 0; // 0: off
        qint64 LastRun = 0;  // 0: never
        qint64 NextRun = 0;
    };

    // "Update": asks the server and shows the list sorted as chosen.
    void UpdateTimers();
    // A header click: that column, or the other direction when it is the
    // sort column already.
    void SortBy(int column);
    void MessageSink(const THVTMessage&) override {}

    const std::vector<TTimerRow>& Rows() const { return fRows; }
    QStringList RowTexts(int row) const;
    int SortColumn() const { return fSortColumn; }
    bool Ascending() const { return fAscending; }

    QTreeWidget* vtTimers;
    QPushButton* btnUpdate;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sortAndShow();

    std::vector<TTimerRow> fRows;
    int fSortColumn = 1; // "Name"
    bool fAscending = true;
};
