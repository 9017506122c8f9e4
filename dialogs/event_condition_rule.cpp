/*
 * Builds and runs a modal dialog that edits one event condition rule: a chosen variable, the
 * current date or the current time, compared with a value. cbType selects the matching page of the
 * pcType stack. On the variable page the value input switches between a text field and a
 * False/True box, and the comparison list narrows, according to the selected variable's type as
 * read from the proxy mirror. SetRule fills the widgets from a rule and locks its kind, and
 * GetRule reads them back, converting the text to the variable's type. OK runs validate, which
 * ends by calling GetRule, so a conversion error also keeps the dialog open.
 */
#include "dialogs/event_condition_rule.h"

#include "core/hvt_soap_proxy.h"
#include "viewkit/console_context.h"
#include "viewkit/dialog_header.h"
#include "viewkit/main_interface.h"
#include "viewkit/message_dlg.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// The order must match the comparison enum: GetRule casts a combo index straight to
// THVTEventConditionComparison, and SetRule casts back, so index 0 is equal, 1 unequal, 2 greater,
// and so on.
QStringList comparisonTexts()
{
    return {
        TfrmAddEventConditionRule::tr("Equal (=)"),   TfrmAddEventConditionRule::tr("Unequal (!=)"),
        TfrmAddEventConditionRule::tr("Greater (>)"), TfrmAddEventConditionRule::tr("Greater or equal (>=)"),
        TfrmAddEventConditionRule::tr("Smaller (<)"), TfrmAddEventConditionRule::tr("Smaller or equal (<=)")};
}

// Each call returns a new box holding all six entries; the object name lets the box be found by
// name.
QComboBox* comparisonBox(QWidget* parent, const char* name)
{
    auto* cb = new QComboBox(parent);
    cb->setObjectName(QLatin1String(name));
    cb->addItems(comparisonTexts());
    return cb;
}

} // namespace

