// TfrmEditProfile: the profile manager. Lists the profiles by type and
// creates, duplicates, edits and deletes them. It reads the mirror when it is
// made and when a profile is selected; saving does not read it back (the
// change stream brings the server's state the next time a profile is
// selected). Lives as a view, or modally inside TProfileEditorDialog.
#pragma once

#include "core/hvt_types.h"
#include "viewkit/view_interfaces.h"

#include <QDialog>
#include <QSpinBox>
#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

// A range field: an integer count of 10^-digits units, shown with exactly
// `digits` decimal places; one step is one unit.
class TScaledSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit TScaledSpinBox(QWidget* parent = nullptr);
    int Digits() const { return fDigits; }
    void SetDigits(int digits); // keeps the position, only the text changes
    double Number() const;      // the text as a number
    static int Units(double value, int digits);

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& pos) const override;

private:
    int fDigits = 0;
};

class TfrmEditProfile : public QWidget, public IWindow
{
    Q_OBJECT

public:
    explicit TfrmEditProfile(QWidget* parent = nullptr);

    void MessageSink(const THVTMessage&) override {} // reads the mirror only when asked to

    // Before showing: the profile to select, or the type whose group opens.
    void SelectProfile(const QString& name);
    void PresetType(THVTVarType type);

    // Selects the profile's row and shows its details; with unsaved changes
    // it asks first. False when the user kept the current details.
    bool OpenProfile(const QString& name);
    void NewProfile();
    void DuplicateProfile();
    void ShowUsage();
    void DeleteProfile(const QString& name);
    void SaveProfile();
    // Association table: the row index is the table row.
    void AddAssociation();
    void EditAssociationValue(int row);
    void EditAssociationText(int row);
    void EditAssociationIcon(int row);
    void EditAssociationColor(int row);
    void DeleteAssociation(int row);
    // Whether the editor may close (asks about unsaved changes).
    bool CanClose();

    QString SelectedName() const { return fSelected; }
    bool IsNew() const { return fNew; }
    bool IsChanged() const { return fChanged; }

    QTreeWidget* tvProfiles;
    QPushButton* btnNewProfile;
    QLabel* lblName;
    QComboBox* cboType;
    QLineEdit* edPrefix;
    QLineEdit* edSuffix;
    QLineEdit* edIcon;
    QPushButton* btnSelectIcon;
    TScaledSpinBox* seMin;
    TScaledSpinBox* seMax;
    TScaledSpinBox* seStep;
    QSpinBox* seDigits;
    QTableWidget* tblAssociations;
    QPushButton* btnNewAssociation;
    QLabel* pnlReadOnly;
    QPushButton* btnSave;
    QPushButton* btnUsage;
    QPushButton* btnDuplicate;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct TRow
    {
        double Value = 0;
        QString Text;
        QString Icon;
        int Color = -1;
        bool Changed = false;
        bool Visible = true;
    };

    void fillTree();
    QTreeWidgetItem* groupItem(THVTVarType type) const;
    QTreeWidgetItem* profileItem(const QString& name) const;
    void treeClicked(QTreeWidgetItem* item, int column);
    void loadDetails(const QString& name);
    void clearDetails();
    void enableInputs(THVTVarType type, bool writable);
    void typeChosen();
    void digitsChanged(int digits);
    void setChanged();
    QString askName(const QString& suggestion, bool& ok);
    void fillTable();
    void tableClicked(int row, int column);
    TRow* rowAt(int tableRow);
    THVTVarType currentType() const;
    bool discardQuestion();

    QString fSelected;
    bool fNew = false;
    bool fChanged = false;
    bool fWritable = false;
    bool fLoading = false;
    bool fShownOnce = false;
    QString fPreselect;
    std::vector<TRow> fRows;
    std::vector<int> fTableRows; // table row -> index into fRows
};

// The editor shown modally (from the variable dialog); Escape and closing
// ask about unsaved changes.
class TProfileEditorDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TProfileEditorDialog(QWidget* parent = nullptr);
    void reject() override;
    TfrmEditProfile* Editor;
};

// Opens the editor modally with the type list set to `type` and `profile`
// preselected (none when empty).
void ShowProfileEditor(QWidget* parent, THVTVarType type, const QString& profile);
