// TfrmAddLink: a new link (its target, then the common settings), and the
// same dialog as "Edit Link", where only the target can change.
#pragma once

#include "core/hvt_types.h"
#include "dialogs/paged_dialog.h"

class QLineEdit;
class TfrmLocationFrame;

class TfrmAddLink : public TPagedDialog
{
    Q_OBJECT

public:
    enum class TMode
    {
        Add,
        Edit
    };
    explicit TfrmAddLink(TMode mode = TMode::Add, QWidget* parent = nullptr);

    // A picked target: its location string is shown, and an empty name takes
    // the target's name.
    void SetTarget(THVTID id);
    // The target of an existing link: the settings page is passed by.
    void PresetTarget(THVTID id);
    THVTID TargetID() const { return fTargetID; }
    // "Select": the object picker at the current target (or at the object
    // picked last).
    void SelectTarget();

    QLineEdit* edObject;
    TfrmLocationFrame* frmLocation;

protected:
    void Validate() override;

private:
    THVTID fTargetID = 0;
};
