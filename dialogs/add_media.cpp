/*
 * Configures a new or existing medium: page 0 switches among a file panel, a stream address and a
 * chart editor according to the media type, and page 1 holds the common settings. The chart is
 * kept in fChart and read and written as text with SetChartData and GetChartData; refreshTable
 * redraws the dataset table from it after each change. ChooseFile compares the picked file's name
 * with the server's media files and offers a prefixed name on a clash. LeavePage checks page 0,
 * and Validate reuses that check in edit mode, where page 1 is disabled.
 */
#include "dialogs/add_media.h"

#include "core/hvt_soap_proxy.h"
#include "dialogs/add_media_chart.h"
#include "dialogs/location_frame.h"
#include "viewkit/console_context.h"
#include "viewkit/message_dlg.h"
#include "viewkit/status_colours.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Indices of the pages in pcTypeInputs, in the order they are added.
enum TInputs
{
    inFile,
    inStream,
    inChart
};

// The fill (white when clear) crossed by a line in the stroke colour.
QIcon colorSample(const TChartDataset& d)
{
    QPixmap pixmap(36, 14);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.fillRect(pixmap.rect().adjusted(0, 0, -1, -1),
               d.FillColor < 0 ? QColor(Qt::white) : QColor(QRgb(d.FillColor)));
    p.setPen(Qt::gray);
    p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    // Only the low 24 bits of the stroke colour are used.
    p.setPen(QPen(QColor(QRgb(d.StrokeColor & 0xFFFFFF)), 2));
    p.drawLine(1, pixmap.height() / 2, pixmap.width() - 2, pixmap.height() / 2);
    return QIcon(pixmap);
}

QString variableProfile(THVTID id)
{
    const THVTVariable* v = HVTProxy() ? HVTProxy()->GetVariable(id) : nullptr;
    if (!v)
        return QString();
    // A custom profile, when set, takes priority over the variable's standard profile.
    return v->VariableCustomProfile.isEmpty() ? v->VariableProfile : v->VariableCustomProfile;
}

bool isBooleanVariable(THVTID id)
{
    const THVTVariable* v = HVTProxy() ? HVTProxy()->GetVariable(id) : nullptr;
    // An unknown variable counts as non-boolean, so switching to a Bool chart would remove it.
    return v && v->VariableValue.ValueType == vtBoolean;
}

} // namespace

