// The "Object References" dialog: where an object is used in scripts and
// events; a double click picks the referencing object.
#pragma once

#include "core/hvt_types.h"

#include <QDialog>
#include <QString>

#include <vector>

class QTreeWidget;

struct TObjectReference
{
    THVTID ObjectID = 0;
    int LineNumber = 0;
    QString LineContent;
};

class TfrmObjectReferences : public QDialog
{
    Q_OBJECT

public:
    TfrmObjectReferences(const std::vector<TObjectReference>& refs, QWidget* parent = nullptr);
    THVTID SelectedID() const { return fSelectedID; }
    int SelectedLine() const { return fSelectedLine; }
    QTreeWidget* list() const { return fList; }
    // What a double click on a row does.
    void PickRow(int row);

private:
    std::vector<TObjectReference> fRefs;
    QTreeWidget* fList;
    THVTID fSelectedID = 0;
    int fSelectedLine = 0;
};

// Asks the server where the object is referred to; tells the user when
// nowhere, otherwise shows the dialog (modal). Returns the object id of the
// reference the user picked (0: none) and sets line to its line.
THVTID SearchObjectReferences(QWidget* parent, THVTID objectID, int& line);
