/*
 * Connects the console to a server and keeps the local console in step with the server's copy.
 * MakeConnection runs three stages in order: the client set-up with a kernel version test, retried
 * after certificate trust or a login; the console comparison with an optional update; then the
 * mirror load, or only the change reader when a head start already loaded it. A started
 * TConnectionHeadStart may have run any stage ahead, and its stored result or exception stands in
 * for that stage. Each stored exception is taken out with std::exchange, so it is rethrown at most
 * once. A process-wide termination flag and handler let a declined or attempted update end the
 * program, and UpdateConsole swaps the program file through ".new" and ".old" siblings and starts
 * the replacement.
 */
#include "shell/make_connection.h"

#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "core/rpc_calls.h"
#include "shell/application.h"
#include "shell/certificate_trust.h"
#include "viewkit/busy.h"
#include "viewkit/console_context.h"
#include "viewkit/message_dlg.h"
#include "viewkit/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>

#include <stdexcept>
#include <utility>

namespace {

// The texts of these free functions share one translation context.
class ConnectionProcedure
{
    // tr() for the free functions below goes through this class, so all their texts share the
    // "ConnectionProcedure" context.
    Q_DECLARE_TR_FUNCTIONS(ConnectionProcedure)
};

// Set by RequestTermination, read by TerminationRequested and cleared only by
// ResetTerminationRequest; the handler, when set, runs on every request.
std::function<void()> gTerminationHandler;
bool gTerminationRequested = false;

void warn(const QString& text, QWidget* parent)
{
    MessageDlg(text, TMsgDlgType::Warning, QMessageBox::Ok, parent);
}

void inform(const QString& text, QWidget* parent)
{
    MessageDlg(text, TMsgDlgType::Information, QMessageBox::Ok, parent);
}

// False when no relay test is registered, so a 302 is then handled like any other RPC error.
bool isRelayHost(const QString& host)
{
    const auto& services = TConnectionServices::instance();
    return services.IsRelayHost && services.IsRelayHost(host);
}

// Example: program "/opt/c/console.bin" and ".old" give "/opt/c/console.old"; completeBaseName
// drops only the last suffix.
QString siblingPath(const QFileInfo& program, const char* extension)
{
    return program.absolutePath() + QLatin1Char('/') + program.completeBaseName() + QLatin1String(extension);
}

// toStdString encodes UTF-8, matching the QString::fromUtf8(e.what()) used where these are caught.
std::runtime_error failure(const QString& text)
{
    return std::runtime_error(text.toStdString());
}

// The update question for a console that differs from the server's copy,
// and the update; false when the program should end.
bool askForConsoleUpdate(QWidget* parent, const QString& program, const QString& serverCRC);

} // namespace

// The flag is set before the handler runs, so a handler calling TerminationRequested already sees
// true.
void RequestTermination()
{
    gTerminationRequested = true;
    if (gTerminationHandler)
        gTerminationHandler();
}

bool TerminationRequested()
{
    return gTerminationRequested;
}

void SetTerminationHandler(std::function<void()> handler)
{
    gTerminationHandler = std::move(handler);
}

void ResetTerminationRequest()
{
    gTerminationRequested = false;
}

// Null when the command line names no usable server; the version test is asked for unless
// /noversioncheck is given.
std::unique_ptr<TConnectionHeadStart> TConnectionHeadStart::FromCommandLine(const QStringList& arguments)
{
    TServerConnection connection;
    std::optional<TStoredServer> entry;
    QString error;
    if (!CommandLineServer(arguments, connection, entry, error))
        return nullptr;
    return std::make_unique<TConnectionHeadStart>(std::move(connection), std::move(entry), HVTProxy(),
                                                  !HasSwitch(QStringLiteral("/noversioncheck")),
                                                  QCoreApplication::applicationFilePath());
}

