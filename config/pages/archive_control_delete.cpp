/*
 * Builds the "Bulk delete" dialog: two rows of date and time editors for a start and an end, with
 * OK and Cancel wired to accept and reject. After the dialog closes, StartTime and EndTime each
 * combine one row's date and time as local time and return seconds since the epoch.
 */
#include "config/pages/archive_control_delete.h"

#include <QDateEdit>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

TfrmArchiveControl_Delete::TfrmArchiveControl_Delete(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Bulk delete"));
    // Read once, so all four editors start at the same instant, and an untouched dialog gives
    // StartTime() equal to EndTime().
    const QDateTime now = QDateTime::currentDateTime();
    auto makeDate = [&] {
        auto* edit = new QDateEdit(now.date(), this);
        edit->setCalendarPopup(true);
        return edit;
    };
    auto makeTime = [&] {
        auto* edit = new QTimeEdit(now.time(), this);
        // The format shows seconds; any milliseconds the editor holds are dropped by
        // toSecsSinceEpoch.
        edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        return edit;
    };
    dtStartDate = makeDate();
    dtStartTime = makeTime();
    dtEndDate = makeDate();
    dtEndTime = makeTime();

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Start:"), this), 0, 0);
    grid->addWidget(dtStartDate, 0, 1);
    grid->addWidget(dtStartTime, 0, 2);
    grid->addWidget(new QLabel(tr("End:"), this), 1, 0);
    grid->addWidget(dtEndDate, 1, 1);
    grid->addWidget(dtEndTime, 1, 2);

    auto* box = new QDialogButtonBox(this);
    btnOK = box->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    btnCancel = box->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(box);
}

qint64 TfrmArchiveControl_Delete::StartTime() const
{
    // Qt::LocalTime reads the fields in the machine's time zone, so the same fields give different
    // unix times on machines set to different zones.
    return QDateTime(dtStartDate->date(), dtStartTime->time(), Qt::LocalTime).toSecsSinceEpoch();
}

qint64 TfrmArchiveControl_Delete::EndTime() const
{
    return QDateTime(dtEndDate->date(), dtEndTime->time(), Qt::LocalTime).toSecsSinceEpoch();
}
