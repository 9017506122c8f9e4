/*
 * A paged wizard for creating or editing an event. The type page chooses trigger, cyclic or
 * schedule, and updatePath enables only the pages on that path. The trigger page holds the
 * variable, the trigger kind and a value input stacked by the variable's type. The conditions page
 * keeps its rules in fRules and colours their live status from the proxy once a second. The action
 * page picks a target and what to do with it, either as template code or as a device function
 * whose parameter inputs generate a call. Callers fill the dialog through the Set* methods and
 * read it back through the Get* methods, while LeavePage and Validate fail with a message to stop
 * a page change.
 */
#include "dialogs/add_event.h"

#include "dialogs/add_event_p.h"

#include "core/event_description.h"
#include "core/hvt_soap_proxy.h"
#include "core/php_code.h"
#include "dialogs/event_condition_rule.h"
#include "script/code_editor.h"
#include "script/function_cache.h"
#include "viewkit/console_context.h"
#include "viewkit/main_interface.h"
#include "viewkit/message_dlg.h"
#include "viewkit/status_colours.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace {

std::vector<THVTPHPFunction> cachedFunctions(THVTID instanceID)
{
    // This is the default source: the functions the shared cache holds for the given instance.
    return TFunctionCache::instance().FunctionsOfInstance(instanceID);
}

TfrmAddEvent::TFunctionSource& functionSource()
{
    // This single static is shared by every dialog, so SetFunctionSource changes the source for
    // all of them until it is called again.
    static TfrmAddEvent::TFunctionSource source = cachedFunctions;
    return source;
}

// Trigger radio buttons in their on-screen order, with their trigger types.
constexpr THVTTriggerType kTriggerOrder[] = {evtOnChange, evtOnUpdate, evtOnLimitDrop, evtOnLimitExceed,
                                             evtOnValue};

} // namespace

using namespace hvt::event_wizard;

void TfrmAddEvent::SetFunctionSource(TFunctionSource source)
{
    // An empty source restores the cache lookup, so passing an empty function undoes a
    // replacement.
    functionSource() = source ? std::move(source) : cachedFunctions;
}

TfrmAddEvent::TfrmAddEvent(bool edit, QWidget* parent)
    : TPagedDialog(edit ? tr("Edit Event") : tr("Add Event"), edit ? tr("Edit Event") : tr("Add Event"),
                   tr("Events can start scripts on specific changes or on a cyclic basis"), parent),
      fEdit(edit)
{
    setObjectName(QStringLiteral("frmAddEvent"));
    resize(640, 560);
    // The pages are added in this one fixed order.
    AddPage(buildTypePage());
    AddPage(buildTriggerPage());
    AddPage(buildCyclicPage());
    AddPage(buildScheduleGroupsPage());
    AddPage(buildConditionsPage());
    AddPage(buildActionPage());
    AddPage(buildScheduleStatesPage());

    chkActive = new QCheckBox(tr("Event is active?"), this);
    chkActive->setObjectName(QStringLiteral("chkActive"));
    // The box starts checked and hidden until SetEventActive is called, so the live status treats
    // a new event as active.
    chkActive->setChecked(true);
    chkActive->setVisible(false);
    connect(chkActive, &QCheckBox::toggled, this, [this] { refreshLiveStatus(); });
    if (auto* box = qobject_cast<QVBoxLayout*>(layout())) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(10, 0, 10, 0);
        row->addWidget(chkActive);
        row->addStretch(1);
        // The row goes just before the last item of the dialog's layout.
        box->insertLayout(box->count() - 1, row);
    }

    // The status cells and the live status follow the mirror while the
    // conditions page is shown.
    fRefresh = new QTimer(this);
    fRefresh->setInterval(1000);
    connect(fRefresh, &QTimer::timeout, this, [this] {
        // Once fRefreshFailed is set after an error, the timer stops evaluating, so one failure
        // shows one message rather than one every second.
        if (CurrentPage() != pgConditions || fRefreshFailed)
            return;
        refreshRules();
    });
    fRefresh->start();

    // rbTrigger is checked before updatePath runs. SetAction runs onActionChanged even when
    // "Execute Code" is already the current index, so the action widgets start in a consistent
    // state.
    rbTrigger->setChecked(true);
    SetAction(eaExecuteCode);
    updatePath();
    ShowPage(pgType);
}

TfrmAddEvent::~TfrmAddEvent() = default;

// ---- type page --------------------------------------------------------------

QWidget* TfrmAddEvent::buildTypePage()
{
    // Each radio button re-runs updatePath when toggled, and each hint is indented 22 pixels so
    // that it sits under the radio button's text.
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto add = [&](const QString& caption, const QString& hint, const char* name) {
        auto* rb = new QRadioButton(caption, page);
        rb->setObjectName(QLatin1String(name));
        QFont f = rb->font();
        f.setBold(true);
        rb->setFont(f);
        layout->addWidget(rb);
        auto* l = wrapLabel(hint, page);
        l->setContentsMargins(22, 0, 0, 10);
        layout->addWidget(l);
        connect(rb, &QRadioButton::toggled, this, [this] { updatePath(); });
        return rb;
    };
    rbTrigger =
        add(tr("Trigger Event"),
            tr("Trigger Events can be configured to start scripts when a certain variable change occours"),
            "rbTrigger");
    rbCyclic = add(tr("Cyclic Event"),
                   tr("Cyclic Events can start scripts after a defined period of time or once on a special "
                      "date/time"),
                   "rbCyclic");
    rbSchedule = add(tr("Schedule Event"),
                     tr("Schedule Events can start scripts on different time points throughout the week"),
                     "rbSchedule");
    layout->addStretch(1);
    return page;
}

void TfrmAddEvent::SetEventType(THVTEventType type)
{
    rbTrigger->setChecked(type == etTrigger);
    rbCyclic->setChecked(type == etCyclic);
    rbSchedule->setChecked(type == etSchedule);
    updatePath();
}

THVTEventType TfrmAddEvent::GetEventType() const
{
    // The first checked button wins. If none is checked, fail is called, which is how leaving the
    // type page gets blocked.
    if (rbCyclic->isChecked())
        return etCyclic;
    if (rbSchedule->isChecked())
        return etSchedule;
    if (rbTrigger->isChecked())
        return etTrigger;
    fail(tr("Invalid eventtype selected!"));
}

// The pages of the current path are enabled, all others passed by.
void TfrmAddEvent::updatePath()
{
    // The conditions page is reachable only for trigger events with chkConditions checked. The
    // action page serves trigger and cyclic events, and both schedule pages serve schedule events
    // only.
    const bool trigger = rbTrigger->isChecked();
    const bool cyclic = rbCyclic->isChecked();
    const bool schedule = rbSchedule->isChecked();
    SetPageEnabled(pgTrigger, trigger);
    SetPageEnabled(pgConditions, trigger && chkConditions->isChecked());
    SetPageEnabled(pgCyclic, cyclic);
    SetPageEnabled(pgAction, !schedule);
    SetPageEnabled(pgScheduleGroups, schedule);
    SetPageEnabled(pgScheduleStates, schedule);
}

