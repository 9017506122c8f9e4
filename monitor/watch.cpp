/*
 * Watches one variable: it shows the value with an input that fits its type, writes new values to
 * the server, and keeps a history list plus an optional chart of updates. OpenObject must be
 * called first. It sets fVariableID, chooses radio buttons or the text field with its stepper,
 * fills the input through Read, and adds the current value as the first history row. Later
 * VM_UPDATE messages for that variable append rows through MessageSink, and both appendRow and
 * Clear redraw the chart. Type, profile and digits are looked up again from the proxy on each call
 * rather than stored. The chart exists only when the charts module provides both functions.
 */
#include "monitor/watch.h"

#include "core/hvt_soap_proxy.h"
#include "core/rpc_calls.h"
#include "monitor/history_chart.h"
#include "viewkit/console_context.h"
#include "viewkit/message_dlg.h"
#include "viewkit/platform.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// E.g. power10(2) is 100.0.
double power10(int digits)
{
    return std::pow(10.0, digits);
}

// Rounds, then limits to the int range: 2.5 gives 3, and 3e10 gives the largest int.
int clampToInt(double v)
{
    return int(std::clamp(std::round(v), double(std::numeric_limits<int>::min()),
                          double(std::numeric_limits<int>::max())));
}

// Either both pointers are set or neither is.
struct TChartsModule
{
    TCreateHistoryChart Create = nullptr;
    TDrawHistoryChart Draw = nullptr;
};

// Loaded with the first watch view, once.
const TChartsModule& chartsModule()
{
    // The symbols are looked up once per process. If either is missing, both are cleared, so a
    // non-null Create means Draw is non-null too.
    static const TChartsModule module = [] {
        TChartsModule found;
        found.Create = reinterpret_cast<TCreateHistoryChart>(
            ProgramModuleSymbol(kChartsModule, kCreateHistoryChartSymbol));
        found.Draw =
            reinterpret_cast<TDrawHistoryChart>(ProgramModuleSymbol(kChartsModule, kDrawHistoryChartSymbol));
        if (!found.Create || !found.Draw)
            found = {};
        return found;
    }();
    return module;
}

} // namespace

TfrmWatch::TfrmWatch(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TfrmWatch"));
    setWindowTitle(tr("Watch"));
    auto* layout = new QVBoxLayout(this);

    auto* input = new QGridLayout;
    lblNewValue = new QLabel(tr("New Value:"), this);
    input->addWidget(lblNewValue, 0, 0);
    rbTrue = new QRadioButton(tr("True"), this);
    rbTrue->setObjectName(QStringLiteral("rbTrue"));
    rbFalse = new QRadioButton(tr("False"), this);
    rbFalse->setObjectName(QStringLiteral("rbFalse"));
    input->addWidget(rbTrue, 0, 1);
    input->addWidget(rbFalse, 0, 2);
    edValue = new QLineEdit(this);
    edValue->setObjectName(QStringLiteral("edValue"));
    input->addWidget(edValue, 0, 3);
    btnUp = new QToolButton(this);
    btnUp->setObjectName(QStringLiteral("btnUp"));
    btnUp->setArrowType(Qt::UpArrow);
    btnDown = new QToolButton(this);
    btnDown->setObjectName(QStringLiteral("btnDown"));
    btnDown->setArrowType(Qt::DownArrow);
    auto* stepper = new QVBoxLayout;
    stepper->setSpacing(0);
    for (QToolButton* b : {btnUp, btnDown}) {
        b->setAutoRepeat(true);
        b->setFixedSize(22, 13);
        stepper->addWidget(b);
    }
    input->addLayout(stepper, 0, 4);
    btnWrite = new QPushButton(tr("Write"), this);
    btnWrite->setObjectName(QStringLiteral("btnWrite"));
    btnWrite->setEnabled(false);
    input->addWidget(btnWrite, 0, 5);
    input->setColumnStretch(3, 1);
    layout->addLayout(input);

    lvHistory = new QTreeWidget(this);
    lvHistory->setObjectName(QStringLiteral("lvHistory"));
    lvHistory->setHeaderLabels({tr("Time"), tr("Value")});
    lvHistory->setRootIsDecorated(false);
    lvHistory->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    layout->addWidget(lvHistory, 1);

    // Without the charts module the history list has the room alone.
    if (const auto& module = chartsModule(); module.Create) {
        chHistory = module.Create(this);
        chHistory->setObjectName(QStringLiteral("chHistory"));
        chHistory->setMinimumHeight(140);
        chHistory->hide();
        layout->addWidget(chHistory, 1);
    }

    btnClear = new QPushButton(tr("Clear"), this);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    layout->addWidget(btnClear, 0, Qt::AlignRight);

    // Write can throw on text it cannot parse, so its callers are wrapped in GuardedSlot.
    connect(btnWrite, &QPushButton::clicked, this, GuardedSlot([this](bool) { Write(); }));
    connect(edValue, &QLineEdit::returnPressed, this, GuardedSlot([this] { Write(); }));
    connect(btnClear, &QPushButton::clicked, this, [this] { Clear(); });
    connect(btnUp, &QToolButton::clicked, this, [this] { Step(1); });
    connect(btnDown, &QToolButton::clicked, this, [this] { Step(-1); });
    // Both buttons emit toggled; only the one being checked writes. fReading stops writes while
    // Read sets a button from the server value, which would otherwise echo that value back.
    for (QRadioButton* b : {rbTrue, rbFalse})
        connect(b, &QRadioButton::toggled, this, GuardedSlot([this](bool checked) {
                    if (checked && !fReading)
                        Write();
                }));
    resize(360, 420);
}

