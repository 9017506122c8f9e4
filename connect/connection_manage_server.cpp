/*
 * Shows the stored servers in a sortable five-column list with edit and delete icons on each row,
 * and runs the add, edit, delete and forget-certificate actions against the TServerList. Every
 * change goes through that list and is followed by RebuildList. RebuildList recreates all rows in
 * the current sort order and keeps each row's list position in its UserRole data; SelectedIndex
 * reads that back, so row order and list order need not agree. ChooseServer reuses the dialog as a
 * picker returning the chosen index, and ShowProxySettings only reports the proxy environment.
 */
#include "connect/connection_manage_server.h"

#include "viewkit/message_dlg.h"
#include "viewkit/theme_icon.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// HeaderClicked treats every column past colType as unsortable, and ChooseServer accepts
// double-clicks only left of colEdit, so the icon columns must stay last.
enum
{
    colName,
    colAddress,
    colType,
    colEdit,
    colDelete
};

// Case-insensitive, so "alpha" sorts before "Beta"; this is also the tie-breaker for the type
// column.
bool lessByName(const TServerEntry& a, const TServerEntry& b)
{
    return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
}

} // namespace

// Edits made in the dialog go straight to fServers through UpdateServer, AddServer, RemoveServer
// and SetCertificate; neither OK nor Cancel commits or reverts them here.
TfrmConnectionManageServer::TfrmConnectionManageServer(TServerList& servers, QWidget* parent)
    : QDialog(parent), fServers(servers)
{
    setObjectName(QStringLiteral("TfrmConnectionManageServer"));
    setWindowTitle(tr("Manage servers"));

    auto* header = new QLabel(tr("Manage servers"), this);
    QFont bold = header->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    header->setFont(bold);
    auto* subHeader = new QLabel(tr("Add/Delete Halvetra servers"), this);

    lvServers = new QTreeWidget(this);
    lvServers->setObjectName(QStringLiteral("lvServers"));
    lvServers->setColumnCount(5);
    lvServers->setHeaderLabels({tr("Name"), tr("Address"), tr("Type"), QString(), QString()});
    lvServers->setRootIsDecorated(false);
    lvServers->setUniformRowHeights(true);
    lvServers->setSelectionMode(QAbstractItemView::SingleSelection);
    lvServers->setAllColumnsShowFocus(true);
    QHeaderView* h = lvServers->header();
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(true);
    h->setStretchLastSection(false);
    h->setSectionResizeMode(colName, QHeaderView::Stretch);
    h->setSectionResizeMode(colAddress, QHeaderView::Interactive);
    h->setSectionResizeMode(colEdit, QHeaderView::Fixed);
    h->setSectionResizeMode(colDelete, QHeaderView::Fixed);
    h->resizeSection(colAddress, 180);
    h->resizeSection(colType, 80);
    h->resizeSection(colEdit, 28);
    h->resizeSection(colDelete, 28);
    connect(h, &QHeaderView::sectionClicked, this, [this](int column) { HeaderClicked(column); });
    connect(lvServers, &QTreeWidget::itemPressed, this,
            [this](QTreeWidgetItem* item, int column) { itemPressed(item, column); });

    btnNew = new QPushButton(tr("New"), this);
    btnNew->setObjectName(QStringLiteral("btnNew"));
    btnProxy = new QPushButton(tr("Proxy settings"), this);
    btnProxy->setObjectName(QStringLiteral("btnProxy"));
    btnForgetCertificate = new QPushButton(tr("Forget certificate"), this);
    btnForgetCertificate->setObjectName(QStringLiteral("btnForgetCertificate"));
    btnForgetCertificate->setToolTip(
        tr("Forget the certificate you trusted for the selected server. The next connection shows the "
           "server's certificate again and asks whether to trust it."));
    btnOK = new QPushButton(tr("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnNew, &QPushButton::clicked, this, [this] { Guarded([this] { NewServer(); }, this); });
    connect(btnProxy, &QPushButton::clicked, this, [this] { ShowProxySettings(this); });
    // Acts only when a row is selected.
    connect(btnForgetCertificate, &QPushButton::clicked, this, [this] {
        if (const int index = SelectedIndex(); index >= 0)
            Guarded([this, index] { ForgetCertificate(index); }, this);
    });
    connect(lvServers, &QTreeWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnNew);
    buttons->addWidget(btnProxy);
    buttons->addWidget(btnForgetCertificate);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(subHeader);
    layout->addWidget(lvServers, 1);
    layout->addLayout(buttons);
    resize(560, 360);

    RebuildList();
}

void TfrmConnectionManageServer::RebuildList()
{
    // The selection is taken before clear() and matched again by list index, so it survives a
    // re-sort or an edit.
    const int selected = SelectedIndex();
    lvServers->clear();
    const QIcon edit = ThemeIcon(QStringLiteral("document-edit"), QStringLiteral(":/connect/icons/edit.svg"));
    const QIcon remove =
        ThemeIcon(QStringLiteral("edit-delete"), QStringLiteral(":/connect/icons/delete.svg"));
    const auto& servers = fServers.GetServers();
    // Sorts an index array rather than the entries, so the stored list keeps its order and each
    // row can carry its original index.
    std::vector<int> order(servers.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    auto less = [&](int a, int b) {
        const TServerEntry& x = servers[static_cast<size_t>(a)];
        const TServerEntry& y = servers[static_cast<size_t>(b)];
        switch (fSortColumn) {
        case colName:
            return lessByName(x, y);
        case colAddress:
            return x.host.compare(y.host, Qt::CaseInsensitive) < 0;
        // Any other column means type: entries without a type (-1) come first when ascending, and
        // equal types fall back to name order.
        default: {
            const int tx = x.type.value_or(-1), ty = y.type.value_or(-1);
            return tx != ty ? tx < ty : lessByName(x, y);
        }
        }
    };
    // stable_sort keeps list order among equal keys, and descending swaps the arguments instead of
    // reversing, so ties stay in list order both ways. Example: servers "a" at 0 and "A" at 1 show
    // as 0, 1 whether ascending or descending.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return fSortOrder == Qt::AscendingOrder ? less(a, b) : less(b, a);
    });
    for (int index : order) {
        const TServerEntry& e = servers[static_cast<size_t>(index)];
        auto* item = new QTreeWidgetItem(lvServers);
        item->setText(colName, e.name);
        item->setText(colAddress, e.host + QLatin1Char(':') + QString::number(e.port));
        item->setText(colType, e.typeText());
        item->setIcon(colEdit, edit);
        item->setToolTip(colEdit, tr("Edit"));
        item->setIcon(colDelete, remove);
        item->setToolTip(colDelete, tr("Delete"));
        // The list position lives in colName's UserRole; SelectedIndex, itemPressed, NewServer and
        // ChooseServer read it from there.
        item->setData(colName, Qt::UserRole, index);
        // Rows with a trusted certificate show its SHA-256 as a tooltip over the text columns.
        if (!e.certificateSha256.isEmpty())
            for (int column : {colName, colAddress, colType})
                item->setToolTip(column, tr("Trusted certificate (SHA-256): %1").arg(e.certificateSha256));
        if (index == selected)
            lvServers->setCurrentItem(item);
    }
    // Sorting is done above, not by the view; the header only displays fSortColumn and fSortOrder.
    lvServers->header()->setSortIndicator(fSortColumn, fSortOrder);
    updateButtons();
}

void TfrmConnectionManageServer::updateButtons()
{
    const int index = SelectedIndex();
    // Enabled only for a selected server with a stored fingerprint.
    btnForgetCertificate->setEnabled(
        index >= 0 && !fServers.GetServers().at(static_cast<size_t>(index)).certificateSha256.isEmpty());
}

void TfrmConnectionManageServer::sortRows()
{
    RebuildList();
}

void TfrmConnectionManageServer::HeaderClicked(int column)
{
    // Clicks on the icon columns are refused. The indicator is restored first because the
    // clickable header may already have moved it to the clicked column.
    if (column > colType) {
        lvServers->header()->setSortIndicator(fSortColumn, fSortOrder);
        MessageDlg(tr("You cannot sort by this column"), TMsgDlgType::Information, QMessageBox::Ok, this);
        return;
    }
    // The same column toggles the direction, while a new column keeps the current one. Example:
    // ascending by name, click Address, then Address again gives descending by address.
    if (column == fSortColumn)
        fSortOrder = fSortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else
        fSortColumn = column;
    sortRows();
}

int TfrmConnectionManageServer::SelectedIndex() const
{
    QTreeWidgetItem* item = lvServers->currentItem();
    // A current item that is not selected counts as no selection.
    if (!item || !item->isSelected())
        return -1;
    return item->data(colName, Qt::UserRole).toInt();
}

void TfrmConnectionManageServer::itemPressed(QTreeWidgetItem* item, int column)
{
    // Only a left-button press on an icon column acts; other buttons and presses on the text
    // columns do nothing here.
    if (!item || QApplication::mouseButtons() != Qt::LeftButton)
        return;
    const int index = item->data(colName, Qt::UserRole).toInt();
    if (column == colEdit)
        Guarded([&] { EditServer(index); }, this);
    else if (column == colDelete)
        Guarded([&] { DeleteServer(index); }, this);
}

void TfrmConnectionManageServer::EditServer(int index)
{
    TfrmConnectionAddServer dialog(this);
    dialog.setEntry(fServers.GetServers().at(static_cast<size_t>(index)), fServers.Password(index));
    // Loops so that a duplicate host and port shows an error and reopens the dialog with the input
    // kept; Cancel ends without changes. The entry's own index is passed so it does not collide
    // with itself.
    while (ExecModal(dialog) == QDialog::Accepted) {
        const TServerEntry e = dialog.entry();
        if (fServers.IsDuplicate(e.host, e.port, index)) {
            MessageDlg(tr("Server for same host and port already exists!"), TMsgDlgType::Error,
                       QMessageBox::Ok, this);
            continue;
        }
        fServers.UpdateServer(index, e, dialog.password());
        RebuildList();
        return;
    }
}

void TfrmConnectionManageServer::DeleteServer(int index)
{
    // Anything but an explicit Yes, including closing the box, keeps the server.
    if (MessageDlg(tr("Do you really want to delete this server?"), TMsgDlgType::Confirmation,
                   QMessageBox::Yes | QMessageBox::No, this, QMessageBox::No,
                   QMessageBox::No) != QMessageBox::Yes)
        return;
    fServers.RemoveServer(index);
    RebuildList();
}

void TfrmConnectionManageServer::NewServer()
{
    TfrmConnectionAddServer dialog(this);
    while (ExecModal(dialog) == QDialog::Accepted) {
        const TServerEntry e = dialog.entry();
        // No index is excluded, so any existing entry with the same host and port blocks the new
        // one.
        if (fServers.IsDuplicate(e.host, e.port)) {
            MessageDlg(tr("Server for same host and port already exists!"), TMsgDlgType::Error,
                       QMessageBox::Ok, this);
            continue;
        }
        // AddServer's result is matched against the rows' stored indices to select the new server
        // wherever the sort placed it.
        const int index = fServers.AddServer(e, dialog.password());
        RebuildList();
        for (int i = 0; i < lvServers->topLevelItemCount(); ++i)
            if (lvServers->topLevelItem(i)->data(colName, Qt::UserRole).toInt() == index)
                lvServers->setCurrentItem(lvServers->topLevelItem(i));
        return;
    }
}

void TfrmConnectionManageServer::ForgetCertificate(int index)
{
    const TServerEntry& e = fServers.GetServers().at(static_cast<size_t>(index));
    if (e.certificateSha256.isEmpty())
        return;
    if (MessageDlg(tr("Forget the trusted certificate of %1 (%2:%3)? The next connection to it shows the "
                      "server's certificate and asks you again whether to trust it.")
                       .arg(e.name, e.host)
                       .arg(e.port),
                   TMsgDlgType::Confirmation, QMessageBox::Yes | QMessageBox::No, this, QMessageBox::No,
                   QMessageBox::No) != QMessageBox::Yes)
        return;
    // An empty fingerprint is what updateButtons and RebuildList read as no trusted certificate.
    fServers.SetCertificate(index, QString());
    RebuildList();
}

void ShowProxySettings(QWidget* parent)
{
    // Reads the lower-case variable first and the upper-case one only if that is empty, e.g.
    // https_proxy then HTTPS_PROXY. Empty values show as "(not set)".
    auto env = [](const char* name) {
        QString v = qEnvironmentVariable(name);
        if (v.isEmpty())
            v = qEnvironmentVariable(QByteArray(name).toUpper().constData());
        return v.isEmpty() ? QCoreApplication::translate("ProxySettings", "(not set)") : v;
    };
    const QString text =
        QCoreApplication::translate(
            "ProxySettings", "The console uses the proxy given by the environment of the session:\n\n"
                             "https_proxy: %1\nhttp_proxy: %2\nno_proxy: %3\n\n"
                             "To change it, set these variables in your session (for example in "
                             "~/.profile or your desktop's network settings) and start the console again. "
                             "Connections to 127.0.0.1 never use a proxy.")
            .arg(env("https_proxy"), env("http_proxy"), env("no_proxy"));
    MessageDlg(text, TMsgDlgType::Information, QMessageBox::Ok, parent);
}

// The prompt, button texts and preselection come from options; the result is the chosen server's
// list index, or nullopt on cancel.
std::optional<int> ChooseServer(TServerList& servers, QWidget* parent, const TChooseServerOptions& options)
{
    TfrmConnectionManageServer dialog(servers, parent);
    dialog.setWindowTitle(QCoreApplication::translate("TfrmConnectionManageServer", "Manage servers"));
    if (!options.Prompt.isEmpty()) {
        auto* prompt = new QLabel(options.Prompt, &dialog);
        prompt->setObjectName(QStringLiteral("lblPrompt"));
        prompt->setTextFormat(Qt::PlainText);
        prompt->setWordWrap(true);
        // Below the header and its line, above the list.
        static_cast<QVBoxLayout*>(dialog.layout())->insertWidget(2, prompt);
    }
    if (!options.AcceptText.isEmpty())
        dialog.btnOK->setText(options.AcceptText);
    if (!options.RejectText.isEmpty())
        dialog.btnCancel->setText(options.RejectText);
    // A value of options.Selected that matches no row leaves nothing selected.
    for (int i = 0; i < dialog.lvServers->topLevelItemCount(); ++i)
        if (QTreeWidgetItem* item = dialog.lvServers->topLevelItem(i);
            item->data(colName, Qt::UserRole).toInt() == options.Selected)
            dialog.lvServers->setCurrentItem(item);
    // Double-clicking a text column accepts like OK; the icon columns do not, since their press
    // already opened edit or delete.
    QObject::connect(dialog.lvServers, &QTreeWidget::itemDoubleClicked, &dialog,
                     [&dialog](QTreeWidgetItem*, int column) {
                         if (column < colEdit)
                             dialog.accept();
                     });
    // The same dialog is reshown until a selected server is accepted or the dialog is rejected,
    // keeping any servers added or edited meanwhile.
    for (;;) {
        if (ExecModal(dialog) != QDialog::Accepted)
            return std::nullopt;
        const int index = dialog.SelectedIndex();
        if (index >= 0)
            return index;
        // Accepting means connecting; an empty list gets a hint instead of
        // ending the choice.
        MessageDlg(
            servers.GetServers().empty()
                ? QCoreApplication::translate("TfrmConnectionManageServer",
                                              "There is no server in the list yet. Add one with \"%1\".")
                      .arg(dialog.btnNew->text())
                : QCoreApplication::translate("TfrmConnectionManageServer",
                                              "Please select a server to connect to!"),
            TMsgDlgType::Information, QMessageBox::Ok, &dialog);
    }
}
