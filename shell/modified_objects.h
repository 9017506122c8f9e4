// "Modified objects": the close query of the main window, listing the views
// with unsaved changes. "Save selected" saves the ticked ones (Abort, Retry
// or Ignore on a failure), "Discard all" closes without saving.
#pragma once

#include "viewkit/view_interfaces.h"

#include <QDialog>

#include <vector>

class QPushButton;
class QTreeWidget;

struct TModifiedObject
{
    ISavableWindow* Savable = nullptr;
    THVTID ObjectID = 0;
    THVTObjectType ObjectType = otCategory;
    bool HasType = false;
};

class TfrmModifiedObjects : public QDialog
{
    Q_OBJECT
public:
    TfrmModifiedObjects(std::vector<TModifiedObject> rows, QWidget* parent = nullptr);

    // Saves every ticked row in order; true when all are done (the dialog
    // then closes with OK).
    bool SaveSelected();
    void SetChecked(int row, bool checked);

    QTreeWidget* lvObjects;
    QPushButton* btnSave;
    QPushButton* btnDiscard;
    QPushButton* btnCancel;

private:
    std::vector<TModifiedObject> fRows;
};