bool MakeConnection(TServerConnection& c, QWidget* parent, TConnectionHeadStart* head)
{
    // A head start that never started is dropped, so every stage then runs here as for a chosen
    // server.
    if (head && !head->fStarted)
        head = nullptr;
    if (!head)
        ChooseProxy(c);
    TStatusGuard status;
    if (head) {
        // std::exchange clears WhileLoading before it runs, so that work runs at most once; then
        // the head start's worker is waited for.
        if (auto work = std::exchange(head->WhileLoading, nullptr))
            Guarded(work, parent);
        head->waitForWorker();
    }

    QString username = c.Username;
    QString password = c.Password;
    bool loggedIn = false;
    bool savePassword = false;
    // The head start's version test stands for the first attempt.
    bool tested = head && head->fVersionTested;
    for (;;) {
        try {
            // std::exchange resets tested on the first pass, so every retry after a login or
            // certificate trust calls InitializeClientFor again; a stored version failure is
            // rethrown into the handlers below.
            if (std::exchange(tested, false)) {
                if (head->fVersionFailure)
                    std::rethrow_exception(std::exchange(head->fVersionFailure, nullptr));
                break;
            }
            InitializeClientFor(c, username, password);
            CheckKernelVersion(HVT_GetKernelVersion());
            break;
        } catch (const ECertificateException& e) {
            // A certificate differing from a pinned one ends the attempt; trust is not offered
            // again here.
            if (!e.Pinned.isEmpty()) {
                // The control is named as the dialog shows it.
                const QString manage =
                    QCoreApplication::translate("TfrmConnectionManageServer", "Manage servers");
                const QString forget =
                    QCoreApplication::translate("TfrmConnectionManageServer", "Forget certificate");
                warn(ConnectionProcedure::tr(
                         "The server %1 presented a certificate that differs from the one you trusted.\n\n"
                         "Trusted: %2\nPresented: %3\n\n"
                         "The connection was refused. If the server's certificate was replaced on purpose, "
                         "select the server in \"%4\" and click \"%5\"; the next connection then shows "
                         "the new certificate and asks whether to trust it.")
                         .arg(ServerDisplayName(c), FormatFingerprint(e.Pinned),
                              FormatFingerprint(e.Fingerprint), manage, forget),
                     parent);
                return false;
            }
            // Without a fingerprint there is nothing to trust, so only the message is shown.
            if (e.Fingerprint.isEmpty()) {
                warn(QString::fromUtf8(e.what()), parent);
                return false;
            }
            const QString server =
                c.Name.isEmpty() || c.Name == c.Host ? c.Host : QStringLiteral("%1 (%2)").arg(c.Name, c.Host);
            if (!TrustCertificate(parent, server, e.Fingerprint))
                return false;
            // Trusting pins the presented fingerprint on the connection, and the loop retries with
            // it.
            c.PinnedCertificate = e.Fingerprint;
            c.CertificateTrusted = true;
        } catch (const EJSONRPCException& e) {
            // After a login, any RPC error ends the attempt, so a second 401 shows its message
            // instead of prompting again.
            if (loggedIn) {
                warn(QString::fromUtf8(e.what()), parent);
                return false;
            }
            // A 302 counts as an unreachable relay only for relay hosts; elsewhere it reaches the
            // generic warning.
            if (e.StatusCode == 302 && isRelayHost(c.Host)) {
                inform(ConnectionProcedure::tr(
                           "Your server is currently not reachable. In most cases Halvetra Connect is not "
                           "enabled on "
                           "your server. This function is currently only available for Halvetra 4.0 Beta!"),
                       parent);
                return false;
            }
            if (e.StatusCode == 403) {
                inform(ConnectionProcedure::tr("Remote access is not enabled for seleted server!"), parent);
                return false;
            }
            // Without a registered login dialog the 401 is shown as an error, and a cancelled
            // dialog ends the attempt; otherwise the loop retries with the entered credentials.
            if (e.StatusCode == 401) {
                const auto& login = TConnectionServices::instance().Login;
                if (!login) {
                    warn(QString::fromUtf8(e.what()), parent);
                    return false;
                }
                if (!login(parent, ServerDisplayName(c), ServerDisplayAddress(c), username, password,
                           savePassword))
                    return false;
                loggedIn = true;
                continue;
            }
            warn(QString::fromUtf8(e.what()), parent);
            return false;
        } catch (const std::exception& e) {
            warn(QString::fromUtf8(e.what()), parent);
            return false;
        }
    }
    // Only after an interactive login are credentials written back: kept when the user chose to
    // save them, otherwise cleared, replacing whatever c held.
    if (loggedIn) {
        c.Username = savePassword ? username : QString();
        c.Password = savePassword ? password : QString();
    }

    // The same switch that skips the head start's comparison also skips this whole stage.
    if (!HasSwitch(QStringLiteral("/noversioncheck"))) {
        bool goOn = false;
        try {
            // A head start's comparison stands in for the check: an empty differing CRC means the
            // copies matched.
            if (head && head->fConsoleCompared) {
                if (head->fConsoleFailure)
                    std::rethrow_exception(std::exchange(head->fConsoleFailure, nullptr));
                goOn =
                    head->fDifferingCRC.isEmpty() ||
                    askForConsoleUpdate(parent, QCoreApplication::applicationFilePath(), head->fDifferingCRC);
            } else {
                goOn = ConsoleVersionCheck(parent);
            }
        } catch (const std::exception& e) {
            warn(QString::fromUtf8(e.what()), parent);
            return false;
        }
        // False comes from a No answer or from an attempted update; either way termination is
        // requested before failing.
        if (!goOn) {
            RequestTermination();
            return false;
        }
    }

    try {
        THVTSOAPProxy* proxy = HVTProxy();
        if (!proxy)
            throw std::runtime_error("no mirror");
        // After a head-start load only the change reader is started; otherwise LoadAll fetches the
        // whole mirror here.
        if (head && head->fLoadStarted) {
            if (head->fLoadFailure)
                std::rethrow_exception(std::exchange(head->fLoadFailure, nullptr));
            proxy->StartChangesReader();
        } else {
            proxy->LoadAll();
        }
    } catch (const std::exception& e) {
        warn(QString::fromUtf8(e.what()), parent);
        return false;
    }
    return true;
}

bool ConsoleUpdateAllowed(const QString& host, bool useSSL, const QString& pinnedCertificate)
{
    const QHostAddress address(host);
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
        (!address.isNull() && address.isLoopback()))
        return true;
    return useSSL && pinnedCertificate.isEmpty();
}