THVTVarType TfrmWatch::varType() const
{
    const THVTSOAPProxy* proxy = HVTProxy();
    const THVTVariable* v = proxy ? proxy->GetVariable(fVariableID) : nullptr;
    // Falls back to vtBoolean when there is no proxy or variable, for example before OpenObject.
    return v ? v->VariableValue.ValueType : vtBoolean;
}

const THVTVarProfile* TfrmWatch::profile() const
{
    const THVTSOAPProxy* proxy = HVTProxy();
    const THVTVariable* v = proxy ? proxy->GetVariable(fVariableID) : nullptr;
    if (!v)
        return nullptr;
    // A custom profile takes precedence over the variable's own; no name means no profile.
    const QString& name = !v->VariableCustomProfile.isEmpty() ? v->VariableCustomProfile : v->VariableProfile;
    return name.isEmpty() ? nullptr : proxy->GetVariableProfile(name);
}

int TfrmWatch::digits() const
{
    const THVTVarProfile* p = profile();
    // Digits limited to 0..9; no profile means 0.
    return p ? std::clamp(p->Digits, 0, 9) : 0;
}

void TfrmWatch::OpenObject(THVTID ID)
{
    const THVTSOAPProxy* proxy = HVTProxy();
    const THVTObject* object = proxy ? proxy->GetObject(ID) : nullptr;
    const THVTVariable* v = proxy ? proxy->GetVariable(ID) : nullptr;
    // Throws before changing any state when the id is not both an object and a variable.
    if (!object || !v)
        throw std::runtime_error(tr("Object #%1 is not a variable").arg(ID).toStdString());
    // Set before Read, which looks the variable and profile up by this id.
    fVariableID = ID;
    fReadOnlyWarning = object->ObjectIsReadOnly;
    const THVTVarType type = v->VariableValue.ValueType;
    const bool boolean = type == vtBoolean;
    rbTrue->setVisible(boolean);
    rbFalse->setVisible(boolean);
    edValue->setVisible(!boolean);
    btnUp->setVisible(!boolean);
    btnDown->setVisible(!boolean);
    // The stepper works in profile units only; strings and plain numbers are typed.
    fStepperAttached = !boolean && type != vtString && profile() != nullptr;
    btnUp->setEnabled(fStepperAttached);
    btnDown->setEnabled(fStepperAttached);
    Read();
    if (fStepperAttached)
        showPosition();
    QVariant current;
    switch (type) {
    case vtBoolean:
        current = v->VariableValue.ValueBoolean;
        break;
    case vtInteger:
        current = qint64(v->VariableValue.ValueInteger);
        break;
    case vtFloat:
        current = v->VariableValue.ValueFloat;
        break;
    default:
        current = v->VariableValue.ValueString;
        break;
    }
    // The opening value is recorded as unchanged, so it is drawn in the disabled text colour.
    appendRow(v->VariableUpdated, current, false);
}

