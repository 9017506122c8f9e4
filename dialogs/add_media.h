// TfrmAddMedia: a new media object on two pages (its type with the type's
// inputs, then the common settings), or the edit of a stream's address or a
// chart's datasets on the first page alone.
#pragma once

#include "core/hvt_types.h"
#include "dialogs/chart_data.h"
#include "dialogs/paged_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;
class TfrmLocationFrame;

class TfrmAddMedia : public TPagedDialog
{
    Q_OBJECT

public:
    enum TColumn
    {
        colVariableID,
        colTitle,
        colProfile,
        colSide,
        colTimeOffset,
        colColor,
        colEdit,
        colDelete
    };

    // caption is also the header's title ("Add Media" or "Edit Media").
    explicit TfrmAddMedia(const QString& caption, QWidget* parent = nullptr);

    // Editing: the media's type, fixed; the common settings are not offered.
    void SetMediaType(THVTMediaType type);
    // A preset type for a new media; fixed: the type list is disabled.
    void PresetMediaType(THVTMediaType type, bool fixed);
    THVTMediaType MediaType() const;
    // The stream's address.
    void SetFilename(const QString& address);
    QString StreamAddress() const;
    void SetChartData(const QString& text); // raises "Chart data is malformed!"
    QString GetChartData() const;
    const TChartData& ChartData() const { return fChart; }

    // File types: whether the local file is uploaded (else "New" content),
    // the local file's path and the name the file gets on the server.
    bool UploadChosen() const;
    QString LocalFile() const { return fLocalFile; }
    QString ServerFileName() const;
    // The local file as if chosen with the open button.
    void ChooseFile(const QString& path);
    // The open button: the file-open dialog filtered by type.
    void OpenFile();

    // The dataset table's commands.
    void NewDataset();
    void EditDataset(int row);
    void DeleteDataset(int row);

    QComboBox* cbMediaType;
    QStackedWidget* pcTypeInputs;
    QLineEdit* edFile;
    QRadioButton* rbUpload;
    QRadioButton* rbNew;
    QPushButton* btnOpen;
    QWidget* pnlFileUsed;
    QLineEdit* edNewFileName;
    QLineEdit* edStream;
    QComboBox* cbChartType;
    QTableWidget* tvDatasets;
    QPushButton* btnNewDataset;
    TfrmLocationFrame* frmLocation;

protected:
    void LeavePage(int index) override;
    void Validate() override;

private:
    void typeChanged();
    void chartTypeChanged();
    void checkTypeInputs();
    void refreshTable();
    TChartType chartType() const;

    QString fLocalFile;
    TChartData fChart;
    int fChartTypeIndex = 0; // the type the table was last made for
    bool fEditing = false;
};
