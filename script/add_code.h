// "Add code": a three-page wizard that builds one call of a server function
// (device, function with its parameters, the resulting code) for the script
// editor and the event editor's actions.
#pragma once

#include "core/hvt_records.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TFunctionParameters;

class TfrmAddCommand : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmAddCommand(QWidget* parent = nullptr);

    // Preselects a device and goes to the function page with its functions.
    void SetDevice(THVTID id);
    // The generated call (without the opening tag); empty before page 3.
    QString GetCode() const { return fCode; }

    // "Next >>" and "<< Back" (errors raise; the buttons show them).
    void Next();
    void Back();
    int CurrentPage() const;

    QLabel* lblDevice;
    QPushButton* btnSelectDevice;
    QRadioButton* rbDeviceFunctions;
    QRadioButton* rbAllFunctions;
    QComboBox* cbFunction;
    QCheckBox* chkActionOnly;
    TFunctionParameters* pParameters;
    QPlainTextEdit* mCode;
    QPushButton* btnBack;
    QPushButton* btnNext;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void selectDevice();
    void fillFunctions();
    void functionChosen();
    void updateButtons();
    const THVTPHPFunction* chosen() const;
    QString makeCall() const;

    QStackedWidget* pcPages;
    THVTID fDevice = 0;
    std::vector<THVTPHPFunction> fDeviceFunctions;
    std::vector<THVTPHPFunction> fListed; // what the drop-down shows, by its item data
    QString fCode;
};
