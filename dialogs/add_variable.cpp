/*
 * Builds the add-or-edit-variable dialog. Page 0 holds the type, the profiles, the custom action
 * and the archive options, and page 1 holds the location frame. Widget signals reach private
 * handlers that keep fAction, the action buttons and the archive controls in step with each other.
 * SetVariableID switches to edit mode by loading the variable from the proxy and its archive state
 * through the AC_ calls. fReading makes the toggle and aggregation handlers ignore values set by
 * code. Callers read the result through VarType, CustomProfile, CustomAction, Logging, Graph and
 * AggregationType after Validate has passed.
 */
#include "dialogs/add_variable.h"

#include "core/hvt_soap_proxy.h"
#include "core/rpc_calls.h"
#include "dialogs/edit_profile.h"
#include "dialogs/location_frame.h"
#include "viewkit/console_context.h"
#include "viewkit/main_extensions.h"
#include "viewkit/main_interface.h"
#include "viewkit/message_dlg.h"
#include "viewkit/platform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {

// Makes a fixed-width "?" button that opens address through OpenURLOrTell. The lambda captures
// address by value, so the string outlives this call. Auto-default is off, so pressing Enter in
// the dialog does not fire it.
QPushButton* helpButton(QWidget* parent, const QString& name, const QString& address)
{
    auto* b = new QPushButton(QStringLiteral("?"), parent);
    b->setObjectName(name);
    b->setFixedWidth(28);
    b->setAutoDefault(false);
    b->setToolTip(QCoreApplication::translate("TfrmAddVariable", "Online documentation"));
    QObject::connect(b, &QPushButton::clicked, parent, [address] { OpenURLOrTell(address); });
    return b;
}

// With a proxy this returns the object's location text; without one it returns the bare id, so 42
// becomes "42".
QString locationOf(THVTID id)
{
    const THVTSOAPProxy* proxy = HVTProxy();
    return proxy ? proxy->GetLocation(id) : QString::number(id);
}

} // namespace

