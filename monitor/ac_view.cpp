/*
 * Shows one variable's archived values for a single local day as a list, with a delete icon on
 * each row. Records load on the first show, and again when the date changes, the limit is lifted,
 * the day steps back or a record is deleted. Each load replaces both the list and fTimes, which
 * holds one time per row. fLimit sets how many records are asked for. The "not all" note and its
 * button appear only when a load comes back exactly full. Deleting uses the stored time of the
 * clicked row, so the rows and fTimes must stay in step.
 */
#include "monitor/ac_view.h"

#include "core/rpc_calls.h"
#include "viewkit/busy.h"
#include "viewkit/message_dlg.h"
#include "viewkit/theme_icon.h"

#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStackedLayout>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmACView::TfrmACView(THVTID archiveID, THVTID variableID, qint64 startTime, QWidget* parent)
    : QDialog(parent), fArchiveID(archiveID), fVariableID(variableID)
{
    setObjectName(QStringLiteral("TfrmACView"));
    setWindowTitle(tr("View"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("Date:"), this));
    // The starting day is the local date of startTime, in seconds since the epoch.
    dtDate = new QDateEdit(QDateTime::fromSecsSinceEpoch(startTime).date(), this);
    dtDate->setObjectName(QStringLiteral("dtDate"));
    dtDate->setCalendarPopup(true);
    top->addWidget(dtDate);
    top->addStretch(1);
    layout->addLayout(top);

    auto* stack = new QStackedLayout;
    // StackAll keeps the list and the "no records" label visible together, with the label drawn
    // over an empty list.
    stack->setStackingMode(QStackedLayout::StackAll);
    lvRecords = new QTreeWidget(this);
    lvRecords->setObjectName(QStringLiteral("lvRecords"));
    lvRecords->setHeaderLabels({tr("Timestamp"), tr("Value"), QString()});
    lvRecords->setRootIsDecorated(false);
    lvRecords->header()->setStretchLastSection(false);
    lvRecords->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    lvRecords->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    lvRecords->header()->setSectionResizeMode(2, QHeaderView::Fixed);
    // Column 2 only holds the 24-pixel delete icon; its fixed width keeps the icon from being
    // squeezed by the stretched value column.
    lvRecords->header()->resizeSection(2, 24);
    pnlNoRecords = new QLabel(tr("No records available..."), this);
    pnlNoRecords->setObjectName(QStringLiteral("pnlNoRecords"));
    pnlNoRecords->setAlignment(Qt::AlignCenter);
    // Clicks on the overlaid label pass through to the list beneath it.
    pnlNoRecords->setAttribute(Qt::WA_TransparentForMouseEvents);
    pnlNoRecords->hide();
    stack->addWidget(pnlNoRecords);
    stack->addWidget(lvRecords);
    layout->addLayout(stack, 1);

    pnlNotAll = new QLabel(tr("Not all records are beeing shown..."), this);
    pnlNotAll->setObjectName(QStringLiteral("pnlNotAll"));
    pnlNotAll->setAlignment(Qt::AlignCenter);
    pnlNotAll->setFrameShape(QFrame::StyledPanel);
    pnlNotAll->hide();
    layout->addWidget(pnlNotAll);
    auto* buttons = new QHBoxLayout;
    btnLoadAll = new QPushButton(tr("Load all records..."), this);
    btnLoadAll->setObjectName(QStringLiteral("btnLoadAll"));
    btnLoadAll->setAutoDefault(false);
    btnLoadAll->hide();
    btnPreviousDay = new QPushButton(tr("Previous day"), this);
    btnPreviousDay->setObjectName(QStringLiteral("btnPreviousDay"));
    btnPreviousDay->setAutoDefault(false);
    buttons->addWidget(btnLoadAll);
    buttons->addStretch(1);
    buttons->addWidget(btnPreviousDay);
    layout->addLayout(buttons);

    connect(dtDate, &QDateEdit::dateChanged, this, GuardedSlot([this](QDate) { LoadRecords(); }));
    connect(btnLoadAll, &QPushButton::clicked, this, GuardedSlot([this](bool) { LoadAll(); }));
    connect(btnPreviousDay, &QPushButton::clicked, this, GuardedSlot([this](bool) { PreviousDay(); }));
    // Only a click in the icon column deletes; clicks on the time or value columns do nothing.
    connect(lvRecords, &QTreeWidget::itemClicked, this,
            GuardedSlot([this](QTreeWidgetItem* item, int column) {
                if (column == 2)
                    DeleteRecord(lvRecords->indexOfTopLevelItem(item));
            }));
    resize(420, 460);
}

