/*
 * Builds the connection wizard's three tabs and keeps them filled. Stored entries go to the
 * Connect and Custom lists on each refresh, while the local list fills from discovery answers that
 * arrive while the window is shown. Showing the window starts discovery, refreshes the lists,
 * searches at once and then every five seconds, and probes the relay host over TCP; hiding it
 * stops discovery. Connect turns the selected item text back into name, host and port, prefers a
 * stored entry with the same host and port, and hands the choice to ConnectTo before closing with
 * OK.
 */
#include "connect/connection_wizard.h"

#include "connect/connection_manage_server.h"
#include "connect/server_discovery.h"
#include "connect/server_list.h"
#include "viewkit/message_dlg.h"
#include "viewkit/platform.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTcpSocket>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>
#include <utility>

namespace {

// Tab indices in the order the constructor adds the pages; Connect and showEvent compare
// pcServers->currentIndex() against them, so adding or moving a tab must keep both in step.
enum
{
    tabLocal,
    tabConnect,
    tabCustom
};

constexpr int kSearchIntervalMs = 5000;
constexpr int kIndicatorMs = 3500;
constexpr int kRelayProbeMs = 3000;

// Returns a label holding one link that opens through OpenURLOrTell, by mouse or keyboard; parent
// owns the label.
QLabel* linkLabel(const QString& text, const QString& url, QWidget* parent)
{
    auto* label = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(url, text), parent);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    QObject::connect(label, &QLabel::linkActivated, label, [](const QString& link) { OpenURLOrTell(link); });
    return label;
}

// The combo box comes back through the reference, and callers reach the page's vertical layout by
// casting page->layout() to add further rows under it.
QWidget* tabPage(QComboBox*& box, const QString& objectName, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    box = new QComboBox(page);
    box->setObjectName(objectName);
    box->setEditable(false);
    box->setMinimumWidth(320);
    layout->addWidget(box);
    return page;
}

} // namespace

