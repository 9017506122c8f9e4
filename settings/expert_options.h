// "Expert Options": the server kernel's numeric limits and diagnostic
// switches, read when the dialog is shown and written back in one go.
#pragma once

#include <QDialog>
#include <QString>

#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

class TfrmExpertOptions : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmExpertOptions(QWidget* parent = nullptr);

    // Reads every option from the server into its control.
    void LoadOptions();
    // Writes every option in table order; a checked box is sent as -1.
    void SaveOptions();

    // The control of an option by its server name (tests, screenshots).
    QSpinBox* NumberFor(const QString& option) const;
    QCheckBox* CheckFor(const QString& option) const;

    QPushButton* btnOK;
    QPushButton* btnCancel;
    QLabel* lblDocumentation;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct TOptionRow
    {
        QString Option;
        QSpinBox* Number = nullptr;
        QCheckBox* Check = nullptr;
    };
    std::vector<TOptionRow> fRows;
    bool fLoaded = false;
};