TfrmAddMedia::TfrmAddMedia(const QString& caption, QWidget* parent)
    : TPagedDialog(caption, caption, tr("Please configure the new Media"), parent)
{
    setObjectName(QStringLiteral("TfrmAddMedia"));
    auto* page = new QWidget(this);
    auto* pageLayout = new QVBoxLayout(page);
    auto* typeRow = new QFormLayout;
    cbMediaType = new QComboBox(page);
    cbMediaType->setObjectName(QStringLiteral("cbMediaType"));
    // The list position is the media type.
    cbMediaType->addItems({tr("Form (Dashboard)"), tr("Image"), tr("Sound"), tr("Stream (MJPEG)"),
                           tr("Chart"), tr("Document")});
    typeRow->addRow(tr("Media Type:"), cbMediaType);
    pageLayout->addLayout(typeRow);

    pcTypeInputs = new QStackedWidget(page);
    pcTypeInputs->setObjectName(QStringLiteral("pcTypeInputs"));
    pageLayout->addWidget(pcTypeInputs, 1);

    // File types.
    auto* filePanel = new QWidget(pcTypeInputs);
    auto* fileLayout = new QFormLayout(filePanel);
    edFile = new QLineEdit(filePanel);
    edFile->setObjectName(QStringLiteral("edFile"));
    edFile->setReadOnly(true);
    edFile->setPlaceholderText(tr("No File selected"));
    btnOpen = new QPushButton(filePanel);
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    btnOpen->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    btnOpen->setToolTip(tr("Open file"));
    btnOpen->setAutoDefault(false);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edFile, 1);
    fileRow->addWidget(btnOpen);
    fileLayout->addRow(tr("File:"), fileRow);
    rbUpload = new QRadioButton(tr("Upload file"), filePanel);
    rbUpload->setObjectName(QStringLiteral("rbUpload"));
    rbNew = new QRadioButton(tr("New"), filePanel);
    rbNew->setObjectName(QStringLiteral("rbNew"));
    auto* choice = new QHBoxLayout;
    choice->addWidget(rbUpload);
    choice->addWidget(rbNew);
    choice->addStretch(1);
    fileLayout->addRow(QString(), choice);
    pnlFileUsed = new QWidget(filePanel);
    pnlFileUsed->setObjectName(QStringLiteral("pnlFileUsed"));
    auto* usedLayout = new QFormLayout(pnlFileUsed);
    usedLayout->setContentsMargins(0, 0, 0, 0);
    auto* used = new QLabel(tr("Filename already used!"), pnlFileUsed);
    SetStatusTextColour(used, TStatusTone::Error, QStringLiteral("font-weight: bold;"));
    usedLayout->addRow(used);
    edNewFileName = new QLineEdit(pnlFileUsed);
    edNewFileName->setObjectName(QStringLiteral("edNewFileName"));
    usedLayout->addRow(tr("New filename:"), edNewFileName);
    pnlFileUsed->hide();
    fileLayout->addRow(pnlFileUsed);
    pcTypeInputs->addWidget(filePanel);

    // Stream.
    auto* streamPanel = new QWidget(pcTypeInputs);
    auto* streamLayout = new QFormLayout(streamPanel);
    edStream = new QLineEdit(streamPanel);
    edStream->setObjectName(QStringLiteral("edStream"));
    edStream->setPlaceholderText(QStringLiteral("http://192.168.0.20/video.mjpg"));
    streamLayout->addRow(tr("Stream:"), edStream);
    for (const QString& note :
         {tr("Only MJPEG streams are supported"), tr("Only Chrome/Safari/Firefox have proper MJPEG support"),
          tr("Chrome does not support Basic Authentication!")})
        streamLayout->addRow(QString(), new QLabel(note, streamPanel));
    pcTypeInputs->addWidget(streamPanel);

    // Chart.
    auto* chartPanel = new QWidget(pcTypeInputs);
    auto* chartLayout = new QVBoxLayout(chartPanel);
    auto* chartTop = new QHBoxLayout;
    chartTop->addWidget(new QLabel(tr("Type:"), chartPanel));
    cbChartType = new QComboBox(chartPanel);
    cbChartType->setObjectName(QStringLiteral("cbChartType"));
    cbChartType->addItems({tr("Line "), tr("Bar"), tr("Bool")});
    chartTop->addWidget(cbChartType);
    chartTop->addStretch(1);
    btnNewDataset = new QPushButton(tr("New"), chartPanel);
    btnNewDataset->setObjectName(QStringLiteral("btnNewDataset"));
    btnNewDataset->setAutoDefault(false);
    chartTop->addWidget(btnNewDataset);
    chartLayout->addLayout(chartTop);
    // Eight columns: six data columns plus two icon columns that work as edit and delete buttons
    // through cellClicked.
    tvDatasets = new QTableWidget(0, 8, chartPanel);
    tvDatasets->setObjectName(QStringLiteral("tvDatasets"));
    tvDatasets->setHorizontalHeaderLabels({tr("VariableID"), tr("Title"), tr("Profile"), tr("Side"),
                                           tr("Time offset"), tr("Color"), QString(), QString()});
    tvDatasets->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvDatasets->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvDatasets->verticalHeader()->hide();
    tvDatasets->setIconSize(QSize(36, 14));
    tvDatasets->setWordWrap(false);
    QHeaderView* header = tvDatasets->horizontalHeader();
    for (int c : {colVariableID, colSide, colTimeOffset, colColor})
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(colTitle, QHeaderView::Stretch);
    header->setSectionResizeMode(colProfile, QHeaderView::Stretch);
    // The button columns keep a fixed 26 pixels, so the stretching columns take any extra width.
    for (int c : {colEdit, colDelete}) {
        header->setSectionResizeMode(c, QHeaderView::Fixed);
        tvDatasets->setColumnWidth(c, 26);
    }
    chartLayout->addWidget(tvDatasets, 1);
    pcTypeInputs->addWidget(chartPanel);
    AddPage(page);

    frmLocation = new TfrmLocationFrame(this);
    AddPage(frmLocation);

    connect(cbMediaType, &QComboBox::currentIndexChanged, this, [this] { typeChanged(); });
    connect(rbUpload, &QRadioButton::toggled, this, [this] { checkTypeInputs(); });
    connect(btnOpen, &QPushButton::clicked, this, [this] { Guarded([this] { OpenFile(); }, this); });
    connect(cbChartType, &QComboBox::currentIndexChanged, this,
            [this] { Guarded([this] { chartTypeChanged(); }, this); });
    connect(btnNewDataset, &QPushButton::clicked, this, [this] { Guarded([this] { NewDataset(); }, this); });
    connect(tvDatasets, &QTableWidget::cellClicked, this, [this](int row, int column) {
        Guarded(
            [&] {
                if (column == colEdit)
                    EditDataset(row);
                else if (column == colDelete)
                    DeleteDataset(row);
            },
            this);
    });

    // typeChanged is also called explicitly, in case setting the index emits no change signal.
    cbMediaType->setCurrentIndex(mtImage);
    typeChanged();
    ShowPage(0);
    resize(620, 440);
}

