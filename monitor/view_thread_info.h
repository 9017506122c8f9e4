// "PHP Info": the server's script threads, what each runs now and how many
// scripts each has run, following the script messages.
#pragma once

#include "viewkit/view_interfaces.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QTimer;
class QTreeWidget;

class TfrmViewThreadInfo : public QWidget, public IWindow
{
    Q_OBJECT
public:
    explicit TfrmViewThreadInfo(QWidget* parent = nullptr);

    struct TThreadRow
    {
        int ThreadID = 0;
        qint64 StartTime = 0; // Unix time, 0: idle
        int ScriptID = 0;
        QString FilePath;
        QString Sender;
        qint64 ExecuteCount = 0;
        qint64 ClearAt = 0; // tick clock (ms), 0: none
    };

    // Asks the server for its threads and shows them.
    void LoadThreads();
    void MessageSink(const THVTMessage& Msg) override;
    // The 100 ms pass: rows whose clear time has come show "Idle" again.
    void Tick();

    const std::vector<TThreadRow>& Rows() const { return fRows; }
    qint64 OverallCount() const { return fOverall; }
    // The cell texts of a row as shown.
    QStringList RowTexts(int row) const;

    // Milliseconds of a steady clock and the current Unix time; tests
    // replace them.
    std::function<qint64()> TickClock;
    std::function<qint64()> UnixClock;

    QTreeWidget* vtThreads;
    QLabel* lblOverall;
    QTimer* tmrClear;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TThreadRow* rowOf(int threadID);
    void paintRows();

    std::vector<TThreadRow> fRows; // by thread id
    qint64 fOverall = 0;
};
