#include "cli/cli_runner.h"

#include "cli/cli_output.h"
#include "core/hvt_soap_proxy.h"
#include "core/json_bounded.h"
#include "core/json_rpc.h"
#include "core/proxy_settings.h"
#include "core/rpc_calls.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>
#include <utility>

CliRunner::CliRunner(CliOptions options, FILE* out, FILE* err)
    : fOptions(std::move(options)), fOut(out), fErr(err)
{
}

void CliRunner::write(const std::string& text, bool flush)
{
    std::fwrite(text.data(), 1, text.size(), fOut);
    if (flush)
        std::fflush(fOut);
}

void CliRunner::report(const std::exception& e)
{
    std::string text = e.what();
    if (text.empty())
        text = "Unknown error";
    std::fprintf(fErr, "%s\n", text.c_str());
    if (const auto* cert = dynamic_cast<const ECertificateException*>(&e)) {
        const std::string fp = cert->Fingerprint.toStdString();
        std::fprintf(fErr, "Certificate SHA-256 fingerprint: %s\n", fp.c_str());
        if (cert->Pinned.isEmpty())
            std::fprintf(fErr, "If you trust this certificate, run again with --pin %s\n", fp.c_str());
        else
            std::fprintf(
                fErr,
                "It differs from the pinned %s. If the server's certificate was replaced on purpose, "
                "run again with --pin %s\n",
                cert->Pinned.toStdString().c_str(), fp.c_str());
    } else if (const auto* rpc = dynamic_cast<const EJSONRPCException*>(&e)) {
        std::fprintf(fErr, "(HTTP %d %s)\n", rpc->StatusCode, rpc->StatusText.toStdString().c_str());
    }
    std::fflush(fErr);
}

int CliRunner::Run()
{
    try {
        // The same proxy rules as the console's.
        QString proxyServer;
        int proxyPort = 0;
        ChooseProxy(fOptions.host, fOptions.port, fOptions.ssl, proxyServer, proxyPort);
        // The password only ever comes from the environment: command lines
        // are visible to every local user.
        InitializeRPC(fOptions.host, fOptions.port, fOptions.ssl, proxyPort, proxyServer,
                      qEnvironmentVariable("HALVETRA_PASSWORD"), fOptions.user);
        if (fOptions.stallSeconds > 0) {
            TRPCTimeouts timeouts = GetRPCTimeouts();
            timeouts.StallSeconds = fOptions.stallSeconds;
            timeouts.LongStallSeconds = fOptions.stallSeconds;
            SetRPCTimeouts(timeouts);
        }
        if (!fOptions.pin.isEmpty())
            SetRPCPinnedCertificate(fOptions.pin);
    } catch (const std::exception& e) {
        report(e);
        return CliExitCall;
    }
    if (fOptions.command == CliCommand::Call)
        return runCall();
    return runLoaded();
}

int CliRunner::runCall()
{
    try {
        nlohmann::json params = nlohmann::json::array();
        for (const QString& p : std::as_const(fOptions.params))
            params.push_back(hvt::ParseJsonBoundedOrThrow(p.toStdString()));
        const nlohmann::json result = CallRPC(fOptions.method, params);
        write(cliout::Dump(result) + '\n');
        return CliExitOK;
    } catch (const std::exception& e) {
        report(e);
        return CliExitCall;
    }
}

// One small call before the load, so that an unreachable server, a refused
// login or an untrusted certificate is told apart from a broken snapshot
// (the load wraps every error into its own message). It costs one round trip
// on the connection the load then reuses.
int CliRunner::connect()
{
    try {
        HVT_GetKernelDir();
        return CliExitOK;
    } catch (const std::exception& e) {
        report(e);
        return CliExitCall;
    }
}

int CliRunner::load(THVTSOAPProxy& mirror)
{
    try {
        QElapsedTimer timer;
        timer.start();
        mirror.LoadAll();
        fLoadMs = double(timer.nsecsElapsed()) / 1e6;
        return CliExitOK;
    } catch (const std::exception& e) {
        report(e);
        return CliExitSnapshot;
    }
}

