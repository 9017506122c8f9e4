/*
 * A property page for an archive instance: it lists the variables the archive aggregates, with
 * their times, record counts and sizes, and runs the archive's commands on them. LoadList fetches
 * the rows as JSON into fRows, sortRows orders them and fillList rebuilds lvVariables, so list row
 * i always shows fRows[i]. The buttons reach fRows through selectedRow. Half a second after
 * construction, OpeningCheck loads the list and offers to reaggregate the rows that are due. A run
 * handles one variable at a time: startNext sends a request, and MessageSink starts the next one
 * when the archive's notice names fRunningID. The visibility of pnlProgress marks a run.
 */
#include "config/pages/archive_control.h"

#include "config/pages/archive_control_delete.h"
#include "core/hvt_soap_proxy.h"
#include "core/hvt_types.h"
#include "core/rpc_calls.h"
#include "viewkit/busy.h"
#include "viewkit/console_context.h"
#include "viewkit/main_extensions.h"
#include "viewkit/main_interface.h"
#include "viewkit/message_dlg.h"
#include "viewkit/status_colours.h"
#include "viewkit/theme_icon.h"

#include <QApplication>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Missing or non-numeric members count as 0, and floating values are truncated, so 12.9 gives 12.
qint64 number(const nlohmann::json& row, const char* member)
{
    const auto it = row.find(member);
    if (it == row.end() || !it->is_number())
        return 0;
    return it->is_number_float() ? qint64(it->get<double>()) : it->get<qint64>();
}

// Only a JSON true gives true; a missing member, a number or a string all give false.
bool flag(const nlohmann::json& row, const char* member)
{
    const auto it = row.find(member);
    return it != row.end() && it->is_boolean() && it->get<bool>();
}

THVTID variableOf(const nlohmann::json& row)
{
    return THVTID(number(row, "VariableID"));
}

// Returns null without a proxy; every caller treats null as a variable that no longer exists.
THVTVariable* mirrorVariable(THVTID id)
{
    THVTSOAPProxy* proxy = HVTProxy();
    return proxy ? proxy->GetVariable(id) : nullptr;
}

// Gives an empty name for ids the mirror does not hold and when GetLocation throws, so cells and
// sorting still work for variables that were deleted.
QString location(THVTID id)
{
    THVTSOAPProxy* proxy = HVTProxy();
    if (!proxy || !proxy->GetObject(id))
        return QString();
    try {
        return proxy->GetLocation(id);
    } catch (const std::exception&) {
        return QString();
    }
}

// Example: 1572864 bytes give "1.50 MB".
QString megabytes(qint64 bytes)
{
    return QString::asprintf("%.02f MB", double(bytes) / 1024.0 / 1024.0);
}

bool isLogMessage(int message)
{
    switch (message) {
    case KL_MESSAGE:
    case KL_SUCCESS:
    case KL_NOTIFY:
    case KL_WARNING:
    case KL_ERROR:
    case KL_CUSTOM:
        return true;
    default:
        return false;
    }
}

