/*
 * Resolves the server a command line names and starts connecting before any window exists.
 * CommandLineServer parses the arguments and overlays a stored entry found by the given or the
 * registered search. EarlyHeadStart declines whenever the later start-up could see other options,
 * language or credentials; otherwise it builds a TConnectionHeadStart. Its constructor sets up the
 * client's settings on the calling thread. A worker thread then runs the version test, an optional
 * console CRC comparison and the snapshot load in that order, keeping each failure as an
 * exception_ptr and stopping at the first failure or differing CRC.
 */
#include "shell/head_start.h"

#include "connect/server_store.h"
#include "core/huge_pages.h"
#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "core/rpc_calls.h"
#include "shell/startup_clock.h"

#include <QFileInfo>
#include <QLocale>
#include <QSettings>

#include <memory>
#include <utility>

bool CommandLineServer(const QStringList& arguments, TServerConnection& connection,
                       std::optional<TStoredServer>& entry, QString& error, const TServerSearch& search)
{
    const TCommandLineServer fromCommandLine = ServerFromCommandLine(arguments);
    connection = fromCommandLine.Connection;
    // The outputs are reset first, so a false return never leaves an entry from an earlier call;
    // error carries the parser's message.
    entry.reset();
    error = fromCommandLine.Error;
    if (!error.isEmpty() || !fromCommandLine.HasHost)
        return false;
    // An empty search falls back to the registered service; when that is empty too, no entry is
    // looked up and the command line's values stand.
    const TServerSearch& lookup = search ? search : TConnectionServices::instance().SearchServer;
    if (lookup)
        entry = lookup(connection.Host, connection.Port);
    // The host stays as the command line gave it. Name, credentials, SSL flag, port and pinned
    // certificate come from the stored entry.
    if (entry) {
        connection.Name = entry->Name;
        connection.Username = entry->Username;
        connection.Password = entry->Password;
        connection.UseSSL = entry->UseSSL;
        connection.Port = entry->Port;
        connection.PinnedCertificate = entry->Certificate;
    }
    return true;
}

TStoredServer StoredServerOf(const TServerEntry& e, int index)
{
    TStoredServer s;
    s.Index = index;
    s.Name = e.name;
    s.Host = e.host;
    s.Port = e.port;
    s.UseSSL = e.useSSL;
    s.Username = e.username;
    s.Certificate = e.certificateSha256;
    return s;
}

void InitializeClientFor(const TServerConnection& c, const QString& username, const QString& password)
{
    InitializeRPC(c.Host, c.Port, c.UseSSL, c.ProxyPort, c.ProxyServer, password, username);
    SetRPCPinnedCertificate(c.PinnedCertificate);
}

TConnectionHeadStart::TConnectionHeadStart(TServerConnection connection, std::optional<TStoredServer> entry,
                                           THVTSOAPProxy* proxy, bool compareConsole,
                                           const QString& programPath)
    : fConnection(std::move(connection)), fEntry(std::move(entry))
{
    // No worker when there is no proxy or it already holds objects; fStarted then stays false and
    // waitForWorker returns at once.
    if (!proxy || proxy->ObjectsLoaded())
        return;
    ChooseProxy(fConnection);
    // Only the settings: the server is first asked from the worker, so a
    // server that is slow to answer holds up no window.
    InitializeClientFor(fConnection, fConnection.Username, fConnection.Password);
    fStarted = true;
    // The lambda captures this, so the destructor joins the thread before the members it writes
    // are destroyed.
    fWorker = std::thread([this, proxy, compareConsole, program = programPath] {
        hvt::PrepareBulkAllocationThread();
        try {
            InitializeRPCForThread();
            CheckKernelVersion(HVT_GetKernelVersion());
        } catch (...) {
            fVersionFailure = std::current_exception();
        }
        // Set whether the test passed or threw, marking only that the step ran.
        fVersionTested = true;
        StartupMark("version-tested");
        // The console comparison runs only after a passing version test; an empty server CRC
        // counts as a match, as does a different letter case.
        if (!fVersionFailure && compareConsole) {
            try {
                const QString serverCRC = HVT_GetLiveConsoleCRC().trimmed();
                if (!serverCRC.isEmpty() && FileCRC32(program).compare(serverCRC, Qt::CaseInsensitive) != 0)
                    fDifferingCRC = serverCRC;
            } catch (...) {
                fConsoleFailure = std::current_exception();
            }
            fConsoleCompared = true;
        }
        // The snapshot loads only when every earlier step passed and the CRCs matched; otherwise
        // the kept outcome is left for the main thread.
        if (!fVersionFailure && !fConsoleFailure && fDifferingCRC.isEmpty()) {
            fLoadStarted = true;
            try {
                proxy->LoadSnapshot();
            } catch (...) {
                fLoadFailure = std::current_exception();
            }
            StartupMark("snapshot-loaded");
        }
        {
            // fDone is set under the lock before notify_all so waitForWorker cannot miss the
            // wake-up; the thread's RPC state is finalized after, while the main thread already
            // goes on.
            const std::lock_guard guard(fDoneLock);
            fDone = true;
        }
        fDoneSignal.notify_all();
        FinalizeRPCForThread();
    });
}

