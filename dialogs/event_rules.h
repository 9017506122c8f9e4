// The condition rules of the event editor as one table, their evaluation
// against the mirror (the editor's live status), and the conversions
// between the table and the event record.
#pragma once

#include "core/hvt_records.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <vector>

class THVTSOAPProxy;

enum class TRuleKind
{
    Variable,
    Date,
    Time
};

struct TEventRule
{
    TRuleKind Kind = TRuleKind::Variable;
    int ID = 0;
    THVTEventConditionComparison Comparison = ecEqual;
    THVTID VariableID = 0; // variable rules
    QVariant Value;        // variable rules: bool, qint64, double or QString
    THVTEventDate Date;    // date rules
    THVTEventTime Time;    // time rules
};

enum class TRuleStatus
{
    Holds,
    Fails,
    Missing // a variable rule whose variable is not in the mirror
};

// The rule evaluated now. A missing variable counts as holding (Missing).
// Raises "Unsupported comparison type" / "Unsupported variable type".
TRuleStatus EvaluateRule(const TEventRule& rule, const THVTSOAPProxy& proxy, const QDateTime& now);
// The rules combined in table order with eoAND or eoOR; raises "Not
// supported condition operation" for any other operation.
bool EvaluateRules(const std::vector<TEventRule>& rules, int operation, const THVTSOAPProxy& proxy,
                   const QDateTime& now);

// One more than the highest id among the rules of the kind, 0 for the first.
int NextRuleID(const std::vector<TEventRule>& rules, TRuleKind kind);

// Variable rules, then date rules, then time rules, each in record order.
std::vector<TEventRule> RulesOfCondition(const THVTEventCondition& condition);
void StoreRules(const std::vector<TEventRule>& rules, THVTEventCondition& condition);

// A float typed by the user: "." or "," as decimal separator; "inf",
// "-inf" and "nan" in any case; empty reads as 0. Raises the conversion
// error for anything else.
double ReadFloatText(const QString& text);

// A variant value as the JSON value of its own type (null when empty).
nlohmann::json VariantToJson(const QVariant& value);
// The current value of a variable as a variant of its type.
QVariant VarValueToVariant(const THVTVarValue& value);
// The neutral value of a variable type (false, 0, 0.0, "").
QVariant EmptyValueOf(THVTVarType type);

// The symbol of a comparison ("=", "!=", ">", ...).
QString ComparisonSymbol(THVTEventConditionComparison comparison);
