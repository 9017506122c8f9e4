/*
 * Manages variable profiles. A tree on the left groups profiles by type, and the details on the
 * right are loaded by loadDetails while fLoading keeps change tracking off. Later edits set
 * fChanged, and opening another profile, starting a new one or closing first asks discardQuestion.
 * Associations live in fRows, and fTableRows maps visible table rows to indices in fRows. A hidden
 * row still marked Changed is a removal that SaveProfile writes to the server before the changed
 * visible rows. TScaledSpinBox keeps decimal numbers as integers scaled by 10^digits.
 * TProfileEditorDialog and ShowProfileEditor wrap the widget for modal use.
 */
#include "dialogs/edit_profile.h"

#include "core/hvt_soap_proxy.h"
#include "core/rpc_calls.h"
#include "dialogs/icon_selector.h"
#include "viewkit/console_context.h"
#include "viewkit/dialog_header.h"
#include "viewkit/message_dlg.h"
#include "viewkit/theme_icon.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Child items carry their profile name under this role. Group items store a null value here, which
// treeClicked treats as "not a profile".
constexpr int kNameRole = Qt::UserRole + 1;
// Caps the number of visible associations that AddAssociation allows.
constexpr int kMaxAssociations = 32;

// Each data column is followed by a narrow column that only shows an edit icon. tableClicked
// treats a click on either column the same way. acCount is the column count.
enum TAssocColumn
{
    acValue,
    acValueEdit,
    acText,
    acTextEdit,
    acIcon,
    acIconEdit,
    acColor,
    acColorEdit,
    acDelete,
    acCount
};

double power10(int digits)
{
    return std::pow(10.0, digits);
}

bool compareNames(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

QIcon editIcon()
{
    return ThemeIcon(QStringLiteral("document-edit"), HVTIcon(QStringLiteral("document-edit")));
}

QIcon deleteIcon()
{
    return ThemeIcon(QStringLiteral("edit-delete"), HVTIcon(QStringLiteral("edit-delete")));
}

// Reads a number written with "." or "," as its decimal separator.
double parseNumber(QString text)
{
    // Commas become dots before parsing, so " 1,5 " reads as 1.5. Any text that still fails raises
    // an error quoting the normalized text.
    text = text.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        throw std::runtime_error(
            QCoreApplication::translate("TfrmEditProfile", "'%1' is not a valid floating point value")
                .arg(text)
                .toStdString());
    return value;
}

} // namespace

// ---- TScaledSpinBox ------------------------------------------------------

