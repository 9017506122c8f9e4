// Read-only queries on the mirror: location paths and value display texts.
#include "core/hvt_soap_proxy.h"

#include "core/event_description.h"
#include "core/mirror_storage_p.h"

#include <QLocale>

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace hvt::mirror_detail;

namespace {

// A parent chain longer than the number of identifiers must be a cycle.
constexpr int kMaxParentSteps = 65536;
// Event descriptions name their trigger variable's location; nesting stops
// here so that events naming each other cannot recurse without end.
constexpr int kMaxDescriptionDepth = 4;

// Builds the default locale with digit grouping switched off, so 12345.5 prints as "12345.5"
// rather than "12,345.5"; every number formatted in this file with a locale goes through it.
QLocale numberLocale()
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

// Fixed-point text with `digits` decimals of a value first rounded to 15
// significant digits; huge values switch to the general form.
QString fixedText(double value, int digits)
{
    const QLocale locale = numberLocale();
    // Keeps the decimal count in 0..18, so a negative or oversized profile setting cannot reach
    // toString.
    digits = std::clamp(digits, 0, 18);
    if (!std::isfinite(value) || std::fabs(value) >= 1e15)
        return locale.toString(value, 'g', 15);
    char buffer[64];
    // "%.14e" keeps one digit before the point and 14 after, so 0.30000000000000004 becomes
    // "3.00000000000000e-01" and parses back as 0.3 before the fixed-point formatting.
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    return locale.toString(std::strtod(buffer, nullptr), 'f', digits);
}

bool isPercentProfile(const THVTVarProfile* p)
{
    // The positive range is required because percentOf divides by it; a zero or inverted range
    // falls back to plain numbers.
    return p && p->Suffix.trimmed() == QStringLiteral("%") && p->MaxValue - p->MinValue > 0;
}

double percentOf(const THVTVarProfile* p, double value)
{
    // Maps MinValue..MaxValue linearly onto 0..100, e.g. min 0, max 255, value 51 gives 20.
    return (value - p->MinValue) * 100.0 / (p->MaxValue - p->MinValue);
}

} // namespace

QString THVTSOAPProxy::GetLocation(THVTID id) const
{
    return location(id, 0);
}

// Builds a backslash-separated path from the root down to id; depth only counts nested
// event-description lookups, not parent steps.
QString THVTSOAPProxy::location(THVTID id, int depth) const
{
    const THVTObject* obj = GetObject(id);
    if (!obj)
        return ProxyTexts::tr("Object #%1 does not exist").arg(id);

    QString own;
    // Identifier 0 always reads as "None", whatever its stored name.
    if (id == 0) {
        own = ProxyTexts::tr("None");
    } else if (obj->ObjectType == otEvent && obj->ObjectName.contains(QString::number(id))) {
        if (const THVTEvent* event = GetEvent(id)) {
            QString trigger;
            // A trigger event's description embeds its trigger variable's path, which may itself
            // be another event's description, hence the depth cap.
            if (event->EventType == etTrigger && depth < kMaxDescriptionDepth)
                trigger = location(event->TriggerVariableID, depth + 1);
            own = GetEventDescription(*event, trigger);
        } else {
            own = obj->ObjectName;
        }
    } else {
        own = obj->ObjectName;
    }

    // Collected bottom-up and joined once: prepending step by step would be
    // quadratic on long chains.
    QStringList parts;
    parts.append(own);
    bool textEmpty = own.isEmpty();
    bool invalidParent = false;
    THVTID parentId = obj->ParentID;
    // Stops at ParentID 0, after kMaxParentSteps steps, or at a missing parent.
    for (int steps = 0; parentId != 0 && steps < kMaxParentSteps; ++steps) {
        const THVTObject* parent = GetObject(parentId);
        if (!parent) {
            invalidParent = true;
            break;
        }
        // While the text is still empty a name replaces it (no separator).
        if (textEmpty) {
            parts.clear();
            textEmpty = parent->ObjectName.isEmpty();
        }
        parts.append(parent->ObjectName);
        parentId = parent->ParentID;
    }
    std::reverse(parts.begin(), parts.end());
    QString text = parts.join(QLatin1Char('\\'));
    // The path so far is kept, and the marker shows the chain ended at an identifier that has no
    // object.
    if (invalidParent)
        text.prepend(QStringLiteral("INVALID PARENT\\"));
    return text;
}

