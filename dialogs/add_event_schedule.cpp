// The schedule pages of the event wizard: groups and states.
#include "dialogs/add_event.h"

#include "dialogs/add_event_p.h"
#include "script/add_code.h"
#include "script/code_editor.h"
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

// ---- schedule pages ---------------------------------------------------------------

namespace {

// Column order of the states table, matching the header labels. The four untitled columns hold the
// edit and delete icons that the click handler dispatches on.
enum TStateColumn
{
    scID,
    scName,
    scEditName,
    scColor,
    scEditColor,
    scAction,
    scEditAction,
    scDelete
};

// Day masks with one bit per weekday, bit 0 Monday: 31 is bits 0 to 4 (Mon-Fri), 96 is bits 5 and
// 6 (Sat/Sun), and 127 is all seven.
const std::vector<int> kWeekdaysWeekend = {31, 96};
const std::vector<int> kEachDay = {1, 2, 4, 8, 16, 32, 64};
const std::vector<int> kAllDays = {127};

} // namespace

QWidget* TfrmAddEvent::buildScheduleGroupsPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(
        wrapLabel(tr("Schedule configuration is only possible within your Vistrel visualization!"), page));
    auto radio = [&](const QString& text, const char* name) {
        auto* rb = new QRadioButton(text, page);
        rb->setObjectName(QLatin1String(name));
        layout->addWidget(rb);
        return rb;
    };
    rbGroupsWeekdays =
        radio(tr("Create groups for weekdays (Mon-Fri) and weekends (Sat/Sun)"), "rbGroupsWeekdays");
    rbGroupsEachDay = radio(tr("Create seperate groups for each day"), "rbGroupsEachDay");
    rbGroupsAllDays = radio(tr("Create one group for all days (Mon-Sun)"), "rbGroupsAllDays");
    rbGroupsCustom = radio(tr("Custom"), "rbGroupsCustom");
    // Custom is never shown; only SetScheduleGroups checks it, when loaded groups match no preset.
    rbGroupsCustom->setVisible(false);
    rbGroupsWeekdays->setChecked(true);
    layout->addStretch(1);
    return page;
}

void TfrmAddEvent::SetScheduleGroups(const std::vector<THVTEventGroup>& groups)
{
    // Matches the loaded day masks, in order, against the presets. {127} is all days, {31, 96} is
    // weekdays and weekends, and any seven groups count as each day whatever their masks.
    // Everything else, {96, 31} included, becomes Custom. The presets are then disabled so loaded
    // groups cannot be switched.
    fGroups = groups;
    std::vector<int> masks;
    for (const THVTEventGroup& g : groups)
        masks.push_back(g.Days);
    if (masks == kAllDays)
        rbGroupsAllDays->setChecked(true);
    else if (masks == kWeekdaysWeekend)
        rbGroupsWeekdays->setChecked(true);
    else if (masks.size() == 7)
        rbGroupsEachDay->setChecked(true);
    else
        rbGroupsCustom->setChecked(true);
    for (QRadioButton* rb : {rbGroupsWeekdays, rbGroupsEachDay, rbGroupsAllDays})
        rb->setEnabled(false);
}

std::vector<THVTEventGroup> TfrmAddEvent::GetScheduleGroups() const
{
    // Builds fresh groups from the chosen preset with IDs 0, 1 and so on, so weekdays gives {ID 0,
    // Days 31} and {ID 1, Days 96}. With Custom checked the result is empty, and fGroups is not
    // used here.
    const std::vector<int>* masks = nullptr;
    if (rbGroupsWeekdays->isChecked())
        masks = &kWeekdaysWeekend;
    else if (rbGroupsEachDay->isChecked())
        masks = &kEachDay;
    else if (rbGroupsAllDays->isChecked())
        masks = &kAllDays;
    if (!masks)
        return {};
    std::vector<THVTEventGroup> out;
    for (size_t i = 0; i < masks->size(); ++i) {
        THVTEventGroup g;
        g.ID = int(i);
        g.Days = (*masks)[i];
        out.push_back(g);
    }
    return out;
}