void TfrmAddMedia::SetMediaType(THVTMediaType type)
{
    // Edit mode: the type is fixed, the settings page is skipped, and Validate runs the page 0
    // checks instead of the name check.
    fEditing = true;
    cbMediaType->setCurrentIndex(type);
    cbMediaType->setEnabled(false);
    SetPageEnabled(1, false);
    ShowPage(0);
}

void TfrmAddMedia::PresetMediaType(THVTMediaType type, bool fixed)
{
    cbMediaType->setCurrentIndex(type);
    cbMediaType->setEnabled(!fixed);
}

THVTMediaType TfrmAddMedia::MediaType() const
{
    // The combo position is the media type, so the item order must match THVTMediaType.
    return THVTMediaType(cbMediaType->currentIndex());
}

void TfrmAddMedia::SetFilename(const QString& address)
{
    // Despite the name, this fills only the stream address field.
    edStream->setText(address);
}

QString TfrmAddMedia::StreamAddress() const
{
    return edStream->text().trimmed();
}

void TfrmAddMedia::SetChartData(const QString& text)
{
    ChartDataFromText(text, fChart);
    const QSignalBlocker block(cbChartType);
    // Signals are blocked so loading a Bool chart does not run the prompt-and-prune logic of
    // chartTypeChanged; fChartTypeIndex is then synced so later changes are detected against the
    // loaded type.
    cbChartType->setCurrentIndex(int(fChart.Type));
    fChartTypeIndex = cbChartType->currentIndex();
    refreshTable();
}

QString TfrmAddMedia::GetChartData() const
{
    return ChartDataToText(fChart);
}

bool TfrmAddMedia::UploadChosen() const
{
    return rbUpload->isChecked();
}

QString TfrmAddMedia::ServerFileName() const
{
    // While the clash panel shows, the name the user edited there is used instead of the local
    // file name.
    if (!pnlFileUsed->isHidden())
        return edNewFileName->text().trimmed();
    return fLocalFile.isEmpty() ? QString() : QFileInfo(fLocalFile).fileName();
}

void TfrmAddMedia::ChooseFile(const QString& path)
{
    fLocalFile = path;
    edFile->setText(path);
    const QString name = QFileInfo(path).fileName();
    // Two media must not share a file on the server: propose a prefixed name.
    bool used = false;
    if (const THVTSOAPProxy* proxy = HVTProxy())
        for (THVTID id : proxy->GetMediaList())
            if (const THVTMedia* m = proxy->GetMedia(id);
                m && m->MediaFile.contains(name, Qt::CaseInsensitive)) {
                used = true;
                break;
            }
    if (used)
        edNewFileName->setText(QString::number(QRandomGenerator::global()->bounded(1000)) + name);
    pnlFileUsed->setVisible(used);
}