// The variable a log text of the archive is about ("... VariableID #12345 ..."),
// 0 when it names none.
THVTID variableNamedIn(const QString& text)
{
    // At most five digits are read, and the lookahead rejects longer numbers instead of taking
    // their first five digits, so "#123456" gives no match.
    static const QRegularExpression pattern(QStringLiteral("VariableID #(\\d{1,5})(?!\\d)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return 0;
    const uint id = match.captured(1).toUInt();
    // "#70000" matches but is above 0xFFFF, so it gives 0.
    return id <= 0xFFFF ? THVTID(id) : 0;
}

} // namespace

TfrmPArchiveControl::TfrmPArchiveControl(QWidget* owner, THVTID instanceID)
    : TPropertyPageFrame(owner, instanceID)
{
    fContent = new QWidget(this);
    lblStatistics = new QLabel(fContent);
    // Shows zero totals until the first LoadList.
    lblStatistics->setText(tr("Variables: %1, Records: %2, Size: %3").arg(0).arg(0).arg(megabytes(0)));

    lvVariables = new QTreeWidget(fContent);
    lvVariables->setColumnCount(colCount);
    lvVariables->setHeaderLabels(
        {tr("VariableID"), tr("Variable"), tr("First Value"), tr("Last Value"), tr("Records"), tr("Size")});
    lvVariables->setRootIsDecorated(false);
    lvVariables->setUniformRowHeights(true);
    lvVariables->setAllColumnsShowFocus(true);
    lvVariables->setSelectionMode(QAbstractItemView::SingleSelection);
    lvVariables->header()->setSectionsClickable(true);
    lvVariables->header()->setSortIndicatorShown(true);
    lvVariables->header()->setSortIndicator(fSortColumn, Qt::AscendingOrder);
    lvVariables->header()->setSectionResizeMode(colVariable, QHeaderView::Stretch);
    lvVariables->header()->setStretchLastSection(false);

    // The texts are marked with QT_TRANSLATE_NOOP under this class's context, so tr(text) here
    // finds their translations.
    auto button = [this](const char* text, const char* icon) {
        return new QPushButton(HVTIcon(QString::fromLatin1(icon)), tr(text), fContent);
    };
    btnTransfer = button(QT_TRANSLATE_NOOP("TfrmPArchiveControl", "Transfer Records"), "go-jump");
    btnView = button(QT_TRANSLATE_NOOP("TfrmPArchiveControl", "View"), "x-office-spreadsheet");
    btnDelete = button(QT_TRANSLATE_NOOP("TfrmPArchiveControl", "Delete"), "edit-delete");
    btnTimespanDelete = button(QT_TRANSLATE_NOOP("TfrmPArchiveControl", "Timespan Delete"), "appointment");
    btnReaggregate = button(QT_TRANSLATE_NOOP("TfrmPArchiveControl", "Reaggregate Variable"), "view-refresh");
    btnReaggregateAll = button(QT_TRANSLATE_NOOP("TfrmPArchiveControl", "Reaggregate All"), "view-refresh");
    btnCleanup = button(QT_TRANSLATE_NOOP("TfrmPArchiveControl", "Cleanup"), "edit-clear");

    pnlProgress = new QFrame(this);
    pnlProgress->setFrameShape(QFrame::StyledPanel);
    lblRemaining = new QLabel(pnlProgress);
    QFont bold = lblRemaining->font();
    bold.setBold(true);
    lblRemaining->setFont(bold);
    lblStatus = new QLabel(QStringLiteral(">"), pnlProgress);
    lblStatus->setTextFormat(Qt::PlainText);
    auto* progress = new QVBoxLayout(pnlProgress);
    progress->addWidget(lblRemaining);
    progress->addWidget(lblStatus);
    // A hidden panel means no run is in progress; Running reads exactly this.
    pnlProgress->hide();

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnTransfer, btnView, btnDelete, btnTimespanDelete, btnReaggregate})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btnReaggregateAll);
    buttons->addWidget(btnCleanup);
    auto* content = new QVBoxLayout(fContent);
    content->setContentsMargins(0, 0, 0, 0);
    content->addLayout(buttons);
    content->addWidget(lvVariables, 1);
    content->addWidget(lblStatistics);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlProgress);
    layout->addWidget(fContent, 1);

    // Wraps a member function in a slot that runs it through Guarded, so every button command gets
    // the same error handling.
    auto guarded = [this](void (TfrmPArchiveControl::*command)()) {
        return [this, command] { Guarded([&] { (this->*command)(); }, this); };
    };
    connect(btnTransfer, &QPushButton::clicked, this, guarded(&TfrmPArchiveControl::TransferSelected));
    connect(btnView, &QPushButton::clicked, this, guarded(&TfrmPArchiveControl::ViewSelected));
    connect(btnDelete, &QPushButton::clicked, this, guarded(&TfrmPArchiveControl::DeleteSelected));
    connect(btnTimespanDelete, &QPushButton::clicked, this,
            guarded(&TfrmPArchiveControl::TimespanDeleteSelected));
    connect(btnReaggregate, &QPushButton::clicked, this, guarded(&TfrmPArchiveControl::ReaggregateSelected));
    connect(btnReaggregateAll, &QPushButton::clicked, this, guarded(&TfrmPArchiveControl::ReaggregateAll));
    connect(btnCleanup, &QPushButton::clicked, this, guarded(&TfrmPArchiveControl::Cleanup));
    connect(lvVariables, &QTreeWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    connect(lvVariables, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        // The item's position is its index into fRows, because fillList builds the list in fRows
        // order.
        const int row = lvVariables->indexOfTopLevelItem(item);
        Guarded([&] { EditRow(row); }, this);
    });
    connect(lvVariables->header(), &QHeaderView::sectionClicked, this, [this](int c) { SortBy(c); });

    // The first load and the reaggregation question wait 500 ms on a single-shot timer instead of
    // running inside the constructor.
    tmrOpening = new QTimer(this);
    tmrOpening->setSingleShot(true);
    tmrOpening->setInterval(500);
    connect(tmrOpening, &QTimer::timeout, this, [this] { Guarded([this] { OpeningCheck(); }, this); });
    tmrOpening->start();
    // Nothing is selected yet, so the five row buttons start out disabled.
    updateButtons();
}

