// The cyclic page of the event wizard: date and time patterns.
#include "dialogs/add_event.h"

#include "dialogs/add_event_p.h"
#include "viewkit/message_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace hvt::event_wizard;

// ---- cyclic page --------------------------------------------------------------

QWidget* TfrmAddEvent::buildCyclicPage()
{
    // Builds the cyclic page from two group boxes, each a column of radio buttons beside a stacked
    // widget. The radio at index i and stack page i stand for the same enum value, because
    // updateCyclicInputs shows the page whose index is the checked type. Adding, removing or
    // reordering a radio needs the matching stack page moved too.
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    const QDate today = QDate::currentDate();

    // Makes a spin box that starts at its minimum, so a new event shows every interval as 1 and
    // the year day as 1.
    auto spin = [](QWidget* parent, int min, int max, const char* name) {
        auto* s = new QSpinBox(parent);
        s->setRange(min, max);
        s->setValue(min);
        s->setObjectName(QLatin1String(name));
        return s;
    };
    // Lays widgets out left to right with a trailing stretch and reparents each one into the new
    // row, so the parentless labels passed in are owned by the row and deleted with it.
    auto row = [](QWidget* parent, std::initializer_list<QWidget*> widgets) {
        auto* w = new QWidget(parent);
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        for (QWidget* x : widgets) {
            x->setParent(w);
            l->addWidget(x);
        }
        l->addStretch(1);
        return w;
    };

    // Date pattern
    auto* dateBox = new QGroupBox(tr("Date pattern"), page);
    auto* dateLayout = new QHBoxLayout(dateBox);
    auto* dateRadios = new QVBoxLayout;
    const char* dateNames[] = {"rbDateNone",   "rbDateOnce",    "rbDateDaily",
                               "rbDateWeekly", "rbDateMonthly", "rbDateYearly"};
    const QString dateTexts[] = {tr("None"),   tr("Once"),    tr("Daily"),
                                 tr("Weekly"), tr("Monthly"), tr("Yearly")};
    for (int i = 0; i < 6; ++i) {
        auto* rb = new QRadioButton(dateTexts[i], dateBox);
        rb->setObjectName(QLatin1String(dateNames[i]));
        rbDate << rb;
        dateRadios->addWidget(rb);
        // Every toggle, from the button turning on and from the one turning off, calls
        // updateCyclicInputs. It only reads which button is checked, so the second call changes
        // nothing.
        connect(rb, &QRadioButton::toggled, this, [this] { updateCyclicInputs(); });
    }
    dateRadios->addStretch(1);
    dateLayout->addLayout(dateRadios);
    auto* dateInputs = new QVBoxLayout;
    // Pages are added in radio order: None, Once, Daily, Weekly, Monthly, Yearly. Page 0 belongs
    // to None and holds only a label.
    pcDate = new QStackedWidget(dateBox);
    pcDate->addWidget(new QLabel(tr("Do dot check Date"), pcDate));
    deOnce = new QDateEdit(today, pcDate);
    deOnce->setObjectName(QStringLiteral("deOnce"));
    deOnce->setCalendarPopup(true);
    pcDate->addWidget(row(pcDate, {new QLabel(tr("Date:")), deOnce}));
    seDays = spin(pcDate, 1, 10000, "seDays");
    pcDate->addWidget(row(pcDate, {new QLabel(tr("Every")), seDays, new QLabel(tr("day(s)"))}));
    seWeeks = spin(pcDate, 1, 500, "seWeeks");
    auto* weekly = new QWidget(pcDate);
    auto* weeklyLayout = new QVBoxLayout(weekly);
    weeklyLayout->setContentsMargins(0, 0, 0, 0);
    weeklyLayout->addWidget(row(weekly, {new QLabel(tr("Every")), seWeeks, new QLabel(tr("week(s) on"))}));
    const QString dayNames[] = {tr("Monday"), tr("Tuesday"),  tr("Wednesday"), tr("Thursday"),
                                tr("Friday"), tr("Saturday"), tr("Sunday")};
    auto* days = new QGridLayout;
    // Checkbox i stands for bit i of the weekday mask, Monday bit 0 through Sunday bit 6. The grid
    // puts Monday to Thursday in the first row and Friday to Sunday in the second, using i / 4 and
    // i % 4.
    for (int i = 0; i < 7; ++i) {
        auto* c = new QCheckBox(dayNames[i], weekly);
        c->setObjectName(QStringLiteral("chkWeekday%1").arg(i));
        chkWeekdays << c;
        days->addWidget(c, i / 4, i % 4);
    }
    weeklyLayout->addLayout(days);
    pcDate->addWidget(weekly);
    cbMonthOrdinal = new QComboBox(pcDate);
    cbMonthOrdinal->setObjectName(QStringLiteral("cbMonthOrdinal"));
    cbMonthWeekday = new QComboBox(pcDate);
    cbMonthWeekday->setObjectName(QStringLiteral("cbMonthWeekday"));
    // Index 0 is "Day" and indices 1 to 7 are Monday to Sunday. GetCyclicDateDay and
    // SetCyclicDateDay rely on this offset of one.
    cbMonthWeekday->addItem(tr("Day"));
    for (const QString& d : dayNames)
        cbMonthWeekday->addItem(d);
    seMonths = spin(pcDate, 1, 120, "seMonths");
    pcDate->addWidget(row(pcDate, {new QLabel(tr("On the")), cbMonthOrdinal, cbMonthWeekday,
                                   new QLabel(tr("every")), seMonths, new QLabel(tr("month(s)"))}));
    // Fills the ordinal list for the initial "Day" choice (1 to 31 and "last"). The connection
    // below keeps it in step with every later weekday change.
    rebuildMonthOrdinals();
    connect(cbMonthWeekday, &QComboBox::currentIndexChanged, this, [this] { rebuildMonthOrdinals(); });
    // The year day allows 1 to 31 whatever month is chosen in cbYearMonth.
    seYearDay = spin(pcDate, 1, 31, "seYearDay");
    cbYearMonth = new QComboBox(pcDate);
    cbYearMonth->setObjectName(QStringLiteral("cbYearMonth"));
    cbYearMonth->addItems({tr("January"), tr("February"), tr("March"), tr("April"), tr("May"), tr("June"),
                           tr("July"), tr("August"), tr("September"), tr("October"), tr("November"),
                           tr("December")});
    pcDate->addWidget(row(pcDate, {new QLabel(tr("On")), seYearDay, cbYearMonth}));
    dateInputs->addWidget(pcDate);

    // The From/To period is shown only for the repeating date types.
    pnlDatePeriod = new QWidget(dateBox);
    auto* dp = new QFormLayout(pnlDatePeriod);
    dp->setContentsMargins(0, 0, 0, 0);
    deFrom = new QDateEdit(today, pnlDatePeriod);
    deFrom->setObjectName(QStringLiteral("deFrom"));
    deFrom->setCalendarPopup(true);
    deTo = new QDateEdit(today, pnlDatePeriod);
    deTo->setObjectName(QStringLiteral("deTo"));
    deTo->setCalendarPopup(true);
    chkDateNoEnd = new QCheckBox(tr("Do not end"), pnlDatePeriod);
    chkDateNoEnd->setObjectName(QStringLiteral("chkDateNoEnd"));
    dp->addRow(tr("From"), deFrom);
    dp->addRow(tr("To"), row(pnlDatePeriod, {deTo, chkDateNoEnd}));
    // Checking "Do not end" disables deTo and parks it at kNoEndDate. Unchecking enables it again
    // at today's date, which SetCyclicDateTo then overwrites with the loaded date.
    connect(chkDateNoEnd, &QCheckBox::toggled, this, [this](bool noEnd) {
        deTo->setEnabled(!noEnd);
        deTo->setDate(noEnd ? kNoEndDate : QDate::currentDate());
    });
    // Changing the box from its default unchecked state fires the slot above, so a new event
    // starts with no end date and deTo disabled at kNoEndDate.
    chkDateNoEnd->setChecked(true);
    dateInputs->addWidget(pnlDatePeriod);
    dateInputs->addStretch(1);
    dateLayout->addLayout(dateInputs, 1);
    layout->addWidget(dateBox);

    // Time pattern
    auto* timeBox = new QGroupBox(tr("Time pattern"), page);
    auto* timeLayout = new QHBoxLayout(timeBox);
    auto* timeRadios = new QVBoxLayout;
    const char* timeNames[] = {"rbTimeOnce", "rbTimeSecond", "rbTimeMinute", "rbTimeHour"};
    const QString timeTexts[] = {tr("Once"), tr("Every second"), tr("Every minute"), tr("Hourly")};
    for (int i = 0; i < 4; ++i) {
        auto* rb = new QRadioButton(timeTexts[i], timeBox);
        rb->setObjectName(QLatin1String(timeNames[i]));
        rbTime << rb;
        timeRadios->addWidget(rb);
        connect(rb, &QRadioButton::toggled, this, [this] { updateCyclicInputs(); });
    }
    timeRadios->addStretch(1);
    timeLayout->addLayout(timeRadios);
    auto* timeInputs = new QVBoxLayout;
    pcTime = new QStackedWidget(timeBox);
    teOnce = new QTimeEdit(QTime(0, 0, 0), pcTime);
    teOnce->setObjectName(QStringLiteral("teOnce"));
    teOnce->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    pcTime->addWidget(row(pcTime, {new QLabel(tr("Time:")), teOnce}));
    // The every-N inputs reach one day at most: 86400 seconds, 1440 minutes or 24 hours.
    seSeconds = spin(pcTime, 1, 86400, "seSeconds");
    pcTime->addWidget(row(pcTime, {new QLabel(tr("Every")), seSeconds, new QLabel(tr("seconds"))}));
    seMinutes = spin(pcTime, 1, 1440, "seMinutes");
    pcTime->addWidget(row(pcTime, {new QLabel(tr("Every")), seMinutes, new QLabel(tr("minutes"))}));
    seHours = spin(pcTime, 1, 24, "seHours");
    pcTime->addWidget(row(pcTime, {new QLabel(tr("Every")), seHours, new QLabel(tr("hours"))}));
    timeInputs->addWidget(pcTime);
    pnlTimePeriod = new QWidget(timeBox);
    auto* tp = new QFormLayout(pnlTimePeriod);
    tp->setContentsMargins(0, 0, 0, 0);
    teFrom = new QTimeEdit(QTime(0, 0, 0), pnlTimePeriod);
    teFrom->setObjectName(QStringLiteral("teFrom"));
    teFrom->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    teTo = new QTimeEdit(QTime(0, 0, 0), pnlTimePeriod);
    teTo->setObjectName(QStringLiteral("teTo"));
    teTo->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    chkTimeNoEnd = new QCheckBox(tr("Do not end"), pnlTimePeriod);
    chkTimeNoEnd->setObjectName(QStringLiteral("chkTimeNoEnd"));
    tp->addRow(tr("From"), teFrom);
    tp->addRow(tr("To"), row(pnlTimePeriod, {teTo, chkTimeNoEnd}));
    // Unlike the date side, this slot only disables teTo and leaves its time as it was.
    connect(chkTimeNoEnd, &QCheckBox::toggled, this, [this](bool noEnd) { teTo->setEnabled(!noEnd); });
    chkTimeNoEnd->setChecked(true);
    timeInputs->addWidget(pnlTimePeriod);
    timeInputs->addStretch(1);
    timeLayout->addLayout(timeInputs, 1);
    layout->addWidget(timeBox);

    // The defaults are checked only now, after both stacks and both period panels exist. Each
    // toggle runs updateCyclicInputs, which touches all four.
    rbDate[cdtNone]->setChecked(true);
    rbTime[cttOnce]->setChecked(true);
    updateCyclicInputs();
    return page;
}

