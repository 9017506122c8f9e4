/*
 * Runs the demo server as a child process for a test and learns its address from its own printed
 * output. start launches it on port 0 with a record file and, unless the caller passed --data, a
 * data folder, both inside this object's temporary folder. It then reads stdout and stderr merged
 * until a "listening on" line appears, and with --tls also the certificate line. stop and kill end
 * the process but keep what it printed in m_output, which only start clears. recordedCalls and
 * recordedMethods parse the record file line by line.
 */
#include "tests/support/demo_server_process.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

#ifndef HVT_DEMO_SERVER_PATH
// Used when the build defines no path. QProcess then looks the bare program name up on PATH.
#define HVT_DEMO_SERVER_PATH "halvetra-demo-server"
#endif

DemoServerProcess::DemoServerProcess(QStringList extraArgs, QProcessEnvironment env)
    : m_extraArgs(std::move(extraArgs)), m_env(std::move(env))
{
}

DemoServerProcess::~DemoServerProcess()
{
    stop();
}

QString DemoServerProcess::serverPath()
{
    // A non-empty environment variable overrides the built-in path.
    const QString fromEnv = qEnvironmentVariable("HALVETRA_DEMO_SERVER");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStringLiteral(HVT_DEMO_SERVER_PATH);
}

bool DemoServerProcess::start(int timeoutMs)
{
    // Restarting stops the old process and resets everything learned from it, so a stale host,
    // port or fingerprint cannot satisfy the wait below.
    if (m_process)
        stop();
    m_error.clear();
    m_output.clear();
    m_host.clear();
    m_port = 0;
    m_certificateSha256.clear();
    if (!m_tempDir.isValid()) {
        m_error = QStringLiteral("cannot create a temporary folder");
        return false;
    }
    m_recordFile = m_tempDir.filePath(QStringLiteral("record.jsonl"));
    // Removes a record file left by an earlier start on this object, so recorded calls come only
    // from this run.
    QFile::remove(m_recordFile);

    QStringList args{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--record"), m_recordFile};
    // A caller's "--data DIR" keeps that folder and stays among the extras. A trailing --data with
    // no value falls to the else branch, which adds its own --data before the extras.
    const int dataIndex = m_extraArgs.indexOf(QStringLiteral("--data"));
    if (dataIndex >= 0 && dataIndex + 1 < m_extraArgs.size()) {
        m_dataDir = m_extraArgs.at(dataIndex + 1);
    } else {
        m_dataDir = m_tempDir.filePath(QStringLiteral("data"));
        args << QStringLiteral("--data") << m_dataDir;
    }
    args << m_extraArgs;
    const bool tls = m_extraArgs.contains(QStringLiteral("--tls"));

    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setProcessEnvironment(m_env);
    m_process->start(serverPath(), args);
    if (!m_process->waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(serverPath(), m_process->errorString());
        m_process.reset();
        return false;
    }

    QDeadlineTimer deadline(timeoutMs);
    // The whole of m_output is scanned again each round. The m_port == 0 guard keeps the first
    // address line, and a later certificate line overwrites an earlier one.
    while (true) {
        readOutput();
        for (const QByteArray& raw : m_output.split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.startsWith(QLatin1String("listening on ")) && m_port == 0) {
                // 13 is the length of "listening on ".
                const QString address = line.mid(13);
                // The last colon separates the port, so "[::1]:4567" gives "[::1]", then "::1"
                // once the brackets are stripped, and port 4567.
                const int colon = address.lastIndexOf(QLatin1Char(':'));
                m_host = address.left(colon);
                if (m_host.startsWith(QLatin1Char('[')) && m_host.endsWith(QLatin1Char(']')))
                    m_host = m_host.mid(1, m_host.size() - 2);
                m_port = address.mid(colon + 1).toInt();
            } else if (line.startsWith(QLatin1String("certificate sha256 "))) {
                // 19 is the length of "certificate sha256 ".
                m_certificateSha256 = line.mid(19);
            }
        }
        // Ready once a port is known and, with --tls, the fingerprint as well.
        if (m_port > 0 && (!tls || !m_certificateSha256.isEmpty()))
            return true;
        // The server ended before reporting. Its output goes into the error for the test message.
        if (m_process->state() == QProcess::NotRunning) {
            m_error = QStringLiteral("the demo server ended (exit code %1): %2")
                          .arg(m_process->exitCode())
                          .arg(QString::fromUtf8(m_output));
            return false;
        }
        if (deadline.hasExpired()) {
            m_error = QStringLiteral("the demo server did not report its address in time: %1")
                          .arg(QString::fromUtf8(m_output));
            stop();
            return false;
        }
        // Sleeps until more output arrives, but never longer than 100 ms or the time left.
        m_process->waitForReadyRead(static_cast<int>(qMin<qint64>(deadline.remainingTime(), 100)));
    }
}

// Returns -1 when there is no process or when it did not exit normally, for example after the kill
// fallback.
int DemoServerProcess::stop(int timeoutMs)
{
    if (!m_process)
        return -1;
    int code = -1;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(timeoutMs)) {
            m_process->kill();
            m_process->waitForFinished(timeoutMs);
        }
    }
    // Reads what was printed before the process object is dropped, so output() still shows the
    // last lines.
    readOutput();
    if (m_process->exitStatus() == QProcess::NormalExit)
        code = m_process->exitCode();
    m_process.reset();
    return code;
}

void DemoServerProcess::kill()
{
    if (!m_process)
        return;
    m_process->kill();
    m_process->waitForFinished(5000);
    readOutput();
    m_process.reset();
}

bool DemoServerProcess::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

// const so that output() can call it. m_output is mutable for that reason. A zero wait only polls
// for data already pending.
void DemoServerProcess::readOutput() const
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning)
        m_process->waitForReadyRead(0);
    m_output += m_process->readAll();
}

QString DemoServerProcess::output() const
{
    readOutput();
    return QString::fromUtf8(m_output);
}

QList<nlohmann::json> DemoServerProcess::recordedCalls() const
{
    QList<nlohmann::json> calls;
    QFile file(m_recordFile);
    // A missing or unreadable record file gives an empty list.
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        // The last line may still be being written; skip what does not parse.
        nlohmann::json call = nlohmann::json::parse(line.constBegin(), line.constEnd(), nullptr, false);
        if (!call.is_discarded())
            calls.append(std::move(call));
    }
    return calls;
}

QStringList DemoServerProcess::recordedMethods(bool includePolls) const
{
    QStringList methods;
    for (const auto& call : recordedCalls()) {
        // A record without a "method" key yields an empty name.
        const QString method = QString::fromStdString(call.value("method", std::string()));
        if (!includePolls && method == QLatin1String("HVT_GetSnapshotChanges"))
            continue;
        methods << method;
    }
    return methods;
}