TfrmAddVariable::TfrmAddVariable(QWidget* parent)
    : TPagedDialog(tr("Add Variable"), tr("Add Variable"), tr("Variables can hold custom data"), parent)
{
    setObjectName(QStringLiteral("TfrmAddVariable"));
    auto* page = new QWidget(this);
    auto* pageLayout = new QVBoxLayout(page);

    // ---- profile options ----
    auto* gbProfile = new QGroupBox(tr("Profile options"), page);
    auto* grid = new QGridLayout(gbProfile);
    // Each grid row ends with row++ on its last widget, so a row's widgets all share one index
    // before it advances.
    int row = 0;
    cboType = new QComboBox(gbProfile);
    cboType->setObjectName(QStringLiteral("cboType"));
    // Each item's data holds the THVTVarType as an int, which VarType and updateArchiveControls
    // read back. The list order therefore does not have to match the enum.
    cboType->addItem(tr("Boolean"), int(vtBoolean));
    cboType->addItem(tr("Integer"), int(vtInteger));
    cboType->addItem(tr("Float"), int(vtFloat));
    cboType->addItem(tr("String"), int(vtString));
    grid->addWidget(new QLabel(tr("Type:"), gbProfile), row, 0);
    grid->addWidget(cboType, row, 1, 1, 4);
    btnHelpTypes = helpButton(gbProfile, QStringLiteral("btnHelpTypes"),
                              VendorDocumentationURL() + QStringLiteral("variables/types/"));
    grid->addWidget(btnHelpTypes, row++, 5);

    lblDefaultProfile = new QLabel(tr("(None)"), gbProfile);
    lblDefaultProfile->setObjectName(QStringLiteral("lblDefaultProfile"));
    grid->addWidget(new QLabel(tr("Default profile:"), gbProfile), row, 0);
    grid->addWidget(lblDefaultProfile, row++, 1, 1, 4);

    cboCustomProfile = new QComboBox(gbProfile);
    cboCustomProfile->setObjectName(QStringLiteral("cboCustomProfile"));
    btnManageProfiles = new QPushButton(tr("Manage profiles"), gbProfile);
    btnManageProfiles->setObjectName(QStringLiteral("btnManageProfiles"));
    btnManageProfiles->setAutoDefault(false);
    grid->addWidget(new QLabel(tr("Custom profile:"), gbProfile), row, 0);
    grid->addWidget(cboCustomProfile, row, 1, 1, 3);
    grid->addWidget(btnManageProfiles, row, 4);
    btnHelpProfiles = helpButton(gbProfile, QStringLiteral("btnHelpProfiles"),
                                 VendorDocumentationURL() + QStringLiteral("variables/profiles/"));
    grid->addWidget(btnHelpProfiles, row++, 5);

    lblDefaultAction = new QLabel(tr("(None)"), gbProfile);
    lblDefaultAction->setObjectName(QStringLiteral("lblDefaultAction"));
    // lblDefaultAction and this box share one grid cell, and only one of them is visible at a
    // time. SetVariableID swaps them when the variable has a default action. The box starts
    // checked, which stands for "default action on".
    chkUseDefaultAction = new QCheckBox(tr("Use default action"), gbProfile);
    chkUseDefaultAction->setObjectName(QStringLiteral("chkUseDefaultAction"));
    chkUseDefaultAction->setChecked(true);
    chkUseDefaultAction->hide();
    grid->addWidget(new QLabel(tr("Default action:"), gbProfile), row, 0);
    grid->addWidget(lblDefaultAction, row, 1, 1, 4);
    grid->addWidget(chkUseDefaultAction, row++, 1, 1, 4);

    edCustomAction = new QLineEdit(gbProfile);
    edCustomAction->setObjectName(QStringLiteral("edCustomAction"));
    // The field is read-only, and its text is only ever set through setAction.
    edCustomAction->setReadOnly(true);
    btnSelectAction = new QPushButton(tr("Select"), gbProfile);
    btnSelectAction->setObjectName(QStringLiteral("btnSelectAction"));
    btnCreateAction = new QPushButton(tr("Create"), gbProfile);
    btnCreateAction->setObjectName(QStringLiteral("btnCreateAction"));
    btnResetAction = new QPushButton(tr("Reset"), gbProfile);
    btnResetAction->setObjectName(QStringLiteral("btnResetAction"));
    // With auto-default off, Enter in the dialog never triggers Select, Create or Reset.
    for (QPushButton* b : {btnSelectAction, btnCreateAction, btnResetAction})
        b->setAutoDefault(false);
    grid->addWidget(new QLabel(tr("Custom action:"), gbProfile), row, 0);
    grid->addWidget(edCustomAction, row, 1);
    grid->addWidget(btnSelectAction, row, 2);
    grid->addWidget(btnCreateAction, row, 3);
    grid->addWidget(btnResetAction, row++, 4);
    lblActionHint = new QLabel(tr("A default action script will be created beneath the variable"), gbProfile);
    lblActionHint->setObjectName(QStringLiteral("lblActionHint"));
    lblActionHint->hide();
    grid->addWidget(lblActionHint, row++, 1, 1, 4);
    grid->setColumnStretch(1, 1);
    pageLayout->addWidget(gbProfile);

    // ---- archive options ----
    auto* gbArchive = new QGroupBox(tr("Archive options"), page);
    auto* archive = new QGridLayout(gbArchive);
    row = 0;
    chkLogging = new QCheckBox(tr("Record all variable changes"), gbArchive);
    chkLogging->setObjectName(QStringLiteral("chkLogging"));
    archive->addWidget(new QLabel(tr("Logging:"), gbArchive), row, 0);
    archive->addWidget(chkLogging, row, 1);
    btnShowLogged = new QPushButton(tr("Show"), gbArchive);
    btnShowLogged->setObjectName(QStringLiteral("btnShowLogged"));
    btnShowLogged->setAutoDefault(false);
    btnShowLogged->hide();
    archive->addWidget(btnShowLogged, row, 2);
    btnHelpArchive = helpButton(gbArchive, QStringLiteral("btnHelpArchive"),
                                VendorDocumentationURL() + QStringLiteral("modules/archive-control/"));
    archive->addWidget(btnHelpArchive, row++, 3);
    cboDisplay = new QComboBox(gbArchive);
    cboDisplay->setObjectName(QStringLiteral("cboDisplay"));
    // Index 0 means visible, and Graph() treats only index 0 as true.
    cboDisplay->addItems({tr("Visible in Vistrel"), tr("Hidden in Vistrel")});
    archive->addWidget(new QLabel(tr("Display:"), gbArchive), row, 0);
    archive->addWidget(cboDisplay, row++, 1, 1, 2);
    cboAggregation = new QComboBox(gbArchive);
    cboAggregation->setObjectName(QStringLiteral("cboAggregation"));
    // The index is the aggregation type itself: AggregationType returns it and SetVariableID sets
    // it from the archive value.
    cboAggregation->addItems({tr("Default"), tr("Counter")});
    archive->addWidget(new QLabel(tr("Aggregation:"), gbArchive), row, 0);
    archive->addWidget(cboAggregation, row++, 1, 1, 2);
    pnlArchiveBroken = new QLabel(tr("Archive instance is broken or not available!"), gbArchive);
    pnlArchiveBroken->setObjectName(QStringLiteral("pnlArchiveBroken"));
    pnlArchiveBroken->setAlignment(Qt::AlignCenter);
    pnlArchiveBroken->setFrameShape(QFrame::StyledPanel);
    pnlArchiveBroken->hide();
    archive->addWidget(pnlArchiveBroken, row++, 0, 1, 4);
    archive->setColumnStretch(1, 1);
    pageLayout->addWidget(gbArchive);
    pageLayout->addStretch(1);
    AddPage(page);

    // The location frame becomes page 1, which SetVariableID disables in edit mode.
    frmLocation = new TfrmLocationFrame(this);
    AddPage(frmLocation);

    // Connecting after cboType is filled means the index change caused by the first addItem does
    // not run typeChanged during construction.
    connect(cboType, &QComboBox::currentIndexChanged, this, GuardedSlot([this](int) { typeChanged(); }));
    connect(btnManageProfiles, &QPushButton::clicked, this, GuardedSlot([this](bool) { ManageProfiles(); }));
    connect(btnSelectAction, &QPushButton::clicked, this, GuardedSlot([this](bool) { SelectAction(); }));
    connect(btnCreateAction, &QPushButton::clicked, this, GuardedSlot([this](bool) { CreateAction(); }));
    connect(btnResetAction, &QPushButton::clicked, this, GuardedSlot([this](bool) { ResetAction(); }));
    connect(chkUseDefaultAction, &QCheckBox::toggled, this,
            GuardedSlot([this](bool checked) { useDefaultActionToggled(checked); }));
    connect(chkLogging, &QCheckBox::toggled, this, GuardedSlot([this](bool) { updateArchiveControls(); }));
    connect(cboAggregation, &QComboBox::currentIndexChanged, this,
            GuardedSlot([this](int) { aggregationChanged(); }));
    connect(btnShowLogged, &QPushButton::clicked, this, GuardedSlot([this](bool) { ShowLoggedValues(); }));

    // An ArchiveControlID of 0 means no archive instance. The warning panel then shows and logging
    // cannot be switched on.
    const bool archiveAvailable = CoreModuleIDs().ArchiveControlID != 0;
    pnlArchiveBroken->setVisible(!archiveAvailable);
    chkLogging->setEnabled(archiveAvailable);
    // The field starts with locationOf(0), the same text setAction shows for "no custom action".
    edCustomAction->setText(locationOf(0));
    // This needs cboType to have a current item, because VarType throws when the current text is
    // empty.
    RebuildProfiles();
    updateArchiveControls();
    ShowPage(0);
    resize(560, sizeHint().height());
}