TfrmConnectionWizard::TfrmConnectionWizard(TServerList& servers, TWizardOptions options, QWidget* parent)
    : QDialog(parent), fServers(servers), fOptions(std::move(options))
{
    setObjectName(QStringLiteral("TfrmConnectionWizard"));
    setWindowTitle(tr("Connection Wizard"));
    // Resolved here, so every later label text and the probe use the same host.
    if (fOptions.RelayHost.isEmpty())
        fOptions.RelayHost = RelayDomain();

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(tr("Connect to a Halvetra server"), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    layout->addWidget(title);
    if (!fOptions.Prompt.isEmpty()) {
        auto* prompt = new QLabel(fOptions.Prompt, this);
        prompt->setObjectName(QStringLiteral("lblPrompt"));
        prompt->setTextFormat(Qt::PlainText);
        prompt->setWordWrap(true);
        layout->addWidget(prompt);
    }

    pcServers = new QTabWidget(this);
    QWidget* local = tabPage(cboLocalServers, QStringLiteral("cboLocalServers"), pcServers);
    auto* localRow = new QHBoxLayout;
    aiSearching = new QProgressBar(local);
    aiSearching->setRange(0, 0); // a running mark
    aiSearching->setMaximumWidth(80);
    aiSearching->setTextVisible(false);
    // Shown only while RefreshLists runs with discovery active, and hidden again by
    // tmrHideLoading.
    aiSearching->hide();
    lblNoServerFound =
        linkLabel(tr("No server found. Why?"),
                  VendorDocumentationURL() + QStringLiteral("connect/no-server-found/"), local);
    lblNoServerFound->hide();
    localRow->addWidget(aiSearching);
    localRow->addWidget(lblNoServerFound);
    localRow->addStretch(1);
    static_cast<QVBoxLayout*>(local->layout())->addLayout(localRow);
    if (!fOptions.Discovery) {
        auto* off = new QLabel(tr("The local network is not searched in this session."), local);
        off->setObjectName(QStringLiteral("lblDiscoveryOff"));
        static_cast<QVBoxLayout*>(local->layout())->addWidget(off);
    }
    static_cast<QVBoxLayout*>(local->layout())->addStretch(1);
    pcServers->addTab(local, tr("Local servers"));

    QWidget* relay = tabPage(cboConnectServers, QStringLiteral("cboConnectServers"), pcServers);
    lblRelayState = new QLabel(relay);
    lblRelayState->setObjectName(QStringLiteral("lblRelayState"));
    lblRelayState->setWordWrap(true);
    lblRelayState->setText(tr("Checking the relay service %1 ...").arg(fOptions.RelayHost));
    lblWhatIsConnect =
        linkLabel(tr("What is Halvetra Connect?"), VendorHomeURL() + QStringLiteral("connect/"), relay);
    lblWhatIsConnect->hide();
    static_cast<QVBoxLayout*>(relay->layout())->addWidget(lblRelayState);
    static_cast<QVBoxLayout*>(relay->layout())->addWidget(lblWhatIsConnect);
    static_cast<QVBoxLayout*>(relay->layout())->addStretch(1);
    pcServers->addTab(relay, tr("Halvetra Connect"));

    QWidget* custom = tabPage(cboCustomServers, QStringLiteral("cboCustomServers"), pcServers);
    static_cast<QVBoxLayout*>(custom->layout())->addStretch(1);
    pcServers->addTab(custom, tr("Custom"));
    layout->addWidget(pcServers, 1);

    auto* buttons = new QDialogButtonBox(this);
    btnOptions = buttons->addButton(tr("Options"), QDialogButtonBox::ResetRole);
    btnConnect = buttons->addButton(tr("Connect"), QDialogButtonBox::AcceptRole);
    btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
    btnConnect->setDefault(true);
    btnConnect->setAutoDefault(true);
    layout->addWidget(buttons);
    // Connect and Options run inside Guarded, so an exception they throw, such as the one for a
    // missing selection, does not leave the slot.
    connect(btnConnect, &QPushButton::clicked, this, [this] { Guarded([this] { Connect(); }, this); });
    connect(btnOptions, &QPushButton::clicked, this, [this] { Guarded([this] { Options(); }, this); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    tmrSearch = new QTimer(this);
    tmrSearch->setInterval(kSearchIntervalMs);
    connect(tmrSearch, &QTimer::timeout, this, [this] { search(); });
    tmrHideLoading = new QTimer(this);
    tmrHideLoading->setInterval(kIndicatorMs);
    tmrHideLoading->setSingleShot(true);
    // Fires once, 3.5 s after the latest refresh: hides the busy mark and, if nothing was found
    // yet, shows the link that AddFoundServer hides again on the first row.
    connect(tmrHideLoading, &QTimer::timeout, this, [this] {
        aiSearching->hide();
        if (cboLocalServers->count() == 0)
            lblNoServerFound->show();
    });
    tmrRelayProbe = new QTimer(this);
    tmrRelayProbe->setSingleShot(true);
    tmrRelayProbe->setInterval(kRelayProbeMs);
    // Without connected or errorOccurred within 3 s, the relay counts as unreachable.
    connect(tmrRelayProbe, &QTimer::timeout, this, [this] { relayAnswered(false); });
    resize(480, 260);
}

TfrmConnectionWizard::~TfrmConnectionWizard()
{
    stopDiscovery();
}

// Inserts after every item whose text compares case-insensitively less or equal, so equal texts
// keep their arrival order. Example: with "alpha", "Beta", inserting "beta" passes both (the
// second compares equal) and lands at index 2.
void TfrmConnectionWizard::insertSorted(QComboBox* box, const QString& text, const QVariant& data)
{
    int at = 0;
    while (at < box->count() && box->itemText(at).compare(text, Qt::CaseInsensitive) <= 0)
        ++at;
    box->insertItem(at, text, data);
}

void TfrmConnectionWizard::RefreshLists()
{
    if (fDiscovery) {
        aiSearching->show();
        tmrHideLoading->start();
    }
    // The local list is emptied too and refills only from answers; stored entries of any other
    // type are skipped, so an entry marked local shows on no tab until it is found again.
    cboLocalServers->clear();
    cboConnectServers->clear();
    cboCustomServers->clear();
    for (const TServerEntry& e : fServers.GetServers()) {
        const QString text = FoundServerText(e.name, e.host, e.port);
        if (e.type == stCustom)
            insertSorted(cboCustomServers, text);
        else if (e.type == stConnect)
            insertSorted(cboConnectServers, text);
    }
    // All lists were emptied: each selects its first item.
    for (QComboBox* box : {cboLocalServers, cboConnectServers, cboCustomServers})
        if (box->count() > 0)
            box->setCurrentIndex(0);
}

void TfrmConnectionWizard::AddFoundServer(const TFoundServer& server)
{
    // A row is keyed by its text plus the SSL flag kept as item data, so one server announced over
    // http and https gives two rows.
    const QString text = FoundServerText(server.Name, server.Host, server.Port);
    for (int i = 0; i < cboLocalServers->count(); ++i)
        if (cboLocalServers->itemText(i) == text && cboLocalServers->itemData(i).toBool() == server.UseSSL)
            return;
    // Only the type of an exactly matching entry changes: an answer from the
    // network never rewrites a stored address or credentials.
    auto& entries = fServers.GetServers();
    for (TServerEntry& e : entries)
        if (e.host == server.Host && e.port == server.Port) {
            // Saved only when the type changes, so the same answer repeated every search cycle
            // does not rewrite the list.
            if (e.type != stLocal) {
                e.type = stLocal;
                Guarded([this] { fServers.SaveServers(); }, this);
            }
            break;
        }
    // Read before inserting: with no selection, row 0 becomes current, whatever position the new
    // item took.
    const bool hadSelection = cboLocalServers->currentIndex() >= 0;
    insertSorted(cboLocalServers, text, server.UseSSL);
    if (!hadSelection) {
        cboLocalServers->setCurrentIndex(0);
        lblNoServerFound->hide();
    }
}

void TfrmConnectionWizard::Connect()
{
    // Any tab index other than the first two means the Custom tab.
    QComboBox* box = pcServers->currentIndex() == tabLocal     ? cboLocalServers
                     : pcServers->currentIndex() == tabConnect ? cboConnectServers
                                                               : cboCustomServers;
    if (box->currentIndex() < 0)
        throw std::runtime_error(tr("Please select a server first").toStdString());
    TWizardChoice choice;
    // A text without a bracketed host:port gets the same message as no selection.
    if (!SplitServerText(box->currentText(), choice.Name, choice.Host, choice.Port))
        throw std::runtime_error(tr("Please select a server first").toStdString());
    // Only local rows carry an SSL flag as item data; other rows get "?" as name, replaced below
    // if a stored entry matches.
    if (box == cboLocalServers) {
        choice.UseSSL = box->currentData().toBool();
    } else {
        choice.Name = QStringLiteral("?");
    }
    choice.Index = fServers.SearchServer(choice.Host, choice.Port);
    if (choice.Index >= 0) {
        const TServerEntry& e = fServers.GetServers().at(size_t(choice.Index));
        choice.Host = e.host;
        choice.Port = e.port;
        choice.UseSSL = e.useSSL;
        choice.Name = e.name;
    }
    // Kept before ConnectTo runs, so Choice() holds the last attempt even when ConnectTo returns
    // false and the wizard stays open.
    fChoice = choice;
    if (ConnectTo && !ConnectTo(choice))
        return;
    accept();
}

void TfrmConnectionWizard::Options()
{
    // Manage servers saves each change itself; the lists here are rebuilt only when it closes with
    // OK.
    TfrmConnectionManageServer manage(fServers, this);
    if (ExecModal(manage) == QDialog::Accepted)
        RefreshLists();
}

void TfrmConnectionWizard::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window; only a
    // show made by the program starts the search and the relay check again.
    if (event->spontaneous())
        return;
    // First, so that RefreshLists sees fDiscovery and shows the busy mark, and the immediate
    // search() has an object to send through.
    startDiscovery();
    RefreshLists();
    search();
    if (fDiscovery)
        tmrSearch->start();
    if (cboConnectServers->count() == 0)
        lblWhatIsConnect->show();
    checkRelay();
    pcServers->setCurrentIndex(tabLocal);
    cboLocalServers->setFocus();
}

void TfrmConnectionWizard::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // A spontaneous hide, such as minimising, keeps searching.
    if (!event->spontaneous())
        stopDiscovery();
}

void TfrmConnectionWizard::startDiscovery()
{
    // A repeated show while the object exists does nothing; with Discovery off none is ever
    // created.
    if (!fOptions.Discovery || fDiscovery)
        return;
    fDiscovery = new TServerDiscovery(fOptions.Addresses, this);
    connect(fDiscovery, &TServerDiscovery::Found, this,
            [this](const TFoundServer& server) { Guarded([&] { AddFoundServer(server); }, this); });
    // Each setup error gets its own dialog, yet the discovery object is kept and searched with.
    for (const QString& error : fDiscovery->SetupErrors())
        MessageDlg(tr("Cannot setup autodiscovery for Halvetra servers. Error: %1").arg(error),
                   TMsgDlgType::Error, QMessageBox::Ok, this);
}

void TfrmConnectionWizard::stopDiscovery()
{
    tmrSearch->stop();
    // Clearing the pointer makes search() do nothing and lets a later show create the object anew.
    delete fDiscovery;
    fDiscovery = nullptr;
}

void TfrmConnectionWizard::search()
{
    if (fDiscovery)
        fDiscovery->Search();
}

void TfrmConnectionWizard::checkRelay()
{
    // Deleting a QTcpSocket drops its connections, so an earlier probe cannot report into this
    // run.
    delete fRelayProbe;
    fRelayProbe = new QTcpSocket(this);
    lblRelayState->setText(tr("Checking the relay service %1 ...").arg(fOptions.RelayHost));
    connect(fRelayProbe, &QTcpSocket::connected, this, [this] { relayAnswered(true); });
    connect(fRelayProbe, &QTcpSocket::errorOccurred, this, [this] { relayAnswered(false); });
    tmrRelayProbe->start();
    fRelayProbe->connectToHost(fOptions.RelayHost, quint16(fOptions.RelayPort));
}

void TfrmConnectionWizard::relayAnswered(bool reachable)
{
    // Only the first of connected, errorOccurred and the timeout counts: it clears fRelayProbe,
    // and later calls return here.
    if (!fRelayProbe)
        return;
    tmrRelayProbe->stop();
    QTcpSocket* probe = std::exchange(fRelayProbe, nullptr);
    // Signals to this dialog are cut before abort(), so the abort cannot re-enter here;
    // deleteLater because this may run inside the socket's own signal.
    probe->disconnect(this);
    probe->abort();
    probe->deleteLater();
    lblRelayState->setText(reachable
                               ? tr("The relay service %1 is reachable.").arg(fOptions.RelayHost)
                               : tr("No relay service is reachable at %1: servers on this tab cannot be "
                                    "connected now.")
                                     .arg(fOptions.RelayHost));
}

QString TfrmConnectionWizard::RelayState() const
{
    return lblRelayState->text();
}

TWizardOptions& ConnectionWizardDefaults()
{
    // One process-wide options object, made on first use and changed in place through the returned
    // reference.
    static TWizardOptions defaults;
    return defaults;
}

std::optional<TWizardChoice> RunConnectionWizard(TServerList& servers, const TWizardOptions& options,
                                                 QWidget* parent)
{
    // The wizard lives only for this call; its choice is copied out after an accepted close, and
    // any other result gives nullopt.
    TfrmConnectionWizard wizard(servers, options, parent);
    if (ExecModal(wizard) != QDialog::Accepted)
        return std::nullopt;
    return wizard.Choice();
}
