// TfrmAddVariable: adds or edits a variable. Page 1 holds the type, the
// custom profile, the custom action and the archive options; page 2 the
// common settings (add mode only). The dialog makes no changes itself: its
// orchestrations (variable_dialogs.h) read the answer and make the calls.
#pragma once

#include "core/hvt_types.h"
#include "dialogs/paged_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TfrmLocationFrame;

// The custom action the dialog holds. "Create" is a state of its own, so
// that every real script id (5 included) stays a script id.
struct TCustomActionChoice
{
    bool CreateScript = false; // a new action script is made on confirmation
    THVTID Value = 0;          // 0: none, 1: default action off, else a script id
};

class TfrmAddVariable : public TPagedDialog
{
    Q_OBJECT

public:
    explicit TfrmAddVariable(QWidget* parent = nullptr);

    // Edit mode for an existing variable: reads its settings from the mirror
    // and, with an archive instance, its archive options from the server.
    void SetVariableID(THVTID id);
    bool EditMode() const { return fVariableID != 0; }

    // The answer.
    THVTVarType VarType() const;   // raises "Invalid Variable Type selected!"
    QString CustomProfile() const; // empty for "(None)"
    TCustomActionChoice CustomAction() const;
    bool Logging() const;
    bool Graph() const;
    int AggregationType() const;

    // The buttons' actions (also for tests).
    void SelectAction();
    void CreateAction();
    void ResetAction();
    void ManageProfiles();
    void ShowLoggedValues();
    // Rebuilds the custom-profile list for the chosen type and selects the
    // entry named `select` ("(None)" when it is not there).
    void RebuildProfiles(const QString& select = QString());

    QComboBox* cboType;
    QLabel* lblDefaultProfile;
    QComboBox* cboCustomProfile;
    QPushButton* btnManageProfiles;
    QLabel* lblDefaultAction;
    QCheckBox* chkUseDefaultAction;
    QLineEdit* edCustomAction;
    QPushButton* btnSelectAction;
    QPushButton* btnCreateAction;
    QPushButton* btnResetAction;
    QLabel* lblActionHint;
    QCheckBox* chkLogging;
    QComboBox* cboDisplay;
    QComboBox* cboAggregation;
    QPushButton* btnShowLogged;
    QLabel* pnlArchiveBroken;
    QPushButton* btnHelpTypes;
    QPushButton* btnHelpProfiles;
    QPushButton* btnHelpArchive;
    TfrmLocationFrame* frmLocation;

protected:
    void Validate() override;

private:
    void typeChanged();
    void updateArchiveControls();
    void aggregationChanged();
    void useDefaultActionToggled(bool checked);
    void setAction(TCustomActionChoice choice);

    THVTID fVariableID = 0;
    TCustomActionChoice fAction;
    THVTID fLastPicked = 0;
    bool fHasDefaultAction = false;
    bool fReading = false;
    // What the archive said when the dialog opened (edit mode).
    bool fArchiveLogging = false;
    int fArchiveAggregation = 0;
};
