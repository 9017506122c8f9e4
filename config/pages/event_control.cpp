/*
 * Runs the Event Control page: three read-only script fields, each with Select and Reset, and a
 * list of status events that pair a monitored instance with a script. UpdateGUI reads the script
 * ids and the StatusEvents table from the instance's properties. Every later edit updates the page
 * first, then writes the property back with HVT_SetProperty and calls NotifyChanged. Status events
 * live in fStatusEvents, and the list is always rebuilt from it, so a row index is also that
 * entry's index.
 */
#include "config/pages/event_control.h"

#include "config/pages/script_table_page.h"
#include "core/hvt_soap_proxy.h"
#include "core/rpc_calls.h"
#include "viewkit/console_context.h"
#include "viewkit/main_interface.h"
#include "viewkit/message_dlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

using nlohmann::json;

const char* const TfrmPEventControl::kScriptProperties[3] = {"StartupScript", "ShutdownScript",
                                                             "WatchdogScript"};

namespace {

// Reads an id that may arrive as a number or as text: 12.9 becomes 12 and "42" becomes 42, while
// text that toInt cannot parse, null or any other type gives 0.
int intValue(const json& v)
{
    if (v.is_number())
        return int(v.get<double>());
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>()).toInt();
    return 0;
}

} // namespace

TfrmPEventControl::TfrmPEventControl(QWidget* owner, THVTID instanceID)
    : TPropertyPageFrame(owner, instanceID)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // Grid row i, its caption and its two buttons all belong to kScriptProperties[i], so these
    // captions must stay in that array's order.
    const QString captions[3] = {tr("Startup Script:"), tr("Shutdown Script:"), tr("Watchdog Script:")};
    for (int i = 0; i < 3; ++i) {
        const QString name = QString::fromLatin1(kScriptProperties[i]);
        grid->addWidget(new QLabel(captions[i], this), i, 0);
        edScripts[i] = new QLineEdit(this);
        edScripts[i]->setObjectName(QStringLiteral("ed") + name);
        edScripts[i]->setReadOnly(true);
        edScripts[i]->setMinimumWidth(260);
        grid->addWidget(edScripts[i], i, 1);
        auto* select = new QPushButton(tr("Select"), this);
        select->setObjectName(QStringLiteral("btnSelect") + name);
        auto* reset = new QPushButton(tr("Reset"), this);
        reset->setObjectName(QStringLiteral("btnReset") + name);
        grid->addWidget(select, i, 2);
        grid->addWidget(reset, i, 3);
        // i is captured by value, so each button acts on its own row.
        connect(select, &QPushButton::clicked, this, GuardedSlot([this, i](auto&&...) { SelectScript(i); }));
        connect(reset, &QPushButton::clicked, this, GuardedSlot([this, i](auto&&...) { ResetScript(i); }));
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    auto* label = new QLabel(tr("Status Events:"), this);
    layout->addWidget(label);
    lvEvents = AddDeletableList(
        this, layout, QStringLiteral("lvStatusEvents"), {tr("Instance"), tr("Script"), QString()},
        [this] { AddStatusEvent(); }, [this](int row) { DeleteStatusEvent(row); });
}

QString TfrmPEventControl::ScriptText(int field) const
{
    return edScripts[field]->text();
}

void TfrmPEventControl::showScript(int field, THVTID id)
{
    fScriptIDs[field] = id;
    // A script that no longer exists shows nothing; its id is kept.
    edScripts[field]->setText(ScriptLocation(id));
}

void TfrmPEventControl::UpdateGUI()
{
    // showScript also stores each id in fScriptIDs, which SelectScript later passes to the
    // selection tree.
    for (int i = 0; i < 3; ++i)
        showScript(i,
                   THVTID(intValue(HVT_GetProperty(fInstanceID, QString::fromLatin1(kScriptProperties[i])))));
    fStatusEvents = ParseTable(HVT_GetProperty(fInstanceID, QStringLiteral("StatusEvents")));
    fillEvents();
}

