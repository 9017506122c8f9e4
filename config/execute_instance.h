// "Execute Instance functions": picks one of an instance's action functions,
// takes its parameters and runs the one-line call on the server.
#pragma once

#include "core/hvt_records.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TFunctionParameters;

class TfrmViewExecuteInstance : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmViewExecuteInstance(QWidget* parent = nullptr);

    void SetDevice(THVTID instanceID);
    // The call as it would be sent; raises when a parameter does not convert.
    QString GenerateCode() const;
    // Sends the call and shows its output (HTML tags removed) when there is
    // any.
    void Execute();
    void SetCodeVisible(bool visible);

    QComboBox* cbFunction;
    TFunctionParameters* pParameters;
    QPushButton* btnShowCode;
    QPlainTextEdit* mCode;
    QPushButton* btnExecute;
    QPushButton* btnClose;

private:
    void functionChosen();
    void updateCode();
    const THVTPHPFunction* chosen() const;

    THVTID fInstanceID = 0;
    std::vector<THVTPHPFunction> fFunctions; // sorted as the drop-down
};

// The main window's CreateExecuteInstanceView: shows the dialog modally.
void ShowExecuteInstance(QWidget* parent, THVTID instanceID);
