// TfrmAddCategory: the common settings of a new category.
#pragma once

#include <QDialog>

class QPushButton;
class TfrmLocationFrame;

class TfrmAddCategory : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmAddCategory(QWidget* parent = nullptr);
    // "OK": an empty name shows "Name field is empty!" and keeps the dialog
    // open.
    void Confirm();

    TfrmLocationFrame* frmLocation;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};
