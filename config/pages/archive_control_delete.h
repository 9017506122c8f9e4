// TfrmArchiveControl_Delete: the "Bulk delete" dialog of the archive control
// page: a start and an end, each a date and a time of day, preset to now.
#pragma once

#include <QDialog>

class QDateEdit;
class QPushButton;
class QTimeEdit;

class TfrmArchiveControl_Delete : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmArchiveControl_Delete(QWidget* parent = nullptr);

    // The chosen local times as unix times.
    qint64 StartTime() const;
    qint64 EndTime() const;

    QDateEdit* dtStartDate;
    QTimeEdit* dtStartTime;
    QDateEdit* dtEndDate;
    QTimeEdit* dtEndTime;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};
