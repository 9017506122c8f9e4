// The debug output of one instance as a docked view: while it is open the
// server sends the instance's debug messages (renewed every ten minutes),
// each shown as a row with time, label, data and length. Rows can be
// filtered, copied and saved; their number is bounded.
#pragma once

#include "core/hvt_types.h"
#include "viewkit/view_interfaces.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTimer;
class QToolBar;
class QTreeView;
class TDebugFilter;
class TDebugRowModel;

class TfrmViewDebugInstance : public QWidget, public IObjectWindow, public IDebugView
{
    Q_OBJECT
public:
    static constexpr int kMaxRows = 10000;
    static constexpr int kDebugSeconds = 900;
    static constexpr int kRenewMs = 600000;

    explicit TfrmViewDebugInstance(QWidget* parent = nullptr, int maxRows = kMaxRows);
    ~TfrmViewDebugInstance() override;

    void OpenObject(THVTID ID) override; // raises when debugging cannot be enabled
    THVTID GetObjectID() override { return fInstanceID; }
    THVTObjectType GetObjectType() override { return otInstance; }
    void MessageSink(const THVTMessage& Msg) override;

    void SaveAs();
    void SaveToFile(const QString& fileName) const;
    void CopyFirstSelected(bool hex);
    void Renew();

    TDebugRowModel* Model() const { return fModel; }
    TDebugFilter* Filter() const { return fFilter; }
    QTreeView* List() const { return vtRows; }
    QLabel* ErrorStrip() const { return lblError; }
    QTimer* RenewTimer() const { return tmrRenew; }

    QToolBar* tbMain;
    QAction* actClear;
    QAction* actSaveAs;
    QAction* actAutoScroll;
    QAction* actQuickFilter;
    QLineEdit* edQuickFilter;
    QCheckBox* cbHexView;

private:
    void applyQuickFilter();

    THVTID fInstanceID = 0;
    bool fEnabled = false;
    TDebugRowModel* fModel;
    TDebugFilter* fFilter;
    QTreeView* vtRows;
    QLabel* lblError;
    QTimer* tmrRenew;
};

QWidget* CreateDebugInstanceView(THVTID instanceID);