// ---- type and profiles --------------------------------------------------

THVTVarType TfrmAddVariable::VarType() const
{
    // An empty current text means nothing is selected (index -1), so this throws rather than cast
    // missing data.
    if (cboType->currentText().isEmpty())
        throw std::runtime_error(tr("Invalid Variable Type selected!").toStdString());
    return THVTVarType(cboType->currentData().toInt());
}

// No name is passed on the rebuild, so a type change always resets the custom profile to "(None)".
// When the aggregation box ends up disabled (logging off or a String type), it falls back to index
// 0, "Default".
void TfrmAddVariable::typeChanged()
{
    RebuildProfiles();
    updateArchiveControls();
    if (!cboAggregation->isEnabled())
        cboAggregation->setCurrentIndex(0);
}

void TfrmAddVariable::RebuildProfiles(const QString& select)
{
    // If VarType throws here, the list is left unchanged.
    const THVTVarType type = VarType();
    QStringList names;
    // Without a proxy the list holds only "(None)". Names whose profile record is missing or has
    // another type are skipped.
    if (const THVTSOAPProxy* proxy = HVTProxy())
        for (const QString& name : proxy->GetVariableProfiles())
            if (const THVTVarProfile* p = proxy->GetVariableProfile(name); p && p->ProfileType == type)
                names << name;
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    cboCustomProfile->clear();
    // "(None)" carries empty data, which is why CustomProfile returns an empty string for it.
    cboCustomProfile->addItem(tr("(None)"), QString());
    for (const QString& name : names)
        cboCustomProfile->addItem(name, name);
    // Both a missing name (-1) and "(None)" (0) select index 0. For example, select = "Temp" with
    // no such profile gives findData -1, and "(None)" is selected.
    const int index = select.isEmpty() ? -1 : cboCustomProfile->findData(select);
    cboCustomProfile->setCurrentIndex(index > 0 ? index : 0);
}