// Shows the stack page whose index equals the checked type. The date period panel appears from
// cdtDay on, so for Daily, Weekly, Monthly and Yearly but not for None or Once. The time period
// panel appears for every time type except Once.
void TfrmAddEvent::updateCyclicInputs()
{
    const int date = int(GetCyclicDateType());
    pcDate->setCurrentIndex(date);
    pnlDatePeriod->setVisible(date >= cdtDay);
    const int time = int(GetCyclicTimeType());
    pcTime->setCurrentIndex(time);
    pnlTimePeriod->setVisible(time != cttOnce);
}

// "1" .. "31" and "last" with "Day"; "1" .. "5" and "last" with a weekday.
// The chosen position stays when it still exists, else "last".
void TfrmAddEvent::rebuildMonthOrdinals()
{
    // Example: with "21" chosen (index 20) and the weekday switched from "Day" to Monday, count is
    // 5. Since 20 is not below 5, index 5, "last", is chosen; with "3" (index 2) the choice stays.
    // On the first call the list is empty, old is -1 and the first entry is chosen.
    const int count = cbMonthWeekday->currentIndex() <= 0 ? 31 : 5;
    const int old = cbMonthOrdinal->currentIndex();
    // Blocks cbMonthOrdinal's signals while the list is emptied and refilled, so the transient
    // empty list and index changes are not reported.
    QSignalBlocker block(cbMonthOrdinal);
    cbMonthOrdinal->clear();
    for (int i = 1; i <= count; ++i)
        cbMonthOrdinal->addItem(QString::number(i));
    cbMonthOrdinal->addItem(tr("last"));
    cbMonthOrdinal->setCurrentIndex(old < 0 ? 0 : (old < count ? old : count));
}