void TfrmPEventControl::SelectScript(int field)
{
    IMainInterface* main = MainInterface();
    if (!main)
        return;
    THVTID id = fScriptIDs[field];
    // Only when the selection tree returns true is id shown and written; a cancelled selection
    // leaves both the page and the property unchanged.
    if (!main->CreateSelectTree(TObjectTypes{otScript}, TVarTypes{}, id))
        return;
    showScript(field, id);
    HVT_SetProperty(fInstanceID, QString::fromLatin1(kScriptProperties[field]), json(int(id)));
    NotifyChanged();
}

void TfrmPEventControl::ResetScript(int field)
{
    // Reset writes 0 as the script id, and the field shows whatever ScriptLocation gives for 0.
    showScript(field, 0);
    HVT_SetProperty(fInstanceID, QString::fromLatin1(kScriptProperties[field]), json(0));
    NotifyChanged();
}

void TfrmPEventControl::fillEvents()
{
    lvEvents->clear();
    const QIcon deleteIcon = style()->standardIcon(QStyle::SP_DialogDiscardButton);
    const THVTSOAPProxy* proxy = HVTProxy();
    for (const json& entry : fStatusEvents) {
        auto* item = new QTreeWidgetItem(lvEvents);
        // A row is added even for an entry that is not an object, carrying only the delete icon,
        // so rows keep matching the fStatusEvents indices that DeleteStatusEvent erases.
        if (entry.is_object()) {
            const THVTID device = THVTID(intValue(entry.value("DeviceID", json(0))));
            const THVTObject* o = proxy ? proxy->GetObject(device) : nullptr;
            // Falls back to "#" and the id, e.g. "#17", when there is no proxy or it has no object
            // with that id.
            item->setText(0, o ? o->ObjectName : QStringLiteral("#") + QString::number(device));
            item->setText(1, ScriptLocation(THVTID(intValue(entry.value("ScriptID", json(0))))));
        }
        item->setIcon(2, deleteIcon);
    }
}

void TfrmPEventControl::writeEvents()
{
    // The table is stored as a single JSON string holding TableText's form, not as a JSON array.
    HVT_SetProperty(fInstanceID, QStringLiteral("StatusEvents"),
                    json(TableText(fStatusEvents).toStdString()));
    NotifyChanged();
}

void TfrmPEventControl::AddStatusEvent()
{
    IMainInterface* main = MainInterface();
    if (!main)
        return;
    MessageDlg(tr("Please select the instance that will be monitored"), TMsgDlgType::Information,
               QMessageBox::Ok, this);
    // Both choices must be made; cancelling either one returns before anything is added or
    // written.
    THVTID device = 0;
    if (!main->CreateSelectTree(TObjectTypes{otInstance}, TVarTypes{}, device))
        return;
    MessageDlg(tr("Please select the script that will be executed upon status changes"),
               TMsgDlgType::Information, QMessageBox::Ok, this);
    THVTID script = 0;
    if (!main->CreateSelectTree(TObjectTypes{otScript}, TVarTypes{}, script))
        return;
    fStatusEvents.push_back({{"DeviceID", int(device)}, {"ScriptID", int(script)}});
    fillEvents();
    writeEvents();
}

void TfrmPEventControl::DeleteStatusEvent(int row)
{
    // Rejects indices outside fStatusEvents, so the erase below only runs on an existing entry.
    if (row < 0 || row >= int(fStatusEvents.size()))
        return;
    if (MessageDlg(tr("Do you really want to delete this item?"), TMsgDlgType::Confirmation,
                   QMessageBox::Yes | QMessageBox::No, this, QMessageBox::No,
                   QMessageBox::No) != QMessageBox::Yes)
        return;
    // The entry is erased before the list is refilled, so later rows shift up with it and stay
    // aligned with the array.
    fStatusEvents.erase(fStatusEvents.begin() + row);
    fillEvents();
    writeEvents();
}
