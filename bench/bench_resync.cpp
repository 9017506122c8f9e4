// Time from the server's return to a synced mirror after a lost stream.
//
//   hvt-bench-resync [--objects N] [--rounds R] [--renames K] [--adds K] [--deletes K]
//
// A demo server with N objects (65,535 by default) and a data folder; the
// mirror loads it and its reader runs. Each round kills the server, lets a
// second server process on the same data rename, add and delete objects,
// then starts the server again on the first one's address and measures from
// its "listening" line until the mirror equals the server's snapshot and the
// reader runs again (load, diff and apply separately). Loopback only.
#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "core/mirror_resync.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The demo server's process together with the host and port it reported in its "listening on"
// line; the process stays owned here until the TServer is replaced or destroyed.
struct TServer
{
    std::unique_ptr<QProcess> process;
    QString host;
    int port = 0;
};

// Starts the demo server and blocks until its output shows the listening address; if the process
// ends or 120 s pass without that line, it prints everything read so far and exits the whole
// benchmark with code 1.
TServer startServer(const QStringList& arguments)
{
    TServer s;
    s.process = std::make_unique<QProcess>();
    s.process->setProcessChannelMode(QProcess::MergedChannels);
    s.process->start(QStringLiteral(HVT_DEMO_SERVER), arguments);
    // The pattern is matched against all output collected so far, so a line that arrives split
    // over several reads is still found.
    const QRegularExpression listening(QStringLiteral("listening on ([0-9.]+):(\\d+)"));
    QByteArray output;
    QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired()) {
        // A timed-out wait alone does not give up: a server that is still running but quiet keeps
        // being waited for until the deadline.
        if (!s.process->waitForReadyRead(200) && s.process->state() == QProcess::NotRunning)
            break;
        output += s.process->readAll();
        const auto m = listening.match(QString::fromUtf8(output));
        if (m.hasMatch()) {
            s.host = m.captured(1);
            s.port = m.captured(2).toInt();
            return s;
        }
    }
    std::fprintf(stderr, "the demo server did not start: %s\n", output.constData());
    std::exit(1);
}

// Kill (SIGKILL on Unix) stands for a lost server; terminate (SIGTERM) lets it shut down. Either
// way this waits up to 30 s for the process to end.
void stopServer(TServer& s, bool kill)
{
    if (kill)
        s.process->kill();
    else
        s.process->terminate();
    s.process->waitForFinished(30000);
}