void TfrmAddEvent::LeavePage(int index)
{
    switch (index) {
    case pgType:
        // The getter is called only for its check, which fails when no type is chosen.
        GetEventType();
        return;
    case pgTrigger:
        GetTriggerType();
        if (fTriggerVariable == 0)
            fail(tr("No variable selected"));
        return;
    case pgCyclic:
        // The date order is checked only for date types from cdtDay on, and only when an end is
        // set. The time order is skipped for cttOnce, which has no range.
        if (!chkDateNoEnd->isChecked() && GetCyclicDateType() >= cdtDay && deFrom->date() > deTo->date())
            fail(tr("Start date must be same or before end date!"));
        if (!chkTimeNoEnd->isChecked() && GetCyclicTimeType() != cttOnce && teFrom->time() > teTo->time())
            fail(tr("Start time must be same or before end time!"));
        return;
    case pgConditions:
        return;
    case pgScheduleGroups: {
        // Columns 5 and 6 of the states table are shown for every action except starting a script.
        const bool withCode = GetAction() != eaStartScript;
        vtStates->setColumnHidden(5, !withCode);
        vtStates->setColumnHidden(6, !withCode);
        return;
    }
    default:
        // Every index that is not listed fails with "This step is not allowed".
        fail(tr("This step is not allowed"));
    }
}

void TfrmAddEvent::Validate()
{
    // A chosen device function has its call generated into edDeviceCode first. That generation can
    // itself fail on a bad parameter, before the target is checked. Every action except "Execute
    // Code" then needs a target.
    if (CurrentPage() == pgAction) {
        if (!ChosenDeviceFunction().isEmpty() && GetAction() == eaExecuteDevice)
            edDeviceCode->setText(generateDeviceCode());
        if (fTarget == 0 && GetAction() != eaExecuteCode)
            fail(tr("No target selected"));
    }
    // A schedule needs at least two entries in fStates.
    if (CurrentPage() == pgScheduleStates && fStates.size() < 2)
        fail(tr("At least two (2) actions are required"));
}

void TfrmAddEvent::SetEventActive(bool active)
{
    // The box becomes visible only when a caller supplies a state.
    chkActive->setVisible(true);
    chkActive->setChecked(active);
}

bool TfrmAddEvent::GetEventActive() const
{
    return chkActive->isChecked();
}

// ---- trigger page -------------------------------------------------------------

QWidget* TfrmAddEvent::buildTriggerPage()
{
    // The trigger page lays out the variable picker, the trigger kind radios, a value panel that
    // only the value-based kinds show, and the switch for extra conditions.
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);

    auto* varRow = new QHBoxLayout;
    edTriggerVariable = new QLineEdit(tr("No Variable selected"), page);
    edTriggerVariable->setObjectName(QStringLiteral("edTriggerVariable"));
    edTriggerVariable->setReadOnly(true);
    btnSelectTriggerVariable = new QPushButton(tr("Select"), page);
    btnSelectTriggerVariable->setObjectName(QStringLiteral("btnSelectTriggerVariable"));
    varRow->addWidget(edTriggerVariable, 1);
    varRow->addWidget(btnSelectTriggerVariable);
    form->addRow(tr("Variable:"), varRow);
    connect(btnSelectTriggerVariable, &QPushButton::clicked, this,
            GuardedSlot([this](bool) { selectTriggerVariable(); }));

    auto* triggers = new QVBoxLayout;
    auto radio = [&](const QString& text, const char* name) {
        auto* rb = new QRadioButton(text, page);
        rb->setObjectName(QLatin1String(name));
        triggers->addWidget(rb);
        // Toggling any trigger radio re-evaluates which inputs are enabled and shown.
        connect(rb, &QRadioButton::toggled, this, [this] { updateTriggerInputs(); });
        return rb;
    };
    rbOnChange = radio(tr("On Variable Change"), "rbOnChange");
    rbOnUpdate = radio(tr("On Variable Update"), "rbOnUpdate");
    rbOnLimitDrop = radio(tr("On Limit Drop"), "rbOnLimitDrop");
    rbOnLimitExceed = radio(tr("On Limit Exceed"), "rbOnLimitExceed");
    rbOnValue = radio(tr("On specific Value"), "rbOnValue");
    form->addRow(tr("Trigger:"), triggers);

    pnlTriggerValue = new QWidget(page);
    auto* valueForm = new QFormLayout(pnlTriggerValue);
    valueForm->setContentsMargins(0, 0, 0, 0);
    // The stack holds one input per type, in the order boolean, integer, float, string.
    // updateTriggerInputs raises the input that matches the variable.
    pcTriggerValue = new QStackedWidget(pnlTriggerValue);
    cbTriggerBoolean = new QComboBox(pcTriggerValue);
    cbTriggerBoolean->setObjectName(QStringLiteral("cbTriggerBoolean"));
    // Index 0 means false and index 1 means true. SetTriggerValue and GetTriggerValue both rely on
    // this order.
    cbTriggerBoolean->addItems({tr("False"), tr("True")});
    seTriggerInteger = new QSpinBox(pcTriggerValue);
    seTriggerInteger->setObjectName(QStringLiteral("seTriggerInteger"));
    // The full int range is allowed, so any int value fits.
    seTriggerInteger->setRange(INT_MIN, INT_MAX);
    edTriggerFloat = new QLineEdit(pcTriggerValue);
    edTriggerFloat->setObjectName(QStringLiteral("edTriggerFloat"));
    edTriggerString = new QLineEdit(pcTriggerValue);
    edTriggerString->setObjectName(QStringLiteral("edTriggerString"));
    for (QWidget* w : {static_cast<QWidget*>(cbTriggerBoolean), static_cast<QWidget*>(seTriggerInteger),
                       static_cast<QWidget*>(edTriggerFloat), static_cast<QWidget*>(edTriggerString)})
        pcTriggerValue->addWidget(w);
    pcTriggerValue->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    valueForm->addRow(tr("Value:"), pcTriggerValue);
    chkSubsequent = new QCheckBox(tr("Execute subsequent events"), pnlTriggerValue);
    chkSubsequent->setObjectName(QStringLiteral("chkSubsequent"));
    chkSubsequent->setChecked(true);
    valueForm->addRow(tr("Options:"), chkSubsequent);
    form->addRow(pnlTriggerValue);

    chkConditions = new QCheckBox(tr("Add more conditions for execution"), page);
    chkConditions->setObjectName(QStringLiteral("chkConditions"));
    form->addRow(tr("Conditions:"), chkConditions);
    // Checking this radio fires its toggled handler, which lays out the value inputs for the
    // default kind.
    rbOnChange->setChecked(true);
    connect(chkConditions, &QCheckBox::toggled, this, [this] {
        updatePath();
        refreshLiveStatus();
    });
    updateTriggerInputs();
    return page;
}