QWidget* TfrmAddEvent::buildScheduleStatesPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* caption = new QLabel(tr("Schedule states"), page);
    QFont f = caption->font();
    f.setBold(true);
    caption->setFont(f);
    layout->addWidget(caption);
    vtStates = new QTreeWidget(page);
    vtStates->setObjectName(QStringLiteral("vtStates"));
    vtStates->setRootIsDecorated(false);
    vtStates->setHeaderLabels(
        {tr("ID"), tr("Name"), QString(), tr("Color"), QString(), tr("Action"), QString(), QString()});
    vtStates->header()->setStretchLastSection(false);
    vtStates->header()->setSectionResizeMode(scAction, QHeaderView::Stretch);
    vtStates->setColumnWidth(scID, 40);
    vtStates->setColumnWidth(scName, 140);
    vtStates->setColumnWidth(scColor, 60);
    for (int c : {scEditName, scEditColor, scEditAction, scDelete}) {
        vtStates->header()->setSectionResizeMode(c, QHeaderView::Fixed);
        vtStates->setColumnWidth(c, 28);
    }
    layout->addWidget(vtStates, 1);
    connect(vtStates, &QTreeWidget::itemClicked, this, GuardedSlot([this](QTreeWidgetItem* item, int column) {
                // The row index equals the index into fStates because refreshStates adds one item
                // per state in order. Clicks on other columns do nothing.
                const int row = vtStates->indexOfTopLevelItem(item);
                switch (column) {
                case scEditName:
                    EditStateName(row);
                    break;
                case scEditColor:
                    EditStateColor(row);
                    break;
                case scEditAction:
                    EditStateAction(row);
                    break;
                case scDelete:
                    DeleteState(row);
                    break;
                default:
                    break;
                }
            }));
    btnAddState = new QPushButton(tr("Add"), page);
    btnAddState->setObjectName(QStringLiteral("btnAddState"));
    connect(btnAddState, &QPushButton::clicked, this, GuardedSlot([this](bool) { AddState(); }));
    auto* row = new QHBoxLayout;
    row->addWidget(btnAddState);
    row->addStretch(1);
    layout->addLayout(row);
    return page;
}

void TfrmAddEvent::SetScheduleActions(const std::vector<THVTEventAction>& actions)
{
    fStates = actions;
    refreshStates();
}

std::vector<THVTEventAction> TfrmAddEvent::GetScheduleActions() const
{
    return fStates;
}

bool TfrmAddEvent::StateActionColumnVisible() const
{
    return !vtStates->isColumnHidden(scAction);
}

void TfrmAddEvent::refreshStates()
{
    // Rebuilds every row from fStates. Only the low 24 bits of Color are shown: 0x00FF80 paints
    // the cell and gives the tooltip "#00ff80", padded to six hex digits.
    vtStates->clear();
    for (const THVTEventAction& a : fStates) {
        auto* item = new QTreeWidgetItem(vtStates);
        item->setText(scID, QString::number(a.ID));
        item->setText(scName, a.Name);
        item->setBackground(scColor, QColor::fromRgb(QRgb(a.Color & 0xFFFFFF)));
        item->setToolTip(scColor, QStringLiteral("#%1").arg(a.Color & 0xFFFFFF, 6, 16, QLatin1Char('0')));
        item->setText(scAction, a.ScriptText);
        setActionCell(item, scEditName, "document-edit", tr("Edit name"));
        setActionCell(item, scEditColor, "document-edit", tr("Edit color"));
        setActionCell(item, scEditAction, "document-edit", tr("Edit action"));
        setActionCell(item, scDelete, "edit-delete", tr("Delete"));
    }
}

void TfrmAddEvent::AddState()
{
    QString name;
    if (!InputQuery(tr("State"), tr("Name"), name, this))
        return;
    THVTEventAction a;
    // New IDs are one above the highest in use, starting at 1 for an empty list. IDs {1, 4} give
    // 5, so an ID is reused only when the highest state was deleted.
    int highest = 0;
    for (const THVTEventAction& s : fStates)
        highest = std::max(highest, s.ID);
    a.ID = highest + 1;
    a.Name = name;
    // A random colour from 0 up to, but not including, 0xFFFFFF.
    a.Color = int(QRandomGenerator::global()->bounded(0xFFFFFF));
    fStates.push_back(a);
    refreshStates();
}