bool TfrmPArchiveControl::Running() const
{
    // isHidden reflects only the explicit hide and show, whereas isVisible is also false while the
    // page itself is off screen.
    return !pnlProgress->isHidden();
}

QString TfrmPArchiveControl::cellText(const nlohmann::json& row, int column) const
{
    const THVTID id = variableOf(row);
    const bool exists = mirrorVariable(id) != nullptr;
    auto time = [&](const char* member) {
        const qint64 t = number(row, member);
        // A zero time reads "Never" for an existing variable and "Unknown" for one the mirror no
        // longer holds. Records and size likewise read "Unknown" for missing variables.
        if (t == 0)
            return exists ? tr("Never") : tr("Unknown");
        return QLocale().toString(QDateTime::fromSecsSinceEpoch(t), QLocale::ShortFormat);
    };
    switch (column) {
    case colVariableID:
        return QString::number(id);
    case colVariable:
        return location(id);
    case colFirstValue:
        return time("FirstTime");
    case colLastValue:
        return time("LastTime");
    case colRecords:
        return exists ? QString::number(number(row, "RecordCount")) : tr("Unknown");
    case colSize:
        return exists ? megabytes(number(row, "RecordSize")) : tr("Unknown");
    default:
        return QString();
    }
}

void TfrmPArchiveControl::LoadList()
{
    // The scroll position is kept across the reload so the view does not jump back to the top.
    const int scroll = lvVariables->verticalScrollBar()->value();
    fRows.clear();
    lvVariables->clear();
    nlohmann::json list;
    {
        TStatusGuard busy;
        list = AC_GetAggregationVariables(fInstanceID, true);
    }
    qint64 records = 0, size = 0;
    // A reply that is not an array gives an empty list. Entries that are not objects are skipped
    // and left out of the totals.
    for (const nlohmann::json& row : list.is_array() ? list : nlohmann::json::array()) {
        if (!row.is_object())
            continue;
        records += number(row, "RecordCount");
        size += number(row, "RecordSize");
        fRows.push_back(row);
    }
    lblStatistics->setText(
        tr("Variables: %1, Records: %2, Size: %3").arg(fRows.size()).arg(records).arg(megabytes(size)));
    sortRows();
    fillList();
    lvVariables->verticalScrollBar()->setValue(scroll);
}

void TfrmPArchiveControl::sortRows()
{
    const int column = fSortColumn;
    // stable_sort keeps the previous order among equal keys. Descending order flips the comparison
    // instead of reversing the list, and the default branch sorts by VariableID.
    std::stable_sort(fRows.begin(), fRows.end(), [&](const nlohmann::json& a, const nlohmann::json& b) {
        int order = 0;
        auto compare = [](qint64 x, qint64 y) { return x < y ? -1 : x > y ? 1 : 0; };
        switch (column) {
        case colVariable:
            order = location(variableOf(a)).compare(location(variableOf(b)), Qt::CaseInsensitive);
            break;
        case colFirstValue:
            order = compare(number(a, "FirstTime"), number(b, "FirstTime"));
            break;
        case colLastValue:
            order = compare(number(a, "LastTime"), number(b, "LastTime"));
            break;
        case colRecords:
            order = compare(number(a, "RecordCount"), number(b, "RecordCount"));
            break;
        case colSize:
            order = compare(number(a, "RecordSize"), number(b, "RecordSize"));
            break;
        default:
            order = compare(variableOf(a), variableOf(b));
            break;
        }
        // When descending, a comes first only when order > 0. For example, a RecordCount of 10
        // then comes before 3.
        return fSortAscending ? order < 0 : order > 0;
    });
}