// Polls done() and lets Qt deliver events in between, so queued signals such as Synced reach their
// slots on this thread; false once ms pass.
bool waitUntil(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// The value after the named argument, read with toInt, so a non-number gives 0; a missing name, or
// a name given last, gives the fallback.
int option(const QStringList& args, const char* name, int fallback)
{
    const int i = args.indexOf(QLatin1String(name));
    return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int objects = option(args, "--objects", 65535);
    const int rounds = option(args, "--rounds", 3);
    const int renames = option(args, "--renames", 1000);
    const int adds = option(args, "--adds", 100);
    const int deletes = option(args, "--deletes", 100);

    // One data folder is shared by every server process in the run, so a restarted server sees
    // what another process wrote; it is removed when data goes out of scope.
    QTemporaryDir data;
    const QStringList common{QStringLiteral("--data"), data.path(), QStringLiteral("--seed"),
                             QStringLiteral("1")};
    // Port 0 lets the first server choose; host and port are kept so each restart reopens the same
    // address the mirror was connected to.
    TServer server = startServer(common + QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                                                      QStringLiteral("--objects"), QString::number(objects)});
    const QString host = server.host;
    const int port = server.port;
    InitializeRPC(host, port, false, 0, QString(), QString(), QString());

    THVTSOAPProxy mirror;
    QElapsedTimer clock;
    clock.start();
    mirror.LoadAll();
    std::printf("objects %zu, first load %lld ms\n", mirror.ObjectList.size(),
                static_cast<long long>(clock.elapsed()));

    // Synced increments a counter; each round waits until the counter reaches the round's number.
    TMirrorResync resync(&mirror);
    int synced = 0;
    QObject::connect(&resync, &TMirrorResync::Synced, &resync, [&] { ++synced; });
    std::vector<qint64> totals;
    for (int round = 0; round < rounds; ++round) {
        stopServer(server, true);
        // Measuring only makes sense once the reader has seen the stream break.
        if (!waitUntil([&] { return !mirror.ChangesReaderRunning(); }, 30000)) {
            std::fprintf(stderr, "the reader did not notice the lost server\n");
            return 1;
        }

        // Another server process on the same data changes objects meanwhile.
        {
            TServer other = startServer(common + QStringList{QStringLiteral("--port"), QStringLiteral("0")});
            // RPC calls are redirected to the other process here and pointed back at the first
            // address below, before the mirror's resync runs.
            InitializeRPC(other.host, other.port, false, 0, QString(), QString(), QString());
            // The mirror still holds the state from before the kill, so these ids exist on the
            // shared data.
            std::vector<THVTID> leaves;
            for (const auto& o : mirror.ObjectList)
                if (o && o->ObjectType == otVariable && o->ChildrenIDs.empty())
                    leaves.push_back(o->ObjectID);
            int done = 0;
            // Every seventh leaf, at most renames of them: with 700 leaves and renames 1000, i
            // runs 0, 7, …, 693, giving 100 renames.
            for (size_t i = 0; i < leaves.size() && done < renames; i += 7, ++done)
                CallRPC(QStringLiteral("HVT_SetName"),
                        {leaves[i], QStringLiteral("Runde %1 Nr. %2").arg(round).arg(done).toStdString()});
            // Deletions take leaves from the end of the list while renames start at its front.
            for (int i = 0; i < deletes && i < int(leaves.size()); ++i)
                CallRPC(QStringLiteral("HVT_DeleteVariable"), {leaves[leaves.size() - 1 - size_t(i)]});
            for (int i = 0; i < adds; ++i) {
                const int id = CallRPC(QStringLiteral("HVT_CreateCategory")).get<int>();
                CallRPC(QStringLiteral("HVT_SetName"), {id, "Neu " + std::to_string(i)});
            }
            // Stopped with terminate and waited for before the first server is started again on
            // the same folder.
            stopServer(other, false);
        }
        InitializeRPC(host, port, false, 0, QString(), QString(), QString());

        server = startServer(common + QStringList{QStringLiteral("--port"), QString::number(port)});
        // startServer returns only after the listening line, so the timer starts at "server back".
        QElapsedTimer back;
        back.start();
        resync.RetryNow();
        // The count must reach round + 1, meaning this round's sync; failure prints the resync's
        // reason.
        if (!waitUntil([&] { return synced == round + 1; }, 300000)) {
            std::fprintf(stderr, "no sync: %s\n", resync.Reason().toUtf8().constData());
            return 1;
        }
        const qint64 total = back.elapsed();
        totals.push_back(total);
        const auto t = resync.LastTimes();
        const TMirrorDiff& d = resync.LastDiff();
        std::printf("round %d: server back -> mirror synced and reader running %lld ms "
                    "(snapshot load %lld ms, diff %lld ms, apply %lld ms on the main thread in steps); "
                    "%zu messages: %zu added, %zu removed, %zu changed objects\n",
                    round + 1, static_cast<long long>(total), static_cast<long long>(t.LoadMs),
                    static_cast<long long>(t.DiffMs), static_cast<long long>(t.ApplyMs), d.Messages.size(),
                    d.Added.size(), d.Removed.size(), d.Changed.size());
        // Flushed so each round's line appears when the round ends, even when stdout is a pipe.
        std::fflush(stdout);
    }
    // totals[size / 2] after sorting is the middle value, or the upper middle for an even count: 4
    // rounds give index 2.
    std::sort(totals.begin(), totals.end());
    if (!totals.empty())
        std::printf("median server back -> synced: %lld ms over %d rounds (%zu objects)\n",
                    static_cast<long long>(totals[totals.size() / 2]), rounds, mirror.ObjectList.size());
    // The reader is stopped before its server goes away.
    mirror.StopChangesReader();
    stopServer(server, false);
    return 0;
}
