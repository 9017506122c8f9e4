// One connection attempt (TServerConnection) and the rules around it that
// need no window: the command line, the proxy choice with its bypass rules,
// the server version test and the program checksum. The stored server list
// and the login dialog are reached through TConnectionServices, which the
// program fills from the connection component at start.
#pragma once

#include "core/proxy_settings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

struct TServerConnection
{
    // What the user calls the server (the stored entry's name), empty when
    // it has none; dialogs then name it by its host.
    QString Name;
    QString Host;
    int Port = 0; // 0: no port
    bool UseSSL = false;
    QString Username; // plain text, memory only
    QString Password; // plain text, memory only
    QString ProxyServer;
    int ProxyPort = 0;
    // SHA-256 (hex) of a certificate the user trusts for this server.
    QString PinnedCertificate;
    // Set when the user trusted the certificate during this attempt (the
    // caller saves the pin with the server entry).
    bool CertificateTrusted = false;
};

// The server named on the command line. arguments include the program path.
struct TCommandLineServer
{
    bool HasHost = false;
    TServerConnection Connection;
    QString Error; // a port that is not a number
};
TCommandLineServer ServerFromCommandLine(const QStringList& arguments);
// "/form:" as the second argument: the command line belongs to the
// dashboard program.
bool IsDashboardCommandLine(const QStringList& arguments);

// A stored server entry as the start-up needs it.
struct TStoredServer
{
    int Index = -1; // position in the stored list
    QString Name;
    QString Host;
    int Port = 0;
    bool UseSSL = false;
    QString Username;
    QString Password;
    QString Certificate; // pinned SHA-256, empty for none
};

struct TConnectionServices
{
    // First entry for host (case-insensitive) and port (0 = any port).
    std::function<std::optional<TStoredServer>(const QString& host, int port)> SearchServer;
    // Lets the user pick a stored server; none when cancelled (the console
    // then ends). failed: the server of an attempt that did not connect
    // (named in the list's prompt and selected when it is stored), none at
    // a start without a server.
    std::function<std::optional<TStoredServer>(QWidget* parent, const TServerConnection* failed,
                                               int failedIndex)>
        ChooseServer;
    // After a successful connection: store the credentials and/or the
    // pinned certificate into the entry at index, or append a new entry
    // named after the host when index is -1.
    std::function<void(int index, const TServerConnection& connection, bool credentials, bool certificate)>
        RememberServer;
    // "Login required" for the server of that name and address, with the
    // attempted credentials; false on cancel.
    std::function<bool(QWidget* parent, const QString& serverName, const QString& serverAddress,
                       QString& username, QString& password, bool& savePassword)>
        Login;
    // Whether an address lies under the remote-access relay domain.
    std::function<bool(const QString& host)> IsRelayHost;
    // The stored servers, without their passwords (the command palette
    // offers to switch to them).
    std::function<std::vector<TStoredServer>()> ListServers;

    static TConnectionServices& instance();
};

// How dialogs name the server of a record: its name, else its host; and its
// address with scheme and port.
QString ServerDisplayName(const TServerConnection& connection);
QString ServerDisplayAddress(const TServerConnection& connection);

// Proxy choice for a connection record (the rules of core/proxy_settings.h,
// which the command-line client follows too).
void ChooseProxy(TServerConnection& connection);

// The server version text as a number; raises when it is not a number.
double ParseKernelVersion(const QString& text);
// Raises "This management console only connects to Halvetra 4.4 or newer!"
// for a version below 4.4 (0 is accepted).
void CheckKernelVersion(const QString& text);

// CRC-32 (zlib) of a file as eight upper-case hex digits; raises when the
// file cannot be read.
QString FileCRC32(const QString& path);
QString DataCRC32(const QByteArray& data);