QString THVTSOAPProxy::GetValueFormatted(THVTID id) const
{
    const THVTVariable* var = GetVariable(id);
    if (!var)
        return ProxyTexts::tr("N/A");
    // A non-empty custom profile takes precedence over the variable's own profile.
    const THVTVarProfile* p = GetVariableProfile(
        var->VariableCustomProfile.isEmpty() ? var->VariableProfile : var->VariableCustomProfile);
    const THVTVarValue& value = var->VariableValue;
    if (p && p->ProfileType != value.ValueType)
        return ProxyTexts::tr("Invalid profile type");

    if (p) {
        const QString& name = p->ProfileName;
        // These special profiles return early, so they never receive the profile's prefix or
        // suffix.
        if (name == QStringLiteral("~HexColor"))
            return QString::number(quint32(value.ValueInteger), 16)
                .toUpper()
                .rightJustified(6, QLatin1Char('0'));
        if (name == QStringLiteral("~UnixTimestamp"))
            return value.ValueInteger == 0 ? QStringLiteral("-") : DateTimeText(value.ValueInteger);
        if (name == QStringLiteral("~UnixTimestampDate"))
            return value.ValueInteger == 0 ? QStringLiteral("-") : DateText(value.ValueInteger);
        if (name == QStringLiteral("~UnixTimestampTime"))
            return value.ValueInteger == 0 ? QStringLiteral("-") : TimeText(value.ValueInteger);
    }

    QString text;
    switch (value.ValueType) {
    case vtBoolean:
        text = value.ValueBoolean ? ProxyTexts::tr("True") : ProxyTexts::tr("False");
        break;
    case vtInteger:
        if (isPercentProfile(p)) {
            double percent = std::nearbyint(percentOf(p, value.ValueInteger)); // halves to even
            // A small negative percentage such as -0.4 rounds to -0.0; assigning 0 gives positive
            // zero.
            if (percent == 0)
                percent = 0; // no "-0"
            text = QString::number(percent, 'f', 0);
        } else {
            text = QString::number(value.ValueInteger);
        }
        break;
    case vtFloat:
        if (p)
            text =
                fixedText(isPercentProfile(p) ? percentOf(p, value.ValueFloat) : value.ValueFloat, p->Digits);
        else
            text = numberLocale().toString(value.ValueFloat, 'g', 15);
        break;
    case vtString:
        // Strings longer than 100 UTF-16 units are cut to 100 and end in "...".
        text = value.ValueString.size() <= 100 ? value.ValueString
                                               : value.ValueString.left(100) + QStringLiteral("...");
        break;
    default:
        text = ProxyTexts::tr("N/A");
        break;
    }

    if (p && !p->Associations.empty()) {
        const auto& assocs = p->Associations;
        try {
            switch (value.ValueType) {
            case vtBoolean:
                // Index 0 names false and index 1 names true, so fewer than two associations
                // cannot be shown.
                text = assocs.size() < 2 ? ProxyTexts::tr("Invalid profile")
                                         : assocs[value.ValueBoolean ? 1 : 0].Name;
                break;
            case vtInteger:
                text.clear();
                // Scanning backwards picks the last association in list order whose rounded value
                // is not above the variable's value; with 0 "Off" and 1 "On", 5 shows "On". If
                // none qualifies, the text stays empty.
                for (auto it = assocs.rbegin(); it != assocs.rend(); ++it) {
                    if (std::nearbyint(it->Value) <= double(value.ValueInteger)) {
                        text = FormatAssociationText(it->Name, double(value.ValueInteger));
                        break;
                    }
                }
                break;
            case vtFloat:
                text.clear();
                for (auto it = assocs.rbegin(); it != assocs.rend(); ++it) {
                    if (it->Value <= value.ValueFloat) {
                        text = FormatAssociationText(it->Name, value.ValueFloat);
                        break;
                    }
                }
                break;
            case vtString:
                text = ProxyTexts::tr("N/A");
                break;
            default:
                break;
            }
        } catch (const std::exception&) {
            text = ProxyTexts::tr("Format error");
        }
    }

    // Prefix and suffix wrap every result from here on, association names and "N/A" included.
    return p ? p->Prefix + text + p->Suffix : text;
}