THVTVarType TfrmAddEvent::triggerVariableType() const
{
    const THVTSOAPProxy* p = HVTProxy();
    const THVTVariable* v = p ? p->GetVariable(fTriggerVariable) : nullptr;
    // vtVariant comes back with no proxy, for id 0, and for an id that is not a variable. Callers
    // read vtVariant as "no usable variable".
    return v ? v->VariableValue.ValueType : vtVariant;
}

void TfrmAddEvent::selectTriggerVariable()
{
    IMainInterface* main = MainInterface();
    THVTID id = fTriggerVariable;
    // The select tree edits id in place, starting from the current choice. Only a confirmed choice
    // is applied.
    if (main && main->CreateSelectTree(TObjectTypes{otVariable}, TVarTypes{}, id))
        SetTriggerVariable(id);
}

void TfrmAddEvent::SetTriggerVariable(THVTID id)
{
    fTriggerVariable = id;
    const THVTObject* o = mirrorObject(id);
    // An id that is missing from the mirror is still stored, but it is shown as "No Variable
    // selected".
    edTriggerVariable->setText(o ? locationOf(id) : tr("No Variable selected"));
    updateTriggerInputs();
}

void TfrmAddEvent::updateTriggerInputs()
{
    const THVTVarType type = triggerVariableType();
    // Nothing chosen yet leaves the choice open; an id that is no variable
    // allows no trigger at all.
    const bool isVariable = fTriggerVariable == 0 || type != vtVariant;
    // Only numbers have an order. A string or boolean variable keeps change, update and value
    // triggers enabled but disables limit drop and limit exceed.
    const bool ordered = fTriggerVariable == 0 || type == vtInteger || type == vtFloat;
    for (QRadioButton* rb : {rbOnChange, rbOnUpdate, rbOnValue})
        rb->setEnabled(isVariable);
    rbOnLimitDrop->setEnabled(isVariable && ordered);
    rbOnLimitExceed->setEnabled(isVariable && ordered);
    // The default branch covers vtString and vtVariant, both of which get the text edit.
    switch (type) {
    case vtBoolean:
        pcTriggerValue->setCurrentWidget(cbTriggerBoolean);
        break;
    case vtInteger:
        pcTriggerValue->setCurrentWidget(seTriggerInteger);
        break;
    case vtFloat:
        pcTriggerValue->setCurrentWidget(edTriggerFloat);
        break;
    default:
        pcTriggerValue->setCurrentWidget(edTriggerString);
        break;
    }
    // The panel appears only for the kinds that compare against a value.
    const bool withValue =
        rbOnLimitDrop->isChecked() || rbOnLimitExceed->isChecked() || rbOnValue->isChecked();
    pnlTriggerValue->setVisible(withValue);
}

void TfrmAddEvent::SetTriggerType(THVTTriggerType type)
{
    const QRadioButton* buttons[] = {rbOnChange, rbOnUpdate, rbOnLimitDrop, rbOnLimitExceed, rbOnValue};
    // kTriggerOrder maps each radio's position to its trigger type. A type that is not in the
    // table checks nothing, though the inputs are still refreshed.
    for (int i = 0; i < 5; ++i)
        if (kTriggerOrder[i] == type)
            const_cast<QRadioButton*>(buttons[i])->setChecked(true);
    updateTriggerInputs();
}

THVTTriggerType TfrmAddEvent::GetTriggerType() const
{
    const QRadioButton* buttons[] = {rbOnChange, rbOnUpdate, rbOnLimitDrop, rbOnLimitExceed, rbOnValue};
    // The first checked radio decides the type. If none is checked, the call fails.
    for (int i = 0; i < 5; ++i)
        if (buttons[i]->isChecked())
            return kTriggerOrder[i];
    fail(tr("Invalid triggertype selected!"));
}

void TfrmAddEvent::SetTriggerValue(const QVariant& value)
{
    // A value is applied only when its QVariant type fits the trigger variable's current type, so
    // the variable must be set first. Any mismatch, or an invalid or null value, leaves the input
    // as it was.
    if (!value.isValid() || value.isNull())
        return;
    switch (triggerVariableType()) {
    case vtBoolean:
        if (value.typeId() == QMetaType::Bool)
            cbTriggerBoolean->setCurrentIndex(value.toBool() ? 1 : 0);
        break;
    case vtInteger:
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
            const qint64 v = value.toLongLong();
            // A 64-bit value outside the int range, such as 3000000000, is ignored instead of
            // being truncated.
            if (v >= INT_MIN && v <= INT_MAX)
                seTriggerInteger->setValue(int(v));
        }
        break;
    case vtFloat:
        // Any number is accepted except text and booleans, and it is shown in the current locale.
        // 2.5 becomes "2,5" under a locale with a comma decimal separator.
        if (value.canConvert<double>() && value.typeId() != QMetaType::QString &&
            value.typeId() != QMetaType::Bool)
            edTriggerFloat->setText(QLocale().toString(value.toDouble()));
        break;
    case vtString:
        if (value.typeId() == QMetaType::QString)
            edTriggerString->setText(value.toString());
        break;
    default:
        break;
    }
}

QVariant TfrmAddEvent::GetTriggerValue() const
{
    // The type is read from the variable at the time of the call. vtVariant gives an invalid
    // QVariant, and integers are widened to qint64.
    switch (triggerVariableType()) {
    case vtBoolean:
        return cbTriggerBoolean->currentIndex() == 1;
    case vtInteger:
        return qint64(seTriggerInteger->value());
    case vtFloat:
        return ReadFloatText(edTriggerFloat->text());
    case vtString:
        return edTriggerString->text();
    default:
        return {};
    }
}

void TfrmAddEvent::SetTriggerSubsequentExecution(bool flag)
{
    chkSubsequent->setChecked(flag);
}

bool TfrmAddEvent::GetTriggerSubsequentExecution() const
{
    return chkSubsequent->isChecked();
}

// ---- conditions page ----------------------------------------------------------

namespace {

enum TRuleColumn
{
    // These are the column positions of vtRules, in the same order as the header labels set in
    // buildConditionsPage.
    rcVariable,
    rcComparison,
    rcValue,
    rcStatus,
    rcEdit,
    rcDelete
};

} // namespace