QString TfrmAddVariable::CustomProfile() const
{
    return cboCustomProfile->currentData().toString();
}

void TfrmAddVariable::ManageProfiles()
{
    // The editor opens on the chosen custom profile. In edit mode with none chosen, it opens on
    // the variable's default profile. Afterwards the list is rebuilt to pick up new or deleted
    // profiles, keeping the previous choice only if it still exists.
    const QString chosen = CustomProfile();
    QString preselect = chosen;
    if (preselect.isEmpty() && EditMode())
        if (const THVTVariable* v = HVTProxy() ? HVTProxy()->GetVariable(fVariableID) : nullptr)
            preselect = v->VariableProfile;
    ShowProfileEditor(this, VarType(), preselect);
    RebuildProfiles(chosen);
}

// ---- custom action ----------------------------------------------------------

TCustomActionChoice TfrmAddVariable::CustomAction() const
{
    // The check box stands for "default action off" while it is unchecked.
    if (fHasDefaultAction && !chkUseDefaultAction->isChecked())
        return {false, 1};
    // Otherwise this returns the choice last stored by setAction: none, a script id, or "create".
    return fAction;
}

// Stores the choice and shows it: "create" shows "Automatically created", a Value above 1 shows
// that script's location, and 0 or 1 show locationOf(0). For example, {false, 5} shows
// locationOf(5).
void TfrmAddVariable::setAction(TCustomActionChoice choice)
{
    fAction = choice;
    if (choice.CreateScript)
        edCustomAction->setText(tr("Automatically created"));
    else if (choice.Value > 1)
        edCustomAction->setText(locationOf(choice.Value));
    else
        edCustomAction->setText(locationOf(0));
}

