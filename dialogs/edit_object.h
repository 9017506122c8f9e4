// TfrmEditObject: the common settings of any object, the root included.
#pragma once

#include "core/hvt_types.h"

#include <QDialog>

class QPushButton;
class TfrmLocationFrame;
struct THVTObject;

class TfrmEditObject : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmEditObject(QWidget* parent = nullptr);
    // Presets the frame from the object's record. The root keeps its place
    // and flags; a read-only object keeps its place.
    void SetObject(const THVTObject& object);

    TfrmLocationFrame* frmLocation;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};