bool ConsoleVersionCheck(QWidget* parent, const QString& programPath)
{
    // An empty path means the running program.
    const QString program = programPath.isEmpty() ? QCoreApplication::applicationFilePath() : programPath;
    const QString serverCRC = HVT_GetLiveConsoleCRC().trimmed();
    // With no CRC from the server nothing can be compared, so the connection goes on.
    if (serverCRC.isEmpty())
        return true;
    if (FileCRC32(program).compare(serverCRC, Qt::CaseInsensitive) == 0)
        return true;
    return askForConsoleUpdate(parent, program, serverCRC);
}

namespace {

bool askForConsoleUpdate(QWidget* parent, const QString& program, const QString& serverCRC)
{
    const auto answer = MessageDlg(
        ConnectionProcedure::tr(
            "The server's console and your local console have different versions. An update is highly "
            "recommended. Ignoring this problem might result in unexpected errors. Start download?"),
        TMsgDlgType::Warning, QMessageBox::Yes | QMessageBox::No | QMessageBox::Ignore, parent,
        QMessageBox::Ignore);
    // No ends the program; Ignore, or any answer besides Yes, continues with this console; Yes
    // goes on to the update.
    if (answer == QMessageBox::No)
        return false;
    if (answer != QMessageBox::Yes)
        return true;
    if (!ConsoleUpdateAllowed(GetRPCHost(), GetRPCUseSSL(), GetRPCPinnedCertificate())) {
        // A program fetched over a connection nobody vouches for is never
        // run; the user installs the new console by hand instead.
        inform(ConnectionProcedure::tr(
                   "A newer management console is available on the server %1, but it can only be installed "
                   "automatically over a verified encrypted connection or from this computer. Please install "
                   "the "
                   "new version by hand (see %2). This console continues for now.")
                   .arg(GetRPCHost(), VendorHomeURL()),
               parent);
        return true;
    }
    // After an update attempt, successful or not, false is returned so this console ends; a
    // successful one has already started the new copy through Reconnect.
    try {
        UpdateConsole(serverCRC, program);
    } catch (const std::exception& e) {
        MessageDlg(ConnectionProcedure::tr("Update failed: %1").arg(QString::fromUtf8(e.what())),
                   TMsgDlgType::Error, QMessageBox::Ok, parent);
    }
    return false;
}

} // namespace

void UpdateConsole(const QString& expectedCRC, const QString& programFile)
{
    TStatusGuard status;
    const QString text = HVT_GetLiveConsoleFile();
    // AbortOnBase64DecodingErrors makes malformed text fail as a whole instead of being partly
    // decoded.
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        throw failure(ConnectionProcedure::tr("The server sent no valid management console file"));
    // Checked before anything is replaced, so a damaged download never
    // takes the place of the working program.
    if (DataCRC32(decoded.decoded).compare(expectedCRC, Qt::CaseInsensitive) != 0)
        throw failure(ConnectionProcedure::tr("CRC mismatch for new management console file"));

    const QFileInfo program(programFile);
    const QString programPath = program.absoluteFilePath();
    const QString oldPath = siblingPath(program, ".old");
    const QString newPath = siblingPath(program, ".new");
    // Leftovers of an earlier update are removed first; if one cannot be removed, the update stops
    // before the program is touched.
    if (QFile::exists(oldPath) && !QFile::remove(oldPath))
        throw failure(ConnectionProcedure::tr("Cannot delete old management console file"));
    if (QFile::exists(newPath) && !QFile::remove(newPath))
        throw failure(ConnectionProcedure::tr("Cannot delete new management console file"));
    {
        QFile out(newPath);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(decoded.decoded) != decoded.decoded.size() || !out.flush())
            throw failure(ConnectionProcedure::tr("Cannot write new management console file: %1")
                              .arg(out.errorString()));
        // The new file takes the running program's permissions, such as its executable bits.
        out.setPermissions(QFile::permissions(programPath));
    }
    // The running program is moved aside to ".old" first, so its name is free for the ".new" file.
    if (!QFile::rename(programPath, oldPath))
        throw failure(ConnectionProcedure::tr("Cannot move old management console file"));
    if (!QFile::rename(newPath, programPath))
        throw failure(ConnectionProcedure::tr("Cannot move new management console file"));
    // The installed file is read back and checked against the expected CRC before it is started.
    if (FileCRC32(programPath).compare(expectedCRC, Qt::CaseInsensitive) != 0)
        throw failure(ConnectionProcedure::tr("CRC mismatch for new management console file"));
    Reconnect(programPath);
}

void Reconnect(const QString& programPath)
{
    const QString program = programPath.isEmpty() ? QCoreApplication::applicationFilePath() : programPath;
    QStringList arguments = ProgramArguments().mid(1);
    if (arguments.isEmpty())
        arguments << QStringLiteral("/%1:%2").arg(GetRPCHost()).arg(GetRPCPort());
    // Started detached, so the new process runs on after this one ends.
    StartDetached(program, arguments, QDir::currentPath());
}
