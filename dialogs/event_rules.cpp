/*
 * Implements the editor's rule table: it flattens a condition's variable, date and time rule lists
 * into one TEventRule vector and back, evaluates rules against the mirror's current variable
 * values and a given moment, and converts typed text and variants into the value forms the server
 * calls take. Evaluation flows from EvaluateRules to EvaluateRule, then to compareOrdered or
 * compareEquality. Failures are thrown as std::runtime_error with texts translated in the
 * EventRules context.
 */
#include "dialogs/event_rules.h"

#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// The texts of these free functions share one translation context.
class EventRules
{
    // Gives the free functions a tr() whose context is "EventRules".
    Q_DECLARE_TR_FUNCTIONS(EventRules)
};

// text must be a literal marked with QT_TRANSLATE_NOOP in the "EventRules" context, so that tr
// finds its translation.
[[noreturn]] void fail(const char* text)
{
    throw std::runtime_error(EventRules::tr(text).toStdString());
}

template <class T> bool compareOrdered(const T& current, const T& value, THVTEventConditionComparison c)
{
    switch (c) {
    case ecEqual:
        return current == value;
    case ecNotEqual:
        return current != value;
    case ecGreater:
        return current > value;
    case ecGreaterOrEqual:
        return current >= value;
    case ecSmaller:
        return current < value;
    case ecSmallerOrEqual:
        return current <= value;
    }
    // Reached only for a value outside the six enumerators.
    fail(QT_TRANSLATE_NOOP("EventRules", "Unsupported comparison type"));
}

// Booleans and strings have no order: the ordering comparisons are false.
template <class T> bool compareEquality(const T& current, const T& value, THVTEventConditionComparison c)
{
    switch (c) {
    case ecEqual:
        return current == value;
    case ecNotEqual:
        return current != value;
    case ecGreater:
    case ecGreaterOrEqual:
    case ecSmaller:
    case ecSmallerOrEqual:
        return false;
    }
    fail(QT_TRANSLATE_NOOP("EventRules", "Unsupported comparison type"));
}

int dateKey(int year, int month, int day)
{
    // Packs a date as year digits followed by two-digit month and day, so comparing keys follows
    // calendar order.
    return (year * 100 + month) * 100 + day;
}

int timeKey(int hour, int minute, int second)
{
    // For example, 9:05:30 gives (9*100+5)*100+30 = 90530 and 10:00:00 gives 100000, so the
    // integer order matches clock order.
    return (hour * 100 + minute) * 100 + second;
}

} // namespace

TRuleStatus EvaluateRule(const TEventRule& rule, const THVTSOAPProxy& proxy, const QDateTime& now)
{
    bool holds = false;
    switch (rule.Kind) {
    case TRuleKind::Variable: {
        const THVTVariable* v = proxy.GetVariable(rule.VariableID);
        // A variable absent from the mirror yields Missing, which EvaluateRules counts as holding.
        if (!v)
            return TRuleStatus::Missing;
        const THVTVarValue& cur = v->VariableValue;
        switch (cur.ValueType) {
        case vtBoolean:
            holds = compareEquality(cur.ValueBoolean, rule.Value.toBool(), rule.Comparison);
            break;
        case vtInteger:
            // Both sides are forced to qint64, so the stored integer and the variant's value
            // compare as one type.
            holds = compareOrdered<qint64>(cur.ValueInteger, rule.Value.toLongLong(), rule.Comparison);
            break;
        case vtFloat:
            holds = compareOrdered(cur.ValueFloat, rule.Value.toDouble(), rule.Comparison);
            break;
        case vtString:
            holds = compareEquality(cur.ValueString, rule.Value.toString(), rule.Comparison);
            break;
        default:
            // vtVariant and any other type throws rather than returning a status.
            fail(QT_TRANSLATE_NOOP("EventRules", "Unsupported variable type"));
        }
        break;
    }
    case TRuleKind::Date: {
        // Date rules use only the date part of now, and time rules only its time part.
        const QDate today = now.date();
        holds = compareOrdered(dateKey(today.year(), today.month(), today.day()),
                               dateKey(rule.Date.Year, rule.Date.Month, rule.Date.Day), rule.Comparison);
        break;
    }
    case TRuleKind::Time: {
        const QTime t = now.time();
        holds = compareOrdered(timeKey(t.hour(), t.minute(), t.second()),
                               timeKey(rule.Time.Hour, rule.Time.Minute, rule.Time.Second), rule.Comparison);
        break;
    }
    }
    return holds ? TRuleStatus::Holds : TRuleStatus::Fails;
}