void TfrmPArchiveControl::SortBy(int column)
{
    // Clicking the sorted column flips its direction; clicking another column starts in ascending
    // order.
    if (column == fSortColumn)
        fSortAscending = !fSortAscending;
    else {
        fSortColumn = column;
        fSortAscending = true;
    }
    lvVariables->header()->setSortIndicator(fSortColumn,
                                            fSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    // The selected variable is remembered by its id because fillList clears the tree; it is
    // selected again at its new position.
    const THVTID selected = selectedRow() >= 0 ? variableOf(fRows[size_t(selectedRow())]) : 0;
    sortRows();
    fillList();
    for (size_t i = 0; i < fRows.size(); ++i)
        if (selected != 0 && variableOf(fRows[i]) == selected)
            lvVariables->setCurrentItem(lvVariables->topLevelItem(int(i)));
}

void TfrmPArchiveControl::fillList()
{
    lvVariables->clear();
    for (const nlohmann::json& row : fRows) {
        auto* item = new QTreeWidgetItem(lvVariables);
        for (int c = 0; c < colCount; ++c)
            item->setText(c, cellText(row, c));
        for (int c : {colVariableID, colRecords, colSize})
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        QColor background = lvVariables->palette().color(QPalette::Base);
        // Inactive aggregation gets the neutral tint, active aggregation with no records gets the
        // good tint, and all other rows keep the base colour. The text colour follows the tint so
        // the text stays readable.
        if (!flag(row, "AggregationActive"))
            background = StatusBackground(TStatusTone::Neutral);
        else if (number(row, "RecordCount") == 0)
            background = StatusBackground(TStatusTone::Good);
        for (int c = 0; c < colCount; ++c) {
            item->setBackground(c, background);
            item->setForeground(c, TextOnTint(background));
        }
    }
    // Clearing the tree drops the selection, so the row buttons are updated here.
    updateButtons();
}

int TfrmPArchiveControl::selectedRow() const
{
    const QList<QTreeWidgetItem*> selected = lvVariables->selectedItems();
    return selected.isEmpty() ? -1 : lvVariables->indexOfTopLevelItem(selected.first());
}

void TfrmPArchiveControl::updateButtons()
{
    const bool selected = selectedRow() >= 0;
    for (QPushButton* b : {btnTransfer, btnView, btnDelete, btnTimespanDelete, btnReaggregate})
        b->setEnabled(selected);
}

bool TfrmPArchiveControl::isDue(const nlohmann::json& row) const
{
    // A row is due when aggregation is active, it is not marked valid, its variable is still in
    // the mirror, and that variable is not a string.
    if (!flag(row, "AggregationActive") || flag(row, "IsValid"))
        return false;
    const THVTVariable* variable = mirrorVariable(variableOf(row));
    return variable && variable->VariableValue.ValueType != vtString;
}

int TfrmPArchiveControl::dueCount() const
{
    return int(
        std::count_if(fRows.begin(), fRows.end(), [this](const nlohmann::json& r) { return isDue(r); }));
}

void TfrmPArchiveControl::setStatus(const QString& text, bool error)
{
    lblStatus->setText(QStringLiteral("> ") + text);
    // Errors use the error colour; other text drops its style sheet through FollowPalette.
    if (error)
        SetStatusTextColour(lblStatus, TStatusTone::Error);
    else
        FollowPalette(lblStatus, [this] { lblStatus->setStyleSheet(QString()); });
}

void TfrmPArchiveControl::setRunning(bool running)
{
    // During a run the whole list and every button are disabled, and Reaggregate All is disabled
    // as well.
    pnlProgress->setVisible(running);
    btnReaggregateAll->setEnabled(!running);
    fContent->setEnabled(!running);
}

bool TfrmPArchiveControl::startNext()
{
    // The next variable is the first due row in the current display order.
    const auto next =
        std::find_if(fRows.begin(), fRows.end(), [this](const nlohmann::json& r) { return isDue(r); });
    if (next == fRows.end())
        return false;
    const THVTID id = variableOf(*next);
    // The count includes the variable being started, so three due rows show "3 left".
    lblRemaining->setText(tr("Reaggregating variables.... %1 left").arg(dueCount()));
    setStatus(tr("Reaggregation for VariableID #%1 is starting!").arg(id), false);
    // fRunningID is set before the request so that MessageSink recognises a notice that arrives
    // for it.
    fRunningID = id;
    AC_ReAggregateVariable(fInstanceID, id);
    return true;
}

void TfrmPArchiveControl::finishRun()
{
    fRunningID = 0;
    setRunning(false);
    MessageDlg(tr("Reaggregation was successful!"), TMsgDlgType::Information, QMessageBox::Ok, this);
    // The list is reloaded so that the archive's own values replace the IsValid flags set locally
    // during the run.
    LoadList();
}

void TfrmPArchiveControl::MessageSink(const THVTMessage& msg)
{
    TPropertyPageFrame::MessageSink(msg);
    // Only log messages from this archive count, and only while the progress panel is shown,
    // either for a run or during Cleanup.
    if (!Running() || msg.SenderID != fInstanceID || !isLogMessage(msg.Message))
        return;
    // The status text is the second element of the message data; KL_ERROR shows it in the error
    // colour.
    const QString text = msg.Data.size() > 1 ? msg.Data.at(1).toString() : QString();
    setStatus(text, msg.Message == KL_ERROR);
    // Only the notice about the variable being re-aggregated moves the run
    // on; the archive's notices about anything else (a cleanup, another
    // client's run) must not start the next variable early.
    if (msg.Message != KL_NOTIFY || fRunningID == 0 || variableNamedIn(text) != fRunningID)
        return;
    // Marking the finished variable as valid keeps startNext from picking it again.
    for (nlohmann::json& row : fRows)
        if (variableOf(row) == fRunningID)
            row["IsValid"] = true;
    bool started = false;
    try {
        started = startNext();
    } catch (...) {
        // Nothing is running any more: give the page back before the error shows.
        fRunningID = 0;
        setRunning(false);
        throw;
    }
    // With nothing left to start, finishRun ends the run and reloads the list.
    if (!started)
        finishRun();
}

void TfrmPArchiveControl::OpeningCheck()
{
    // The question is asked only after a successful load, and only when at least one row is due.
    try {
        LoadList();
    } catch (const std::exception&) {
        return; // an archive that cannot be read yet: an empty list, no question
    }
    const int due = dueCount();
    if (due == 0)
        return;
    // %n selects the plural form that fits the count.
    if (MessageDlg(tr("You have %n variables that need reaggregation. Do you want do reaggregate now?",
                      nullptr, due),
                   TMsgDlgType::Confirmation, QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes)
        return;
    // The panel is shown before the first request so that its labels display the first status.
    setRunning(true);
    try {
        if (!startNext())
            setRunning(false);
    } catch (...) {
        fRunningID = 0;
        setRunning(false);
        throw;
    }
}

void TfrmPArchiveControl::ReaggregateAll()
{
    if (MessageDlg(
            tr("Do you really want to reaggregate all variables?\r\nThis may take a considerable amount "
               "of time."),
            TMsgDlgType::Confirmation, QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes)
        return;
    // Clearing IsValid on every row makes every active, existing, non-string variable due;
    // fillList then shows the reset.
    for (nlohmann::json& row : fRows)
        row["IsValid"] = false;
    fillList();
    // The panel appears only when a first variable was actually started.
    if (startNext())
        setRunning(true);
}

void TfrmPArchiveControl::ReaggregateSelected()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // This is a single request with no progress tracking: the row's IsValid is not changed and the
    // list is not reloaded.
    AC_ReAggregateVariable(fInstanceID, variableOf(fRows[size_t(row)]));
    MessageDlg(tr("Reaggregation started..."), TMsgDlgType::Information, QMessageBox::Ok, this);
}

void TfrmPArchiveControl::DeleteSelected()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // No is both the default and the escape answer.
    if (MessageDlg(tr("Do you really want to delete the selected variable from logging?"),
                   TMsgDlgType::Confirmation, QMessageBox::Yes | QMessageBox::No, this, QMessageBox::No,
                   QMessageBox::No) != QMessageBox::Yes)
        return;
    // The 0, 0 span is the same one Cleanup passes when it removes all of a variable's records.
    AC_DeleteVariableData(fInstanceID, variableOf(fRows[size_t(row)]), 0, 0);
    LoadList();
}

void TfrmPArchiveControl::TimespanDeleteSelected()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    const THVTID id = variableOf(fRows[size_t(row)]);
    TfrmArchiveControl_Delete dialog(this);
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    // The span comes from the dialog's StartTime and EndTime; the list is not reloaded afterwards.
    AC_DeleteVariableData(fInstanceID, id, dialog.StartTime(), dialog.EndTime());
    MessageDlg(tr("The data has been deleted!"), TMsgDlgType::Information, QMessageBox::Ok, this);
}

