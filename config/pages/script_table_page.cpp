#include "config/pages/script_table_page.h"

#include "core/hvt_soap_proxy.h"
#include "core/rpc_calls.h"
#include "viewkit/console_context.h"
#include "viewkit/dialog_header.h"
#include "viewkit/main_interface.h"
#include "viewkit/message_dlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

using nlohmann::json;

QString TableText(const json& table)
{
    return QString::fromStdString(table.dump(-1, ' ', true));
}

json ParseTable(const json& value)
{
    if (value.is_array())
        return value;
    if (!value.is_string() || value.get<std::string>().empty())
        return json::array();
    json table = json::parse(value.get<std::string>());
    if (!table.is_array())
        throw std::runtime_error(
            QCoreApplication::translate("TScriptTablePage", "The table is not a JSON array").toStdString());
    return table;
}

QString ScriptLocation(THVTID id)
{
    if (id == 0)
        return QCoreApplication::translate("TScriptTablePage", "None");
    const THVTSOAPProxy* proxy = HVTProxy();
    if (!proxy || !proxy->GetObject(id))
        return QString();
    try {
        return proxy->GetLocation(id);
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    }
}

TfrmScriptTable_AddItem::TfrmScriptTable_AddItem(QWidget* parent, const TScriptTableKind& kind)
    : QDialog(parent), fKind(kind)
{
    setWindowTitle(tr("Add Item"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(CreateDialogHeader(tr("Add Item"), kind.Subtitle, this));
    auto* grid = new QGridLayout;
    grid->setContentsMargins(12, 8, 12, 8);
    grid->addWidget(new QLabel(kind.KeyCaption, this), 0, 0);
    auto* keyRow = new QHBoxLayout;
    keyRow->addWidget(new QLabel(kind.Prefix, this));
    edKey = new QLineEdit(this);
    edKey->setObjectName(QStringLiteral("edKey"));
    edKey->setMinimumWidth(220);
    keyRow->addWidget(edKey, 1);
    grid->addLayout(keyRow, 0, 1);
    grid->addWidget(new QLabel(tr("ScriptID:"), this), 1, 0);
    auto* scriptRow = new QHBoxLayout;
    edScript = new QLineEdit(this);
    edScript->setObjectName(QStringLiteral("edScript"));
    edScript->setReadOnly(true);
    scriptRow->addWidget(edScript, 1);
    auto* select = new QPushButton(tr("Select"), this);
    select->setObjectName(QStringLiteral("btnSelect"));
    connect(select, &QPushButton::clicked, this, GuardedSlot([this](auto&&...) { SelectScript(); }));
    scriptRow->addWidget(select);
    grid->addLayout(scriptRow, 1, 1);
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(this);
    buttons->setContentsMargins(12, 0, 12, 0);
    QPushButton* ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString TfrmScriptTable_AddItem::KeyText() const
{
    return edKey->text();
}

void TfrmScriptTable_AddItem::SetKeyText(const QString& text)
{
    edKey->setText(text);
}

void TfrmScriptTable_AddItem::SelectScript()
{
    IMainInterface* main = MainInterface();
    if (!main)
        return;
    THVTID id = fScriptID;
    if (!main->CreateSelectTree(TObjectTypes{otScript}, TVarTypes{}, id))
        return;
    fScriptID = id;
    edScript->setText(ScriptLocation(id));
}

void TfrmScriptTable_AddItem::done(int result)
{
    if (result == QDialog::Accepted) {
        if (edKey->text().isEmpty()) {
            ShowErrorText(fKind.EmptyKey, this);
            return;
        }
        if (fScriptID == 0) {
            ShowErrorText(tr("ScriptID must not be empty!"), this);
            return;
        }
    }
    QDialog::done(result);
}

QTreeWidget* AddDeletableList(QWidget* page, QVBoxLayout* layout, const QString& objectName,
                              const QStringList& headers, std::function<void()> onAdd,
                              std::function<void(int row)> onDelete)
{
    auto* list = new QTreeWidget(page);
    list->setObjectName(objectName);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setHeaderLabels(headers);
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    list->header()->setSectionResizeMode(2, QHeaderView::Fixed);
    list->header()->setMinimumSectionSize(22);
    list->setColumnWidth(0, 200);
    list->setColumnWidth(2, 22);
    layout->addWidget(list, 1);
    auto* add = new QPushButton(QCoreApplication::translate("TScriptTablePage", "Add"), page);
    add->setObjectName(QStringLiteral("btnAdd"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    QObject::connect(add, &QPushButton::clicked, page, GuardedSlot([onAdd](auto&&...) { onAdd(); }));
    QObject::connect(list, &QTreeWidget::itemClicked, page,
                     GuardedSlot([list, onDelete](QTreeWidgetItem* item, int column) {
                         if (column == 2 && !(QApplication::mouseButtons() & Qt::RightButton))
                             onDelete(list->indexOfTopLevelItem(item));
                     }));
    return list;
}

TScriptTablePage::TScriptTablePage(QWidget* owner, THVTID instanceID, TScriptTableKind kind)
    : TPropertyPageFrame(owner, instanceID), fKind(std::move(kind))
{
    auto* layout = new QVBoxLayout(this);
    lvItems = AddDeletableList(
        this, layout, QStringLiteral("lvItems"), {fKind.Key, tr("Target"), QString()}, [this] { AddItem(); },
        [this](int row) { DeleteItem(row); });
}

void TScriptTablePage::UpdateGUI()
{
    fTable = ParseTable(HVT_GetProperty(fInstanceID, fKind.Property));
    fill();
}

void TScriptTablePage::fill()
{
    lvItems->clear();
    const QIcon deleteIcon = style()->standardIcon(QStyle::SP_DialogDiscardButton);
    const std::string key = fKind.Key.toStdString();
    for (const json& entry : fTable) {
        auto* item = new QTreeWidgetItem(lvItems);
        if (entry.is_object()) {
            if (entry.contains(key) && entry[key].is_string())
                item->setText(0, fromJson(entry[key]));
            if (entry.contains("TargetID") && entry["TargetID"].is_number_integer())
                item->setText(1, ScriptLocation(THVTID(entry["TargetID"].get<int>())));
        }
        item->setIcon(2, deleteIcon);
    }
}

void TScriptTablePage::write()
{
    HVT_SetProperty(fInstanceID, fKind.Property, json(TableText(fTable).toStdString()));
    NotifyChanged();
}

void TScriptTablePage::AddItem()
{
    std::unique_ptr<TfrmScriptTable_AddItem> dialog(createAddDialog());
    if (ExecModal(*dialog) != QDialog::Accepted)
        return;
    const QString name = fKind.StorePrefix ? fKind.Prefix + dialog->KeyText() : dialog->KeyText();
    fTable.push_back({{fKind.Key.toStdString(), name.toStdString()}, {"TargetID", int(dialog->ScriptID())}});
    fill();
    try {
        write();
    } catch (...) {
        // A failed add leaves the table as it was.
        fTable.erase(fTable.end() - 1);
        fill();
        throw;
    }
}

void TScriptTablePage::DeleteItem(int row)
{
    if (row < 0 || row >= int(fTable.size()))
        return;
    if (MessageDlg(tr("Do you really want to delete this item?"), TMsgDlgType::Confirmation,
                   QMessageBox::Yes | QMessageBox::No, this, QMessageBox::No,
                   QMessageBox::No) != QMessageBox::Yes)
        return;
    fTable.erase(fTable.begin() + row);
    fill();
    write();
}