void TfrmAddEvent::EditStateName(int row)
{
    // Rows outside fStates are ignored; a cancelled query leaves the state unchanged.
    if (row < 0 || row >= int(fStates.size()))
        return;
    QString name = fStates[row].Name;
    if (!InputQuery(tr("State"), tr("Name"), name, this))
        return;
    fStates[row].Name = name;
    refreshStates();
}

void TfrmAddEvent::EditStateColor(int row)
{
    if (row < 0 || row >= int(fStates.size()))
        return;
    int color = fStates[row].Color;
    if (!ColorQuery(tr("Color"), color, this))
        return;
    fStates[row].Color = color;
    refreshStates();
}

QString ReplaceTargetID(const QString& code, THVTID target)
{
    const QString targetToken = QStringLiteral("$_HVT['TARGET']");
    // Tries each "(" in turn, and only ASCII digits extend the run, since isDigit also accepts
    // digits of other scripts. With target 12345, "Set(123456, 1); Set(12345, 1)" skips the first
    // call and becomes "Set(123456, 1); Set($_HVT['TARGET'], 1)". An empty run fails toULongLong
    // and is skipped.
    for (qsizetype open = code.indexOf(QLatin1Char('(')); open >= 0;
         open = code.indexOf(QLatin1Char('('), open + 1)) {
        qsizetype end = open + 1;
        while (end < code.size() && code[end].isDigit() && code[end].unicode() < 128)
            ++end;
        // The whole run of digits must be the id: "(123456" is not 12345.
        bool ok = false;
        const qulonglong id = code.mid(open + 1, end - open - 1).toULongLong(&ok);
        if (ok && id == target)
            return code.left(open + 1) + targetToken + code.mid(end);
    }
    return code;
}

bool TfrmAddEvent::runAddCode(QString& code)
{
    // The dialog starts on the target device when one is set. Cancelling or generating no code
    // returns false and leaves code unchanged; otherwise code becomes the generated text with the
    // target's id replaced.
    TfrmAddCommand dialog(this);
    if (fTarget != 0)
        dialog.SetDevice(fTarget);
    if (ExecModal(dialog) != QDialog::Accepted || dialog.GetCode().isEmpty())
        return false;
    code = ReplaceTargetID(dialog.GetCode(), fTarget);
    return true;
}

void TfrmAddEvent::AddDeviceCode()
{
    QString code;
    if (!runAddCode(code))
        return;
    edDeviceCode->insert(code);
    edDeviceCode->setFocus();
}

void TfrmAddEvent::EditStateAction(int row)
{
    if (row < 0 || row >= int(fStates.size()))
        return;
    QString code = fStates[row].ScriptText;
    // For device-action events, an empty action or one already written against $_HVT['TARGET'] is
    // redone through the add-code dialog. Any other action, or any action of another event type,
    // is edited as plain text.
    const bool generated = GetAction() == eaExecuteDevice &&
                           (code.isEmpty() || code.contains(QStringLiteral("$_HVT['TARGET']")));
    if (generated ? !runAddCode(code) : !InputQuery(tr("Action"), tr("Code"), code, this))
        return;
    fStates[row].ScriptText = code;
    refreshStates();
}

void TfrmAddEvent::DeleteState(int row)
{
    if (row < 0 || row >= int(fStates.size()))
        return;
    // No is the default button, so deleting needs an explicit Yes.
    if (MessageDlg(tr("Do you really want to delete this state?"), TMsgDlgType::Confirmation,
                   QMessageBox::Yes | QMessageBox::No, this, QMessageBox::No,
                   QMessageBox::No) != QMessageBox::Yes)
        return;
    fStates.erase(fStates.begin() + row);
    refreshStates();
}
