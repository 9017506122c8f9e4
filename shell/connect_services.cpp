/*
 * Installs the callbacks of the TConnectionServices singleton as lambdas that capture the given
 * server list by reference, so the list is read at each call rather than copied. Lookups, choosing
 * a server, remembering a connection, logging in, checking relay hosts and listing all go through
 * these callbacks. The stored helper turns a list index into a TStoredServer with its password. A
 * flag shared among calls to ChooseServer decides whether the connection wizard or the plain
 * stored-list dialog is offered.
 */
#include "shell/connect_services.h"

#include "connect/connection_login.h"
#include "connect/connection_manage_server.h"
#include "connect/connection_wizard.h"
#include "connect/server_list.h"
#include "shell/head_start.h"
#include "shell/server_connection.h"
#include "viewkit/message_dlg.h"

#include <QCoreApplication>

#include <memory>

namespace {

// Builds the entry at a valid index; a password that cannot be read is reported and left unset,
// and the entry is still returned.
TStoredServer stored(TServerList& servers, int index)
{
    TStoredServer s = StoredServerOf(servers.GetServers().at(size_t(index)), index);
    try {
        s.Password = servers.Password(index);
    } catch (const std::exception& error) {
        // Without the password the server's 401 brings up the login dialog.
        MessageDlg(QCoreApplication::translate("ConnectServices", "The stored password could not be read: %1")
                       .arg(QString::fromUtf8(error.what())),
                   TMsgDlgType::Warning);
    }
    return s;
}

} // namespace

void InstallConnectServices(TServerList& servers)
{
    auto& s = TConnectionServices::instance();
    // A negative index from the list means no stored server matches host and port, so the caller
    // gets nullopt.
    s.SearchServer = [&servers](const QString& host, int port) -> std::optional<TStoredServer> {
        const int index = servers.SearchServer(host, port);
        if (index < 0)
            return std::nullopt;
        return stored(servers, index);
    };
    // A start without a server chooses in the connection wizard (and comes
    // back to it after a failed attempt); a start that named a server never
    // searches the network and offers the stored list instead.
    auto wizardStart = std::make_shared<bool>(false);
    // The flag lives in a shared_ptr so that a value set by one call is seen by later calls and by
    // every copy of the std::function.
    s.ChooseServer = [&servers, wizardStart](QWidget* parent, const TServerConnection* failed,
                                             int failedIndex) -> std::optional<TStoredServer> {
        if (!failed)
            *wizardStart = true;
        if (*wizardStart) {
            TWizardOptions options = ConnectionWizardDefaults();
            if (failed)
                options.Prompt = QCoreApplication::translate(
                                     "ConnectServices", "The console is not connected to %1 (%2). Choose a "
                                                        "server to connect to, or cancel to quit.")
                                     .arg(ServerDisplayName(*failed), ServerDisplayAddress(*failed));
            const std::optional<TWizardChoice> choice = RunConnectionWizard(servers, options, parent);
            if (!choice)
                return std::nullopt;
            // An index inside the list is a stored server and comes with its password; any other
            // choice is an address typed into the wizard, returned without a password or index.
            if (choice->Index >= 0 && choice->Index < int(servers.GetServers().size()))
                return stored(servers, choice->Index);
            TStoredServer found;
            found.Name = choice->Name;
            found.Host = choice->Host;
            found.Port = choice->Port;
            found.UseSSL = choice->UseSSL;
            return found;
        }
        // A start that named a server and then failed lands here: the stored list, with Connect
        // and Quit as the buttons.
        TChooseServerOptions options;
        options.AcceptText = QCoreApplication::translate("ConnectServices", "Connect");
        options.RejectText = QCoreApplication::translate("ConnectServices", "Quit");
        if (failed) {
            options.Prompt = QCoreApplication::translate("ConnectServices",
                                                         "The console is not connected to %1 (%2). Choose a "
                                                         "server to connect to, or quit.")
                                 .arg(ServerDisplayName(*failed), ServerDisplayAddress(*failed));
            // Preselects the entry whose connection just failed so that retrying it needs only
            // Enter.
            options.Selected = failedIndex;
        } else {
            options.Prompt =
                QCoreApplication::translate("ConnectServices", "Choose the server to connect to.");
        }
        const std::optional<int> index = ChooseServer(servers, parent, options);
        // Cancelling and an index outside the list are both treated as no choice.
        if (!index || *index < 0 || *index >= int(servers.GetServers().size()))
            return std::nullopt;
        return stored(servers, *index);
    };
    // For a stored index, only the parts the flags ask for are written. Any other index, such as
    // -1, adds a new entry carrying the user, password and pinned certificate regardless of the
    // flags.
    s.RememberServer = [&servers](int index, const TServerConnection& c, bool credentials, bool certificate) {
        if (index >= 0 && index < int(servers.GetServers().size())) {
            if (credentials)
                servers.SetCredentials(index, c.Username, c.Password);
            if (certificate)
                servers.SetCertificate(index, c.PinnedCertificate);
            return;
        }
        TServerEntry entry;
        // The connection carries no display name, so the host serves as the new entry's name.
        entry.name = c.Host;
        entry.host = c.Host;
        entry.port = c.Port;
        entry.useSSL = c.UseSSL;
        entry.username = c.Username;
        entry.certificateSha256 = c.PinnedCertificate;
        servers.AddServer(entry, c.Password);
    };
    s.Login = [](QWidget* parent, const QString& serverName, const QString& serverAddress, QString& username,
                 QString& password, bool& savePassword) {
        return TfrmConnectionLogin::Execute(parent, serverName, serverAddress, username, password,
                                            savePassword);
    };
    s.IsRelayHost = [](const QString& host) { return IsRelayAddress(host); };
    // Copies name and address only; no password is read, so listing never touches stored secrets.
    s.ListServers = [&servers] {
        std::vector<TStoredServer> list;
        const auto& entries = servers.GetServers();
        for (size_t i = 0; i < entries.size(); ++i) {
            TStoredServer entry;
            entry.Index = int(i);
            entry.Name = entries[i].name;
            entry.Host = entries[i].host;
            entry.Port = entries[i].port;
            entry.UseSSL = entries[i].useSSL;
            list.push_back(entry);
        }
        return list;
    };
}
