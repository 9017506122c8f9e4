// The server's message log as a docked view: one row per log message with
// time, sender and text, coloured by kind, with pause, kind filters, a row
// limit, auto-scroll, a quick filter and row commands.
#pragma once

#include "core/mirror_listener.h"
#include "monitor/message_log_model.h"
#include "viewkit/view_interfaces.h"

#include <QWidget>

#include <vector>

class QAction;
class QLineEdit;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeView;

// While the mirror applies a run of messages handed over together, the log
// messages of the run are gathered and shown at its end with one insertion
// (only as many as the row limit keeps are converted into rows at all).
class TfrmViewMessage : public QWidget, public IWindow, private IMirrorListener
{
    Q_OBJECT
public:
    explicit TfrmViewMessage(QWidget* parent = nullptr);
    ~TfrmViewMessage() override;

    void MessageSink(const THVTMessage& Msg) override;

    // Row commands on the current row (Copy: on every selected row).
    void OpenRow();
    void ExpandRow();
    void CopyRows();
    // Sets the enabled and checked state of the row commands.
    void UpdateRowActions();

    TMessageLogModel* Model() const { return fModel; }
    QTreeView* List() const { return vtMessages; }
    bool Logging() const { return fLogging; }
    int Limit() const { return fLimit; }

    QToolBar* tbMain;
    QAction* actStart;
    QAction* actStop;
    QAction* actClear;
    QAction* actLimit;
    QAction* actAutoScroll;
    QToolButton* btnFilters;
    QAction* actFilterStatus;
    QAction* actFilterCustom;
    QAction* actFilterVerbose;
    QAction* actQuickFilter;
    QLineEdit* edQuickFilter;
    QMenu* pmRow;
    QAction* actOpen;
    QAction* actExpand;
    QAction* actCopy;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool kindWanted(int kind) const;
    void setLogging(bool on);
    void limitTriggered(bool checked);
    void autoScrollTriggered(bool checked);
    void filterTriggered(QAction* item, bool checked);
    void quickFilterTextChanged(const QString& text);
    void applyQuickFilter();
    void showRowMenu(const QPoint& pos);
    int currentRow() const;
    // IMirrorListener: only the runs of messages.
    void batchBegun() override;
    void batchEnded() override;
    void showPending();
    // Appends rows, scrolls and trims as one message's arrival does.
    void addRows(std::vector<TLogRow> rows);

    QTreeView* vtMessages;
    TMessageLogModel* fModel;
    QTimer* fScrollTimer;
    bool fLogging = true;
    int fLimit = 1000;
    class THVTSOAPProxy* fProxy = nullptr; // the mirror whose runs are followed
    bool fInBatch = false;
    std::vector<THVTMessage> fPending; // log messages of the current run
};

// The name the shell and the registry use for this view.
using TfrmViewMessages = TfrmViewMessage;
