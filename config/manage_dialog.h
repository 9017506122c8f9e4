// TManageDialog: the common part of the "Manage Forms" and "Manage
// Configurators" choosers: a list of objects with a delete picture in its
// last column, "New", "OK" and "Cancel". The caller learns whether the user
// cancelled, asked for a new object or chose one.
#pragma once

#include "core/hvt_types.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// How a chooser ended.
struct TManageResult
{
    enum class TKind
    {
        Cancelled,
        New,
        Chosen
    };
    TKind Kind = TKind::Cancelled;
    THVTID ID = 0; // the chosen object (Chosen only)

    // The number the main-window interface's callers expect: 1 when
    // cancelled, 0 for "New", else the chosen id.
    THVTID ToMainResult() const;
};

class TManageDialog : public QDialog
{
    Q_OBJECT

public:
    // "OK": closes with the selection; informs when there is none.
    void Confirm();
    // "New": no selection, closes with OK.
    void New();
    // The selected row's id, 0 without a selection.
    THVTID SelectedID() const;
    // The ids of the rows, in list order.
    QList<THVTID> RowIDs() const;
    // The delete picture of the row with this id: asks, deletes, removes
    // the row.
    void DeleteRow(THVTID id);
    // What the dialog ended with, from its result and selection.
    TManageResult Outcome() const;

    QTreeWidget* lvItems;
    QPushButton* btnNew;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    TManageDialog(const QString& title, const QString& subtitle, const QStringList& columns, QWidget* parent);
    // Adds a row: the id first, then the other texts; the delete picture is
    // added after them.
    void addRow(THVTID id, const QStringList& texts);
    virtual QString noSelectionText() const = 0;
    virtual QString deleteQuestion() const = 0;
    virtual void deleteObject(THVTID id) = 0;

private:
    int fDeleteColumn = 0;
};
