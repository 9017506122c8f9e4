/*
 * Runs the two-page wizard that adds an instance: page 0 lists the server's module catalogue as
 * vendor and device rows, and page 1 is a TfrmLocationFrame for the name and place. LoadCatalogue
 * fetches libraries and modules, buildRows turns each module into one row per device alias and
 * fills the list and the vendor box, and applyFilter hides rows by vendor and quick filter text.
 * selectedRow links each list item back to its row through an index stored in the item, which
 * every reader of the selection uses. AddInstance fixes the call order: restriction, then
 * location, then LoadCatalogue, then the modal run and creation.
 */
#include "dialogs/add_instance.h"

#include "core/hvt_soap_proxy.h"
#include "core/rpc_calls.h"
#include "dialogs/location_frame.h"
#include "viewkit/busy.h"
#include "viewkit/main_interface.h"
#include "viewkit/message_dlg.h"

#include <QCollator>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace {

// The filter text outlives the dialog: reopening it shows the last one.
QString gRememberedFilter;

// Modules whose instances have nothing to configure: no view opens for them.
const char* const kNoConfigurationModules[] = {"{485D0419-BE97-4548-AA9C-C083EB82E61E}",
                                               "{5EA439B8-FB5C-4B81-AA35-1D14F4EA9821}"};

// Returns an empty string unless the key exists and holds a JSON string, so missing or mistyped
// fields never throw.
QString text(const nlohmann::json& entry, const char* key)
{
    auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? fromJson(*it) : QString();
}

// Returns -1 for a missing or non-integer "ModuleType"; ModuleTypeText turns -1 into an empty
// string.
int moduleType(const nlohmann::json& entry)
{
    auto it = entry.find("ModuleType");
    return it != entry.end() && it->is_number_integer() ? it->get<int>() : -1;
}

} // namespace