void TfrmACView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Loading happens on the first show only, not in the constructor, so a dialog that is never
    // shown makes no archive call.
    if (fShown)
        return;
    fShown = true;
    Guarded([this] { LoadRecords(); }, this);
}

std::pair<qint64, qint64> TfrmACView::DayBounds() const
{
    const QDate day = dtDate->date();
    // Both bounds use local midnight. end is one second before the next midnight, so on an
    // ordinary day the span is 86399 seconds, and on a clock-change day it is an hour longer or
    // shorter.
    const qint64 start = QDateTime(day, QTime(0, 0)).toSecsSinceEpoch();
    const qint64 end = QDateTime(day.addDays(1), QTime(0, 0)).toSecsSinceEpoch() - 1;
    return {start, end};
}

QString TfrmACView::ValueText(const nlohmann::json& value)
{
    // Booleans become "True"/"False". Floats use the shortest locale form: 21.5 gives "21.5", or
    // "21,5" in a comma locale. Integers are printed plainly and strings are passed through.
    // Anything else, such as null, arrays or objects, gives "Invalid".
    if (value.is_boolean())
        return value.get<bool>() ? tr("True") : tr("False");
    if (value.is_number_float())
        return QLocale().toString(value.get<double>(), 'g', QLocale::FloatingPointShortest);
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return tr("Invalid");
}

void TfrmACView::LoadRecords()
{
    const auto [start, end] = DayBounds();
    nlohmann::json records;
    {
        // The busy guard is scoped to the archive call alone, not to filling the list.
        TStatusGuard busy;
        records = AC_GetLoggedValues(fArchiveID, fVariableID, start, end, fLimit);
    }
    // A reply that is not an array counts as empty, so it shows the "no records" label instead of
    // failing.
    if (!records.is_array())
        records = nlohmann::json::array();
    // With a limit of 100, exactly 100 records means more may exist, so the note and "Load all"
    // appear; 99 hides them. A limit of 0 never counts as cut.
    const bool cut = fLimit > 0 && qsizetype(records.size()) == fLimit;
    btnLoadAll->setVisible(cut);
    pnlNotAll->setVisible(cut);
    pnlNoRecords->setVisible(records.empty());
    lvRecords->clear();
    fTimes.clear();
    const QIcon remove = ThemeIcon(QStringLiteral("edit-delete"), HVTIcon(QStringLiteral("edit-delete")));
    for (const nlohmann::json& r : records) {
        // Non-object entries get neither a row nor an fTimes entry, which keeps row i matched with
        // fTimes[i].
        if (!r.is_object())
            continue;
        const qint64 time =
            r.value("TimeStamp", nlohmann::json(0)).is_number_integer() ? r["TimeStamp"].get<qint64>() : 0;
        const QDateTime at = QDateTime::fromSecsSinceEpoch(time);
        const QString when = QLocale().toString(at.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                             QLocale().toString(at.time(), QLocale::ShortFormat);
        auto* item = new QTreeWidgetItem(lvRecords, {when, ValueText(r.value("Value", nlohmann::json()))});
        item->setIcon(2, remove);
        item->setToolTip(2, tr("Delete"));
        fTimes.push_back(time);
    }
}

void TfrmACView::LoadAll()
{
    fLimit = 0;
    LoadRecords();
}

void TfrmACView::PreviousDay()
{
    fLimit = 500;
    // Moving the date loads through its change signal.
    const QSignalBlocker block(dtDate);
    // The explicit load below then runs once with the new limit.
    dtDate->setDate(dtDate->date().addDays(-1));
    LoadRecords();
}

void TfrmACView::DeleteRecord(int row)
{
    // Rows out of range, including -1 for an item not in the list, are ignored.
    if (row < 0 || row >= int(fTimes.size()))
        return;
    // No is both the default and the escape button, so only an explicit Yes deletes.
    if (MessageDlg(tr("Are you sure you want to delete this record?"), TMsgDlgType::Confirmation,
                   QMessageBox::Yes | QMessageBox::No, this, QMessageBox::No,
                   QMessageBox::No) != QMessageBox::Yes)
        return;
    const qint64 time = fTimes[size_t(row)];
    // Start and end are both the row's own time, so only that second is asked to be deleted.
    AC_DeleteVariableData(fArchiveID, fVariableID, time, time);
    LoadRecords();
}
