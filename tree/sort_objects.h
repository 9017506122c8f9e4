// The "Sort objects" dialog: the position numbers of one set of siblings,
// changed row by row and sent to the server on "Save".
#pragma once

#include "core/hvt_types.h"

#include <QDialog>
#include <QString>

#include <vector>

class QTreeWidget;

class TfrmSortObjects : public QDialog
{
    Q_OBJECT

public:
    struct TRow
    {
        THVTID ID = 0;
        int Kind = 0;
        QString Name;
        int Position = 0;
        bool Changed = false;
    };

    TfrmSortObjects(const std::vector<THVTID>& ids, QWidget* parent = nullptr);
    const std::vector<TRow>& rows() const { return fRows; }
    QTreeWidget* list() const { return fList; }

    // Asks for a new position of a row (the edit icon).
    void EditRow(int row);
    void SetPosition(int row, int position);
    void ResetToDefault();
    // Sends the changed positions and closes.
    void Save();

private:
    void sortRows();
    void fill();
    std::vector<TRow> fRows;
    QTreeWidget* fList;
};