// Checking a radio unchecks its siblings in the same group box, and a value outside the radio list
// leaves the current choice. The value setters below branch on the checked type, so this must run
// before SetCyclicDateValue, SetCyclicDateDay and SetCyclicDateDayValue.
void TfrmAddEvent::SetCyclicDateType(THVTCyclicDateType type)
{
    if (int(type) >= 0 && int(type) < rbDate.size())
        rbDate[int(type)]->setChecked(true);
    updateCyclicInputs();
}

// Returns the index of the checked radio as the type, or cdtNone when none is checked.
THVTCyclicDateType TfrmAddEvent::GetCyclicDateType() const
{
    for (int i = 0; i < rbDate.size(); ++i)
        if (rbDate[i]->isChecked())
            return THVTCyclicDateType(i);
    return cdtNone;
}

void TfrmAddEvent::SetCyclicDateFrom(const THVTEventDate& date)
{
    // An all-zero date leaves the inputs unchanged, as does one QDate rejects, such as month 13.
    // The date goes into both deOnce and deFrom, so it shows whichever of Once or a repeating type
    // is chosen.
    if (isZero(date))
        return;
    const QDate d = toQDate(date);
    if (!d.isValid())
        return;
    deOnce->setDate(d);
    deFrom->setDate(d);
}