void TfrmWatch::Read()
{
    const THVTSOAPProxy* proxy = HVTProxy();
    const THVTVariable* v = proxy ? proxy->GetVariable(fVariableID) : nullptr;
    if (!v)
        return;
    const THVTVarProfile* p = profile();
    const int d = digits();
    // Bounds are counted in steps of 10^-digits. E.g. Min 0, Max 100, Digits 1 give 0..1000. Equal
    // bounds mean no limit (the full int range), and reversed bounds are swapped.
    if (p && p->MinValue != p->MaxValue) {
        fMin = clampToInt(p->MinValue * power10(d));
        fMax = clampToInt(p->MaxValue * power10(d));
        if (fMin > fMax)
            std::swap(fMin, fMax);
    } else {
        fMin = std::numeric_limits<int>::min();
        fMax = std::numeric_limits<int>::max();
    }
    // Guards the radio toggles for as long as the input is being filled.
    fReading = true;
    switch (v->VariableValue.ValueType) {
    case vtBoolean:
        (v->VariableValue.ValueBoolean ? rbTrue : rbFalse)->setChecked(true);
        break;
    case vtInteger:
        if (p) {
            fPosition = std::clamp(v->VariableValue.ValueInteger, fMin, fMax);
            showPosition();
        } else {
            edValue->setText(QString::number(v->VariableValue.ValueInteger));
        }
        break;
    case vtFloat:
        if (p) {
            // E.g. 23.46 with one digit: 234.6 rounds to 235, which shows as "23.5".
            fPosition = std::clamp(clampToInt(v->VariableValue.ValueFloat * power10(d)), fMin, fMax);
            showPosition();
        } else {
            edValue->setText(
                QLocale().toString(v->VariableValue.ValueFloat, 'g', QLocale::FloatingPointShortest));
        }
        break;
    default:
        edValue->setText(v->VariableValue.ValueString);
        break;
    }
    fReading = false;
    // Write stays disabled until one Read has found the variable.
    btnWrite->setEnabled(true);
}

bool TfrmWatch::StepperEnabled() const
{
    return fStepperAttached;
}

void TfrmWatch::Step(int delta)
{
    if (!fStepperAttached)
        return;
    // The sum is taken in 64 bits so stepping at an int limit cannot overflow; it is then clamped
    // to the bounds, so a step past fMax leaves fPosition at fMax.
    const qint64 next = std::clamp<qint64>(qint64(fPosition) + delta, fMin, fMax);
    fPosition = int(next);
    showPosition();
}

void TfrmWatch::showPosition()
{
    const int d = digits();
    // E.g. position 235 with one digit shows "23.5" in the local decimal format.
    edValue->setText(QLocale().toString(fPosition / power10(d), 'f', d));
}

void TfrmWatch::Write()
{
    // Does nothing before OpenObject.
    if (fVariableID == 0)
        return;
    // Asked once per OpenObject: after Yes, later writes go through without asking; No writes
    // nothing.
    if (fReadOnlyWarning) {
        if (MessageDlg(
                tr("This variable is marked as read-only. Any changes will not be send to the connected "
                   "device. You must use the supplied PHP functions instead. Simulate a change?"),
                TMsgDlgType::Confirmation, QMessageBox::Yes | QMessageBox::No, this, QMessageBox::No,
                QMessageBox::No) != QMessageBox::Yes)
            return;
        fReadOnlyWarning = false;
    }
    const QString text = edValue->text();
    switch (varType()) {
    case vtBoolean:
        // Booleans come from the radio state, not the text.
        SetValueBoolean(fVariableID, rbTrue->isChecked());
        break;
    case vtInteger: {
        bool ok = false;
        // The locale form is tried first, so group separators are accepted; plain digits are the
        // fallback.
        const int value = QLocale().toInt(text, &ok);
        const int plain = ok ? value : text.trimmed().toInt(&ok);
        if (!ok)
            throw std::runtime_error(tr("'%1' is not a valid integer value").arg(text).toStdString());
        SetValueInteger(fVariableID, plain);
        break;
    }
    case vtFloat: {
        bool ok = false;
        const double value = QLocale().toDouble(text, &ok);
        if (!ok)
            throw std::runtime_error(tr("'%1' is not a valid floating point value").arg(text).toStdString());
        SetValueFloat(fVariableID, value);
        break;
    }
    default:
        SetValueString(fVariableID, text);
        break;
    }
}

