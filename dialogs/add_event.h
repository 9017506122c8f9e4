// TfrmAddEvent: the wizard that creates and edits trigger, cyclic and
// schedule events: the type, the trigger with optional condition rules, the
// cyclic date and time pattern, the schedule groups and states, and the
// action (start the parent script or run PHP code, typed or generated for a
// device function). It only reads the mirror; the orchestrations in
// event_dialogs.h make the server calls.
#pragma once

#include "core/hvt_records.h"
#include "dialogs/event_rules.h"
#include "dialogs/paged_dialog.h"

#include <QVariant>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTimeEdit;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TCodeEditor;

// What the action page does with the event.
enum TEventAction : int
{
    eaStartScript,
    eaModifyVariable,
    eaExecuteDevice,
    eaExecuteCode
};

// Generated code names the device by its id; an event's action must follow
// the event's target instead. Replaces the id right after the first "(" that
// is followed by exactly `target` (the whole number, however many digits)
// with $_HVT['TARGET']; code without such a call is returned unchanged.
QString ReplaceTargetID(const QString& code, THVTID target);

class TfrmAddEvent : public TPagedDialog
{
    Q_OBJECT

public:
    enum TPage
    {
        pgType,
        pgTrigger,
        pgCyclic,
        pgScheduleGroups,
        pgConditions,
        pgAction,
        pgScheduleStates
    };

    explicit TfrmAddEvent(bool edit = false, QWidget* parent = nullptr);
    ~TfrmAddEvent() override;

    // Where the device functions of an instance come from (the function
    // cache unless a test gives its own; an empty source restores it).
    using TFunctionSource = std::function<std::vector<THVTPHPFunction>(THVTID instanceID)>;
    static void SetFunctionSource(TFunctionSource source);

    void SetEventType(THVTEventType type);
    THVTEventType GetEventType() const;
    void SetEventTarget(THVTID id);
    THVTID GetEventTarget() const { return fTarget; }
    void SetEventScript(const QString& script);
    QString GetEventScript() const;
    void SetEventConditions(const std::vector<THVTEventCondition>& conditions);
    std::vector<THVTEventCondition> GetEventConditions() const;
    void SetEventActive(bool active);
    bool GetEventActive() const;

    void SetTriggerVariable(THVTID id);
    THVTID GetTriggerVariable() const { return fTriggerVariable; }
    void SetTriggerType(THVTTriggerType type);
    THVTTriggerType GetTriggerType() const;
    void SetTriggerValue(const QVariant& value);
    QVariant GetTriggerValue() const;
    void SetTriggerSubsequentExecution(bool flag);
    bool GetTriggerSubsequentExecution() const;

    void SetCyclicDateType(THVTCyclicDateType type);
    THVTCyclicDateType GetCyclicDateType() const;
    void SetCyclicDateFrom(const THVTEventDate& date);
    THVTEventDate GetCyclicDateFrom() const;
    void SetCyclicDateTo(const THVTEventDate& date);
    THVTEventDate GetCyclicDateTo() const;
    void SetCyclicDateValue(int value);
    int GetCyclicDateValue() const;
    void SetCyclicDateDay(int mask);
    int GetCyclicDateDay() const;
    void SetCyclicDateDayValue(int value);
    int GetCyclicDateDayValue() const;
    void SetCyclicTimeType(THVTCyclicTimeType type);
    THVTCyclicTimeType GetCyclicTimeType() const;
    void SetCyclicTimeFrom(const THVTEventTime& time);
    THVTEventTime GetCyclicTimeFrom() const;
    void SetCyclicTimeTo(const THVTEventTime& time);
    THVTEventTime GetCyclicTimeTo() const;
    void SetCyclicTimeValue(int value);
    int GetCyclicTimeValue() const;

    void SetScheduleGroups(const std::vector<THVTEventGroup>& groups);
    std::vector<THVTEventGroup> GetScheduleGroups() const;
    void SetScheduleActions(const std::vector<THVTEventAction>& actions);
    std::vector<THVTEventAction> GetScheduleActions() const;

    TEventAction GetAction() const;
    void SetAction(TEventAction action);

    // The rule table (conditions page).
    const std::vector<TEventRule>& Rules() const { return fRules; }
    void AddRule(); // "New"
    void EditRule(int row);
    void DeleteRule(int row); // asks first
    // The live status text as shown now.
    QString LiveStatusText() const;
    // The states table (schedule states page).
    void AddState();               // "Add": asks for a name
    void EditStateName(int row);   // asks again
    void EditStateColor(int row);  // the colour dialog
    void EditStateAction(int row); // the code
    void DeleteState(int row);     // asks first
    // "Add Code" on the action page: inserts a generated call for the target
    // into the device code editor.
    void AddDeviceCode();
    bool StateActionColumnVisible() const;
    // Device functions offered for the current instance target, in list
    // order after "None (PHP-Code)".
    QStringList DeviceFunctionNames() const;
    void ChooseDeviceFunction(const QString& name); // empty: "None (PHP-Code)"
    QString ChosenDeviceFunction() const;

