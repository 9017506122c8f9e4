// TfrmAddObject: the chooser of which kind of object to add.
#pragma once

#include "core/hvt_types.h"

#include <QDialog>

#include <optional>

class QButtonGroup;
class QPushButton;
class QRadioButton;
class QScrollArea;

class TfrmAddObject : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmAddObject(QWidget* parent = nullptr);
    // The chosen kind; none until the user chose one ("OK" is disabled until
    // then).
    std::optional<THVTObjectType> SelectedType() const { return fSelectedType; }
    // Chooses a kind as a click on its entry does.
    void Choose(THVTObjectType type);
    QRadioButton* Button(THVTObjectType type) const;

    QScrollArea* sbObjects;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QButtonGroup* fGroup;
    std::optional<THVTObjectType> fSelectedType;
};