void TfrmWatch::Clear()
{
    // The chart is redrawn empty, with its default time span.
    fHistory.clear();
    lvHistory->clear();
    redrawChart();
}

// ---- history -----------------------------------------------------------------

QString TfrmWatch::TimeText(qint64 time) const
{
    if (time == 0)
        return tr("Never");
    // Time of day only; 0 shows "Never".
    return QLocale().toString(QDateTime::fromSecsSinceEpoch(time).time(), QStringLiteral("HH:mm:ss"));
}

QString TfrmWatch::ValueText(const QVariant& value) const
{
    // Uses the variable's type and profile at display time, not at the time the row was recorded.
    switch (varType()) {
    case vtBoolean:
        return value.toBool() ? tr("True") : tr("False");
    case vtInteger:
        return QString::number(value.toLongLong());
    case vtFloat:
        if (profile())
            return QLocale().toString(value.toDouble(), 'f', digits());
        return QLocale().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return value.isNull() ? QString() : value.toString();
    }
}

void TfrmWatch::appendRow(qint64 time, const QVariant& value, bool changed)
{
    // Rows with changed false are greyed, marking updates where the value did not change.
    fHistory.push_back({time, value, changed});
    auto* item = new QTreeWidgetItem(lvHistory, {TimeText(time), ValueText(value)});
    if (!changed)
        for (int c = 0; c < 2; ++c)
            item->setForeground(c, lvHistory->palette().color(QPalette::Disabled, QPalette::Text));
    lvHistory->scrollToItem(item);
    redrawChart();
}

void TfrmWatch::redrawChart()
{
    if (!chHistory)
        return;
    const THVTVarType type = varType();
    // Strings hide the chart; only booleans and numbers are drawn.
    const bool drawable = type == vtBoolean || type == vtInteger || type == vtFloat;
    chHistory->setVisible(drawable);
    if (!drawable)
        return;
    THistoryChartData data;
    data.Boolean = type == vtBoolean;
    double low = 0, high = 0;
    qint64 first = 0, last = 0;
    bool any = false;
    double previous = 0;
    for (const THistoryRow& row : fHistory) {
        // Rows with time 0 have no time to plot and are skipped.
        if (row.Time == 0)
            continue;
        const double y = type == vtBoolean ? (row.Value.toBool() ? 1.0 : 0.0) : row.Value.toDouble();
        // X is in milliseconds of Unix time.
        const double x = double(row.Time) * 1000.0;
        if (type == vtBoolean && any)
            data.Points.append({x, previous}); // a switch is a step, not a slope
        data.Points.append({x, y});
        low = any ? std::min(low, y) : y;
        high = any ? std::max(high, y) : y;
        first = any ? first : row.Time;
        last = row.Time;
        previous = y;
        any = true;
    }
    if (type == vtBoolean) {
        data.Low = -0.1;
        data.High = 1.1;
    } else {
        // E.g. values 5..15 give a pad of 1 and a range of 4..16; a single value 7 gives 6..8.
        const double pad = high > low ? (high - low) * 0.1 : 1.0;
        data.Low = low - pad;
        data.High = high + pad;
    }
    // With no points the span is now to now+60 s; a single point gets first to first+60 s.
    data.From = any ? first : QDateTime::currentSecsSinceEpoch();
    data.To = any && last > first ? last : data.From + 60;
    chartsModule().Draw(chHistory, data);
}

void TfrmWatch::MessageSink(const THVTMessage& Msg)
{
    // VM_UPDATE must be for this variable and carry four entries: [0] the value, [1] whether it
    // changed, [3] the time.
    if (Msg.Message != VM_UPDATE || Msg.SenderID != fVariableID || Msg.Data.size() < 4)
        return;
    appendRow(Msg.Data[3].toLongLong(), Msg.Data[0], Msg.Data[1].toBool());
}