void TfrmAddMedia::OpenFile()
{
    QString filter;
    switch (MediaType()) {
    case mtForm:
        filter = tr("Forms (bin)") + QStringLiteral(" (*.bin)");
        break;
    case mtImage:
        filter = tr("Images (jpg,bmp,gif,png)") + QStringLiteral(" (*.jpg *.bmp *.gif *.png)");
        break;
    case mtSound:
        filter = tr("Sounds (mp3,wav)") + QStringLiteral(" (*.mp3 *.wav)");
        break;
    case mtDocument:
        filter = tr("Documents (txt,doc,xls,pdf)") + QStringLiteral(" (*.txt *.doc *.xls *.pdf)");
        break;
    default:
        // Streams and charts have no file, so no dialog opens for them.
        return;
    }
    QString file = fLocalFile;
    // The dialog starts at the last chosen file; only a confirmed choice replaces it.
    if (OpenFileQuery(tr("Open"), filter, file, this))
        ChooseFile(file);
}

void TfrmAddMedia::typeChanged()
{
    const THVTMediaType type = MediaType();
    pcTypeInputs->setCurrentIndex(type == mtStream ? inStream : type == mtChart ? inChart : inFile);
    // Only forms can start empty; every other file is uploaded.
    rbNew->setEnabled(type == mtForm);
    (type == mtForm ? rbNew : rbUpload)->setChecked(true);
    // Setting the radio button may not toggle rbUpload when it is already checked, so the button
    // state is refreshed here.
    checkTypeInputs();
}

void TfrmAddMedia::checkTypeInputs()
{
    // Only rbUpload's toggle is connected; radio buttons in one panel exclude each other, so
    // choosing New also reaches this slot.
    btnOpen->setEnabled(rbUpload->isChecked());
}

TChartType TfrmAddMedia::chartType() const
{
    // An empty box (-1) maps to the first chart type instead of an invalid value.
    return TChartType(std::max(0, cbChartType->currentIndex()));
}

void TfrmAddMedia::chartTypeChanged()
{
    const int index = cbChartType->currentIndex();
    // The stored index filters out signals that repeat the current type, such as those after a
    // programmatic reset.
    if (index == fChartTypeIndex)
        return;
    if (chartType() == TChartType::Bool) {
        const bool mixed =
            std::any_of(fChart.Datasets.begin(), fChart.Datasets.end(),
                        [](const TChartDataset& d) { return !isBooleanVariable(d.VariableID); });
        if (mixed) {
            // Declining falls back to Line, not to the previous type, and keeps every dataset.
            if (MessageDlg(tr("Delete all non-boolean variables?"), TMsgDlgType::Confirmation,
                           QMessageBox::Yes | QMessageBox::No, this, QMessageBox::No,
                           QMessageBox::No) != QMessageBox::Yes) {
                const QSignalBlocker block(cbChartType);
                cbChartType->setCurrentIndex(int(TChartType::Line));
                fChartTypeIndex = cbChartType->currentIndex();
                fChart.Type = TChartType::Line;
                refreshTable();
                return;
            }
            std::erase_if(fChart.Datasets,
                          [](const TChartDataset& d) { return !isBooleanVariable(d.VariableID); });
        }
    }
    fChartTypeIndex = index;
    fChart.Type = chartType();
    // Bool charts take no profile; on other types, an empty profile is filled again from the
    // variable, for example after leaving Bool.
    for (TChartDataset& d : fChart.Datasets) {
        if (fChart.Type == TChartType::Bool)
            d.Profile.clear();
        else if (d.Profile.isEmpty())
            d.Profile = variableProfile(d.VariableID);
    }
    refreshTable();
}

