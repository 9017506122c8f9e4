// "Add View": one row per registered kind of view, by position; the chosen
// kind is the dialog's result.
#pragma once

#include "viewkit/view_registry.h"

#include <QDialog>

#include <vector>

class QListWidget;
class QPushButton;

class TfrmAddView : public QDialog
{
    Q_OBJECT
public:
    TfrmAddView(const std::vector<TView>& views, QWidget* parent = nullptr);

    // The chosen kind after OK, else nullptr.
    const TView* SelectedView() const { return fSelected; }
    // Selects the row of a kind by its id.
    bool SelectId(const QString& id);

    QListWidget* lvViews;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void accept() override;

private:
    std::vector<TView> fViews; // sorted by Position
    const TView* fSelected = nullptr;
};
