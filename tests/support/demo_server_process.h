// Starts halvetra-demo-server for a test: on an ephemeral loopback port, with
// a private data folder and a record file of every call it receives. The
// server is terminated when the object goes.
#pragma once

#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <memory>

class DemoServerProcess
{
public:
    explicit DemoServerProcess(QStringList extraArgs = {},
                               QProcessEnvironment env = QProcessEnvironment::systemEnvironment());
    ~DemoServerProcess(); // terminates the server
    DemoServerProcess(const DemoServerProcess&) = delete;
    DemoServerProcess& operator=(const DemoServerProcess&) = delete;

    // Starts the server with --port 0 (plus the extra arguments) and waits
    // for "listening on ADDR:PORT" (and, with --tls, the certificate line).
    bool start(int timeoutMs = 10000);
    // Stops the server (SIGTERM, then SIGKILL); returns its exit code.
    int stop(int timeoutMs = 5000);
    // Ends the server at once (SIGKILL), as a crash would.
    void kill();
    bool isRunning() const;

    QString host() const { return m_host; }
    int port() const { return m_port; }
    QString certificateSha256() const { return m_certificateSha256; } // with --tls
    QString recordFile() const { return m_recordFile; }
    // Parsed lines of the record file: {"method": ..., "params": [...]}.
    QList<nlohmann::json> recordedCalls() const;
    // Method names of the recorded calls, without the change-stream polls.
    QStringList recordedMethods(bool includePolls = false) const;
    QString dataDir() const { return m_dataDir; }
    QString output() const; // what the server printed so far (stdout and stderr)
    // Why start() failed, for test messages.
    QString errorString() const { return m_error; }

    static QString serverPath();

private:
    void readOutput() const;

    QStringList m_extraArgs;
    QProcessEnvironment m_env;
    std::unique_ptr<QProcess> m_process;
    QTemporaryDir m_tempDir;
    QString m_host;
    int m_port = 0;
    QString m_certificateSha256;
    QString m_recordFile;
    QString m_dataDir;
    QString m_error;
    mutable QByteArray m_output;
};