TfrmAddEventConditionRule::TfrmAddEventConditionRule(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddEventConditionRule"));
    setWindowTitle(tr("Add Rule"));
    auto* layout = new QVBoxLayout(this);
    // Zero side and top margins let the header reach the dialog edges; the body and button rows
    // add their own 10-pixel side margins.
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(CreateDialogHeader(tr("Add Rule"), tr("Compare variable with a specific value"), this));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 4, 10, 4);
    auto* typeForm = new QFormLayout;
    cbType = new QComboBox(this);
    cbType->setObjectName(QStringLiteral("cbType"));
    // The item order must follow TRuleKind (Variable, Date, Time), because the index is cast to
    // TRuleKind and is also used as the pcType page index, and the pages are added in the same
    // order.
    cbType->addItems({tr("Variable"), tr("Date"), tr("Time")});
    typeForm->addRow(tr("Type:"), cbType);
    body->addLayout(typeForm);

    pcType = new QStackedWidget(this);
    // Variable
    auto* variable = new QWidget(pcType);
    auto* vf = new QFormLayout(variable);
    vf->setContentsMargins(0, 0, 0, 0);
    auto* varRow = new QHBoxLayout;
    edVariableID = new QLineEdit(variable);
    edVariableID->setObjectName(QStringLiteral("edVariableID"));
    // Read only, so the id changes only through SetVariable, which keeps the text in step with
    // fVariableID.
    edVariableID->setReadOnly(true);
    btnSelectVariable = new QPushButton(tr("Select"), variable);
    btnSelectVariable->setObjectName(QStringLiteral("btnSelectVariable"));
    varRow->addWidget(edVariableID, 1);
    varRow->addWidget(btnSelectVariable);
    vf->addRow(tr("VariableID:"), varRow);
    cbVariableComparison = comparisonBox(variable, "cbVariableComparison");
    vf->addRow(tr("Comparison:"), cbVariableComparison);
    pcVariableValue = new QStackedWidget(variable);
    cbValueBoolean = new QComboBox(pcVariableValue);
    cbValueBoolean->setObjectName(QStringLiteral("cbValueBoolean"));
    cbValueBoolean->addItems({tr("False"), tr("True")});
    // No initial selection leaves index -1, which validate reports as an empty value.
    cbValueBoolean->setCurrentIndex(-1);
    edValue = new QLineEdit(pcVariableValue);
    edValue->setObjectName(QStringLiteral("edValue"));
    // edValue is added first and so is page 0, which is also what a vtVariant type (no variable)
    // shows.
    pcVariableValue->addWidget(edValue);
    pcVariableValue->addWidget(cbValueBoolean);
    pcVariableValue->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    vf->addRow(tr("Value:"), pcVariableValue);
    pcType->addWidget(variable);
    connect(btnSelectVariable, &QPushButton::clicked, this, GuardedSlot([this](bool) {
                IMainInterface* main = MainInterface();
                // The current id goes in, and id is read back afterwards; SetVariable runs only
                // when CreateSelectTree returns true, so a cancelled selection keeps the current
                // variable.
                THVTID id = fVariableID;
                if (main && main->CreateSelectTree(TObjectTypes{otVariable}, TVarTypes{}, id))
                    SetVariable(id);
            }));
    // Date
    auto* date = new QWidget(pcType);
    auto* df = new QFormLayout(date);
    df->setContentsMargins(0, 0, 0, 0);
    cbDateComparison = comparisonBox(date, "cbDateComparison");
    df->addRow(tr("Comparison:"), cbDateComparison);
    // The date defaults to today and the time to 00:00:00, so both editors always hold a value.
    deValue = new QDateEdit(QDate::currentDate(), date);
    deValue->setObjectName(QStringLiteral("deValue"));
    deValue->setCalendarPopup(true);
    df->addRow(tr("Value:"), deValue);
    pcType->addWidget(date);
    // Time
    auto* time = new QWidget(pcType);
    auto* tf = new QFormLayout(time);
    tf->setContentsMargins(0, 0, 0, 0);
    cbTimeComparison = comparisonBox(time, "cbTimeComparison");
    tf->addRow(tr("Comparison:"), cbTimeComparison);
    teValue = new QTimeEdit(QTime(0, 0, 0), time);
    teValue->setObjectName(QStringLiteral("teValue"));
    // Seconds are shown because time rules store hour, minute and second.
    teValue->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    tf->addRow(tr("Value:"), teValue);
    pcType->addWidget(time);
    body->addWidget(pcType);
    body->addStretch(1);
    layout->addLayout(body, 1);
    // Keeps the visible page in step with the type; SetRule relies on this signal when it sets
    // cbType.
    connect(cbType, &QComboBox::currentIndexChanged, pcType, &QStackedWidget::setCurrentIndex);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 0, 10, 0);
    buttons->addStretch(1);
    btnOK = new QPushButton(tr("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Enter triggers OK; Cancel is kept from becoming the default button when it gets focus.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // OK does not accept directly: Confirm decides whether the dialog closes.
    connect(btnOK, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // With no variable chosen yet, this disables the variable comparison and value inputs.
    updateVariableInputs();
    resize(420, 240);
}

THVTVarType TfrmAddEventConditionRule::variableType() const
{
    const THVTSOAPProxy* p = HVTProxy();
    // Yields vtVariant when there is no proxy, when the id is 0, or when the mirror has no such
    // variable.
    const THVTVariable* v = p && fVariableID ? p->GetVariable(fVariableID) : nullptr;
    return v ? v->VariableValue.ValueType : vtVariant;
}

void TfrmAddEventConditionRule::SetVariable(THVTID id)
{
    fVariableID = id;
    // Id 0 shows an empty field instead of "0".
    edVariableID->setText(id ? QString::number(id) : QString());
    updateVariableInputs();
}

// Booleans and strings compare only for (in)equality; the chosen position
// stays when it still exists.
void TfrmAddEventConditionRule::updateVariableInputs()
{
    const THVTVarType type = variableType();
    const bool chosen = fVariableID != 0;
    cbVariableComparison->setEnabled(chosen);
    pcVariableValue->setEnabled(chosen);
    const bool equalityOnly = type == vtBoolean || type == vtString;
    const int old = cbVariableComparison->currentIndex();
    const QStringList all = comparisonTexts();
    const QStringList wanted = equalityOnly ? all.mid(0, 2) : all;
    // The list is rebuilt only when its length changes, so picking another variable of a similar
    // kind leaves the list and its selection alone. For example, going from an integer variable
    // with "Smaller (<)" (index 4) to a string variable gives two entries, and 4 is out of range,
    // so the selection falls back to 0; a selection of index 1 would stay.
    if (cbVariableComparison->count() != wanted.size()) {
        cbVariableComparison->clear();
        cbVariableComparison->addItems(wanted);
        cbVariableComparison->setCurrentIndex(old >= 0 && old < wanted.size() ? old : 0);
    }
    pcVariableValue->setCurrentWidget(type == vtBoolean ? static_cast<QWidget*>(cbValueBoolean) : edValue);
}

void TfrmAddEventConditionRule::SetRule(const TEventRule& rule)
{
    // Setting the index switches the page through the currentIndexChanged connection; disabling
    // the box keeps an edited rule's kind fixed.
    cbType->setCurrentIndex(int(rule.Kind));
    cbType->setEnabled(false);
    switch (rule.Kind) {
    case TRuleKind::Variable:
        // SetVariable comes first because it may shrink the list to two entries; a stored
        // comparison beyond the new count falls back to 0.
        SetVariable(rule.VariableID);
        cbVariableComparison->setCurrentIndex(
            int(rule.Comparison) < cbVariableComparison->count() ? int(rule.Comparison) : 0);
        if (variableType() == vtBoolean)
            cbValueBoolean->setCurrentIndex(rule.Value.toBool() ? 1 : 0);
        else
            edValue->setText(rule.Value.toString());
        break;
    case TRuleKind::Date:
        // The date and time lists are never rebuilt, so they always hold all six entries and need
        // no range check.
        cbDateComparison->setCurrentIndex(int(rule.Comparison));
        deValue->setDate(QDate(rule.Date.Year, rule.Date.Month, rule.Date.Day));
        break;
    case TRuleKind::Time:
        cbTimeComparison->setCurrentIndex(int(rule.Comparison));
        teValue->setTime(QTime(rule.Time.Hour, rule.Time.Minute, rule.Time.Second));
        break;
    }
}

QComboBox* TfrmAddEventConditionRule::comparisonList() const
{
    // The default branch covers Variable and also index -1.
    switch (TRuleKind(cbType->currentIndex())) {
    case TRuleKind::Date:
        return cbDateComparison;
    case TRuleKind::Time:
        return cbTimeComparison;
    default:
        return cbVariableComparison;
    }
}

void TfrmAddEventConditionRule::validate() const
{
    // Each failure throws std::runtime_error with the translated text to the caller, so the first
    // failing check wins.
    auto fail = [](const QString& text) { throw std::runtime_error(text.toStdString()); };
    if (comparisonList()->currentIndex() < 0)
        fail(tr("Comparison must not be empty!"));
    // Date and time rules need only a comparison, since their editors always hold a value.
    if (TRuleKind(cbType->currentIndex()) != TRuleKind::Variable)
        return;
    if (fVariableID == 0)
        fail(tr("VariableID must not be empty!"));
    const THVTVarType type = variableType();
    if (type == vtBoolean) {
        if (cbValueBoolean->currentIndex() < 0)
            fail(tr("Value must not be empty!"));
    } else if (type != vtString && edValue->text().isEmpty()) {
        fail(tr("Value must not be empty!"));
    }
    // The result is discarded: this call is made only for the exceptions from integer and float
    // parsing.
    GetRule(); // a number that cannot be read stops here
}

TEventRule TfrmAddEventConditionRule::GetRule() const
{
    TEventRule r;
    // std::max maps an unselected index of -1 to 0, that is, Variable and Equal.
    r.Kind = TRuleKind(std::max(0, cbType->currentIndex()));
    r.Comparison = THVTEventConditionComparison(std::max(0, comparisonList()->currentIndex()));
    switch (r.Kind) {
    case TRuleKind::Variable: {
        r.VariableID = fVariableID;
        // The text is read once for every type and ignored for booleans.
        const QString text = edValue->text();
        switch (variableType()) {
        case vtBoolean:
            r.Value = cbValueBoolean->currentIndex() == 1;
            break;
        case vtInteger: {
            bool ok = true;
            // Blank or whitespace-only text reads as 0, and " 42 " reads as 42; "12a" sets ok to
            // false and throws.
            const qint64 v = text.trimmed().isEmpty() ? 0 : text.trimmed().toLongLong(&ok);
            if (!ok)
                throw std::runtime_error(tr("'%1' is not a valid integer value").arg(text).toStdString());
            r.Value = v;
            break;
        }
        case vtFloat:
            r.Value = ReadFloatText(text);
            break;
        // Strings and untyped variables keep the text exactly as entered, untrimmed.
        default:
            r.Value = text;
            break;
        }
        break;
    }
    case TRuleKind::Date: {
        const QDate d = deValue->date();
        r.Date = {d.day(), d.month(), d.year()};
        break;
    }
    case TRuleKind::Time: {
        const QTime t = teValue->time();
        r.Time = {t.hour(), t.minute(), t.second()};
        break;
    }
    }
    return r;
}

void TfrmAddEventConditionRule::Confirm()
{
    // accept runs only when Guarded returns true.
    if (Guarded([this] { validate(); }, this))
        accept();
}