THVTEventDate TfrmAddEvent::GetCyclicDateFrom() const
{
    // Once reads deOnce; every other type, None included, reads deFrom.
    return fromQDate(GetCyclicDateType() == cdtOnce ? deOnce->date() : deFrom->date());
}

void TfrmAddEvent::SetCyclicDateTo(const THVTEventDate& date)
{
    if (isZero(date)) {
        chkDateNoEnd->setChecked(true);
        return;
    }
    // Unchecking comes first because its slot resets deTo to today; the loaded date is set
    // afterwards. An invalid non-zero date leaves deTo at today with the box unchecked.
    chkDateNoEnd->setChecked(false);
    if (const QDate d = toQDate(date); d.isValid())
        deTo->setDate(d);
}

THVTEventDate TfrmAddEvent::GetCyclicDateTo() const
{
    // With no end, a value-initialized date is returned, not the kNoEndDate shown in the disabled
    // deTo.
    if (chkDateNoEnd->isChecked())
        return {};
    return fromQDate(deTo->date());
}

void TfrmAddEvent::SetCyclicDateValue(int value)
{
    // The value is the interval for Daily, Weekly and Monthly and the month for Yearly. For None
    // and Once it is ignored.
    switch (GetCyclicDateType()) {
    case cdtDay:
        seDays->setValue(value);
        break;
    case cdtWeek:
        seWeeks->setValue(value);
        break;
    case cdtMonth:
        seMonths->setValue(value);
        break;
    case cdtYear:
        // Months 1 to 12 map onto combo indices 0 to 11, so 3 selects March; anything else selects
        // January.
        cbYearMonth->setCurrentIndex(value >= 1 && value <= 12 ? value - 1 : 0);
        break;
    default:
        break;
    }
}

int TfrmAddEvent::GetCyclicDateValue() const
{
    switch (GetCyclicDateType()) {
    case cdtDay:
        return seDays->value();
    case cdtWeek:
        return seWeeks->value();
    case cdtMonth:
        return seMonths->value();
    case cdtYear:
        return cbYearMonth->currentIndex() + 1;
    default:
        return 0;
    }
}

void TfrmAddEvent::SetCyclicDateDay(int mask)
{
    // For Weekly, bit i sets checkbox i: mask 21 (bits 0, 2, 4) checks Monday, Wednesday and
    // Friday. For Monthly only the lowest set bit counts: mask 4 selects index 3, Wednesday, and
    // mask 0 selects "Day". Changing cbMonthWeekday rebuilds the ordinals, so this must precede
    // SetCyclicDateDayValue.
    switch (GetCyclicDateType()) {
    case cdtWeek:
        for (int i = 0; i < 7; ++i)
            chkWeekdays[i]->setChecked(mask & (1 << i));
        break;
    case cdtMonth: {
        int weekday = 0;
        for (int i = 0; i < 7; ++i)
            if (mask & (1 << i)) {
                weekday = i + 1;
                break;
            }
        cbMonthWeekday->setCurrentIndex(weekday);
        break;
    }
    default:
        break;
    }
}