QWidget* TfrmAddEvent::buildConditionsPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(wrapLabel(
        tr("You can optionally add rules that need to be true before the event will start the action."),
        page));
    cbOperation = new QComboBox(page);
    cbOperation->setObjectName(QStringLiteral("cbOperation"));
    cbOperation->addItems({tr("All rules must be met"), tr("At least one rule must be met")});
    layout->addWidget(cbOperation);
    connect(cbOperation, &QComboBox::currentIndexChanged, this, [this] { refreshLiveStatus(); });

    // This label is shown in place of the rules table when the event has two or more conditions.
    pnlComplexConditions = new QLabel(tr("Editing of complex conditions is not supported yet"), page);
    pnlComplexConditions->setObjectName(QStringLiteral("pnlComplexConditions"));
    pnlComplexConditions->setVisible(false);
    layout->addWidget(pnlComplexConditions);

    vtRules = new QTreeWidget(page);
    vtRules->setObjectName(QStringLiteral("vtRules"));
    vtRules->setRootIsDecorated(false);
    // The last three headers stay empty because they are the status, edit and delete columns, each
    // a fixed 28 pixels wide.
    vtRules->setHeaderLabels(
        {tr("Variable"), tr("Comparison"), tr("Value"), QString(), QString(), QString()});
    vtRules->header()->setStretchLastSection(false);
    vtRules->header()->setSectionResizeMode(rcVariable, QHeaderView::Stretch);
    for (int c : {rcStatus, rcEdit, rcDelete}) {
        vtRules->header()->setSectionResizeMode(c, QHeaderView::Fixed);
        vtRules->setColumnWidth(c, 28);
    }
    layout->addWidget(vtRules, 1);
    connect(vtRules, &QTreeWidget::itemClicked, this, GuardedSlot([this](QTreeWidgetItem* item, int column) {
                // Only clicks in the edit and delete columns act. Clicks in the other columns are
                // ignored.
                const int row = vtRules->indexOfTopLevelItem(item);
                if (column == rcEdit)
                    EditRule(row);
                else if (column == rcDelete)
                    DeleteRule(row);
            }));

    auto* bottom = new QHBoxLayout;
    btnNewRule = new QPushButton(tr("New"), page);
    btnNewRule->setObjectName(QStringLiteral("btnNewRule"));
    connect(btnNewRule, &QPushButton::clicked, this, GuardedSlot([this](bool) { AddRule(); }));
    bottom->addWidget(btnNewRule);
    bottom->addStretch(1);
    bottom->addWidget(new QLabel(tr("Live-Status:"), page));
    lblLiveStatus = new QLabel(page);
    lblLiveStatus->setObjectName(QStringLiteral("lblLiveStatus"));
    bottom->addWidget(lblLiveStatus);
    layout->addLayout(bottom);
    return page;
}

void TfrmAddEvent::SetEventConditions(const std::vector<THVTEventCondition>& conditions)
{
    fRules.clear();
    fComplexConditions.clear();
    // With zero conditions the box is unchecked and no rules remain. With one, its ID and ParentID
    // are kept so GetEventConditions writes back the same condition, and eoOR selects index 1
    // while anything else selects AND. With two or more, the conditions are kept verbatim and
    // editing is disabled.
    fComplex = conditions.size() >= 2;
    chkConditions->setChecked(!conditions.empty());
    if (conditions.size() == 1) {
        const THVTEventCondition& c = conditions.front();
        fConditionID = c.ID;
        fConditionParentID = c.ParentID;
        cbOperation->setCurrentIndex(c.Operation == eoOR ? 1 : 0);
        fRules = RulesOfCondition(c);
    } else if (fComplex) {
        fComplexConditions = conditions;
    }
    pnlComplexConditions->setVisible(fComplex);
    vtRules->setVisible(!fComplex);
    btnNewRule->setEnabled(!fComplex);
    cbOperation->setEnabled(!fComplex);
    refreshRules();
}

std::vector<THVTEventCondition> TfrmAddEvent::GetEventConditions() const
{
    // Complex conditions go back unchanged. Otherwise an unchecked box or an empty rule list gives
    // no condition at all.
    if (fComplex)
        return fComplexConditions;
    if (!chkConditions->isChecked() || fRules.empty())
        return {};
    THVTEventCondition c;
    c.ID = fConditionID;
    c.ParentID = fConditionParentID;
    c.Operation = cbOperation->currentIndex() == 1 ? eoOR : eoAND;
    StoreRules(fRules, c);
    return {c};
}

void TfrmAddEvent::AddRule()
{
    TfrmAddEventConditionRule dialog(this);
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    TEventRule rule = dialog.GetRule();
    // The ID comes from NextRuleID for the rule's kind, and any ID the dialog produced is
    // overwritten.
    rule.ID = NextRuleID(fRules, rule.Kind);
    fRules.push_back(rule);
    refreshRules();
}

void TfrmAddEvent::EditRule(int row)
{
    // A row outside fRules does nothing. indexOfTopLevelItem gives -1 for an item that is not
    // top-level.
    if (row < 0 || row >= int(fRules.size()))
        return;
    TfrmAddEventConditionRule dialog(this);
    dialog.SetRule(fRules[row]);
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    TEventRule rule = dialog.GetRule();
    // The old ID and Kind are kept, so the dialog can change a rule's fields but never its kind.
    rule.ID = fRules[row].ID;
    rule.Kind = fRules[row].Kind;
    fRules[row] = rule;
    refreshRules();
}

void TfrmAddEvent::DeleteRule(int row)
{
    if (row < 0 || row >= int(fRules.size()))
        return;
    // No is both the default button and the escape button, so only an explicit Yes deletes.
    if (MessageDlg(tr("Do you really want to delete this rule?"), TMsgDlgType::Confirmation,
                   QMessageBox::Yes | QMessageBox::No, this, QMessageBox::No,
                   QMessageBox::No) != QMessageBox::Yes)
        return;
    fRules.erase(fRules.begin() + row);
    refreshRules();
}