int CliRunner::runLoaded()
{
    if (const int rc = connect())
        return rc;
    if (fOptions.command == CliCommand::Watch) {
        auto mirror = std::make_unique<THVTSOAPProxy>();
        return watch(*mirror);
    }
    // A one-shot command's mirror is left to the end of the process: freeing
    // a large mirror record by record takes longer than printing it, just
    // before the process ends anyway. Its reader is stopped below. (Held by a
    // global so that leak checkers see it as reachable.)
    static THVTSOAPProxy* oneShotMirror = nullptr;
    oneShotMirror = new THVTSOAPProxy;
    THVTSOAPProxy& mirror = *oneShotMirror;
    if (const int rc = load(mirror))
        return rc;
    // One-shot commands print the state as loaded; the change reader that
    // the load started has nothing to do for them.
    try {
        mirror.StopChangesReader();
    } catch (const std::exception&) {
        // already stopped: nothing to do
    }
    try {
        switch (fOptions.command) {
        case CliCommand::Stats:
            write(cliout::StatsText(mirror, mirror.SnapshotSize(), fLoadMs));
            break;
        case CliCommand::Tree:
            write(fOptions.json ? cliout::TreeJson(mirror) : cliout::TreeText(mirror));
            break;
        case CliCommand::Profiles:
            write(fOptions.json ? cliout::ProfilesJson(mirror) : cliout::ProfilesText(mirror));
            break;
        case CliCommand::Value:
            write(mirror.GetValueFormatted(THVTID(fOptions.id)).toStdString() + '\n');
            break;
        case CliCommand::Location:
            write(mirror.GetLocation(THVTID(fOptions.id)).toStdString() + '\n');
            break;
        default:
            break;
        }
        std::fflush(fOut);
    } catch (const std::exception& e) {
        report(e);
        return CliExitCall;
    }
    return CliExitOK;
}

int CliRunner::watch(THVTSOAPProxy& mirror)
{
    int seen = 0;
    bool done = false;
    QString interrupted;

    mirror.SetInterruptedNotice([&interrupted](const QString& text) { interrupted = text; });
    mirror.OnSnapshotChangesDied = [&](THVTSOAPProxy*) {
        if (done)
            return;
        done = true;
        QString text = interrupted.isEmpty() ? mirror.LastReaderError() : interrupted;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        std::fflush(fOut);
        std::fprintf(fErr, "%s\n", text.toStdString().c_str());
        std::fflush(fErr);
        QCoreApplication::exit(CliExitStream);
    };
    // Runs inside the reader's hand-off on the main thread, after the mirror
    // applied the message; nothing may escape into the event loop.
    mirror.OnSnapshotChanges = [&](const THVTMessage& msg) {
        if (done)
            return;
        try {
            write(fOptions.json ? cliout::MessageJsonLine(msg) : cliout::MessageLine(msg), true);
            if (fOptions.count > 0 && ++seen >= fOptions.count) {
                done = true;
                // Printed here, so the listing shows the mirror exactly as
                // the last counted message left it.
                if (fOptions.then == CliCommand::Tree)
                    write(cliout::TreeJson(mirror), true);
                else if (fOptions.then == CliCommand::Profiles)
                    write(cliout::ProfilesJson(mirror), true);
                QCoreApplication::exit(CliExitOK);
            }
        } catch (const std::exception& e) {
            done = true;
            report(e);
            QCoreApplication::exit(CliExitCall);
        }
    };
    if (const int rc = load(mirror))
        return rc;
    const int rc = QCoreApplication::exec();
    // Stopped here, while the callbacks' captures still exist; hand-offs
    // served while it stops print nothing more.
    done = true;
    try {
        mirror.StopChangesReader();
    } catch (const std::exception&) {
        // no reader left: nothing to stop
    }
    return rc;
}
