// TfrmWatch: a small view on one variable. It lists the value updates the
// server reports while it is open (grey when the value did not change),
// draws numbers and booleans as a chart over those rows, and writes new
// values of the variable's type.
#pragma once

#include "core/hvt_types.h"
#include "viewkit/view_interfaces.h"

#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;
struct THVTVarProfile;

class TfrmWatch : public QWidget, public IObjectWindow
{
    Q_OBJECT

public:
    explicit TfrmWatch(QWidget* parent = nullptr);

    void MessageSink(const THVTMessage& Msg) override;
    void OpenObject(THVTID ID) override;
    THVTID GetObjectID() override { return fVariableID; }
    THVTObjectType GetObjectType() override { return otVariable; }

    // Fills the input from the mirror (no write follows).
    void Read();
    // Sends the input's value; conversion errors raise before anything is sent.
    void Write();
    void Clear();
    // The stepper: one click changes the position by one.
    void Step(int delta);
    int StepperPosition() const { return fPosition; }
    bool StepperEnabled() const;

    struct THistoryRow
    {
        qint64 Time = 0;
        QVariant Value;
        bool Changed = false;
    };
    const std::vector<THistoryRow>& History() const { return fHistory; }
    // The texts a history row shows.
    QString TimeText(qint64 time) const;
    QString ValueText(const QVariant& value) const;

    QLabel* lblNewValue;
    QRadioButton* rbTrue;
    QRadioButton* rbFalse;
    QLineEdit* edValue;
    QToolButton* btnUp;
    QToolButton* btnDown;
    QPushButton* btnWrite;
    QTreeWidget* lvHistory;
    QWidget* chHistory = nullptr; // none without the charts module
    QPushButton* btnClear;

private:
    void appendRow(qint64 time, const QVariant& value, bool changed);
    void showPosition();
    void redrawChart();
    THVTVarType varType() const;
    const THVTVarProfile* profile() const; // the effective profile, if any
    int digits() const;

    THVTID fVariableID = 0;
    bool fReadOnlyWarning = false;
    bool fReading = false;
    int fPosition = 0;
    int fMin = 0;
    int fMax = 0;
    bool fStepperAttached = false;
    std::vector<THistoryRow> fHistory;
};
