// TfrmAddMediaChart: one dataset of a chart: the variable (only a logged
// one when the server has an archive), its axis profile and side, a time
// offset, a legend title and the stroke and fill colours.
#pragma once

#include "dialogs/chart_data.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class TfrmAddMediaChart : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmAddMediaChart(QWidget* parent = nullptr);

    // Only boolean variables may be chosen; profile and side are off.
    void SetBooleanOnly(bool booleanOnly);
    void SetDataset(const TChartDataset& dataset);
    TChartDataset Dataset() const;

    // "Select": the object picker for variables of the allowed types; a
    // variable the archive does not log is refused with a notice.
    void SelectVariable();
    void SetStrokeColor(int color);
    // A negative colour makes the fill transparent.
    void SetFillColor(int color);
    // "OK": checks the title and accepts.
    void Confirm();

    QLineEdit* edVariableID;
    QPushButton* btnSelect;
    QComboBox* cbProfile;
    QComboBox* cbSide;
    QLineEdit* edTimeOffset;
    QCheckBox* chkUseVariableName;
    QLineEdit* edTitle;
    QPushButton* btnStrokeColor;
    QPushButton* btnFillColor;
    QCheckBox* chkTransparent;
    QWidget* pnlExample;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void setVariable(THVTID id);
    void fillProfiles(THVTID id, const QString& select);
    void updateColors();

    bool fBooleanOnly = false;
    THVTID fVariableID = 0;
    int fStrokeColor = 0;
    int fFillColor = 0xFFFFFF; // the colour "Transparent" hides
};