void TfrmAddEvent::refreshRules()
{
    const THVTSOAPProxy* proxy = HVTProxy();
    const QDateTime now = QDateTime::currentDateTime();
    // Items are recreated only when their count differs from fRules. Otherwise the texts are
    // updated in place, which keeps the list stable under the one-second timer: after a delete, 3
    // rules against 4 items forces a rebuild.
    if (vtRules->topLevelItemCount() != int(fRules.size())) {
        vtRules->clear();
        for (size_t i = 0; i < fRules.size(); ++i) {
            auto* item = new QTreeWidgetItem(vtRules);
            setActionCell(item, rcEdit, "document-edit", tr("Edit"));
            setActionCell(item, rcDelete, "edit-delete", tr("Delete"));
        }
    }
    // The template yields a two-digit day, a two-digit month and a four-digit year, joined by
    // dots.
    const QString dateFormat = QStringLiteral("%1.%2.%3");
    for (size_t i = 0; i < fRules.size(); ++i) {
        const TEventRule& r = fRules[i];
        QTreeWidgetItem* item = vtRules->topLevelItem(int(i));
        QString name;
        QString value;
        switch (r.Kind) {
        case TRuleKind::Variable: {
            const THVTObject* o = mirrorObject(r.VariableID);
            if (o && proxy && proxy->GetVariable(r.VariableID)) {
                QString location = locationOf(r.VariableID);
                // The last backslash segment, which is the variable itself, is cut off and leaves
                // the parent path: "A\B\C" becomes "A\B", giving "C (A\B)". A location with no
                // backslash gives empty parentheses.
                const qsizetype cut = location.lastIndexOf(QLatin1Char('\\'));
                location = cut >= 0 ? location.left(cut) : QString();
                name = o->ObjectName + QStringLiteral(" (") + location + QLatin1Char(')');
            } else {
                name = tr("Variable #%1 does not exist").arg(r.VariableID);
            }
            value = VariantValueText(r.Value);
            break;
        }
        case TRuleKind::Date:
            name = tr("Current Date");
            value = dateFormat.arg(r.Date.Day, 2, 10, QLatin1Char('0'))
                        .arg(r.Date.Month, 2, 10, QLatin1Char('0'))
                        .arg(r.Date.Year, 4, 10, QLatin1Char('0'));
            break;
        case TRuleKind::Time:
            name = tr("Current Time");
            value = QStringLiteral("%1:%2:%3")
                        .arg(r.Time.Hour, 2, 10, QLatin1Char('0'))
                        .arg(r.Time.Minute, 2, 10, QLatin1Char('0'))
                        .arg(r.Time.Second, 2, 10, QLatin1Char('0'));
            break;
        }
        item->setText(rcVariable, name);
        item->setText(rcComparison, ComparisonSymbol(r.Comparison));
        item->setText(rcValue, value);
        // The status stays on the inactive tone when there is no proxy, after a failure, or for
        // Missing.
        QColor status = StatusBackground(TStatusTone::Inactive);
        if (proxy && !fRefreshFailed) {
            try {
                switch (EvaluateRule(r, *proxy, now)) {
                case TRuleStatus::Holds:
                    status = StatusBackground(TStatusTone::Good);
                    break;
                case TRuleStatus::Fails:
                    status = StatusBackground(TStatusTone::Error);
                    break;
                case TRuleStatus::Missing:
                    break;
                }
            } catch (const std::exception& e) {
                // The first exception stops all later evaluation, both in this loop and in every
                // later refresh.
                fRefreshFailed = true;
                ShowException(e, this);
            }
        }
        item->setBackground(rcStatus, status);
        item->setForeground(rcStatus, TextOnTint(status));
    }
    refreshLiveStatus();
}

QString TfrmAddEvent::LiveStatusText() const
{
    return lblLiveStatus->text();
}

void TfrmAddEvent::refreshLiveStatus()
{
    // The text colour is reset on every call, so an earlier good or error colour does not linger.
    QPalette pal = lblLiveStatus->palette();
    pal.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
    QString text;
    // The cases are checked in order: complex gives "-", an unchecked box gives empty text, an
    // inactive event gives the notice, and only then are the rules evaluated. No proxy, or an
    // earlier failure, leaves the text empty.
    if (fComplex) {
        text = QStringLiteral("-");
    } else if (!chkConditions->isChecked()) {
        text.clear();
    } else if (!chkActive->isChecked()) {
        text = tr("Event is not active.");
    } else if (const THVTSOAPProxy* proxy = HVTProxy(); proxy && !fRefreshFailed) {
        try {
            const bool start = EvaluateRules(fRules, cbOperation->currentIndex() == 1 ? eoOR : eoAND, *proxy,
                                             QDateTime::currentDateTime());
            text = start ? tr("Action will start!") : tr("Action is blocked.");
            pal.setColor(QPalette::WindowText,
                         StatusText(start ? TStatusTone::Good : TStatusTone::Error, palette()));
        } catch (const std::exception& e) {
            // An evaluation failure leaves the text empty and stops further evaluation, just like
            // a failure in refreshRules.
            fRefreshFailed = true;
            ShowException(e, this);
        }
    }
    lblLiveStatus->setPalette(pal);
    lblLiveStatus->setText(text);
}

// ---- action page --------------------------------------------------------------

namespace {

struct TTemplate
{
    // Each template carries code for trigger events, which use the event's value, and for cyclic
    // events, which read the target's current value. The names are only marked for translation
    // here and are translated with tr when the combo box is filled.
    const char* Name;
    const char* Trigger;
    const char* Cyclic;
};

const TTemplate kTemplates[] = {
    {QT_TRANSLATE_NOOP("TfrmAddEvent", "(None)"), "", ""},
    {QT_TRANSLATE_NOOP("TfrmAddEvent", "Divide by 10"), "SetValue($_HVT['TARGET'], $_HVT['VALUE']/10);",
     "SetValue($_HVT['TARGET'], GetValue($_HVT['TARGET'])/10);"},
    {QT_TRANSLATE_NOOP("TfrmAddEvent", "Multiply by 10"), "SetValue($_HVT['TARGET'], $_HVT['VALUE']*10);",
     "SetValue($_HVT['TARGET'], GetValue($_HVT['TARGET'])*10);"},
    {QT_TRANSLATE_NOOP("TfrmAddEvent", "Use Current Time"), "SetValue($_HVT['TARGET'], date(\"d.m.y H:i\"));",
     "SetValue($_HVT['TARGET'], date(\"d.m.y H:i\"));"},
    {QT_TRANSLATE_NOOP("TfrmAddEvent", "Hide Object"), "HVT_SetHidden($_HVT['TARGET'], true);",
     "HVT_SetHidden($_HVT['TARGET'], true);"},
    {QT_TRANSLATE_NOOP("TfrmAddEvent", "Show Object"), "HVT_SetHidden($_HVT['TARGET'], false);",
     "HVT_SetHidden($_HVT['TARGET'], false);"},
};

} // namespace

