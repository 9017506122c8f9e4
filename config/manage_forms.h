// TfrmManageForms: the dashboard forms (form media stored as ".bin") to
// open, delete, or start a new one.
#pragma once

#include "config/manage_dialog.h"

class TfrmManageForms : public TManageDialog
{
    Q_OBJECT

public:
    explicit TfrmManageForms(QWidget* parent = nullptr);
    // Lists the forms of the mirror, in media-list order.
    void Fill();
    THVTID GetFormID() const { return SelectedID(); }

protected:
    QString noSelectionText() const override;
    QString deleteQuestion() const override;
    void deleteObject(THVTID id) override;
};

// Shows the chooser modally.
TManageResult SelectForm(QWidget* parent);
