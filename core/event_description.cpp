/*
 * Builds translated, readable descriptions of events. Trigger events name the trigger kind and the
 * variable's location, and for limit or value triggers also the limit. Cyclic events join a date
 * part and a time part, and schedule events list the weekdays of each group. The proxy overload
 * looks up the trigger variable's location and hands over to the plain overload. All texts share
 * one translation context.
 */
#include "core/event_description.h"

#include "core/hvt_soap_proxy.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

// The texts of these free functions share one translation context.
class EventDescription
{
    Q_DECLARE_TR_FUNCTIONS(EventDescription)
};

QString two(int v)
{
    // Zero-pads to at least two digits, so 7 gives "07"; wider values are not cut.
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

QString four(int v)
{
    return QStringLiteral("%1").arg(v, 4, 10, QLatin1Char('0'));
}

QString triggerText(THVTTriggerType type)
{
    switch (type) {
    case evtOnUpdate:
        return EventDescription::tr("On Variable Update");
    case evtOnChange:
        return EventDescription::tr("On Variable Change");
    case evtOnLimitExceed:
        return EventDescription::tr("On Limit Exceeded");
    case evtOnLimitDrop:
        return EventDescription::tr("On Limit Drop");
    case evtOnValue:
        return EventDescription::tr("On specific Value");
    }
    return QString();
}

QString datePart(const THVTEvent& e)
{
    // For weekly and monthly rules this is a weekday bit mask, with bit 0 for Monday through bit 6
    // for Sunday, as WeekdayListText reads it.
    const int mask = e.CyclicDateDay;
    switch (e.CyclicDateType) {
    case cdtNone:
        return EventDescription::tr("Daily");
    case cdtOnce:
        return EventDescription::tr("On %1.%2.%3")
            .arg(two(e.CyclicDateFrom.Day), two(e.CyclicDateFrom.Month), four(e.CyclicDateFrom.Year));
    case cdtDay:
        // The %n form picks its plural from CyclicDateValue; in the source text, 3 gives "Every 3
        // day(s)".
        return EventDescription::tr("Every %n day(s)", nullptr, e.CyclicDateValue);
    case cdtWeek:
        if (mask == 0)
            return EventDescription::tr("Every %n week(s) on no day", nullptr, e.CyclicDateValue);
        return EventDescription::tr("Every %n week(s) on %1", nullptr, e.CyclicDateValue)
            .arg(WeekdayListText(mask));
    case cdtMonth: {
        // With weekdays the ordinal runs 1 to 5, with plain days 1 to 31, and at or above the
        // limit the text says "last". For example, mask 1 with value 6 gives "On the last Mon
        // every 1 month(s)", while mask 0 with value 15 gives "On the 15. day every 1 month(s)".
        const int limit = mask != 0 ? 6 : 32;
        const QString ordinal = e.CyclicDateDayValue < limit
                                    ? QString::number(e.CyclicDateDayValue) + QLatin1Char('.')
                                    : EventDescription::tr("last");
        const QString day = mask != 0 ? WeekdayListText(mask) : EventDescription::tr("day");
        return EventDescription::tr("On the %1 %2 every %n month(s)", nullptr, e.CyclicDateValue)
            .arg(ordinal, day);
    }
    case cdtYear:
        // For yearly rules CyclicDateDayValue is the day and CyclicDateValue the month, so 24 and
        // 12 give "Every 24.12".
        return EventDescription::tr("Every %1.%2").arg(two(e.CyclicDateDayValue), two(e.CyclicDateValue));
    }
    return QString();
}

QString timePart(const THVTEvent& e)
{
    switch (e.CyclicTimeType) {
    case cttOnce:
        return EventDescription::tr("at %1:%2:%3")
            .arg(two(e.CyclicTimeFrom.Hour), two(e.CyclicTimeFrom.Minute), two(e.CyclicTimeFrom.Second));
    case cttSecond:
        return EventDescription::tr("every %n second(s)", nullptr, e.CyclicTimeValue);
    case cttMinute:
        return EventDescription::tr("every %n minute(s)", nullptr, e.CyclicTimeValue);
    case cttHour:
        return EventDescription::tr("every %n hour(s)", nullptr, e.CyclicTimeValue);
    case cttSpecial:
        // Special times give empty text, so the cyclic description shows only the date part.
        break;
    }
    return QString();
}

} // namespace

QString WeekdayListText(int mask)
{
    static const char* const names[] = {
        QT_TRANSLATE_NOOP("EventDescription", "Mon"), QT_TRANSLATE_NOOP("EventDescription", "Tue"),
        QT_TRANSLATE_NOOP("EventDescription", "Wed"), QT_TRANSLATE_NOOP("EventDescription", "Thu"),
        QT_TRANSLATE_NOOP("EventDescription", "Fri"), QT_TRANSLATE_NOOP("EventDescription", "Sat"),
        QT_TRANSLATE_NOOP("EventDescription", "Sun")};
    QStringList days;
    for (int bit = 0; bit < 7; ++bit)
        if (mask & (1 << bit))
            days.append(EventDescription::tr(names[bit]));
    return days.isEmpty() ? QStringLiteral("???") : days.join(QStringLiteral(", "));
}

QString VariantValueText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("???");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QCoreApplication::translate("THVTSOAPProxy", "True")
                              : QCoreApplication::translate("THVTSOAPProxy", "False");
    case QMetaType::Double: {
        QLocale locale;
        // Without grouping, 1234.5 shows as "1234.5" rather than with a thousands separator; 15
        // significant digits keep most doubles exact to the user.
        locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
        return locale.toString(value.toDouble(), 'g', 15);
    }
    default:
        return value.toString();
    }
}

QString GetEventDescription(const THVTEvent& event, const QString& triggerLocation)
{
    switch (event.EventType) {
    case etTrigger: {
        const QString trigger = triggerText(event.TriggerType);
        // An unknown trigger type breaks out of the switch and gets "Unknown Event Type".
        if (trigger.isEmpty())
            break;
        if (event.TriggerType == evtOnUpdate || event.TriggerType == evtOnChange)
            return EventDescription::tr("%1 for Variable \"%2\"").arg(trigger, triggerLocation);
        return EventDescription::tr("%1 for Variable \"%2\" with Limit %3")
            .arg(trigger, triggerLocation, VariantValueText(event.TriggerValue));
    }
    case etCyclic: {
        const QString date = datePart(event), time = timePart(event);
        if (date.isEmpty() || time.isEmpty())
            return date + time; // an unknown part stays empty
        return date + QLatin1Char(' ') + time;
    }
    case etSchedule: {
        QString text = EventDescription::tr("Schedule event");
        if (!event.ScheduleGroups.empty()) {
            text += QStringLiteral(" (");
            for (size_t i = 0; i < event.ScheduleGroups.size(); ++i) {
                if (i > 0)
                    text += QStringLiteral(" | ");
                text += WeekdayListText(event.ScheduleGroups[i].Days);
            }
            text += QLatin1Char(')');
        }
        return text;
    }
    }
    return EventDescription::tr("Unknown Event Type");
}

QString GetEventDescription(const THVTSOAPProxy& proxy, const THVTEvent& event)
{
    // The location is looked up only for triggers; the other event types do not use it.
    const QString location =
        event.EventType == etTrigger ? proxy.GetLocation(event.TriggerVariableID) : QString();
    return GetEventDescription(event, location);
}