void TfrmAddMedia::refreshTable()
{
    const THVTSOAPProxy* proxy = HVTProxy();
    tvDatasets->setRowCount(int(fChart.Datasets.size()));
    for (int row = 0; row < int(fChart.Datasets.size()); ++row) {
        const TChartDataset& d = fChart.Datasets[size_t(row)];
        const THVTObject* o = proxy ? proxy->GetObject(d.VariableID) : nullptr;
        QString title = d.Title;
        if (title.isEmpty())
            title = o && proxy->GetVariable(d.VariableID) ? o->ObjectName : tr("Invalid variableID");
        const QString profile = fChart.Type == TChartType::Bool ? tr("Automatic") : d.Profile;
        const auto cell = [&](int column, const QString& text, bool hint = false) {
            auto* item = new QTableWidgetItem(text);
            if (hint)
                item->setToolTip(text);
            tvDatasets->setItem(row, column, item);
            return item;
        };
        cell(colVariableID, QString::number(d.VariableID));
        cell(colTitle, title, true);
        cell(colProfile, profile, true);
        cell(colSide, d.Side == 0 ? tr("Left") : tr("Right"));
        cell(colTimeOffset, QString::number(d.TimeOffset));
        cell(colColor, QString())->setIcon(colorSample(d));
        cell(colEdit, QString())->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
        cell(colDelete, QString())->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
        tvDatasets->item(row, colEdit)->setToolTip(tr("Edit"));
        tvDatasets->item(row, colDelete)->setToolTip(tr("Delete"));
    }
}

void TfrmAddMedia::NewDataset()
{
    TfrmAddMediaChart dialog(this);
    const bool boolean = chartType() == TChartType::Bool;
    dialog.SetBooleanOnly(boolean);
    TChartDataset d;
    d.StrokeColor = int(QRandomGenerator::global()->bounded(0xFFFFFF)); // 0 to 0xFFFFFE
    // Bool datasets start with a white fill; other datasets start with -1, meaning no fill.
    d.FillColor = boolean ? 0xFFFFFF : -1;
    dialog.SetDataset(d);
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    fChart.Datasets.push_back(dialog.Dataset());
    refreshTable();
}

void TfrmAddMedia::EditDataset(int row)
{
    if (row < 0 || row >= int(fChart.Datasets.size()))
        return;
    TfrmAddMediaChart dialog(this);
    dialog.SetBooleanOnly(chartType() == TChartType::Bool);
    dialog.SetDataset(fChart.Datasets[size_t(row)]);
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    fChart.Datasets[size_t(row)] = dialog.Dataset();
    refreshTable();
}

void TfrmAddMedia::DeleteDataset(int row)
{
    if (row < 0 || row >= int(fChart.Datasets.size()))
        return;
    if (MessageDlg(tr("Do you really want to delete this variable?"), TMsgDlgType::Confirmation,
                   QMessageBox::Yes | QMessageBox::No, this, QMessageBox::No,
                   QMessageBox::No) != QMessageBox::Yes)
        return;
    // Table rows match dataset indices one to one because refreshTable rebuilds every row after
    // each change.
    fChart.Datasets.erase(fChart.Datasets.begin() + row);
    refreshTable();
}

void TfrmAddMedia::LeavePage(int index)
{
    if (index != 0)
        return;
    const THVTMediaType type = MediaType();
    // Each type has its own checks: streams need an address, charts need datasets and a type, and
    // file types that upload need a file name, which then pre-fills the name on page 1.
    if (type == mtStream) {
        if (StreamAddress().isEmpty())
            Fail(tr("Please choose file!"));
    } else if (type == mtChart) {
        if (fChart.Datasets.empty())
            Fail(tr("At least one variable is needed in a chart"));
        if (cbChartType->currentIndex() < 0)
            Fail(tr("Chart needs a type"));
    } else {
        if (UploadChosen() && ServerFileName().isEmpty())
            Fail(tr("Please choose file!"));
        frmLocation->SetName(ServerFileName());
    }
}

void TfrmAddMedia::Validate()
{
    if (fEditing) {
        // In edit mode page 1 is disabled, so the checks for page 0 are the whole validation.
        LeavePage(0);
        return;
    }
    if (frmLocation->Name().isEmpty())
        Fail(tr("Name field is empty!"));
}
