// The one-line description of an event by what it does ("On Variable Change
// for Variable "...", "Every 2 week(s) on Mon, Wed at 06:30:00", ...), used
// by location paths, the event overview and the script editor's event list.
#pragma once

#include "core/hvt_records.h"

#include <QString>

class THVTSOAPProxy;

// `triggerLocation` is the location path of the trigger variable; only
// trigger events use it.
QString GetEventDescription(const THVTEvent& event, const QString& triggerLocation);
// Same, with the trigger variable's location taken from the mirror.
QString GetEventDescription(const THVTSOAPProxy& proxy, const THVTEvent& event);

// "Mon, Wed, Fri" for the set bits of a weekday mask (bit 0 Monday .. bit 6
// Sunday); "???" when no day is set.
QString WeekdayListText(int mask);
// The text of a variant value as descriptions and lists show it; "???" for
// an empty variant.
QString VariantValueText(const QVariant& value);