    // Type page
    QRadioButton* rbTrigger;
    QRadioButton* rbCyclic;
    QRadioButton* rbSchedule;
    // Trigger page
    QLineEdit* edTriggerVariable;
    QPushButton* btnSelectTriggerVariable;
    QRadioButton* rbOnChange;
    QRadioButton* rbOnUpdate;
    QRadioButton* rbOnLimitDrop;
    QRadioButton* rbOnLimitExceed;
    QRadioButton* rbOnValue;
    QWidget* pnlTriggerValue;
    QStackedWidget* pcTriggerValue;
    QComboBox* cbTriggerBoolean;
    QSpinBox* seTriggerInteger;
    QLineEdit* edTriggerFloat;
    QLineEdit* edTriggerString;
    QCheckBox* chkSubsequent;
    QCheckBox* chkConditions;
    // Cyclic page
    QList<QRadioButton*> rbDate; // by THVTCyclicDateType
    QStackedWidget* pcDate;
    QDateEdit* deOnce;
    QSpinBox* seDays;
    QSpinBox* seWeeks;
    QList<QCheckBox*> chkWeekdays; // Monday .. Sunday
    QComboBox* cbMonthOrdinal;
    QComboBox* cbMonthWeekday; // "Day", "Monday" .. "Sunday"
    QSpinBox* seMonths;
    QSpinBox* seYearDay;
    QComboBox* cbYearMonth;
    QWidget* pnlDatePeriod;
    QDateEdit* deFrom;
    QDateEdit* deTo;
    QCheckBox* chkDateNoEnd;
    QList<QRadioButton*> rbTime; // by THVTCyclicTimeType (Once .. Hourly)
    QStackedWidget* pcTime;
    QTimeEdit* teOnce;
    QSpinBox* seSeconds;
    QSpinBox* seMinutes;
    QSpinBox* seHours;
    QWidget* pnlTimePeriod;
    QTimeEdit* teFrom;
    QTimeEdit* teTo;
    QCheckBox* chkTimeNoEnd;
    // Conditions page
    QComboBox* cbOperation;
    QTreeWidget* vtRules;
    QPushButton* btnNewRule;
    QLabel* lblLiveStatus;
    QLabel* pnlComplexConditions;
    // Action page
    QLineEdit* edTarget;
    QPushButton* btnSelectTarget;
    QComboBox* cbAction;
    QStackedWidget* pcActionArea;
    QComboBox* cbTemplate;
    QCheckBox* chkShowCodeEditor;
    QLabel* lblCodeHint;
    TCodeEditor* edCode;
    QComboBox* cbFunction;
    TCodeEditor* edDeviceCode;
    QPushButton* btnAddCode;
    QWidget* pnlParameters;
    // Schedule pages
    QRadioButton* rbGroupsWeekdays;
    QRadioButton* rbGroupsEachDay;
    QRadioButton* rbGroupsAllDays;
    QRadioButton* rbGroupsCustom;
    QTreeWidget* vtStates;
    QPushButton* btnAddState;
    // Beside the buttons, shown when an event is edited.
    QCheckBox* chkActive;

protected:
    void LeavePage(int index) override;
    void Validate() override;

private:
    enum TActionArea
    {
        aaCode,
        aaDevice,
        aaNone
    };

    QWidget* buildTypePage();
    QWidget* buildTriggerPage();
    QWidget* buildCyclicPage();
    QWidget* buildConditionsPage();
    QWidget* buildActionPage();
    QWidget* buildScheduleGroupsPage();
    QWidget* buildScheduleStatesPage();

    void updatePath();
    void updateTriggerInputs();
    void updateCyclicInputs();
    void rebuildMonthOrdinals();
    void updateActionArea();
    bool runAddCode(QString& code); // the add-code dialog for the target
    void onActionChanged();
    void onTemplateChanged();
    void selectTarget();
    void selectTriggerVariable();
    void rebuildDeviceFunctions();
    void rebuildParameterInputs();
    QString generateDeviceCode() const;
    void loadDeviceCall(const QString& script);
    void refreshRules();
    void refreshLiveStatus();
    void refreshStates();
    QString templateCode(int index) const;
    THVTVarType triggerVariableType() const; // vtVariant when none

    THVTID fTarget = 0;
    THVTID fTriggerVariable = 0;
    std::vector<TEventRule> fRules;
    std::vector<THVTEventCondition> fComplexConditions; // two or more: kept unchanged
    bool fComplex = false;
    int fConditionID = 0;
    int fConditionParentID = 0;
    std::vector<THVTEventGroup> fGroups; // as loaded (the hidden "Custom")
    std::vector<THVTEventAction> fStates;
    std::vector<THVTPHPFunction> fDeviceFunctions;
    QList<QWidget*> fParameterInputs;
    QTimer* fRefresh;
    bool fRefreshFailed = false;
    bool fEdit = false;
};