QWidget* TfrmAddEvent::buildActionPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    auto* targetRow = new QHBoxLayout;
    edTarget = new QLineEdit(tr("None"), page);
    edTarget->setObjectName(QStringLiteral("edTarget"));
    edTarget->setReadOnly(true);
    btnSelectTarget = new QPushButton(tr("Select"), page);
    btnSelectTarget->setObjectName(QStringLiteral("btnSelectTarget"));
    targetRow->addWidget(edTarget, 1);
    targetRow->addWidget(btnSelectTarget);
    form->addRow(tr("Target:"), targetRow);
    connect(btnSelectTarget, &QPushButton::clicked, this, GuardedSlot([this](bool) { selectTarget(); }));
    cbAction = new QComboBox(page);
    cbAction->setObjectName(QStringLiteral("cbAction"));
    // GetAction casts the current index straight to TEventAction, so this item order must be the
    // enum order.
    cbAction->addItems({tr("Start Script"), tr("Modify Variable"), tr("Execute Device"), tr("Execute Code")});
    form->addRow(tr("Action:"), cbAction);
    connect(cbAction, &QComboBox::currentIndexChanged, this, [this] { onActionChanged(); });
    layout->addLayout(form);

    // The stacked pages are added in the order code, device, empty, and updateActionArea selects
    // them by aaCode, aaDevice and aaNone.
    pcActionArea = new QStackedWidget(page);
    // Code: template, editor switch, hint or editor.
    auto* code = new QWidget(pcActionArea);
    auto* codeLayout = new QVBoxLayout(code);
    codeLayout->setContentsMargins(0, 0, 0, 0);
    auto* codeForm = new QFormLayout;
    cbTemplate = new QComboBox(code);
    cbTemplate->setObjectName(QStringLiteral("cbTemplate"));
    for (const TTemplate& t : kTemplates)
        cbTemplate->addItem(tr(t.Name));
    codeForm->addRow(tr("Template:"), cbTemplate);
    chkShowCodeEditor = new QCheckBox(tr("Show code editor"), code);
    chkShowCodeEditor->setObjectName(QStringLiteral("chkShowCodeEditor"));
    codeForm->addRow(QString(), chkShowCodeEditor);
    codeLayout->addLayout(codeForm);
    lblCodeHint = wrapLabel(tr("Please select a template or press \"show code editor\""), code);
    lblCodeHint->setObjectName(QStringLiteral("lblCodeHint"));
    codeLayout->addWidget(lblCodeHint);
    edCode = new TCodeEditor(code);
    edCode->setObjectName(QStringLiteral("edCode"));
    codeLayout->addWidget(edCode, 1);
    pcActionArea->addWidget(code);
    connect(cbTemplate, &QComboBox::currentIndexChanged, this, [this] { onTemplateChanged(); });
    connect(chkShowCodeEditor, &QCheckBox::toggled, this, [this] { updateActionArea(); });

    // Device: a function with its parameters, or free code.
    auto* device = new QWidget(pcActionArea);
    auto* deviceLayout = new QVBoxLayout(device);
    deviceLayout->setContentsMargins(0, 0, 0, 0);
    auto* deviceForm = new QFormLayout;
    cbFunction = new QComboBox(device);
    cbFunction->setObjectName(QStringLiteral("cbFunction"));
    // Index 0 is always the free-code entry, so device function i sits at combo index i + 1.
    cbFunction->addItem(tr("None (PHP-Code)"));
    deviceForm->addRow(tr("Function:"), cbFunction);
    deviceLayout->addLayout(deviceForm);
    edDeviceCode = new TCodeEditor(device);
    edDeviceCode->setObjectName(QStringLiteral("edDeviceCode"));
    deviceLayout->addWidget(edDeviceCode, 1);
    btnAddCode = new QPushButton(tr("Add Code"), device);
    btnAddCode->setObjectName(QStringLiteral("btnAddCode"));
    {
        auto* addCodeRow = new QHBoxLayout;
        addCodeRow->addWidget(btnAddCode);
        addCodeRow->addStretch(1);
        deviceLayout->addLayout(addCodeRow);
    }
    connect(btnAddCode, &QPushButton::clicked, this, GuardedSlot([this](bool) { AddDeviceCode(); }));
    pnlParameters = new QGroupBox(tr("Parameters:"), device);
    pnlParameters->setObjectName(QStringLiteral("pnlParameters"));
    // The layout is created with pnlParameters as its parent and read back from it in
    // rebuildParameterInputs.
    new QFormLayout(pnlParameters);
    deviceLayout->addWidget(pnlParameters);
    deviceLayout->addStretch(0);
    pcActionArea->addWidget(device);
    connect(cbFunction, &QComboBox::currentIndexChanged, this, [this] { rebuildParameterInputs(); });

    pcActionArea->addWidget(new QWidget(pcActionArea));
    layout->addWidget(pcActionArea, 1);
    return page;
}

TEventAction TfrmAddEvent::GetAction() const
{
    // An empty combo reports -1, which is clamped to 0.
    return TEventAction(std::max(0, cbAction->currentIndex()));
}

void TfrmAddEvent::SetAction(TEventAction action)
{
    // setCurrentIndex signals only on a change, so for the same index onActionChanged is called
    // directly to keep the dependent widgets in step.
    if (cbAction->currentIndex() == int(action))
        onActionChanged();
    else
        cbAction->setCurrentIndex(int(action));
}

void TfrmAddEvent::SetEventTarget(THVTID id)
{
    fTarget = id;
    const THVTObject* o = mirrorObject(id);
    edTarget->setText(id == 0 || !o ? tr("None") : locationOf(id));
    // The action is derived from the target's object type. Id 0, an object missing from the
    // mirror, or any other type gives "Execute Code".
    TEventAction action = eaExecuteCode;
    if (o && id != 0) {
        switch (o->ObjectType) {
        case otInstance:
            action = eaExecuteDevice;
            break;
        case otVariable:
            action = eaModifyVariable;
            break;
        case otScript:
            action = eaStartScript;
            break;
        default:
            break;
        }
    }
    SetAction(action);
    // The device functions are rebuilt after SetAction, because the mismatch check in
    // onActionChanged already sees the new target.
    rebuildDeviceFunctions();
}

void TfrmAddEvent::onActionChanged()
{
    const TEventAction action = GetAction();
    const bool code = action == eaModifyVariable || action == eaExecuteCode;
    cbTemplate->setEnabled(code);
    if (action == eaExecuteDevice) {
        // Signals are blocked so that onTemplateChanged does not replace the editor text with the
        // empty "(None)" code.
        QSignalBlocker block(cbTemplate);
        cbTemplate->setCurrentIndex(0);
    }
    edTarget->setEnabled(action != eaExecuteCode);
    // "Execute Code" has no target, so the target fields are disabled, but fTarget itself is left
    // as it is.
    btnSelectTarget->setEnabled(action != eaExecuteCode);
    chkShowCodeEditor->setEnabled(code);
    if (action == eaExecuteDevice)
        chkShowCodeEditor->setChecked(true);
    // A target of another kind than the action needs is dropped.
    if (const THVTObject* o = fTarget ? mirrorObject(fTarget) : nullptr) {
        // A target is dropped only when it is an instance, a variable or a script that does not
        // fit the action. For example, a script target is cleared when switching to "Modify
        // Variable".
        const bool mismatch = (o->ObjectType == otInstance && action != eaExecuteDevice) ||
                              (o->ObjectType == otVariable && action != eaModifyVariable) ||
                              (o->ObjectType == otScript && action != eaStartScript);
        if (mismatch) {
            fTarget = 0;
            edTarget->setText(tr("None"));
            rebuildDeviceFunctions();
        }
    }
    updateActionArea();
}