bool EvaluateRules(const std::vector<TEventRule>& rules, int operation, const THVTSOAPProxy& proxy,
                   const QDateTime& now)
{
    // The operation is checked before the loop, so even an empty rule list throws for an unknown
    // operation.
    if (operation != eoAND && operation != eoOR)
        fail(QT_TRANSLATE_NOOP("EventRules", "Not supported condition operation"));
    const bool all = operation == eoAND;
    for (const TEventRule& r : rules) {
        // Anything but Fails counts as holding, so Missing holds.
        const bool holds = EvaluateRule(r, proxy, now) != TRuleStatus::Fails;
        if (all && !holds)
            return false;
        if (!all && holds)
            return true;
    }
    // Evaluation stops at the first deciding rule. With AND, [Holds, Fails, …] returns false at
    // the second rule. An empty list gives true for AND and false for OR.
    return all;
}

int NextRuleID(const std::vector<TEventRule>& rules, TRuleKind kind)
{
    int next = 0;
    // For example, ids 0 and 3 of this kind give 4; ids of other kinds are ignored.
    for (const TEventRule& r : rules)
        if (r.Kind == kind)
            next = std::max(next, r.ID + 1);
    return next;
}

std::vector<TEventRule> RulesOfCondition(const THVTEventCondition& condition)
{
    std::vector<TEventRule> out;
    for (const auto& v : condition.VariableRules) {
        TEventRule r;
        r.Kind = TRuleKind::Variable;
        r.ID = v.ID;
        r.Comparison = v.Comparison;
        r.VariableID = v.VariableID;
        r.Value = v.Value;
        out.push_back(r);
    }
    for (const auto& d : condition.DateRules) {
        TEventRule r;
        r.Kind = TRuleKind::Date;
        r.ID = d.ID;
        r.Comparison = d.Comparison;
        r.Date = d.Value;
        out.push_back(r);
    }
    for (const auto& t : condition.TimeRules) {
        TEventRule r;
        r.Kind = TRuleKind::Time;
        r.ID = t.ID;
        r.Comparison = t.Comparison;
        r.Time = t.Value;
        out.push_back(r);
    }
    return out;
}

void StoreRules(const std::vector<TEventRule>& rules, THVTEventCondition& condition)
{
    // All three lists are cleared first, so the record holds exactly the table's rules, grouped by
    // kind in table order.
    condition.VariableRules.clear();
    condition.DateRules.clear();
    condition.TimeRules.clear();
    for (const TEventRule& r : rules) {
        switch (r.Kind) {
        case TRuleKind::Variable:
            condition.VariableRules.push_back({r.ID, r.VariableID, r.Comparison, r.Value});
            break;
        case TRuleKind::Date:
            condition.DateRules.push_back({r.ID, r.Comparison, r.Date});
            break;
        case TRuleKind::Time:
            condition.TimeRules.push_back({r.ID, r.Comparison, r.Time});
            break;
        }
    }
}

double ReadFloatText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    // The special words are matched case-insensitively on the trimmed text, so " NaN " reads as
    // NaN.
    const QString lower = t.toLower();
    if (lower == QLatin1String("inf") || lower == QLatin1String("+inf"))
        return std::numeric_limits<double>::infinity();
    if (lower == QLatin1String("-inf"))
        return -std::numeric_limits<double>::infinity();
    if (lower == QLatin1String("nan"))
        return std::numeric_limits<double>::quiet_NaN();
    QString c = t;
    // The comma becomes a dot before parsing, so "1,5" reads as 1.5, while "1,000.5" turns into
    // "1.000.5" and is rejected.
    c.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = c.toDouble(&ok);
    if (!ok)
        throw std::runtime_error(
            EventRules::tr("'%1' is not a valid floating point value").arg(t).toStdString());
    return value;
}

nlohmann::json VariantToJson(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Unsigned values also go through toLongLong.
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString:
        return toJson(value.toString());
    default:
        // An empty variant, or any type not listed, becomes JSON null.
        return nullptr;
    }
}

QVariant VarValueToVariant(const THVTVarValue& value)
{
    switch (value.ValueType) {
    case vtBoolean:
        return value.ValueBoolean;
    case vtInteger:
        return qint64(value.ValueInteger);
    case vtFloat:
        return value.ValueFloat;
    case vtString:
        return value.ValueString;
    default:
        return {};
    }
}

QVariant EmptyValueOf(THVTVarType type)
{
    // Only the type of a default THVTVarValue is set; VarValueToVariant then picks that type's
    // field.
    THVTVarValue v;
    v.ValueType = type;
    return VarValueToVariant(v);
}

QString ComparisonSymbol(THVTEventConditionComparison comparison)
{
    // Same order as the comparison enum; indices outside 0..5 give an empty string.
    static const char* const symbols[] = {"=", "!=", ">", ">=", "<", "<="};
    const int i = int(comparison);
    return i >= 0 && i < 6 ? QString::fromLatin1(symbols[i]) : QString();
}
