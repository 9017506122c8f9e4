// TfrmAddEventConditionRule: one condition rule of an event (a variable
// compared with a value, the current date or the current time).
#pragma once

#include "dialogs/event_rules.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimeEdit;

class TfrmAddEventConditionRule : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmAddEventConditionRule(QWidget* parent = nullptr);

    // Loads a rule for editing; its kind can no longer be changed.
    void SetRule(const TEventRule& rule);
    // The rule as entered (its id is the caller's business).
    TEventRule GetRule() const;
    void SetVariable(THVTID id);
    // "OK": checks, then accepts; an error is shown and keeps it open.
    void Confirm();

    QComboBox* cbType;
    QStackedWidget* pcType;
    QLineEdit* edVariableID;
    QPushButton* btnSelectVariable;
    QComboBox* cbVariableComparison;
    QStackedWidget* pcVariableValue;
    QComboBox* cbValueBoolean;
    QLineEdit* edValue;
    QComboBox* cbDateComparison;
    QDateEdit* deValue;
    QComboBox* cbTimeComparison;
    QTimeEdit* teValue;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void validate() const;
    void updateVariableInputs();
    QComboBox* comparisonList() const;
    THVTVarType variableType() const; // vtVariant when none

    THVTID fVariableID = 0;
};
