/*
 * Shows one instance's debug messages. OpenObject enables debugging on the server for
 * kDebugSeconds and starts a timer that renews it every kRenewMs, and the destructor disables it
 * again if it was enabled. MessageSink turns each KL_DEBUG message from that instance into a row
 * of the row model, which a filter proxy feeds to the tree view; copying maps the selection back
 * through the proxy to model rows. A failed renewal stops the timer and shows the error in a strip
 * above the list.
 */
#include "monitor/view_debug_instance.h"

#include "core/rpc_calls.h"
#include "monitor/debug_rows.h"
#include "viewkit/message_dlg.h"
#include "viewkit/status_colours.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QStringEncoder>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

TfrmViewDebugInstance::TfrmViewDebugInstance(QWidget* parent, int maxRows) : QWidget(parent)
{
    setWindowTitle(tr("Debug Instance"));
    fModel = new TDebugRowModel(maxRows, this);
    fFilter = new TDebugFilter(this);
    fFilter->setSourceModel(fModel);

    tbMain = new QToolBar(this);
    tbMain->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actClear = tbMain->addAction(tr("Clear"));
    actSaveAs = tbMain->addAction(tr("Save As"));
    actAutoScroll = tbMain->addAction(tr("AutoScroll"));
    actAutoScroll->setCheckable(true);
    actQuickFilter = tbMain->addAction(tr("Quick Filter"));
    actQuickFilter->setCheckable(true);
    edQuickFilter = new QLineEdit(tbMain);
    edQuickFilter->setMaximumWidth(240);
    edQuickFilter->setClearButtonEnabled(true);
    tbMain->addWidget(edQuickFilter);
    connect(actClear, &QAction::triggered, fModel, &TDebugRowModel::Clear);
    // SaveToFile throws when the file cannot be written, so the call runs under Guarded instead of
    // letting the exception leave the signal handler.
    connect(actSaveAs, &QAction::triggered, this, [this] { Guarded([this] { SaveAs(); }, this); });
    connect(actQuickFilter, &QAction::triggered, this, [this] { applyQuickFilter(); });
    // Typing checks the Quick Filter action when the text is non-empty and unchecks it when the
    // text is cleared; toggling the action by hand re-applies the filter with the same text.
    connect(edQuickFilter, &QLineEdit::textChanged, this, [this](const QString& text) {
        actQuickFilter->setChecked(!text.isEmpty());
        applyQuickFilter();
    });

    lblError = new QLabel(this);
    SetStatusTextColour(lblError, TStatusTone::Error, QStringLiteral("padding: 4px;"));
    lblError->setWordWrap(true);
    lblError->hide();

    vtRows = new QTreeView(this);
    vtRows->setModel(fFilter);
    vtRows->setRootIsDecorated(false);
    vtRows->setUniformRowHeights(true);
    vtRows->setSelectionMode(QAbstractItemView::ExtendedSelection);
    vtRows->setContextMenuPolicy(Qt::CustomContextMenu);
    vtRows->header()->setStretchLastSection(false);
    vtRows->header()->setSectionResizeMode(TDebugRowModel::colData, QHeaderView::Stretch);
    vtRows->setColumnWidth(TDebugRowModel::colTime, 90);
    vtRows->setColumnWidth(TDebugRowModel::colMessage, 140);
    vtRows->setColumnWidth(TDebugRowModel::colLength, 60);
    connect(vtRows, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = vtRows->indexAt(pos);
        if (!index.isValid())
            return;
        // Right-clicking a row outside the selection makes that row the only selected one, so the
        // copy acts on it; inside a multi-row selection the selection stays and the copy takes the
        // topmost selected row.
        if (!vtRows->selectionModel()->isRowSelected(index.row(), QModelIndex()))
            vtRows->selectionModel()->select(index,
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QMenu menu(this);
        menu.addAction(tr("Copy to clipboard (Text)"), this, [this] { CopyFirstSelected(false); });
        menu.addAction(tr("Copy to clipboard (HEX)"), this, [this] { CopyFirstSelected(true); });
        menu.exec(vtRows->viewport()->mapToGlobal(pos));
    });
    // The signal comes from the proxy, so only inserted rows that pass the filter scroll the list;
    // last is the final inserted proxy row.
    connect(fFilter, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int, int last) {
        if (actAutoScroll->isChecked())
            vtRows->scrollTo(fFilter->index(last, 0));
    });

    cbHexView = new QCheckBox(tr("HEX View"), this);
    // Partially checked is the starting state; each state is passed to SetHexMode as it is, and
    // the model decides what each one shows.
    cbHexView->setTristate(true);
    cbHexView->setCheckState(Qt::PartiallyChecked);
    connect(cbHexView, &QCheckBox::stateChanged, this,
            [this](int state) { fModel->SetHexMode(Qt::CheckState(state)); });

    tmrRenew = new QTimer(this);
    tmrRenew->setInterval(kRenewMs);
    connect(tmrRenew, &QTimer::timeout, this, &TfrmViewDebugInstance::Renew);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbMain);
    layout->addWidget(lblError);
    layout->addWidget(vtRows, 1);
    layout->addWidget(cbHexView);
}

