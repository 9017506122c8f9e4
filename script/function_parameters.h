// The parameter rows of the function dialogs (execute instance, add code):
// one row per parameter with its description and a control by type, and the
// PHP argument each control gives. Every argument is written by the PHP
// literal helper, so no typed text can leave its literal.
#pragma once

#include "core/hvt_records.h"

#include <QWidget>

#include <functional>
#include <vector>

class QFormLayout;
class QLabel;
class QLineEdit;

class TFunctionParameters : public QWidget
{
    Q_OBJECT

public:
    explicit TFunctionParameters(QWidget* parent = nullptr);

    // Integer parameters named "InstanceID" get a "Select" button that calls
    // this with their text box (set before SetParameters).
    std::function<void(QLineEdit*)> SelectInstance;

    // Rows for parameters[first...]; "No parameters" when there are none.
    void SetParameters(const std::vector<THVTPHPParameterInfo>& parameters, int first);
    // "No function selected." and no rows.
    void Clear();
    int RowCount() const { return int(fRows.size()); }
    const THVTPHPParameterInfo& Parameter(int row) const { return fRows[size_t(row)].Info; }
    QWidget* Control(int row) const { return fRows[size_t(row)].Control; }
    // The row's PHP argument. Raises an error when the text does not convert.
    QString ArgumentText(int row) const;
    // The value of a row's integer text box (for InstanceID rows).
    qint64 IntegerValue(int row) const;

    static bool IsInstanceIDParameter(const THVTPHPParameterInfo& p);

Q_SIGNALS:
    void Changed();

private:
    struct TRow
    {
        THVTPHPParameterInfo Info;
        QWidget* Control = nullptr; // none for variants and arrays
    };
    void clearRows();

    QFormLayout* fLayout;
    QLabel* lblEmpty;
    std::vector<TRow> fRows;
};
