// Runs halvetra-cli as a separate process and collects what it printed.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <memory>

// exitCode stays -1 when the process did not end normally; out and err are the raw stdout and
// stderr bytes.
struct CliResult
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Starts from the caller's environment but drops any inherited password and proxy variables; a
// null password leaves the password variable unset, while an empty non-null one sets it to an
// empty value.
inline QProcessEnvironment cliEnvironment(const QString& password = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("HALVETRA_PASSWORD"));
    // No proxy may divert loopback test traffic.
    for (const char* name :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        env.remove(QString::fromLatin1(name));
    if (!password.isNull())
        env.insert(QStringLiteral("HALVETRA_PASSWORD"), password);
    return env;
}

inline std::unique_ptr<QProcess> startCli(const QStringList& args,
                                          const QProcessEnvironment& env = cliEnvironment())
{
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->start(QStringLiteral(HVT_CLI_BIN), args);
    p->waitForStarted(10000);
    return p;
}

inline CliResult finishCli(QProcess& p, int timeoutMs = 60000)
{
    CliResult r;
    // On timeout the process is killed and "timed out" is placed before whatever stderr held, so
    // the cause leads any failure message.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        r.err = "timed out\n";
    }
    r.out += p.readAllStandardOutput();
    r.err += p.readAllStandardError();
    // A crashed or killed process reports -1 instead of its exit code, so it cannot match an
    // expected code such as 0 or 1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

inline CliResult runCli(const QStringList& args, const QProcessEnvironment& env = cliEnvironment())
{
    auto p = startCli(args, env);
    return finishCli(*p);
}