void TfrmAddVariable::SelectAction()
{
    IMainInterface* main = MainInterface();
    if (!main)
        return;
    // The picker starts at the current script when a real one is chosen (Value > 1, not create);
    // otherwise it starts at the script picked last, which is 0 the first time.
    THVTID id = fAction.CreateScript || fAction.Value <= 1 ? fLastPicked : fAction.Value;
    // When this returns false the choice stays as it was. On success the code uses id as the
    // picked script.
    if (!main->CreateSelectTree(TObjectTypes{otScript}, TVarTypes{}, id))
        return;
    fLastPicked = id;
    setAction({false, id});
    // fReading makes useDefaultActionToggled ignore this programmatic check, which would otherwise
    // overwrite the picked script with 0. A chosen script locks the box checked and disabled.
    fReading = true;
    chkUseDefaultAction->setChecked(true);
    chkUseDefaultAction->setEnabled(false);
    fReading = false;
    // Create is hidden and Reset shown until Reset returns the choice to none.
    btnCreateAction->hide();
    lblActionHint->hide();
    btnResetAction->show();
}

void TfrmAddVariable::CreateAction()
{
    // "Create" is a state of its own, {true, 0}. It locks the box in the same way as a picked
    // script, and the hint explains what will be made on confirmation.
    setAction({true, 0});
    fReading = true;
    chkUseDefaultAction->setChecked(true);
    chkUseDefaultAction->setEnabled(false);
    fReading = false;
    btnCreateAction->hide();
    btnResetAction->show();
    lblActionHint->show();
}

void TfrmAddVariable::ResetAction()
{
    // Goes back to no custom action and unlocks the box, so it can again switch between none (0)
    // and default off (1).
    setAction({false, 0});
    fReading = true;
    chkUseDefaultAction->setChecked(true);
    chkUseDefaultAction->setEnabled(true);
    fReading = false;
    btnCreateAction->show();
    btnResetAction->hide();
    lblActionHint->hide();
}

void TfrmAddVariable::useDefaultActionToggled(bool checked)
{
    // Programmatic toggles made by the action buttons and by SetVariableID return here.
    if (fReading)
        return;
    // Checked gives 0 (none) and unchecked gives 1 (default action off). So unchecking shows Reset
    // and hides Create, and checking does the opposite.
    setAction({false, THVTID(checked ? 0 : 1)});
    btnResetAction->setVisible(fAction.Value > 0);
    btnCreateAction->setVisible(fAction.Value == 0);
    lblActionHint->hide();
}

// ---- archive ------------------------------------------------------------------

bool TfrmAddVariable::Logging() const
{
    return chkLogging->isChecked();
}

bool TfrmAddVariable::Graph() const
{
    // Only index 0, "Visible", counts as a graph.
    return cboDisplay->currentIndex() == 0;
}

int TfrmAddVariable::AggregationType() const
{
    // With no selection, index -1 is reported as 0.
    return std::max(0, cboAggregation->currentIndex());
}

void TfrmAddVariable::updateArchiveControls()
{
    const bool logging = chkLogging->isChecked();
    cboDisplay->setEnabled(logging);
    // Aggregation also stays off for String variables. The type comes from the item data, so this
    // does not throw when nothing is selected.
    cboAggregation->setEnabled(logging && cboType->currentData().toInt() != vtString);
}

void TfrmAddVariable::aggregationChanged()
{
    // The notice applies only to an existing variable whose archive logging was on when the dialog
    // opened, and not while values are being loaded.
    if (fReading || !EditMode() || !fArchiveLogging)
        return;
    // The comparison is against the raw value the archive reported, so every selection that
    // differs from it shows the notice again.
    if (AggregationType() != fArchiveAggregation)
        MessageDlg(tr("Re-Aggregation will start automatically after saving!"), TMsgDlgType::Information,
                   QMessageBox::Ok, this);
}

void TfrmAddVariable::ShowLoggedValues()
{
    // LoggedValuesView is an optional hook, and an empty one raises an error instead of opening
    // anything. The view gets the archive id, the variable id and the current time in seconds
    // since the epoch.
    auto& ext = TMainExtensions::instance();
    if (!ext.LoggedValuesView)
        throw std::runtime_error(tr("The logged values view is not available in this build").toStdString());
    ext.LoggedValuesView(this, CoreModuleIDs().ArchiveControlID, fVariableID,
                         QDateTime::currentSecsSinceEpoch());
}