TScaledSpinBox::TScaledSpinBox(QWidget* parent) : QSpinBox(parent)
{
    // The value is a count of scaled units, so the whole int range is allowed.
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

// Only the scaling changes; the stored integer stays. Units 150 show as 150 at 0 digits and as
// 1.50 at 2 digits, which is why digitsChanged converts the values. The text is rewritten because
// setValue with an unchanged value may not refresh it.
void TScaledSpinBox::SetDigits(int digits)
{
    fDigits = digits;
    setValue(value());
    lineEdit()->setText(textFromValue(value()));
}

// Parses the shown text with the locale first, then through parseNumber, which throws if both
// parses fail.
double TScaledSpinBox::Number() const
{
    const QString t = text();
    bool ok = false;
    const double v = locale().toDouble(t, &ok);
    return ok ? v : parseNumber(t);
}

// Rounds value × 10^digits and clamps it into the int range. For example, 2.5 at 1 digit gives 25,
// and 1e12 at 0 digits gives 2147483647.
int TScaledSpinBox::Units(double value, int digits)
{
    const double units = std::round(value * power10(digits));
    return int(
        std::clamp(units, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

// Divides the units back out and prints exactly fDigits decimals in the locale, so 25 at 1 digit
// shows 2.5.
QString TScaledSpinBox::textFromValue(int value) const
{
    return locale().toString(value / power10(fDigits), 'f', fDigits);
}

// Tries the locale, then a dot-decimal reading. If both fail, the current value is kept instead of
// a wrong one.
int TScaledSpinBox::valueFromText(const QString& text) const
{
    bool ok = false;
    double v = locale().toDouble(text, &ok);
    if (!ok) {
        QString t = text;
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        v = t.toDouble(&ok);
    }
    return ok ? Units(v, fDigits) : value();
}

QValidator::State TScaledSpinBox::validate(QString& text, int&) const
{
    // An empty field or a lone minus sign is Intermediate so the user can keep typing. Any other
    // text is Acceptable only if one of the two parses succeeds.
    if (text.isEmpty() || text == QLatin1String("-"))
        return QValidator::Intermediate;
    bool ok = false;
    locale().toDouble(text, &ok);
    if (!ok) {
        QString t = text;
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        t.toDouble(&ok);
    }
    return ok ? QValidator::Acceptable : QValidator::Invalid;
}

// ---- TfrmEditProfile: layout ----------------------------------------------

TfrmEditProfile::TfrmEditProfile(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TfrmEditProfile"));
    setWindowTitle(tr("Profiles"));
    setWindowIcon(HVTIcon(QStringLiteral("preferences_desktop_font")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(CreateDialogHeader(tr("Profile manager"), tr("Customize profiles"), this));
    auto* body = new QHBoxLayout;
    body->setContentsMargins(8, 4, 8, 4);
    layout->addLayout(body, 1);

    auto* left = new QVBoxLayout;
    tvProfiles = new QTreeWidget(this);
    tvProfiles->setObjectName(QStringLiteral("tvProfiles"));
    tvProfiles->setColumnCount(2);
    // The narrow second column shows the delete icon that treeClicked looks for.
    tvProfiles->setHeaderLabels({tr("Profiles"), QString()});
    tvProfiles->header()->setStretchLastSection(false);
    tvProfiles->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tvProfiles->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    tvProfiles->header()->resizeSection(1, 24);
    tvProfiles->setMinimumWidth(220);
    left->addWidget(tvProfiles, 1);
    btnNewProfile = new QPushButton(tr("New"), this);
    btnNewProfile->setObjectName(QStringLiteral("btnNewProfile"));
    left->addWidget(btnNewProfile);
    body->addLayout(left);

    auto* right = new QVBoxLayout;
    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblName->hide();
    right->addWidget(lblName);
    auto* general = new QGroupBox(tr("General"), this);
    auto* form = new QFormLayout(general);
    cboType = new QComboBox(general);
    cboType->setObjectName(QStringLiteral("cboType"));
    // The items follow the THVTVarType order, because currentType casts the index and loadDetails
    // sets the index from int(ProfileType).
    cboType->addItems({tr("Boolean"), tr("Integer"), tr("Float"), tr("String")});
    form->addRow(tr("Type:"), cboType);
    edPrefix = new QLineEdit(general);
    edPrefix->setObjectName(QStringLiteral("edPrefix"));
    form->addRow(tr("Prefix:"), edPrefix);
    edSuffix = new QLineEdit(general);
    edSuffix->setObjectName(QStringLiteral("edSuffix"));
    form->addRow(tr("Suffix:"), edSuffix);
    auto* iconRow = new QHBoxLayout;
    edIcon = new QLineEdit(general);
    edIcon->setObjectName(QStringLiteral("edIcon"));
    btnSelectIcon = new QPushButton(tr("Select"), general);
    btnSelectIcon->setObjectName(QStringLiteral("btnSelectIcon"));
    iconRow->addWidget(edIcon, 1);
    iconRow->addWidget(btnSelectIcon);
    form->addRow(tr("Icon:"), iconRow);
    seMin = new TScaledSpinBox(general);
    seMin->setObjectName(QStringLiteral("seMin"));
    seMax = new TScaledSpinBox(general);
    seMax->setObjectName(QStringLiteral("seMax"));
    seStep = new TScaledSpinBox(general);
    seStep->setObjectName(QStringLiteral("seStep"));
    form->addRow(tr("Minimum:"), seMin);
    form->addRow(tr("Maximum:"), seMax);
    form->addRow(tr("Step size:"), seStep);
    seDigits = new QSpinBox(general);
    seDigits->setObjectName(QStringLiteral("seDigits"));
    // The range 0..7 matches the clamp loadDetails applies to stored digits.
    seDigits->setRange(0, 7);
    form->addRow(tr("Digits:"), seDigits);
    right->addWidget(general);

    auto* assoc = new QGroupBox(tr("Associations"), this);
    auto* assocLayout = new QVBoxLayout(assoc);
    btnNewAssociation = new QPushButton(tr("New"), assoc);
    btnNewAssociation->setObjectName(QStringLiteral("btnNewAssociation"));
    assocLayout->addWidget(btnNewAssociation, 0, Qt::AlignLeft);
    tblAssociations = new QTableWidget(0, acCount, assoc);
    tblAssociations->setObjectName(QStringLiteral("tblAssociations"));
    tblAssociations->setHorizontalHeaderLabels({tr("Value"), QString(), tr("Text"), QString(), tr("Icon"),
                                                QString(), tr("Color"), QString(), QString()});
    // Cells are never edited in place. Clicks go to tableClicked, which opens input dialogs.
    tblAssociations->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblAssociations->setSelectionMode(QAbstractItemView::NoSelection);
    tblAssociations->verticalHeader()->hide();
    for (int c : {acValueEdit, acTextEdit, acIconEdit, acColorEdit, acDelete}) {
        tblAssociations->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Fixed);
        tblAssociations->setColumnWidth(c, 24);
    }
    tblAssociations->horizontalHeader()->setSectionResizeMode(acText, QHeaderView::Stretch);
    assocLayout->addWidget(tblAssociations, 1);
    pnlReadOnly = new QLabel(tr("System profiles are read only and cannot be modified"), assoc);
    pnlReadOnly->setObjectName(QStringLiteral("pnlReadOnly"));
    pnlReadOnly->setAlignment(Qt::AlignCenter);
    pnlReadOnly->setFrameShape(QFrame::StyledPanel);
    pnlReadOnly->hide();
    assocLayout->addWidget(pnlReadOnly);
    right->addWidget(assoc, 1);

    auto* buttons = new QHBoxLayout;
    btnUsage = new QPushButton(tr("Who is using this profile"), this);
    btnUsage->setObjectName(QStringLiteral("btnUsage"));
    btnDuplicate = new QPushButton(tr("Duplicate"), this);
    btnDuplicate->setObjectName(QStringLiteral("btnDuplicate"));
    btnSave = new QPushButton(tr("Save Profile"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    buttons->addWidget(btnUsage);
    buttons->addWidget(btnDuplicate);
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    right->addLayout(buttons);
    body->addLayout(right, 1);

    connect(tvProfiles, &QTreeWidget::itemClicked, this,
            GuardedSlot([this](QTreeWidgetItem* item, int column) { treeClicked(item, column); }));
    connect(btnNewProfile, &QPushButton::clicked, this, GuardedSlot([this](bool) { NewProfile(); }));
    connect(btnDuplicate, &QPushButton::clicked, this, GuardedSlot([this](bool) { DuplicateProfile(); }));
    connect(btnUsage, &QPushButton::clicked, this, GuardedSlot([this](bool) { ShowUsage(); }));
    connect(btnSave, &QPushButton::clicked, this, GuardedSlot([this](bool) { SaveProfile(); }));
    connect(btnNewAssociation, &QPushButton::clicked, this, GuardedSlot([this](bool) { AddAssociation(); }));
    connect(btnSelectIcon, &QPushButton::clicked, this, GuardedSlot([this](bool) {
                TfrmIconSelector selector(edIcon->text(), this);
                if (ExecModal(selector) == QDialog::Accepted)
                    edIcon->setText(selector.IconName());
            }));
    connect(tblAssociations, &QTableWidget::cellClicked, this,
            GuardedSlot([this](int row, int column) { tableClicked(row, column); }));
    connect(cboType, &QComboBox::currentIndexChanged, this, GuardedSlot([this](int) { typeChosen(); }));
    connect(seDigits, &QSpinBox::valueChanged, this, GuardedSlot([this](int d) { digitsChanged(d); }));
    // Edits to these fields mark the profile changed, but setChanged ignores them while loading or
    // when no profile is selected.
    for (QLineEdit* e : {edPrefix, edSuffix, edIcon})
        connect(e, &QLineEdit::textChanged, this, [this] { setChanged(); });
    for (TScaledSpinBox* s : {seMin, seMax, seStep})
        connect(s, &QSpinBox::valueChanged, this, [this] { setChanged(); });

    fillTree();
    // Nothing is selected at first, so every input starts disabled.
    clearDetails();
    resize(760, 520);
}

void TfrmEditProfile::fillTree()
{
    // The four group items are created in type order, so groupItem can find a group by using the
    // type as its index.
    tvProfiles->clear();
    const QStringList groups = {tr("Boolean"), tr("Integer"), tr("Float"), tr("String")};
    for (const QString& g : groups) {
        auto* item = new QTreeWidgetItem(tvProfiles, {g});
        item->setData(0, kNameRole, QVariant());
        QFont f = item->font(0);
        f.setBold(true);
        item->setFont(0, f);
    }
    const THVTSOAPProxy* proxy = HVTProxy();
    if (!proxy)
        return;
    QStringList names = proxy->GetVariableProfiles();
    std::sort(names.begin(), names.end(), compareNames);
    for (const QString& name : names) {
        const THVTVarProfile* p = proxy->GetVariableProfile(name);
        // Profiles whose record is missing or whose type has no group are left out of the tree.
        QTreeWidgetItem* group = p ? groupItem(p->ProfileType) : nullptr;
        if (!group)
            continue;
        auto* item = new QTreeWidgetItem(group, {name});
        item->setData(0, kNameRole, name);
        // Only writable profiles get the delete icon, and treeClicked deletes only when that icon
        // is there.
        if (!p->IsReadOnly) {
            item->setIcon(1, deleteIcon());
            item->setToolTip(1, tr("Delete"));
        }
    }
}

QTreeWidgetItem* TfrmEditProfile::groupItem(THVTVarType type) const
{
    const int index = int(type);
    return index >= 0 && index < tvProfiles->topLevelItemCount() ? tvProfiles->topLevelItem(index) : nullptr;
}

QTreeWidgetItem* TfrmEditProfile::profileItem(const QString& name) const
{
    // Searches every group's children for an exact, case-sensitive name. It returns null for an
    // unknown or empty name.
    for (int g = 0; g < tvProfiles->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = tvProfiles->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            if (group->child(i)->data(0, kNameRole).toString() == name)
                return group->child(i);
    }
    return nullptr;
}

void TfrmEditProfile::SelectProfile(const QString& name)
{
    // Only recorded here; showEvent opens the profile the first time the widget is shown.
    fPreselect = name;
}

void TfrmEditProfile::PresetType(THVTVarType type)
{
    // PresetType only picks the type, and fLoading keeps typeChosen from resetting details.
    fLoading = true;
    cboType->setCurrentIndex(int(type));
    fLoading = false;
}

void TfrmEditProfile::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (fShownOnce)
        return;
    fShownOnce = true;
    Guarded(
        [this] {
            // Opens the preselected profile if it still exists; otherwise it expands the group of
            // the preset type.
            if (!fPreselect.isEmpty() && profileItem(fPreselect)) {
                OpenProfile(fPreselect);
            } else if (QTreeWidgetItem* g = groupItem(currentType())) {
                g->setExpanded(true);
            }
        },
        this);
}

void TfrmEditProfile::closeEvent(QCloseEvent* event)
{
    // Closing is refused when the user chooses to keep unsaved changes.
    if (CanClose())
        event->accept();
    else
        event->ignore();
}

bool TfrmEditProfile::discardQuestion()
{
    // Nothing changed means no question. The default button is No, so pressing Enter keeps the
    // changes.
    if (!fChanged)
        return true;
    return MessageDlg(tr("You have made changes to profile %1. Do you want to discard all modifications?")
                          .arg(fSelected),
                      TMsgDlgType::Confirmation, QMessageBox::Yes | QMessageBox::No, this, QMessageBox::No,
                      QMessageBox::No) == QMessageBox::Yes;
}

bool TfrmEditProfile::CanClose()
{
    return discardQuestion();
}

THVTVarType TfrmEditProfile::currentType() const
{
    // With no selection, index -1 is treated as type 0.
    return THVTVarType(std::max(0, cboType->currentIndex()));
}

// ---- selecting ---------------------------------------------------------------

void TfrmEditProfile::treeClicked(QTreeWidgetItem* item, int column)
{
    // Group rows carry no name and are ignored.
    const QString name = item ? item->data(0, kNameRole).toString() : QString();
    if (name.isEmpty())
        return;
    // A click on the delete column of a writable profile deletes instead of opening.
    if (column == 1 && !item->icon(1).isNull()) {
        DeleteProfile(name);
        return;
    }
    // Clicking the profile already shown does nothing, unless the shown details belong to an
    // unsaved new profile.
    if (name == fSelected && !fNew)
        return;
    OpenProfile(name);
}

bool TfrmEditProfile::OpenProfile(const QString& name)
{
    // When the user keeps the changes, the tree selection goes back to the profile whose details
    // remain.
    if (!discardQuestion()) {
        // Keep showing the row of the details that stay.
        if (QTreeWidgetItem* current = profileItem(fSelected))
            tvProfiles->setCurrentItem(current);
        return false;
    }
    if (QTreeWidgetItem* item = profileItem(name)) {
        tvProfiles->setCurrentItem(item);
        tvProfiles->scrollToItem(item);
    }
    // loadDetails throws if the profile has vanished from the proxy.
    loadDetails(name);
    return true;
}

void TfrmEditProfile::clearDetails()
{
    // fLoading keeps the resets below from marking anything changed, and the inputs are disabled
    // after it ends.
    fLoading = true;
    fSelected.clear();
    fNew = fChanged = false;
    fWritable = false;
    lblName->hide();
    edPrefix->clear();
    edSuffix->clear();
    edIcon->clear();
    seDigits->setValue(0);
    for (TScaledSpinBox* s : {seMin, seMax, seStep}) {
        s->SetDigits(0);
        s->setValue(0);
    }
    fRows.clear();
    fillTable();
    pnlReadOnly->hide();
    fLoading = false;
    for (QWidget* w :
         std::initializer_list<QWidget*>{edPrefix, edSuffix, edIcon, btnSelectIcon, seMin, seMax, seStep,
                                         seDigits, btnNewAssociation, btnSave, btnUsage, btnDuplicate})
        w->setEnabled(false);
    cboType->setEnabled(false);
}

void TfrmEditProfile::enableInputs(THVTVarType type, bool writable)
{
    fWritable = writable;
    for (QWidget* w : std::initializer_list<QWidget*>{edPrefix, edSuffix, edIcon, btnSelectIcon})
        w->setEnabled(writable);
    // Range fields apply only to Integer and Float, and digits only to Float. The association
    // button is visible for Integer and Float and is enabled only when writable.
    const bool range = type == vtInteger || type == vtFloat;
    for (QWidget* w : std::initializer_list<QWidget*>{seMin, seMax, seStep})
        w->setEnabled(writable && range);
    seDigits->setEnabled(writable && type == vtFloat);
    btnNewAssociation->setEnabled(writable && range);
    btnNewAssociation->setVisible(type != vtString && type != vtBoolean);
}

void TfrmEditProfile::loadDetails(const QString& name)
{
    const THVTSOAPProxy* proxy = HVTProxy();
    const THVTVarProfile* p = proxy ? proxy->GetVariableProfile(name) : nullptr;
    // An unknown name throws before any widget changes.
    if (!p)
        throw std::runtime_error(tr("Profile %1 does not exist").arg(name).toStdString());
    fLoading = true;
    fSelected = name;
    const bool writable = !p->IsReadOnly;
    btnSave->setEnabled(writable);
    btnUsage->setEnabled(true);
    btnDuplicate->setEnabled(true);
    cboType->setCurrentIndex(int(p->ProfileType));
    cboType->setEnabled(false);
    lblName->hide();
    edPrefix->setText(p->Prefix);
    edSuffix->setText(p->Suffix);
    edIcon->setText(p->Icon);
    // Digits are clamped to 0..7 and apply only to Float. SetDigits runs before setValue so Units
    // scales with the same digits: a MinValue of 12.5 at 1 digit is stored as 125.
    const int digits = p->ProfileType == vtFloat ? std::clamp(p->Digits, 0, 7) : 0;
    seDigits->setValue(digits);
    seMin->SetDigits(digits);
    seMax->SetDigits(digits);
    seStep->SetDigits(digits);
    seMin->setValue(TScaledSpinBox::Units(p->MinValue, digits));
    seMax->setValue(TScaledSpinBox::Units(p->MaxValue, digits));
    seStep->setValue(TScaledSpinBox::Units(p->StepSize, digits));
    fRows.clear();
    // String profiles load no associations, which leaves their table empty.
    if (p->ProfileType != vtString)
        for (const THVTValueAssociation& a : p->Associations)
            fRows.push_back({a.Value, a.Name, a.Icon, a.Color, false, true});
    enableInputs(p->ProfileType, writable);
    pnlReadOnly->setVisible(!writable);
    fillTable();
    // Cleared only after every widget is set, because setting them fires change signals.
    fNew = fChanged = false;
    fLoading = false;
}

void TfrmEditProfile::typeChosen()
{
    // Runs only for a profile not yet saved, and not while details are being loaded.
    if (fLoading || !fNew)
        return;
    // A new profile starts from the type's defaults.
    const THVTVarType type = currentType();
    fLoading = true;
    edPrefix->clear();
    edSuffix->clear();
    edIcon->clear();
    seDigits->setValue(0);
    for (TScaledSpinBox* s : {seMin, seMax, seStep})
        s->SetDigits(0);
    seMin->setValue(0);
    // A Boolean profile starts with maximum 1 and two association rows, for 0 and 1. They are
    // marked Changed so the first save writes them.
    seMax->setValue(type == vtBoolean ? 1 : 0);
    seStep->setValue(0);
    fRows.clear();
    if (type == vtBoolean) {
        // A single space stands for an empty text here, as it does in AddAssociation and
        // EditAssociationText.
        fRows.push_back({0, QStringLiteral(" "), QString(), -1, true, true});
        fRows.push_back({1, QStringLiteral(" "), QString(), -1, true, true});
    }
    enableInputs(type, true);
    fillTable();
    fLoading = false;
}

void TfrmEditProfile::digitsChanged(int digits)
{
    // Each number is read before the digits change, so the shown value survives. A minimum of 1.5
    // at 1 digit is 15 units, and at 2 digits it becomes 150. The table is redrawn so float values
    // show the new digit count.
    if (fLoading)
        return;
    // The three texts keep their numbers; their units follow the digits.
    for (TScaledSpinBox* s : {seMin, seMax, seStep}) {
        const double n = s->Number();
        s->SetDigits(digits);
        s->setValue(TScaledSpinBox::Units(n, digits));
    }
    fillTable();
    setChanged();
}

void TfrmEditProfile::setChanged()
{
    // Changes count only when a profile is selected and nothing is being loaded.
    if (!fLoading && !fSelected.isEmpty())
        fChanged = true;
}

// ---- new, duplicate, usage, delete ---------------------------------------------

QString TfrmEditProfile::askName(const QString& suggestion, bool& ok)
{
    QString name = suggestion;
    ok = InputQuery(tr("Name"), tr("Name"), name, this);
    // Cancelling returns with ok false and no error.
    if (!ok)
        return {};
    // Spaces get their own message. Any character other than ASCII letters, digits, '-', '.' or
    // '_' then raises an error.
    if (name.contains(QLatin1Char(' ')))
        throw std::runtime_error(tr("Profilename cannot have spaces").toStdString());
    for (QChar c : name) {
        const ushort u = c.unicode();
        const bool allowed = u == '-' || u == '.' || u == '_' || (u >= '0' && u <= '9') ||
                             (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
        if (!allowed)
            throw std::runtime_error(tr("Profilename cannot have special chars").toStdString());
    }
    // An empty name after OK is treated like a cancel, with no message.
    if (name.isEmpty()) {
        ok = false;
        return {};
    }
    // Names clash case-insensitively, so "Temp" is rejected when "temp" exists.
    if (const THVTSOAPProxy* proxy = HVTProxy())
        for (const QString& existing : proxy->GetVariableProfiles())
            if (existing.compare(name, Qt::CaseInsensitive) == 0)
                throw std::runtime_error(tr("Profile with name %1 already exists!").arg(name).toStdString());
    return name;
}

void TfrmEditProfile::NewProfile()
{
    if (!discardQuestion())
        return;
    bool ok = false;
    const QString name = askName(QString(), ok);
    if (!ok)
        return;
    // The unsaved profile is not in the tree yet, so no row is selected.
    tvProfiles->setCurrentItem(nullptr);
    fSelected = name;
    fNew = true;
    cboType->setEnabled(true);
    // With fNew already true, typeChosen resets the details to the chosen type's defaults.
    // fChanged is set after it, because typeChosen runs under fLoading.
    typeChosen();
    fChanged = true;
    pnlReadOnly->hide();
    lblName->setText(tr("Name: %1").arg(name));
    lblName->show();
    btnSave->setEnabled(true);
    btnUsage->setEnabled(false);
    btnDuplicate->setEnabled(false);
}

void TfrmEditProfile::DuplicateProfile()
{
    if (fSelected.isEmpty())
        return;
    QString suggestion = fSelected;
    // A leading '~' is dropped from the suggested name.
    if (suggestion.startsWith(QLatin1Char('~')))
        suggestion.remove(0, 1);
    bool ok = false;
    const QString name = askName(suggestion, ok);
    if (!ok)
        return;
    // The details stay: they become the new profile's values, every
    // association included.
    fSelected = name;
    fNew = fChanged = true;
    // Pending removals are dropped. Every remaining association is marked Changed so saving writes
    // all of them under the new name.
    std::erase_if(fRows, [](const TRow& r) { return !r.Visible; });
    for (TRow& r : fRows)
        r.Changed = true;
    // The copy is writable even when the source profile was read-only.
    enableInputs(currentType(), true);
    fillTable();
    pnlReadOnly->hide();
    lblName->setText(tr("Name: %1").arg(name));
    lblName->show();
    btnSave->setEnabled(true);
    btnDuplicate->setEnabled(false);
    btnUsage->setEnabled(false);
}

void TfrmEditProfile::ShowUsage()
{
    const THVTSOAPProxy* proxy = HVTProxy();
    if (!proxy || fSelected.isEmpty())
        return;
    QStringList lines;
    // Lists every variable whose default or custom profile has the selected name, as "location
    // (#id)", sorted by text.
    for (THVTID id : proxy->GetVariableList())
        if (const THVTVariable* v = proxy->GetVariable(id);
            v && (v->VariableProfile == fSelected || v->VariableCustomProfile == fSelected))
            lines << QStringLiteral("%1 (#%2)").arg(proxy->GetLocation(id)).arg(id);
    lines.sort();
    MessageDlg(lines.isEmpty() ? tr("No variable is using this profile") : lines.join(QLatin1Char('\n')),
               TMsgDlgType::Information, QMessageBox::Ok, this);
}

void TfrmEditProfile::DeleteProfile(const QString& name)
{
    if (MessageDlg(tr("Are you sure you want to delete this profile?"), TMsgDlgType::Confirmation,
                   QMessageBox::Yes | QMessageBox::No, this, QMessageBox::No,
                   QMessageBox::No) != QMessageBox::Yes)
        return;
    // The server call comes first, so if it throws the tree and details stay as they were.
    // Afterwards the details are cleared even when another profile was shown.
    HVT_DeleteVariableProfile(name);
    delete profileItem(name);
    clearDetails();
}

// ---- associations ------------------------------------------------------------------

void TfrmEditProfile::fillTable()
{
    // Sorting by value keeps equal values next to each other, which SaveProfile relies on to spot
    // duplicates. Pointers from rowAt become invalid here.
    std::stable_sort(fRows.begin(), fRows.end(),
                     [](const TRow& a, const TRow& b) { return a.Value < b.Value; });
    fTableRows.clear();
    for (size_t i = 0; i < fRows.size(); ++i)
        if (fRows[i].Visible)
            fTableRows.push_back(int(i));
    const THVTVarType type = currentType();
    const int digits = seDigits->value();
    const bool editable = fWritable;
    // Boolean profiles always keep their two associations, so no delete icons are shown for them.
    const bool deletable = editable && type != vtBoolean;
    tblAssociations->setRowCount(int(fTableRows.size()));
    for (int r = 0; r < int(fTableRows.size()); ++r) {
        const TRow& row = fRows[size_t(fTableRows[size_t(r)])];
        QString value;
        switch (type) {
        case vtBoolean:
            // Integer values are rounded for display, and Float values use the current digits
            // setting.
            value = row.Value != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            break;
        case vtInteger:
            value = QString::number(qRound64(row.Value));
            break;
        case vtFloat:
            value = QString::number(row.Value, 'f', digits);
            break;
        default:
            value = tr("Unsupported");
            break;
        }
        // Each call replaces the cell's item; the table takes ownership of the new one.
        auto set = [&](int column, const QString& text, const QIcon& icon = QIcon()) {
            auto* item = new QTableWidgetItem(icon, text);
            tblAssociations->setItem(r, column, item);
            return item;
        };
        set(acValue, value);
        set(acText, row.Text);
        set(acIcon, row.Icon);
        if (row.Color < 0) {
            set(acColor, tr("None"));
        } else {
            QPixmap swatch(28, 14);
            // Colors are stored as 0xRRGGBB, so the alpha channel is forced opaque for the swatch.
            swatch.fill(QColor(QRgb(0xFF000000u | unsigned(row.Color))));
            set(acColor, QString(), QIcon(swatch));
        }
        const bool valueEditable = editable && (type == vtInteger || type == vtFloat);
        set(acValueEdit, QString(), valueEditable ? editIcon() : QIcon());
        for (int c : {acTextEdit, acIconEdit, acColorEdit})
            set(c, QString(), editable ? editIcon() : QIcon());
        set(acDelete, QString(), deletable ? deleteIcon() : QIcon());
    }
}

TfrmEditProfile::TRow* TfrmEditProfile::rowAt(int tableRow)
{
    // Maps a table row to its fRows entry, or to null when out of range.
    if (tableRow < 0 || tableRow >= int(fTableRows.size()))
        return nullptr;
    return &fRows[size_t(fTableRows[size_t(tableRow)])];
}

void TfrmEditProfile::tableClicked(int row, int column)
{
    // Read-only profiles ignore all clicks.
    if (!fWritable)
        return;
    switch (column) {
    case acValue:
    case acValueEdit:
        EditAssociationValue(row);
        break;
    case acText:
    case acTextEdit:
        EditAssociationText(row);
        break;
    case acIcon:
    case acIconEdit:
        EditAssociationIcon(row);
        break;
    case acColor:
    case acColorEdit:
        EditAssociationColor(row);
        break;
    case acDelete:
        DeleteAssociation(row);
        break;
    default:
        break;
    }
}

void TfrmEditProfile::AddAssociation()
{
    const THVTVarType type = currentType();
    // Only writable Integer and Float profiles can have associations added.
    if (!fWritable || (type != vtInteger && type != vtFloat))
        return;
    if (int(fTableRows.size()) >= kMaxAssociations)
        throw std::runtime_error(tr("Maximum count of 32 associations reached!").toStdString());
    // The new value is one above the last visible value, which is the largest because rows are
    // sorted: values 0, 1, 5 give 6, and an empty table gives 0.
    const double value = fTableRows.empty() ? 0.0 : fRows[size_t(fTableRows.back())].Value + 1;
    fRows.push_back({value, QStringLiteral(" "), QString(), -1, true, true});
    fillTable();
    setChanged();
}

void TfrmEditProfile::EditAssociationValue(int tableRow)
{
    const THVTVarType type = currentType();
    TRow* row = rowAt(tableRow);
    if (!row || !fWritable || (type != vtInteger && type != vtFloat))
        return;
    // Integer profiles force digits back to 0 before the edit.
    if (type == vtInteger)
        seDigits->setValue(0);
    QString text = tblAssociations->item(tableRow, acValue)->text();
    if (!InputQuery(tr("Input"), tr("Value"), text, this))
        return;
    double value = parseNumber(text);
    if (type == vtInteger)
        value = std::round(value);
    // A hidden copy under the old value removes that association on saving.
    const TRow removal{row->Value, QString(), QString(), -1, true, false};
    row->Value = value;
    row->Changed = true;
    fRows.push_back(removal);
    fillTable();
    setChanged();
}

void TfrmEditProfile::EditAssociationText(int tableRow)
{
    TRow* row = rowAt(tableRow);
    if (!row || !fWritable)
        return;
    QString text = row->Text;
    if (!InputQuery(tr("Input"), tr("Name"), text, this))
        return;
    // An empty text is stored as a single space.
    row->Text = text.isEmpty() ? QStringLiteral(" ") : text;
    row->Changed = true;
    fillTable();
    setChanged();
}

void TfrmEditProfile::EditAssociationIcon(int tableRow)
{
    TRow* row = rowAt(tableRow);
    if (!row || !fWritable)
        return;
    TfrmIconSelector selector(row->Icon, this);
    if (ExecModal(selector) != QDialog::Accepted)
        return;
    row->Icon = selector.IconName();
    row->Changed = true;
    fillTable();
    setChanged();
}

void TfrmEditProfile::EditAssociationColor(int tableRow)
{
    TRow* row = rowAt(tableRow);
    if (!row || !fWritable)
        return;
    // Without a color the picker starts at white. Cancelling leaves the row unchanged.
    int color = row->Color < 0 ? 0xFFFFFF : row->Color;
    if (!ColorQuery(tr("Color"), color, this))
        return;
    row->Color = color;
    row->Changed = true;
    fillTable();
    setChanged();
}

void TfrmEditProfile::DeleteAssociation(int tableRow)
{
    TRow* row = rowAt(tableRow);
    // Boolean associations cannot be deleted.
    if (!row || !fWritable || currentType() == vtBoolean)
        return;
    if (MessageDlg(tr("Do you really want to delete this item?"), TMsgDlgType::Confirmation,
                   QMessageBox::Yes | QMessageBox::No, this, QMessageBox::No,
                   QMessageBox::No) != QMessageBox::Yes)
        return;
    // The row is only hidden and marked Changed; SaveProfile writes it as a removal.
    row->Visible = false;
    row->Changed = true;
    fillTable();
    setChanged();
}

// ---- saving ----------------------------------------------------------------------------

void TfrmEditProfile::SaveProfile()
{
    if (fSelected.isEmpty())
        return;
    // A minimum above the maximum stops the save before any server call.
    if (seMin->Number() > seMax->Number()) {
        MessageDlg(tr("Max value has to be greater than or equal to min value."), TMsgDlgType::Warning,
                   QMessageBox::Ok, this);
        return;
    }
    // The rows are sorted, so comparing neighbours finds duplicates: visible values 1, 2, 2 stop
    // the save.
    for (size_t i = 1; i < fTableRows.size(); ++i)
        if (fRows[size_t(fTableRows[i - 1])].Value == fRows[size_t(fTableRows[i])].Value) {
            MessageDlg(tr("Duplicate values in association list are not allowed!"), TMsgDlgType::Warning,
                       QMessageBox::Ok, this);
            return;
        }
    const QString name = fSelected;
    const THVTVarType type = currentType();
    // A new profile is created first. These profile-wide calls may throw and end the save before
    // any association is written.
    if (fNew)
        HVT_CreateVariableProfile(name, int(type));
    HVT_SetVariableProfileText(name, edPrefix->text(), edSuffix->text());
    HVT_SetVariableProfileValues(name, seMin->Number(), seMax->Number(), seStep->Number());
    HVT_SetVariableProfileDigits(name, seDigits->value());
    HVT_SetVariableProfileIcon(name, edIcon->text());

    // Association writes go on past a failure; what failed stays marked
    // changed (sent again with the next save) and is reported.
    QStringList failed;
    auto write = [&](const TRow& row, bool removal) {
        try {
            if (removal)
                HVT_SetVariableProfileAssociation(name, row.Value, QString(), QString(), -1);
            else
                HVT_SetVariableProfileAssociation(name, row.Value, row.Text, row.Icon, row.Color);
            return true;
        } catch (const std::exception& e) {
            failed << tr("Association %1: %2").arg(row.Value).arg(QString::fromUtf8(e.what()));
            return false;
        }
    };
    // Removals go first, so a value moved from 3 to 4 clears 3 and then writes 4.
    for (TRow& row : fRows)
        if (!row.Visible && row.Changed && write(row, true))
            row.Changed = false;
    // Removals already written are dropped, while failed ones stay to be sent again.
    std::erase_if(fRows, [](const TRow& r) { return !r.Visible && !r.Changed; });
    for (TRow& row : fRows)
        if (row.Visible && row.Changed && write(row, false))
            row.Changed = false;
    fillTable();

    if (fNew) {
        // The new item goes into its type's group at the case-insensitive sorted position and gets
        // a delete icon, since a new profile is writable.
        if (QTreeWidgetItem* group = groupItem(type)) {
            int at = 0;
            while (at < group->childCount() && compareNames(group->child(at)->text(0), name))
                ++at;
            auto* item = new QTreeWidgetItem({name});
            item->setData(0, kNameRole, name);
            item->setIcon(1, deleteIcon());
            item->setToolTip(1, tr("Delete"));
            group->insertChild(at, item);
            group->setExpanded(true);
            tvProfiles->setCurrentItem(item);
            tvProfiles->scrollToItem(item);
        }
        fNew = false;
        cboType->setEnabled(false);
        btnUsage->setEnabled(true);
        btnDuplicate->setEnabled(true);
    }
    lblName->hide();
    if (!failed.isEmpty()) {
        // fChanged stays set, so opening another profile or closing still asks about the unsaved
        // associations.
        fChanged = true;
        MessageDlg(tr("The profile was saved, but these associations were not:\n%1")
                       .arg(failed.join(QLatin1Char('\n'))),
                   TMsgDlgType::Warning, QMessageBox::Ok, this);
        return;
    }
    fChanged = false;
    MessageDlg(tr("Saved."), TMsgDlgType::Information, QMessageBox::Ok, this);
}

// ---- modal use --------------------------------------------------------------------------

TProfileEditorDialog::TProfileEditorDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TProfileEditorDialog"));
    setWindowTitle(tr("Profiles"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Editor = new TfrmEditProfile(this);
    layout->addWidget(Editor);
    resize(Editor->size());
}

void TProfileEditorDialog::reject()
{
    // Escape and the close button go through reject, so they ask the same discard question and may
    // leave the dialog open.
    if (Editor->CanClose())
        QDialog::reject();
}

void ShowProfileEditor(QWidget* parent, THVTVarType type, const QString& profile)
{
    // Runs modally and returns once the dialog closes. With an empty or unknown profile name, the
    // editor expands the group of type instead.
    TProfileEditorDialog dialog(parent);
    dialog.Editor->PresetType(type);
    if (!profile.isEmpty())
        dialog.Editor->SelectProfile(profile);
    ExecModal(dialog);
}
