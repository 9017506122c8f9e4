// The object picker: the location tree in select mode inside a modal dialog.
#pragma once

#include "viewkit/view_types.h"

#include <QDialog>

class TfrmViewLocations;

class TfrmSelectTree : public QDialog
{
    Q_OBJECT

public:
    TfrmSelectTree(TObjectTypes allowed, TVarTypes allowedVars, THVTID start, QWidget* parent = nullptr);
    THVTID SelectedID() const { return fSelectedID; }
    TfrmViewLocations* view() const { return fView; }
    // Picks the selected row as Enter does (a message when it is not allowed).
    void Pick();

private:
    TfrmViewLocations* fView;
    THVTID fSelectedID = 0;
};

// CreateSelectTree: shows the picker starting at `id` (or at the object
// picked last when `id` is 0). On OK writes the picked id and returns true.
bool SelectTree(QWidget* parent, TObjectTypes allowed, TVarTypes allowedVars, THVTID& id);