// ---- edit mode ------------------------------------------------------------------

void TfrmAddVariable::SetVariableID(THVTID id)
{
    // Throws unless the proxy knows id as a variable, so no edit state changes for a bad id.
    const THVTSOAPProxy* proxy = HVTProxy();
    const THVTVariable* v = proxy ? proxy->GetVariable(id) : nullptr;
    if (!v)
        throw std::runtime_error(tr("Object #%1 is not a variable").arg(id).toStdString());
    // A nonzero fVariableID is what makes EditMode() true from here on.
    fVariableID = id;
    setWindowTitle(tr("Edit Variable"));
    // Retitles the first label inside a child QFrame named "pHeader". If there is no such frame,
    // only the window title changes.
    if (auto* header = findChild<QFrame*>(QStringLiteral("pHeader")))
        if (auto labels = header->findChildren<QLabel*>(); !labels.isEmpty())
            labels.first()->setText(tr("Edit Variable"));
    SetPageEnabled(1, false);

    // fReading mutes the toggle and aggregation handlers while the stored values are set.
    // typeChanged is not muted, so the index change below rebuilds the profiles once without a
    // selection before the rebuild with the custom profile.
    fReading = true;
    const int typeIndex = cboType->findData(int(v->VariableValue.ValueType));
    // An unlisted type falls back to the first item.
    cboType->setCurrentIndex(std::max(0, typeIndex));
    cboType->setEnabled(false);
    RebuildProfiles(v->VariableCustomProfile);
    // The label keeps "(None)" when the variable has no default profile.
    if (!v->VariableProfile.isEmpty())
        lblDefaultProfile->setText(v->VariableProfile);

    const THVTID archiveID = CoreModuleIDs().ArchiveControlID;
    btnShowLogged->show();
    if (archiveID != 0) {
        fArchiveLogging = AC_GetLoggingStatus(archiveID, id);
        chkLogging->setChecked(fArchiveLogging);
        cboDisplay->setCurrentIndex(AC_GetGraphStatus(archiveID, id) ? 0 : 1);
        fArchiveAggregation = AC_GetAggregationType(archiveID, id);
        // The value is clamped to the list, so a reported 5 selects index 1. fArchiveAggregation
        // keeps the raw 5 for aggregationChanged.
        cboAggregation->setCurrentIndex(std::clamp(fArchiveAggregation, 0, cboAggregation->count() - 1));
        // The Show button is enabled only when the archive reports logging on.
        btnShowLogged->setEnabled(fArchiveLogging);
    } else {
        btnShowLogged->setEnabled(false);
    }
    updateArchiveControls();

    const THVTID action = v->VariableCustomAction;
    // VariableCustomAction uses 0 for none, 1 for default off, and any higher value as a script
    // id. The box only appears when a default action exists.
    fHasDefaultAction = v->VariableAction != 0;
    setAction({false, action});
    fReading = true;
    btnResetAction->setVisible(action > 0);
    btnCreateAction->setVisible(action == 0);
    lblActionHint->hide();
    if (fHasDefaultAction) {
        lblDefaultAction->hide();
        chkUseDefaultAction->show();
        // The box is checked unless the default action is off (1). It can be changed only for 0 or
        // 1, because a custom script keeps it locked.
        chkUseDefaultAction->setChecked(action != 1);
        chkUseDefaultAction->setEnabled(action < 2);
    }
    fReading = false;
}

void TfrmAddVariable::Validate()
{
    // The name is required only when adding. VarType is called just for its error when no type is
    // selected.
    if (!EditMode() && frmLocation->Name().isEmpty())
        throw std::runtime_error(tr("Name field is empty!").toStdString());
    VarType();
}
