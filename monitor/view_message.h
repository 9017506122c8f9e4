// The server's message log as a docked view: one row per log message with
// time, sender and text, coloured by kind, with pause, kind filters, a row
// limit, auto-scroll, a quick filter and row commands.
#pragma once

#include "monitor/message_log_model.h"
#include "viewkit/view_interfaces.h"

#include <QWidget>

class QAction;
class QLineEdit;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeView;

class TfrmViewMessage : public QWidget, public IWindow
{
    Q_OBJECT
public:
    explicit TfrmViewMessage(QWidget* parent = nullptr);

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

    QTreeView* vtMessages;
    TMessageLogModel* fModel;
    QTimer* fScrollTimer;
    bool fLogging = true;
    int fLimit = 1000;
};

// The name the shell and the registry use for this view.
using TfrmViewMessages = TfrmViewMessage;