TConnectionHeadStart::~TConnectionHeadStart()
{
    if (fWorker.joinable())
        fWorker.join();
}

void TConnectionHeadStart::waitForWorker()
{
    if (!fStarted)
        return;
    std::unique_lock guard(fDoneLock);
    fDoneSignal.wait(guard, [this] { return fDone; });
}

std::unique_ptr<TConnectionHeadStart> EarlyHeadStart(const QStringList& arguments, THVTSOAPProxy& proxy)
{
    // The application object takes its own options (they begin with "-")
    // out of the command line; the window part then reads another one.
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (arguments.at(i).startsWith(QLatin1Char('-')))
            return nullptr;
    if (IsDashboardCommandLine(arguments))
        return nullptr;
    // The worker's failure texts are made when they happen, and the window
    // part installs the translations only later: begin early only where the
    // program speaks its source language.
    const QStringList languages = QLocale::system().uiLanguages();
    // An empty language list, a first language starting with "en", or "C" lets the head start go
    // on.
    if (!languages.isEmpty() && !languages.first().startsWith(QLatin1String("en")) &&
        languages.first() != QLatin1String("C"))
        return nullptr;

    std::unique_ptr<QSettings> settings(NewServerSettings());
    // A list still in the older form means none.
    if (HasOlderServers(*settings))
        return nullptr;
    const std::vector<TServerEntry> servers = ParseServerList(ReadServersText(*settings).toStdString());
    // An entry's password may be in the keyring, which only the window part
    // reads; where no session bus can reach one, there is none to read.
    const bool keyringReachable = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
    bool needsKeyring = false;
    const TServerSearch search = [&](const QString& host, int port) -> std::optional<TStoredServer> {
        const int index = SearchServerEntry(servers, host, port);
        if (index < 0)
            return std::nullopt;
        // A found entry needs the keyring only when a session bus exists; the flag is set inside
        // the search, so the check after CommandLineServer sees it.
        needsKeyring = keyringReachable;
        TStoredServer s = StoredServerOf(servers.at(size_t(index)), index);
        // The password is taken from the entry's legacyPassword field.
        s.Password = servers.at(size_t(index)).legacyPassword;
        return s;
    };
    TServerConnection connection;
    std::optional<TStoredServer> entry;
    QString error;
    if (!CommandLineServer(arguments, connection, entry, error, search) || needsKeyring)
        return nullptr;

    auto& services = TConnectionServices::instance();
    // A relay check is installed only when none is registered, leaving an existing one in place.
    if (!services.IsRelayHost)
        services.IsRelayHost = [](const QString& host) { return IsRelayAddress(host); };
    // Matched without regard to case.
    const bool compareConsole = !arguments.contains(QStringLiteral("/noversioncheck"), Qt::CaseInsensitive);
    // The running program, as the application object would name it.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return std::make_unique<TConnectionHeadStart>(std::move(connection), std::move(entry), &proxy,
                                                  compareConsole, program);
}