void TfrmPArchiveControl::TransferSelected()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    const THVTID oldID = variableOf(fRows[size_t(row)]);
    MessageDlg(
        tr("Please select a new variable to which the old data will be moved. The new variable must not "
           "beeing logged!"),
        TMsgDlgType::Information, QMessageBox::Ok, this);
    // If the old variable is not in the mirror, any type up to vtArray may be picked; otherwise
    // only the old variable's type is offered.
    TVarTypes types = TVarTypes::all(int(vtArray) + 1);
    if (const THVTVariable* variable = mirrorVariable(oldID))
        types = TVarTypes{variable->VariableValue.ValueType};
    IMainInterface* main = MainInterface();
    THVTID picked = 0;
    // Without a main interface, or when the selection is cancelled, nothing is moved.
    if (!main || !main->CreateSelectTree(TObjectTypes{otVariable}, types, picked))
        return;
    AC_ChangeVariableID(fInstanceID, oldID, picked);
    MessageDlg(tr("The data has been moved to the new VariableID!"), TMsgDlgType::Information,
               QMessageBox::Ok, this);
    LoadList();
}

void TfrmPArchiveControl::ViewSelected()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    const nlohmann::json& r = fRows[size_t(row)];
    const qint64 last = number(r, "LastTime");
    // LoggedValuesView may be empty, and in that case a notice is shown instead of the view.
    const auto& view = TMainExtensions::instance().LoggedValuesView;
    if (!view) {
        MessageDlg(tr("The logged values view is not available in this build."), TMsgDlgType::Information,
                   QMessageBox::Ok, this);
        return;
    }
    // The view opens at the last logged time, or at the current time when nothing has been logged.
    view(this, fInstanceID, variableOf(r), last != 0 ? last : QDateTime::currentSecsSinceEpoch());
    LoadList();
}