void TfrmAddEvent::updateActionArea()
{
    const TEventAction action = GetAction();
    if (action == eaStartScript) {
        pcActionArea->setCurrentIndex(aaNone);
        return;
    }
    if (action == eaExecuteDevice) {
        pcActionArea->setCurrentIndex(aaDevice);
        // An index of 0 or below means free code: the editor and "Add Code" are shown instead of
        // the parameter inputs.
        const bool free = cbFunction->currentIndex() <= 0;
        edDeviceCode->setVisible(free);
        btnAddCode->setVisible(free);
        pnlParameters->setVisible(!free);
        return;
    }
    pcActionArea->setCurrentIndex(aaCode);
    // The code editor appears once a template is chosen or the box is checked. Otherwise the hint
    // is shown.
    const bool editor = cbTemplate->currentIndex() > 0 || chkShowCodeEditor->isChecked();
    lblCodeHint->setVisible(!editor);
    edCode->setVisible(editor);
}

QString TfrmAddEvent::templateCode(int index) const
{
    if (index < 0 || index >= int(std::size(kTemplates)))
        return {};
    const bool cyclic = rbCyclic->isChecked();
    // Schedule events get no template code, and neither does an index outside the table.
    if (rbSchedule->isChecked())
        return {};
    return QString::fromUtf8(cyclic ? kTemplates[index].Cyclic : kTemplates[index].Trigger);
}

void TfrmAddEvent::onTemplateChanged()
{
    // Choosing a template replaces the whole editor content, and "(None)" replaces it with empty
    // text.
    edCode->setText(templateCode(cbTemplate->currentIndex()));
    updateActionArea();
}

void TfrmAddEvent::selectTarget()
{
    IMainInterface* main = MainInterface();
    if (!main)
        return;
    TObjectTypes allowed;
    // Each action allows exactly one object type. "Execute Code" returns without opening the
    // select tree.
    switch (GetAction()) {
    case eaStartScript:
        allowed = TObjectTypes{otScript};
        break;
    case eaModifyVariable:
        allowed = TObjectTypes{otVariable};
        break;
    case eaExecuteDevice:
        allowed = TObjectTypes{otInstance};
        break;
    case eaExecuteCode:
        return;
    }
    THVTID id = fTarget;
    if (!main->CreateSelectTree(allowed, TVarTypes{}, id))
        return;
    fTarget = id;
    edTarget->setText(locationOf(id));
    rebuildDeviceFunctions();
}

void TfrmAddEvent::SetEventScript(const QString& script)
{
    // Dispatch follows GetAction, so the action must be set before the script. A "Start Script"
    // action ignores the text.
    const TEventAction action = GetAction();
    if (action == eaModifyVariable || action == eaExecuteCode) {
        int match = 0;
        if (!script.isEmpty())
            for (int i = 1; i < int(std::size(kTemplates)); ++i)
                if (script.compare(templateCode(i), Qt::CaseInsensitive) == 0) {
                    match = i;
                    break;
                }
        {
            // Blocking signals stops onTemplateChanged from overwriting the script with the
            // template's text.
            QSignalBlocker block(cbTemplate);
            cbTemplate->setCurrentIndex(match);
        }
        if (match == 0)
            chkShowCodeEditor->setChecked(true);
        edCode->setText(script);
        updateActionArea();
    } else if (action == eaExecuteDevice) {
        edDeviceCode->setText(script);
        // After the text is stored, a single known call is parsed back into the function and
        // parameter inputs.
        loadDeviceCall(script);
    }
}

QString TfrmAddEvent::GetEventScript() const
{
    switch (GetAction()) {
    case eaStartScript:
        return {};
    case eaExecuteDevice:
        return edDeviceCode->text();
    default:
        return edCode->text();
    }
}

// ---- device functions -----------------------------------------------------------

void TfrmAddEvent::rebuildDeviceFunctions()
{
    // Only instance targets offer functions, and only those that IsActionFunction accepts. They
    // are sorted by a case-sensitive name comparison.
    fDeviceFunctions.clear();
    const THVTObject* o = fTarget ? mirrorObject(fTarget) : nullptr;
    if (o && o->ObjectType == otInstance) {
        // The returned vector is a temporary that lives for the whole loop, so its functions can
        // be moved out.
        for (THVTPHPFunction& f : functionSource()(fTarget))
            if (TFunctionCache::IsActionFunction(f))
                fDeviceFunctions.push_back(std::move(f));
        std::sort(fDeviceFunctions.begin(), fDeviceFunctions.end(),
                  [](const THVTPHPFunction& a, const THVTPHPFunction& b) {
                      return a.FunctionName < b.FunctionName;
                  });
    }
    // Signals stay blocked during the refill, so rebuildParameterInputs runs exactly once,
    // explicitly, at the end.
    QSignalBlocker block(cbFunction);
    cbFunction->clear();
    cbFunction->addItem(tr("None (PHP-Code)"));
    for (const THVTPHPFunction& f : fDeviceFunctions)
        cbFunction->addItem(f.FunctionName);
    cbFunction->setCurrentIndex(0);
    rebuildParameterInputs();
}

QStringList TfrmAddEvent::DeviceFunctionNames() const
{
    QStringList out;
    for (const THVTPHPFunction& f : fDeviceFunctions)
        out << f.FunctionName;
    return out;
}

void TfrmAddEvent::ChooseDeviceFunction(const QString& name)
{
    // An empty name, or a name that findText does not find (-1), selects index 0, which is free
    // code.
    const int i = name.isEmpty() ? 0 : cbFunction->findText(name, Qt::MatchExactly);
    cbFunction->setCurrentIndex(std::max(0, i));
}

QString TfrmAddEvent::ChosenDeviceFunction() const
{
    return cbFunction->currentIndex() > 0 ? cbFunction->currentText() : QString();
}

void TfrmAddEvent::rebuildParameterInputs()
{
    auto* form = static_cast<QFormLayout*>(pnlParameters->layout());
    // removeRow deletes the row widgets, so the pointers in fParameterInputs are cleared right
    // after.
    while (form->rowCount() > 0)
        form->removeRow(0);
    fParameterInputs.clear();
    const int index = cbFunction->currentIndex() - 1;
    if (index >= 0 && index < int(fDeviceFunctions.size())) {
        const THVTPHPFunction& f = fDeviceFunctions[index];
        // Parameter 0 is the target instance and gets no input, so fParameterInputs[i - 1] belongs
        // to parameter i.
        for (size_t i = 1; i < f.Parameters.size(); ++i) {
            const THVTPHPParameterInfo& p = f.Parameters[i];
            QWidget* input = nullptr;
            if (p.Type_ == vtBoolean) {
                auto* cb = new QComboBox(pnlParameters);
                // For booleans, TRUE sits at index 0. generateDeviceCode and loadDeviceCall both
                // read index 0 as true.
                cb->addItems({QStringLiteral("TRUE"), QStringLiteral("FALSE")});
                input = cb;
            } else if (p.Type_ == vtInteger && !p.Enumeration.isEmpty()) {
                auto* cb = new QComboBox(pnlParameters);
                // For enumerations, the item index is the integer value.
                cb->addItems(p.Enumeration);
                input = cb;
            } else if (p.Type_ == vtInteger) {
                input = new QLineEdit(QStringLiteral("0"), pnlParameters);
            } else if (p.Type_ == vtFloat) {
                input = new QLineEdit(QLocale().toString(0.0, 'f', 2), pnlParameters);
            } else {
                input = new QLineEdit(pnlParameters);
            }
            input->setObjectName(QStringLiteral("edParameter%1").arg(i));
            fParameterInputs << input;
            form->addRow(tr(p.Description.toUtf8().constData()) + QLatin1Char(':'), input);
        }
    }
    updateActionArea();
}

