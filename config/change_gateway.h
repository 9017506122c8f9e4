// "Change Gateway": connects an instance to another parent instance chosen
// among the compatible ones, and removes the old parent when nothing else
// uses it any more.
#pragma once

#include "core/hvt_records.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

class TfrmChangeGateway : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmChangeGateway(QWidget* parent = nullptr);

    void OpenObject(THVTID instanceID);
    // "OK": the calls of the change; the dialog is accepted after them.
    void Apply();
    // "New": an instance of a compatible module, checked.
    void CreateParent();
    // Checks the row of this instance (0: none) and unchecks all others.
    void CheckOnly(THVTID id);
    THVTID CheckedID() const;

    enum TColumn
    {
        colID,
        colName,
        colConnected,
        colShow
    };

    QTreeWidget* lvInstances;
    QPushButton* btnNew;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    QTreeWidgetItem* addRow(THVTID id, const QString& name);
    void itemChanged(QTreeWidgetItem* item, int column);
    void itemClicked(QTreeWidgetItem* item, int column);

    QVBoxLayout* fRoot = nullptr;
    QWidget* fHeader = nullptr;
    THVTID fInstanceID = 0;
    THVTID fParentID = 0;
    QString fModuleID;
    bool fUpdating = false;
};

// The edit-instance view's "Change Gateway": shows the dialog modally.
void ShowChangeGateway(QWidget* parent, THVTID instanceID);
