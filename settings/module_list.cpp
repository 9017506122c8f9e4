/*
 * Shows the server's loaded libraries as top-level rows of a sortable tree, with their module
 * names as child rows. The first non-spontaneous show calls LoadModules, which fetches both lists
 * from the server and hands them to Fill; Fill can also be fed directly. Modules are attached to a
 * library through the shared LibraryID field.
 */
#include "settings/module_list.h"

#include "core/json_rpc.h"
#include "core/rpc_calls.h"
#include "viewkit/busy.h"
#include "viewkit/dialog_header.h"
#include "viewkit/message_dlg.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Returns the field as a QString, or an empty string when the key is absent. Callers pass only
// JSON objects.
QString text(const nlohmann::json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() ? QString() : fromJson(*it);
}

// Sorted by the name alone, case-insensitively, whichever column was clicked.
class TModuleItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Both levels compare by column 0 only, so clicking Author or Version still orders the rows by
    // name.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        return text(0).compare(other.text(0), Qt::CaseInsensitive) < 0;
    }
};

} // namespace

TfrmModuleList::TfrmModuleList(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmModuleList"));
    setWindowTitle(tr("Modules"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(
        CreateDialogHeader(tr("Modules"), tr("Libraries and modules the server has loaded"), this));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 4, 10, 4);
    lblHeader = new QLabel(this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    body->addWidget(lblHeader);
    tvModules = new QTreeWidget(this);
    tvModules->setObjectName(QStringLiteral("tvModules"));
    tvModules->setHeaderLabels({tr("Module Name"), tr("Author"), tr("Version")});
    tvModules->setSortingEnabled(true);
    tvModules->sortByColumn(0, Qt::AscendingOrder);
    tvModules->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    body->addWidget(tvModules, 1);
    layout->addLayout(body, 1);
    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QDialogButtonBox::Ok);
    buttons->setContentsMargins(10, 0, 10, 0);
    layout->addWidget(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    resize(560, 520);
}

void TfrmModuleList::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!fLoaded && !event->spontaneous()) {
        fLoaded = true;
        Guarded([this] { LoadModules(); }, this);
    }
}

QString TfrmModuleList::VersionText(int version)
{
    // Major comes from bits 8 to 15 and minor from bits 0 to 7, padded to two digits: 1027
    // (0x0403) gives 4.03, and 1036 gives 4.12.
    return QStringLiteral("%1.%2").arg((version >> 8) & 0xFF).arg(version & 0xFF, 2, 10, QLatin1Char('0'));
}

void TfrmModuleList::LoadModules()
{
    fLoaded = true;
    TStatusGuard busy;
    // Both lists are fetched before Fill runs, so the tree is cleared only after both calls have
    // returned.
    const nlohmann::json libraries = HVT_GetLibraries(nlohmann::json::array());
    const nlohmann::json modules = HVT_GetModules(nlohmann::json::array());
    Fill(libraries, modules);
}

void TfrmModuleList::Fill(const nlohmann::json& libraries, const nlohmann::json& modules)
{
    tvModules->clear();
    // A non-array answer counts as empty. Non-object entries still count in the header totals but
    // get no row.
    const size_t libraryCount = libraries.is_array() ? libraries.size() : 0;
    const size_t moduleCount = modules.is_array() ? modules.size() : 0;
    // One pass over the modules per library would be quadratic on a big
    // server; group them by library first.
    QMultiHash<QString, QString> byLibrary;
    for (size_t i = 0; i < moduleCount; ++i)
        if (modules[i].is_object())
            byLibrary.insert(text(modules[i], "LibraryID"), text(modules[i], "ModuleName"));
    for (size_t i = 0; i < libraryCount; ++i) {
        const nlohmann::json& library = libraries[i];
        if (!library.is_object())
            continue;
        auto* item = new TModuleItem(tvModules);
        item->setText(0, text(library, "Name"));
        item->setText(1, text(library, "Author"));
        const auto version = library.find("Version");
        // The version column stays empty unless the field is a JSON integer.
        item->setText(2, version != library.end() && version->is_number_integer()
                             ? VersionText(version->get<int>())
                             : QString());
        // Multi-hash values come newest first; the sort orders them anyway.
        for (const QString& name : byLibrary.values(text(library, "LibraryID")))
            new TModuleItem(item, QStringList{name});
    }
    tvModules->sortByColumn(0, Qt::AscendingOrder);
    // Reads like Loaded Libraries (3), Loaded Modules (12).
    lblHeader->setText(tr("Loaded Libraries") + QStringLiteral(" (") + QString::number(libraryCount) +
                       QStringLiteral("), ") + tr("Loaded Modules") + QStringLiteral(" (") +
                       QString::number(moduleCount) + QLatin1Char(')'));
}
