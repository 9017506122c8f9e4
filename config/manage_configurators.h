// TfrmManageConfigurators: the configurator instances (or the instances of
// one module) to open, delete, or start a new one.
#pragma once

#include "config/manage_dialog.h"

class TfrmManageConfigurators : public TManageDialog
{
    Q_OBJECT

public:
    explicit TfrmManageConfigurators(QWidget* parent = nullptr);
    // Lists the mirror's instances that match: with an empty filter every
    // configurator, else every instance of that module id (in any case).
    void Fill(const QString& moduleFilter);
    THVTID GetID() const { return SelectedID(); }

protected:
    QString noSelectionText() const override;
    QString deleteQuestion() const override;
    void deleteObject(THVTID id) override;
};

// Shows the chooser modally.
TManageResult SelectConfigurator(QWidget* parent, const QString& moduleFilter);