int TfrmAddEvent::GetCyclicDateDay() const
{
    switch (GetCyclicDateType()) {
    case cdtWeek: {
        int mask = 0;
        for (int i = 0; i < 7; ++i)
            if (chkWeekdays[i]->isChecked())
                mask |= 1 << i;
        return mask;
    }
    case cdtMonth:
        // Gives one bit for the chosen weekday, Wednesday (index 3) giving 1 << 2 = 4, and 0 for
        // "Day".
        return cbMonthWeekday->currentIndex() <= 0 ? 0 : 1 << (cbMonthWeekday->currentIndex() - 1);
    default:
        return 0;
    }
}

void TfrmAddEvent::SetCyclicDateDayValue(int value)
{
    switch (GetCyclicDateType()) {
    case cdtMonth: {
        // Values 1 to count select that ordinal; anything else, including the 32 and 6 from
        // GetCyclicDateDayValue, selects "last". With a weekday (five numbers and "last", so last
        // = 5), value 3 selects index 2 and value 6 selects index 5.
        const int last = cbMonthOrdinal->count() - 1;
        cbMonthOrdinal->setCurrentIndex(value >= 1 && value - 1 < last ? value - 1 : last);
        break;
    }
    case cdtYear:
        seYearDay->setValue(value);
        break;
    default:
        break;
    }
}

int TfrmAddEvent::GetCyclicDateDayValue() const
{
    switch (GetCyclicDateType()) {
    case cdtMonth: {
        const int i = cbMonthOrdinal->currentIndex();
        const bool last = i == cbMonthOrdinal->count() - 1;
        if (last)
            return cbMonthWeekday->currentIndex() <= 0 ? 32 : 6;
        return i + 1;
    }
    case cdtYear:
        return seYearDay->value();
    default:
        return 0;
    }
}

void TfrmAddEvent::SetCyclicTimeType(THVTCyclicTimeType type)
{
    // As with SetCyclicDateType, the time value setter branches on this choice, so it must be set
    // first.
    if (int(type) >= 0 && int(type) < rbTime.size())
        rbTime[int(type)]->setChecked(true);
    updateCyclicInputs();
}

THVTCyclicTimeType TfrmAddEvent::GetCyclicTimeType() const
{
    for (int i = 0; i < rbTime.size(); ++i)
        if (rbTime[i]->isChecked())
            return THVTCyclicTimeType(i);
    return cttOnce;
}

void TfrmAddEvent::SetCyclicTimeFrom(const THVTEventTime& time)
{
    // Fields QTime rejects, such as hour 24, leave both inputs unchanged; midnight is valid and is
    // set. Both teOnce and teFrom receive the time.
    const QTime t(time.Hour, time.Minute, time.Second);
    if (!t.isValid())
        return;
    teOnce->setTime(t);
    teFrom->setTime(t);
}

THVTEventTime TfrmAddEvent::GetCyclicTimeFrom() const
{
    // Once reads teOnce; every repeating type reads teFrom.
    return fromQTime(GetCyclicTimeType() == cttOnce ? teOnce->time() : teFrom->time());
}

// An end time of exactly 00:00:00 reads as no end.
void TfrmAddEvent::SetCyclicTimeTo(const THVTEventTime& time)
{
    if (isZero(time)) {
        chkTimeNoEnd->setChecked(true);
        return;
    }
    // A non-zero time that QTime rejects leaves the box unchecked with teTo at its previous time.
    chkTimeNoEnd->setChecked(false);
    const QTime t(time.Hour, time.Minute, time.Second);
    if (t.isValid())
        teTo->setTime(t);
}

THVTEventTime TfrmAddEvent::GetCyclicTimeTo() const
{
    // With no end, a value-initialized time is returned whatever teTo holds.
    if (chkTimeNoEnd->isChecked())
        return {};
    return fromQTime(teTo->time());
}

void TfrmAddEvent::SetCyclicTimeValue(int value)
{
    // The value is the interval in seconds, minutes or hours. Once ignores it, and the getter
    // below returns 0 for it.
    switch (GetCyclicTimeType()) {
    case cttSecond:
        seSeconds->setValue(value);
        break;
    case cttMinute:
        seMinutes->setValue(value);
        break;
    case cttHour:
        seHours->setValue(value);
        break;
    default:
        break;
    }
}

int TfrmAddEvent::GetCyclicTimeValue() const
{
    switch (GetCyclicTimeType()) {
    case cttSecond:
        return seSeconds->value();
    case cttMinute:
        return seMinutes->value();
    case cttHour:
        return seHours->value();
    default:
        return 0;
    }
}
