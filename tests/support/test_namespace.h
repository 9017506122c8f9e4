// Tests that send multicast run in a network namespace of their own, whose
// only interface is the loopback: the test binary starts itself again under
// `unshare -rn` with a marker variable set, and the inner run brings the
// loopback up with multicast before it tests.
#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <net/if.h>

namespace hvt::testns {

// True only inside a namespace made by RunInsideNewNamespace: the marker is set
// and the loopback is the only interface (asked of the kernel for this
// process's namespace; sysfs may show the host's).
inline bool InsideTestNamespace(const char* markerVariable)
{
    if (qEnvironmentVariable(markerVariable) != QLatin1String("1"))
        return false;
    struct if_nameindex* list = if_nameindex();
    if (!list)
        return false;
    QStringList interfaces;
    for (struct if_nameindex* i = list; i->if_index != 0; ++i)
        interfaces << QString::fromLocal8Bit(i->if_name);
    if_freenameindex(list);
    return interfaces == QStringList{QStringLiteral("lo")};
}

// Runs a program to its end (at most a minute); true when it exited with 0.
inline bool RunProgram(const QString& program, const QStringList& args, QString* output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    if (output)
        *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Inside the namespace: the loopback up, with multicast and a route for the
// multicast range. False when the loopback cannot be brought up.
inline bool SetUpLoopbackMulticast()
{
    const QString ip = QStringLiteral("ip");
    if (!RunProgram(
            ip, {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")}))
        return false;
    RunProgram(ip, {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"),
                    QStringLiteral("multicast"), QStringLiteral("on")});
    RunProgram(ip, {QStringLiteral("route"), QStringLiteral("add"), QStringLiteral("239.0.0.0/8"),
                    QStringLiteral("dev"), QStringLiteral("lo")});
    return true;
}

struct TInnerRun
{
    bool Possible = false; // false: no namespace can be made here (see Output)
    bool Finished = false;
    int ExitCode = -1;
    QString Output;
};

// Runs this test binary's tests matching `gtestFilter` inside a fresh network
// namespace, with the marker variable set.
inline TInnerRun RunInsideNewNamespace(const char* markerVariable, const QString& gtestFilter)
{
    TInnerRun run;
    if (!RunProgram(QStringLiteral("unshare"), {QStringLiteral("-rn"), QStringLiteral("true")},
                    &run.Output)) {
        run.Output = run.Output.trimmed();
        return run;
    }
    run.Possible = true;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(markerVariable), QStringLiteral("1"));
    QProcess inner;
    inner.setProcessChannelMode(QProcess::MergedChannels);
    inner.setProcessEnvironment(env);
    inner.start(QStringLiteral("unshare"), {QStringLiteral("-rn"), QCoreApplication::applicationFilePath(),
                                            QStringLiteral("--gtest_filter=") + gtestFilter});
    run.Finished = inner.waitForFinished(120000);
    run.Output = QString::fromUtf8(inner.readAll());
    run.ExitCode = inner.exitCode();
    return run;
}

} // namespace hvt::testns