void TfrmPArchiveControl::EditRow(int row)
{
    // The row comes from a double-click index, so -1 or an out-of-range value is ignored.
    if (row < 0 || row >= int(fRows.size()))
        return;
    const THVTID id = variableOf(fRows[size_t(row)]);
    if (!mirrorVariable(id)) {
        MessageDlg(tr("You cannot edit a non existant variable!"), TMsgDlgType::Information, QMessageBox::Ok,
                   this);
        return;
    }
    if (IMainInterface* main = MainInterface())
        main->CreateEditVariableView(id);
    // Reloads the list after the edit view returns.
    LoadList();
}

void TfrmPArchiveControl::Cleanup()
{
    if (MessageDlg(tr("Cleanup will delete all records for non existing variables!\r\nContinue?"),
                   TMsgDlgType::Confirmation, QMessageBox::Yes | QMessageBox::No, this, QMessageBox::No,
                   QMessageBox::No) != QMessageBox::Yes)
        return;
    lblRemaining->setText(tr("Cleaning up archive...."));
    setStatus(QString(), false);
    pnlProgress->show();
    btnCleanup->setEnabled(false);
    fContent->setEnabled(false);
    // TRestore's destructor hides the panel and enables the page again however the block is left,
    // including when AC_DeleteVariableData throws.
    struct TRestore
    {
        TfrmPArchiveControl* page;
        ~TRestore()
        {
            page->pnlProgress->hide();
            page->btnCleanup->setEnabled(true);
            page->fContent->setEnabled(true);
        }
    };
    {
        TRestore restore{this};
        // The loop runs over a copy so that fRows can be replaced during processEvents without
        // disturbing the iteration.
        const std::vector<nlohmann::json> rows = fRows;
        for (const nlohmann::json& row : rows) {
            const THVTID id = variableOf(row);
            if (mirrorVariable(id))
                continue;
            setStatus(tr("Removing data for VariableID #%1...").arg(id), false);
            // Events other than user input are handled between requests. This lets the status
            // label repaint and lets archive log messages reach MessageSink, which updates the
            // status because the panel is shown.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            AC_DeleteVariableData(fInstanceID, id, 0, 0);
        }
    }
    // Reached only after the whole loop completes, since an exception leaves the method before
    // this line.
    MessageDlg(tr("Cleanup was successful!"), TMsgDlgType::Information, QMessageBox::Ok, this);
    LoadList();
}
