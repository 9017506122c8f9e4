/*
 * Builds the non-modal, always-on-top dialog that lists the devices a search reports and hands the
 * chosen device's property pairs to the page. Found devices are kept in fDevices in arrival order,
 * and each list row stores its index into that vector under Qt::UserRole, so rows can be placed in
 * sorted order while still finding their data. Initialize supplies the page's instance id, which
 * AddDevice compares against to mark the page's own module, and the callback that Confirm runs. OK
 * is enabled only while a row is selected. Confirm is reached through OK or a double-click and
 * closes the dialog, which then deletes itself.
 */
#include "config/search_dialog.h"

#include "core/hvt_soap_proxy.h"
#include "viewkit/console_context.h"
#include "viewkit/message_dlg.h"
#include "viewkit/status_colours.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmSearchDialog::TfrmSearchDialog(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TfrmSearchDialog"));
    setWindowTitle(tr("Searching..."));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(false);
    // The page stops the search when this dialog goes away.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    auto* header = new QLabel(tr("Halvetra is currently seaching new devices"), this);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    layout->addWidget(header);
    lblProgress = new QLabel(tr("Please wait..."), this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    layout->addWidget(lblProgress);
    layout->addWidget(new QLabel(tr("Some devices only send messages in fixed intervals"), this));
    layout->addWidget(new QLabel(tr("Therefore the search process may take a few minutes"), this));

    lvDevices = new QTreeWidget(this);
    lvDevices->setObjectName(QStringLiteral("lvDevices"));
    lvDevices->setHeaderLabels({tr("Device"), tr("Instance")});
    lvDevices->setRootIsDecorated(false);
    lvDevices->setSelectionMode(QAbstractItemView::SingleSelection);
    lvDevices->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(lvDevices, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(tr("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, [this] { Confirm(); });
    // Cancel closes without calling the callback; with WA_DeleteOnClose this destroys the dialog,
    // which ends the search through the page.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::close);
    connect(lvDevices, &QTreeWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    connect(lvDevices, &QTreeWidget::itemDoubleClicked, this, [this] { Confirm(); });
    // OK starts disabled because the list is empty.
    updateButtons();
    resize(460, 360);
}

void TfrmSearchDialog::Initialize(THVTID instanceID, TOnSearchSelected onSearchSelected)
{
    fInstanceID = instanceID;
    fOnSearchSelected = std::move(onSearchSelected);
}

void TfrmSearchDialog::AddDevice(const QString& device, THVTID instanceID, const TPropertiesAndValues& values)
{
    // Names are compared case-insensitively, so "Lamp" after "LAMP" is dropped along with its
    // values.
    for (const TFoundDevice& known : fDevices)
        if (known.name.compare(device, Qt::CaseInsensitive) == 0)
            return;
    // The index is taken before push_back, so it is the new element's position. It stays valid
    // because fDevices is only ever appended to.
    const qulonglong index = fDevices.size();
    fDevices.push_back({device, instanceID, values});

    QString instance;
    QColor background;
    // Id 0 shows as None on the good tone, and the page's own instance as This Module on the
    // warning tone. Any other id shows its object name, or its number when the proxy or object is
    // missing.
    if (instanceID == 0) {
        instance = tr("None");
        background = StatusBackground(TStatusTone::Good);
    } else if (instanceID == fInstanceID) {
        instance = tr("This Module");
        background = StatusBackground(TStatusTone::Warning);
    } else {
        const THVTSOAPProxy* proxy = HVTProxy();
        const THVTObject* object = proxy ? proxy->GetObject(instanceID) : nullptr;
        instance = object ? object->ObjectName : QString::number(instanceID);
        background = CurrentPalette().color(QPalette::Base);
    }
    auto* item = new QTreeWidgetItem({device, instance});
    item->setData(0, Qt::UserRole, index);
    for (int column = 0; column < 2; ++column) {
        item->setBackground(column, background);
        // The text colour is derived from the background so it stays readable on each tone.
        item->setForeground(column, TextOnTint(background));
    }

    // Sorted by instance id; equal ids keep the order they were found in.
    int row = lvDevices->topLevelItemCount();
    // Walks back past rows with a larger id. For example, with ids 0, 5 and 9 listed, a new device
    // with id 5 passes the 9 and stops at the existing 5, so it lands between 5 and 9.
    while (row > 0 &&
           fDevices[lvDevices->topLevelItem(row - 1)->data(0, Qt::UserRole).toULongLong()].instanceID >
               instanceID)
        --row;
    lvDevices->insertTopLevelItem(row, item);
    // Only the first device found is selected automatically, so later arrivals leave the user's
    // choice alone.
    if (fDevices.size() == 1)
        lvDevices->setCurrentItem(item);
    updateButtons();
}

void TfrmSearchDialog::SearchProgress(const QString& text)
{
    lblProgress->setText(text);
}

void TfrmSearchDialog::SearchComplete()
{
    lblProgress->setText(tr("Search is complete!"));
}

int TfrmSearchDialog::DeviceCount() const
{
    // Rows and fDevices grow together, so this also equals the number of devices kept.
    return lvDevices->topLevelItemCount();
}

void TfrmSearchDialog::updateButtons()
{
    btnOK->setEnabled(!lvDevices->selectedItems().isEmpty());
}

void TfrmSearchDialog::Confirm()
{
    // The list allows single selection only, so the first selected item is the only one.
    const QList<QTreeWidgetItem*> selected = lvDevices->selectedItems();
    if (selected.isEmpty()) {
        MessageDlg(tr("No Device selected!"), TMsgDlgType::Warning, QMessageBox::Ok, this);
        return;
    }
    const TPropertiesAndValues values =
        fDevices[selected.first()->data(0, Qt::UserRole).toULongLong()].values;
    // The callback may replace the page's controls; this dialog closes after.
    if (fOnSearchSelected)
        Guarded([&] { fOnSearchSelected(values); }, this);
    // The dialog closes after the callback, and closing deletes it.
    close();
}