// ---- device code ------------------------------------------------------------------

namespace {

const QString kTargetPlaceholder = QStringLiteral("$_HVT['TARGET']");

// The first parameter is the instance the event targets; so is any other
// parameter that names the instance.
bool isTargetParameter(const THVTPHPFunction& f, size_t i)
{
    return i == 0 || f.Parameters[i].Description == QLatin1String("InstanceID");
}

} // namespace

QString TfrmAddEvent::generateDeviceCode() const
{
    const int index = cbFunction->currentIndex() - 1;
    // When no function is chosen, the free code is returned unchanged.
    if (index < 0 || index >= int(fDeviceFunctions.size()))
        return edDeviceCode->text();
    const THVTPHPFunction& f = fDeviceFunctions[index];
    QStringList args;
    for (size_t i = 0; i < f.Parameters.size(); ++i) {
        if (isTargetParameter(f, i)) {
            // Target parameters always become the placeholder, whatever any input holds.
            args << kTargetPlaceholder;
            continue;
        }
        const THVTPHPParameterInfo& p = f.Parameters[i];
        // QList::value returns null for an index out of range, so a missing input is read as empty
        // text.
        QWidget* input = fParameterInputs.value(qsizetype(i) - 1);
        if (auto* cb = qobject_cast<QComboBox*>(input)) {
            if (p.Type_ == vtBoolean)
                args << hvt::php::Literal(cb->currentIndex() == 0);
            else
                args << hvt::php::Literal(qint64(std::max(0, cb->currentIndex())));
            continue;
        }
        const QString text = input ? static_cast<QLineEdit*>(input)->text() : QString();
        if (p.Type_ == vtInteger) {
            bool ok = false;
            // After trimming, the whole text must parse as an integer: " 12 " passes, "12a" fails.
            const qint64 v = text.trimmed().toLongLong(&ok);
            if (!ok)
                fail(tr("'%1' is not a valid integer value").arg(text));
            args << hvt::php::Literal(v);
        } else if (p.Type_ == vtFloat) {
            bool ok = false;
            // The current locale is tried first, and ReadFloatText takes over when that fails. A
            // result that is not finite fails.
            double v = QLocale().toDouble(text.trimmed(), &ok);
            if (!ok)
                v = ReadFloatText(text);
            if (!std::isfinite(v))
                fail(tr("'%1' is not a valid floating point value").arg(text));
            args << hvt::php::Literal(v);
        } else {
            args << hvt::php::Literal(text);
        }
    }
    // A function Set with parameters instance, boolean and integer gives Set($_HVT['TARGET'], x,
    // y); where x and y are the literals built above.
    return f.FunctionName + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QStringLiteral(");");
}

// Reads a single-line call of one of the offered functions back into the
// parameter inputs; anything else leaves free code.
void TfrmAddEvent::loadDeviceCall(const QString& script)
{
    // Falling back to free code selects index 0, which also clears the parameter inputs.
    auto freeCode = [this] { ChooseDeviceFunction(QString()); };
    const QString code = script.trimmed();
    const qsizetype paren = code.indexOf(QLatin1Char('('));
    // No parenthesis, a parenthesis at position 0, or code over several lines leaves free code.
    if (paren <= 0 || code.contains(QLatin1Char('\n'))) {
        freeCode();
        return;
    }
    const QString name = code.left(paren).trimmed();
    const auto found =
        std::find_if(fDeviceFunctions.begin(), fDeviceFunctions.end(), [&](const THVTPHPFunction& f) {
            return f.FunctionName.compare(name, Qt::CaseInsensitive) == 0;
        });
    if (found == fDeviceFunctions.end()) {
        freeCode();
        return;
    }
    const THVTPHPFunction f = *found;
    // Event code is PHP without an opening tag; the tokenizer reads text
    // before one as HTML.
    const QString opening = QStringLiteral("<?php ");
    // With the tag prepended, the first call must begin right at its end, offset 6, so nothing may
    // precede the call. The argument count must also equal the parameter count.
    const QList<hvt::php::TCall> calls = hvt::php::FindCalls(QString(opening + code), f.FunctionName);
    if (calls.isEmpty() || calls.front().Begin != opening.size() ||
        calls.front().Arguments.size() != qsizetype(f.Parameters.size())) {
        freeCode();
        return;
    }
    const hvt::php::TCall call = calls.front();
    // Choosing the function rebuilds the parameter inputs, so the loop below fills fresh widgets.
    ChooseDeviceFunction(f.FunctionName);
    for (size_t i = 1; i < f.Parameters.size(); ++i) {
        const hvt::php::TCallArgument& arg = call.Arguments[qsizetype(i)];
        QWidget* input = fParameterInputs.value(qsizetype(i) - 1);
        // Target arguments are skipped whatever they contain. Every other argument must be a
        // literal that has an input.
        if (isTargetParameter(f, i))
            continue;
        if (!arg.IsLiteral || !input) {
            freeCode();
            return;
        }
        const THVTPHPParameterInfo& p = f.Parameters[i];
        const QVariant v = arg.Value;
        if (auto* cb = qobject_cast<QComboBox*>(input)) {
            if (p.Type_ == vtBoolean) {
                // Only a true boolean literal selects TRUE at index 0. Anything else selects
                // FALSE.
                cb->setCurrentIndex(v.typeId() == QMetaType::Bool && v.toBool() ? 0 : 1);
            } else {
                const qint64 position = v.toLongLong();
                // An enumeration argument must be an integer literal inside the item range, or the
                // code falls back to free code.
                if (v.typeId() != QMetaType::LongLong || position < 0 || position >= cb->count()) {
                    freeCode();
                    return;
                }
                cb->setCurrentIndex(int(position));
            }
            continue;
        }
        auto* edit = static_cast<QLineEdit*>(input);
        // An integer input takes only integer literals, a float input takes float or integer
        // literals, and any other input takes only string literals.
        if (p.Type_ == vtInteger && v.typeId() == QMetaType::LongLong)
            edit->setText(QString::number(v.toLongLong()));
        else if (p.Type_ == vtFloat && (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong))
            edit->setText(QLocale().toString(v.toDouble()));
        else if (p.Type_ != vtInteger && p.Type_ != vtFloat && v.typeId() == QMetaType::QString)
            edit->setText(v.toString());
        else {
            freeCode();
            return;
        }
    }
}