TfrmAddInstance::TfrmAddInstance(QWidget* parent)
    : TPagedDialog(tr("Add Instance"), tr("Add Instance"), tr("Allows to set up new devices in a few clicks"),
                   parent)
{
    setObjectName(QStringLiteral("TfrmAddInstance"));

    // Page 0: the vendor box and quick filter share the top row, the device list spans all three
    // columns below, and the module and author labels sit underneath.
    auto* modulePage = new QWidget(this);
    auto* grid = new QGridLayout(modulePage);
    grid->setContentsMargins(0, 0, 0, 0);
    cbVendor = new QComboBox(modulePage);
    cbVendor->setObjectName(QStringLiteral("cbVendor"));
    lblQuickFilter = new QLabel(tr("(QuickFilter)"), modulePage);
    edFilter = new QLineEdit(modulePage);
    edFilter->setObjectName(QStringLiteral("edFilter"));
    edFilter->setClearButtonEnabled(true);
    grid->addWidget(cbVendor, 0, 0);
    grid->addWidget(lblQuickFilter, 0, 1);
    grid->addWidget(edFilter, 0, 2);
    // Columns 0 and 2 take the spare width, so the "(QuickFilter)" label between them keeps its
    // natural size.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    lvDevices = new QTreeWidget(modulePage);
    lvDevices->setObjectName(QStringLiteral("lvDevices"));
    lvDevices->setHeaderLabels({tr("Vendor"), tr("Device")});
    lvDevices->setRootIsDecorated(false);
    lvDevices->setUniformRowHeights(true);
    // selectedRow reads only the first selected item, so the list allows one selection.
    lvDevices->setSelectionMode(QAbstractItemView::SingleSelection);
    lvDevices->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    lvDevices->header()->setStretchLastSection(true);
    grid->addWidget(lvDevices, 1, 0, 1, 3);

    auto* info = new QGridLayout;
    info->addWidget(new QLabel(tr("Module:"), modulePage), 0, 0);
    lblModule = new QLabel(modulePage);
    lblModule->setObjectName(QStringLiteral("lblModule"));
    info->addWidget(lblModule, 0, 1);
    lblAuthorCaption = new QLabel(tr("Author:"), modulePage);
    info->addWidget(lblAuthorCaption, 1, 0);
    lblAuthor = new QLabel(modulePage);
    lblAuthor->setObjectName(QStringLiteral("lblAuthor"));
    info->addWidget(lblAuthor, 1, 1);
    info->setColumnStretch(1, 1);
    grid->addLayout(info, 2, 0, 1, 3);
    AddPage(modulePage);

    // Page 1, the common settings; LeavePage copies the chosen device text into its name.
    frmLocation = new TfrmLocationFrame(this);
    AddPage(frmLocation);

    // Both the filter text and the vendor choice store the current text for the next opening and
    // then filter again.
    connect(edFilter, &QLineEdit::textChanged, this, [this] {
        gRememberedFilter = edFilter->text();
        Guarded([this] { applyFilter(); }, this);
    });
    connect(cbVendor, &QComboBox::currentIndexChanged, this, [this] {
        gRememberedFilter = edFilter->text();
        Guarded([this] { applyFilter(); }, this);
    });
    connect(lvDevices, &QTreeWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
    // A double-click moves to the next page, which runs LeavePage(0) and its selection check.
    connect(lvDevices, &QTreeWidget::itemDoubleClicked, this, [this] { Next(); });
    // Starts with no selection: the module label reads "No Module selected." and the author line
    // is hidden.
    selectionChanged();
    resize(560, 520);
}

// Unknown types, including the -1 from a missing "ModuleType", give an empty string, and buildRows
// then leaves the vendor empty.
QString TfrmAddInstance::ModuleTypeText(int moduleType)
{
    switch (moduleType) {
    case mtCore:
        return tr("(Core)");
    case mtIO:
        return tr("(I/O)");
    case mtSplitter:
        return tr("(Splitter)");
    case mtDevice:
        return tr("(Misc)");
    case mtConfigurator:
        return tr("(Configurator)");
    default:
        return QString();
    }
}

QString TfrmAddInstance::RememberedFilter()
{
    return gRememberedFilter;
}

void TfrmAddInstance::ForgetFilter()
{
    gRememberedFilter.clear();
}

void TfrmAddInstance::SetCompatibleGUID(const QString& compatibleGUID)
{
    fCompatibleGUID = compatibleGUID;
    // A restricted list hides the filter box, so a remembered filter would otherwise hide rows
    // with no visible reason.
    if (!compatibleGUID.isEmpty())
        gRememberedFilter.clear();
}

void TfrmAddInstance::LoadCatalogue()
{
    // The libraries feed the author lookup in selectionChanged; a non-array answer becomes an
    // empty array so that loop stays valid.
    Guarded(
        [this] {
            fLibraries = HVT_GetLibraries(nlohmann::json::array());
            if (!fLibraries.is_array())
                fLibraries = nlohmann::json::array();
            nlohmann::json modules;
            {
                // The busy indicator covers only the module requests, not the library request or
                // building the list.
                TStatusGuard busy;
                if (fCompatibleGUID.isEmpty()) {
                    modules = HVT_GetModules(nlohmann::json::array());
                } else {
                    // The restriction may be one of the translated type texts, such as
                    // "(Configurator)"; a match asks for all modules of that type, and anything
                    // else is passed on as a module id whose compatible modules are requested.
                    std::optional<int> type;
                    for (int t = mtCore; t <= mtConfigurator; ++t)
                        if (fCompatibleGUID == ModuleTypeText(t))
                            type = t;
                    const nlohmann::json ids =
                        type ? HVT_GetModuleListByType(*type) : HVT_GetCompatibleModules(fCompatibleGUID);
                    // The id list is turned into full module entries; a non-array answer asks with
                    // an empty array instead.
                    modules = HVT_GetModules(ids.is_array() ? ids : nlohmann::json::array());
                }
            }
            buildRows(modules);
        },
        this);

    // A restricted list cannot be narrowed further: the vendor box is disabled and the quick
    // filter is hidden.
    const bool restricted = !fCompatibleGUID.isEmpty();
    cbVendor->setEnabled(!restricted);
    lblQuickFilter->setVisible(!restricted);
    lblQuickFilter->setEnabled(!restricted);
    edFilter->setVisible(!restricted);
    edFilter->setEnabled(!restricted);
    {
        // Showing the remembered text is no change by the user.
        const QSignalBlocker block(edFilter);
        edFilter->setText(restricted ? QString() : gRememberedFilter);
    }
    if (restricted) {
        lvDevices->setFocus();
    } else {
        edFilter->setFocus();
        if (!edFilter->text().isEmpty())
            edFilter->selectAll();
    }
    // The text was set with signals blocked, so filtering runs here explicitly.
    Guarded([this] { applyFilter(); }, this);
}

// Rebuilds fRows and both widgets from scratch; the list items store indices into fRows, so the
// two always change together.
void TfrmAddInstance::buildRows(const nlohmann::json& modules)
{
    fRows.clear();
    const bool restricted = !fCompatibleGUID.isEmpty();
    if (modules.is_array()) {
        for (const nlohmann::json& entry : modules) {
            if (!entry.is_object())
                continue;
            // Restricted lists ignore the vendor and group rows under the module type text, for
            // example "(I/O)".
            QString vendor = restricted ? QString() : text(entry, "Vendor");
            if (vendor.isEmpty())
                vendor = ModuleTypeText(moduleType(entry));
            QStringList devices;
            // Each string alias becomes its own row that shares the module entry; with aliases
            // ["A","B"] one module gives two rows, and without any the module name is the only
            // row.
            if (auto it = entry.find("Aliases"); it != entry.end() && it->is_array())
                for (const nlohmann::json& alias : *it)
                    if (alias.is_string())
                        devices << fromJson(alias);
            if (devices.isEmpty())
                devices << text(entry, "ModuleName");
            for (const QString& device : devices)
                fRows.push_back({vendor, device, entry});
        }
    }

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // stable_sort keeps catalogue order for equal vendor and device pairs. Example: "acme" comes
    // before "Beta" (case-insensitive), and both come before "(Core)".
    std::stable_sort(fRows.begin(), fRows.end(), [&](const TDeviceRow& a, const TDeviceRow& b) {
        // Module type texts stand in for a missing vendor: they go last.
        const bool aType = a.vendor.startsWith(QLatin1Char('('));
        const bool bType = b.vendor.startsWith(QLatin1Char('('));
        if (aType != bType)
            return bType;
        if (const int c = collator.compare(a.vendor, b.vendor); c != 0)
            return c < 0;
        return collator.compare(a.device, b.device) < 0;
    });

    // Signals stay blocked until the function returns, so neither clearing the list nor resetting
    // the vendor box starts filtering or selection handling halfway.
    const QSignalBlocker blockList(lvDevices);
    lvDevices->clear();
    QList<QTreeWidgetItem*> items;
    for (size_t i = 0; i < fRows.size(); ++i) {
        auto* item = new QTreeWidgetItem({fRows[i].vendor, fRows[i].device});
        // The row index is the link from an item back to fRows, and it survives hiding and sorting
        // in the view.
        item->setData(0, Qt::UserRole, qulonglong(i));
        items << item;
    }
    lvDevices->addTopLevelItems(items);

    const QSignalBlocker blockVendor(cbVendor);
    cbVendor->clear();
    // Index 0 always means every vendor; applyFilter checks the index, not this text.
    cbVendor->addItem(tr("- All vendors -"));
    QStringList seen;
    for (const TDeviceRow& row : fRows) {
        // Vendors are listed once each, compared case-insensitively, in the sorted row order.
        if (seen.contains(row.vendor, Qt::CaseInsensitive))
            continue;
        seen << row.vendor;
        cbVendor->addItem(row.vendor);
    }
    cbVendor->setCurrentIndex(0);
}

void TfrmAddInstance::applyFilter()
{
    const bool restricted = !fCompatibleGUID.isEmpty();
    // An index of -1 (an empty box) also counts as all vendors.
    const bool allVendors = restricted || cbVendor->currentIndex() <= 0;
    const QString vendor = cbVendor->currentText();
    const QString filter = restricted ? QString() : edFilter->text().trimmed().toLower();
    // The trimmed, lower-cased text is wrapped in wildcards so it matches anywhere: typing "Lamp "
    // tests "*lamp*" against "vendor device" in lower case.
    const QString pattern = QLatin1Char('*') + filter + QLatin1Char('*');

    // Decide every row first: a pattern that is too long changes nothing.
    std::vector<bool> visible(size_t(lvDevices->topLevelItemCount()));
    for (int i = 0; i < lvDevices->topLevelItemCount(); ++i) {
        const TDeviceRow& row = fRows[lvDevices->topLevelItem(i)->data(0, Qt::UserRole).toULongLong()];
        bool show = allVendors || row.vendor.compare(vendor, Qt::CaseInsensitive) == 0;
        if (show && !filter.isEmpty())
            show = MatchesWildcard((row.vendor + QLatin1Char(' ') + row.device).toLower(), pattern);
        visible[size_t(i)] = show;
    }

    // Blocked so that hiding and reselecting do not call selectionChanged once per item; it is
    // called once at the end.
    const QSignalBlocker block(lvDevices);
    QTreeWidgetItem* firstVisible = nullptr;
    bool selected = false;
    for (int i = 0; i < lvDevices->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvDevices->topLevelItem(i);
        item->setHidden(!visible[size_t(i)]);
        // A hidden row must not stay selected, or GetModuleID could return a module the user
        // cannot see.
        if (!visible[size_t(i)])
            item->setSelected(false);
        else if (!firstVisible)
            firstVisible = item;
        selected = selected || item->isSelected();
    }
    // When the selection was filtered away, the first visible row is selected; when no row is
    // visible, nothing is selected.
    if (!selected && firstVisible) {
        lvDevices->setCurrentItem(firstVisible);
        firstVisible->setSelected(true);
    }
    selectionChanged();
}

const TfrmAddInstance::TDeviceRow* TfrmAddInstance::selectedRow() const
{
    // A hidden selection counts as none, and the stored index is checked against fRows before use.
    const QList<QTreeWidgetItem*> selected = lvDevices->selectedItems();
    if (selected.isEmpty() || selected.first()->isHidden())
        return nullptr;
    const size_t index = selected.first()->data(0, Qt::UserRole).toULongLong();
    return index < fRows.size() ? &fRows[index] : nullptr;
}

void TfrmAddInstance::selectionChanged()
{
    const TDeviceRow* row = selectedRow();
    // The module label shows the module name even when the row shows an alias.
    lblModule->setText(row ? text(row->module, "ModuleName") : tr("No Module selected."));
    QString author;
    bool found = false;
    if (row) {
        const QString library = text(row->module, "LibraryID");
        // The author comes from the first library whose "LibraryID" equals the module's; with no
        // match, both the author and its caption are hidden.
        for (const nlohmann::json& entry : fLibraries) {
            if (entry.is_object() && text(entry, "LibraryID") == library) {
                author = text(entry, "Author");
                found = true;
                break;
            }
        }
    }
    lblAuthor->setText(author);
    lblAuthor->setVisible(found);
    lblAuthorCaption->setVisible(found);
}

QString TfrmAddInstance::GetModuleID() const
{
    const TDeviceRow* row = selectedRow();
    return row ? text(row->module, "ModuleID") : QString();
}

QStringList TfrmAddInstance::VisibleRows() const
{
    QStringList out;
    for (int i = 0; i < lvDevices->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lvDevices->topLevelItem(i);
        if (!item->isHidden())
            out << item->text(0) + QLatin1Char(' ') + item->text(1);
    }
    return out;
}

bool TfrmAddInstance::SelectDevice(const QString& device)
{
    for (int i = 0; i < lvDevices->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvDevices->topLevelItem(i);
        // Hidden rows are skipped, so a filtered-out device cannot be chosen this way.
        if (item->text(1) == device && !item->isHidden()) {
            lvDevices->setCurrentItem(item);
            return true;
        }
    }
    return false;
}

// Only leaving page 0 is checked: it needs a selected row and pre-fills the name with the device
// text, so an alias becomes the default name.
void TfrmAddInstance::LeavePage(int index)
{
    if (index != 0)
        return;
    const TDeviceRow* row = selectedRow();
    if (!row)
        throw std::runtime_error(tr("No device selected!").toStdString());
    frmLocation->SetName(row->device);
}

void TfrmAddInstance::Validate()
{
    // Checked at the end, because the user may have cleared the name filled in by LeavePage.
    if (frmLocation->Name().isEmpty())
        throw std::runtime_error(tr("Name field is empty!").toStdString());
}

THVTID AddInstance(QWidget* parent, THVTID parentID, const QString& compatibleGUID)
{
    // The restriction must be set before LoadCatalogue, which reads it and also clears the
    // remembered filter.
    TfrmAddInstance dialog(parent);
    dialog.SetCompatibleGUID(compatibleGUID);
    dialog.frmLocation->SetLocation(parentID);
    dialog.LoadCatalogue();
    // Cancelling creates nothing and returns 0.
    if (ExecModal(dialog) != QDialog::Accepted)
        return 0;
    const QString moduleID = dialog.GetModuleID();
    const THVTID id = THVTID(HVT_CreateInstance(moduleID));
    // Common settings are applied to the new instance only after it is created, since they need
    // its id.
    ApplyCommonSettings(id, *dialog.frmLocation);
    // Module ids are compared case-insensitively against the modules that have nothing to
    // configure; every other module gets its edit view, when a main interface exists.
    const bool configurable = std::none_of(
        std::begin(kNoConfigurationModules), std::end(kNoConfigurationModules),
        [&](const char* m) { return moduleID.compare(QLatin1String(m), Qt::CaseInsensitive) == 0; });
    if (configurable)
        if (IMainInterface* main = MainInterface())
            main->CreateEditInstanceView(id);
    return id;
}