TfrmViewDebugInstance::~TfrmViewDebugInstance()
{
    // Disables debugging only if OpenObject got as far as enabling it; errors are swallowed
    // because a destructor must not throw.
    if (!fEnabled)
        return;
    try {
        HVT_DisableDebug(fInstanceID);
    } catch (...) {
        // The instance may be gone or the connection down: nothing to undo.
    }
}

void TfrmViewDebugInstance::OpenObject(THVTID ID)
{
    fInstanceID = ID;
    // fEnabled is set only after this call returns, so a failed enable leaves it false and the
    // destructor makes no disable call. The renewal interval of 600000 ms (10 minutes) is shorter
    // than the enabled span of 900 s (15 minutes), so each renewal arrives before the previous
    // span runs out.
    HVT_EnableDebug(ID, kDebugSeconds);
    fEnabled = true;
    tmrRenew->start();
}

void TfrmViewDebugInstance::Renew()
{
    // On failure the timer stops, so the error stays shown and no further renewals are attempted.
    try {
        HVT_EnableDebug(fInstanceID, kDebugSeconds);
    } catch (const std::exception& e) {
        lblError->setText(QString::fromUtf8(e.what()));
        lblError->show();
        tmrRenew->stop();
    }
}

void TfrmViewDebugInstance::MessageSink(const THVTMessage& Msg)
{
    // Messages from other senders are dropped. Data holds label, base64 data, hint and time in
    // epoch seconds; value() yields an empty QVariant for a missing entry, so a short list gives
    // empty or zero fields instead of an out-of-range read.
    if (Msg.SenderID != fInstanceID)
        return;
    if (Msg.Message == KL_DEBUG) {
        TDebugRow row;
        row.Label = Msg.Data.value(0).toString();
        row.Data = QByteArray::fromBase64(Msg.Data.value(1).toString().toLatin1());
        row.Hint = Msg.Data.value(2).toInt();
        row.Time = Msg.Data.value(3).toLongLong();
        fModel->Append(std::move(row));
    }
    // OM_UNREGISTER: the main window closes object views of deleted objects.
}

void TfrmViewDebugInstance::applyQuickFilter()
{
    Guarded([this] { fFilter->SetQuickFilter(actQuickFilter->isChecked(), edQuickFilter->text()); }, this);
}

void TfrmViewDebugInstance::CopyFirstSelected(bool hex)
{
    // The order of selectedRows need not follow the view, so the loop picks the lowest proxy row,
    // and mapToSource turns it into the model row.
    const QModelIndexList rows = vtRows->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    QModelIndex first = rows.front();
    for (const QModelIndex& i : rows)
        if (i.row() < first.row())
            first = i;
    const TDebugRow& row = fModel->Row(fFilter->mapToSource(first).row());
    QApplication::clipboard()->setText(hex ? DebugHexForm(row.Data) : DebugTextForm(row.Data));
}

void TfrmViewDebugInstance::SaveAs()
{
    QString fileName = QStringLiteral("dump.txt");
    // A false result leaves nothing written; the dialog starts with dump.txt as the name.
    if (!SaveFileQuery(tr("Save debug dump"), QString(), fileName, this))
        return;
    SaveToFile(fileName);
}

void TfrmViewDebugInstance::SaveToFile(const QString& fileName) const
{
    // Writes every model row, including rows the quick filter hides, as two lines with the same
    // head: a TXT line and a HEX line. The label is right-justified to 20 characters, so "abc"
    // gets 17 leading blanks; a longer label is kept whole and widens its line.
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(tr("Cannot write %1: %2").arg(fileName, file.errorString()).toStdString());
    const QLocale locale;
    QString text;
    for (int i = 0; i < fModel->rowCount(); ++i) {
        const TDebugRow& row = fModel->Row(i);
        const QDateTime at = QDateTime::fromSecsSinceEpoch(row.Time);
        // Whole seconds: the milliseconds are always 0.
        const QString head = locale.toString(at.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                             at.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(".0 | ") +
                             row.Label.rightJustified(20, QLatin1Char(' ')) + QStringLiteral(" | ");
        text += QStringLiteral("TXT: ") + head + DebugTextForm(row.Data) + QStringLiteral("\r\n");
        text += QStringLiteral("HEX: ") + head + DebugHexForm(row.Data) + QStringLiteral("\r\n");
    }
    // The system's 8-bit code page: bytes 128..255 stay single bytes.
    file.write(text.toLatin1());
}

QWidget* CreateDebugInstanceView(THVTID instanceID)
{
    // If opening fails, the view is deleted later through the event loop and the exception goes on
    // to the caller; fEnabled is still false then, so the destructor makes no disable call.
    auto* view = new TfrmViewDebugInstance;
    try {
        view->OpenObject(instanceID);
    } catch (...) {
        view->deleteLater();
        throw;
    }
    return view;
}
