// TfrmAddScript: a new script, on two pages: the kind of script (only PHP
// can be chosen) and the common settings. It opens on the second page.
#pragma once

#include "core/hvt_types.h"
#include "dialogs/paged_dialog.h"

class QRadioButton;
class TfrmLocationFrame;

class TfrmAddScript : public TPagedDialog
{
    Q_OBJECT

public:
    explicit TfrmAddScript(QWidget* parent = nullptr);
    // The checked kind; raises "Invalid Script Type selected!" when none is.
    THVTScriptType ScriptType() const;

    QRadioButton* rbBrickScript;
    QRadioButton* rbMacroScript;
    QRadioButton* rbPHPScript;
    TfrmLocationFrame* frmLocation;

protected:
    void Validate() override;
};
