// A burst of change records with the console open: the real main window
// (welcome view, message view and a location tree, the last two side by
// side) against a demo server with a large tree; the server puts one burst of
// records into the stream at once (DEMO_EmitBurst) and the figures are:
// - the value updates applied to the mirror, and whether in stream order;
// - the time from the burst being in the stream to its last record applied;
// - the longest stall of the event loop meanwhile, seen by a repeating timer.
// The message log's last row is checked too (the burst's last record is a log
// message). Prints figures; not a test.
//
// Usage: bench_console_burst [--objects N] [--records R] [--log-every K]
//                            [--runs n] [--mode logical|physical|list]
//                            [--slice-ms MS] [--expand all] [--platform NAME]
#include "connect/password_store.h"
#include "connect/server_list.h"
#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "monitor/register.h"
#include "monitor/view_message.h"
#include "shell/application.h"
#include "shell/connect_services.h"
#include "shell/hand_off.h"
#include "shell/main_window.h"
#include "shell/view_container.h"
#include "shell/view_welcome.h"
#include "tree/location_tree.h"
#include "tree/register.h"
#include "tree/view_locations.h"
#include "viewkit/console_context.h"
#include "viewkit/main_extensions.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// Reads the merged server output line by line, discarding lines that do not match. It returns the
// first trimmed line that starts with prefix, or an empty string on timeout or once the process
// has exited with nothing left to read.
QString waitForLine(QProcess& process, const QString& prefix, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        // The 50 ms wait keeps the loop checking the clock; a process that is not running ends the
        // wait early.
        if (!process.waitForReadyRead(50) && process.state() == QProcess::NotRunning)
            break;
        while (process.canReadLine()) {
            const QString line = QString::fromUtf8(process.readLine()).trimmed();
            if (line.startsWith(prefix))
                return line;
        }
    }
    return QString();
}

// Runs the event loop in 10 ms slices with a 1 ms sleep between them until the condition holds,
// and returns false at the deadline. With a condition that is always false it serves as a wait
// during which painting and timers still run.
bool runUntil(const std::function<bool()>& condition, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Watches the value updates of the burst: the k-th one writes k, so the
// values seen in order must count 1, 2, 3, ...
class TBurstWatch : public IMirrorListener
{
public:
    explicit TBurstWatch(THVTSOAPProxy* proxy) : fProxy(proxy) {}

    // Resets the counters for a run. expected is the number of value updates the burst will carry.
    void start(qint64 expected)
    {
        fExpected = expected;
        fNext = 1;
        fInOrder = true;
        fLastAt = -1;
        fSlices = 0;
        fLongestSlice = 0;
        fLongestBetween = 0;
        fEndedAt = -1;
    }
    // Slices of the burst: how long each ran and how long the event loop had
    // between two of them (paints, layouts, timers).
    void batchBegun() override
    {
        fBegunAt = fClock->nsecsElapsed();
        if (fEndedAt >= 0 && fNext > 1 && fNext <= fExpected)
            fLongestBetween = std::max(fLongestBetween, fBegunAt - fEndedAt);
    }
    void batchEnded() override
    {
        // Batches before the first burst update, and an end without a matching begin, are not
        // timed.
        if (fNext <= 1 || fBegunAt < 0)
            return;
        fEndedAt = fClock->nsecsElapsed();
        // A slice counts only if it advanced fNext since the last counted one, that is, if it
        // applied at least one burst update. The bound expected + 1 lets the final slice count:
        // with 98000 expected, fNext is 98001 after the last update, and later batches leave it
        // unchanged.
        if (fNext <= fExpected + 1 && fLastSliceEnd != fNext) {
            ++fSlices;
            fLongestSlice = std::max(fLongestSlice, fEndedAt - fBegunAt);
            fLastSliceEnd = fNext;
        }
    }
    int slices() const { return fSlices; }
    // Nanoseconds are cut down to whole milliseconds.
    qint64 longestSliceMs() const { return fLongestSlice / 1'000'000; }
    qint64 longestBetweenMs() const { return fLongestBetween / 1'000'000; }
    // Only changes that carry Updated count, and nothing counts after the expected total. The k-th
    // update must leave the integer k in the variable; a mismatch clears inOrder but is still
    // counted. The time of the last update is kept as lastAtNs.
    void objectChanged(THVTID id, TMirrorFields fields) override
    {
        if (fNext > fExpected || !fields.has(TMirrorField::Updated))
            return;
        const THVTVariable* v = fProxy->GetVariable(id);
        if (!v || v->VariableValue.ValueType != vtInteger || v->VariableValue.ValueInteger != fNext)
            fInOrder = false;
        if (++fNext > fExpected)
            fLastAt = fClock ? fClock->nsecsElapsed() : 0;
    }

    qint64 applied() const { return fNext - 1; }
    bool inOrder() const { return fInOrder; }
    bool done() const { return fNext > fExpected; }
    qint64 lastAtNs() const { return fLastAt; }
    // The same clock is given to the probe, so all times share one base.
    void setClock(const QElapsedTimer* clock) { fClock = clock; }

private:
    THVTSOAPProxy* fProxy;
    const QElapsedTimer* fClock = nullptr;
    qint64 fExpected = 0;
    qint64 fNext = 1;
    bool fInOrder = true;
    qint64 fLastAt = -1;
    int fSlices = 0;
    qint64 fLongestSlice = 0, fLongestBetween = 0;
    qint64 fBegunAt = -1, fEndedAt = -1, fLastSliceEnd = -1;
};

// The longest gap between two timeouts of a repeating timer.
class TStallProbe : public QObject
{
public:
    explicit TStallProbe(const QElapsedTimer& clock) : fClock(clock)
    {
        fTimer.setTimerType(Qt::PreciseTimer);
        fTimer.setInterval(2);
        QObject::connect(&fTimer, &QTimer::timeout, this, [this] {
            const qint64 now = fClock.nsecsElapsed();
            // The first timeout after start has no earlier one, so it only sets fLast.
            if (fLast >= 0) {
                const qint64 gap = now - fLast;
                fLongest = std::max(fLongest, gap);
                if (gap > 50'000'000)
                    ++fOver50;
            }
            fLast = now;
        });
    }
    void start()
    {
        fLast = -1;
        fLongest = 0;
        fOver50 = 0;
        fTimer.start();
    }
    void stop() { fTimer.stop(); }
    qint64 longestMs() const { return fLongest / 1'000'000; }
    int over50() const { return fOver50; }

private:
    // Held by reference, so the clock must outlive the probe; main declares it first.
    const QElapsedTimer& fClock;
    QTimer fTimer;
    qint64 fLast = -1;
    qint64 fLongest = 0;
    int fOver50 = 0;
};

} // namespace

int main(int argc, char** argv)
{
    // A private settings folder and no session bus (no keyring prompts).
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Defaults: 65535 objects, 100000 records with a log message every 50, and three runs.
    int objects = 65535;
    qint64 records = 100000;
    int logEvery = 50;
    int runs = 3;
    QString mode = QStringLiteral("logical");
    int sliceMs = -1; // the mirror's default
    bool expandAll = false;
    // Arguments are read in name/value pairs. A lone trailing name and unknown names are ignored,
    // and a bad number turns into 0 through toInt.
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString name = QString::fromUtf8(argv[i]);
        const QString value = QString::fromUtf8(argv[i + 1]);
        if (name == QLatin1String("--objects"))
            objects = value.toInt();
        else if (name == QLatin1String("--records"))
            records = value.toLongLong();
        else if (name == QLatin1String("--log-every"))
            logEvery = value.toInt();
        else if (name == QLatin1String("--runs"))
            runs = value.toInt();
        else if (name == QLatin1String("--mode"))
            mode = value;
        else if (name == QLatin1String("--slice-ms"))
            sliceMs = value.toInt();
        else if (name == QLatin1String("--expand"))
            expandAll = value == QLatin1String("all");
        else if (name == QLatin1String("--platform"))
            qputenv("QT_QPA_PLATFORM", value.toUtf8());
    }
    // Without --platform or an existing setting, the run is offscreen. This must be set before the
    // application object below is built, because that is when Qt reads the variable.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Any mode other than list or physical gives the logical tree.
    const TTreeView treeView = mode == QLatin1String("list")       ? tvList
                               : mode == QLatin1String("physical") ? tvPhysical
                                                                   : tvLogical;

    THVTApplication app(argc, argv);
    // Together with the XDG folders above, these names keep the console's settings in the
    // temporary home.
    QCoreApplication::setOrganizationName(QStringLiteral("Halvetra"));
    QCoreApplication::setApplicationName(QStringLiteral("halvetra-console"));

    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    // Port 0 lets the server pick a free port, which it reports in its output. The buffer is sized
    // at twice the record count.
    server.start(QStringLiteral(HVT_DEMO_SERVER),
                 {QStringLiteral("--objects"), QString::number(objects), QStringLiteral("--port"),
                  QStringLiteral("0"), QStringLiteral("--test-methods"), QStringLiteral("--buffer"),
                  QString::number(records * 2)});
    const QString listening = waitForLine(server, QStringLiteral("listening on "), 60000);
    if (listening.isEmpty()) {
        std::fprintf(stderr, "the demo server did not start\n");
        return 1;
    }
    // "listening on " is 13 characters long, so mid(13) leaves just the address.
    const QString address = listening.mid(13);

    TMemoryPasswordStore keyring;
    SetPasswordStore(&keyring);
    TServerList servers(home.filePath(QStringLiteral("Halvetra.conf")));
    InstallConnectServices(servers);
    // The address is passed as a /-prefixed program argument, which is how the main window is told
    // where to connect.
    const QStringList arguments{QStringLiteral("halvetra-console"), QLatin1Char('/') + address,
                                QStringLiteral("/noversioncheck")};
    SetProgramArguments(arguments);
    // The views are registered before the main window is built, so it can create them.
    RegisterShellViews();
    RegisterMonitorViews();
    RegisterTreeViews();
    THVTSOAPProxy proxy;
    SetHVTProxy(&proxy);
    InstallMirrorHandOff(proxy);
    // A negative value keeps the mirror's default slice length.
    if (sliceMs >= 0)
        proxy.SetHandOffSlices(sliceMs);

    int exitCode = 0;
    {
        TfrmMain main(arguments);
        main.resize(1400, 900);
        main.show();
        // Allows up to three minutes, covering the load of a large tree, for both the connection
        // and the changes reader.
        if (!runUntil([&] { return main.Connected() && proxy.ChangesReaderRunning(); }, 180000)) {
            std::fprintf(stderr, "the console did not connect\n");
            return 1;
        }
        // Opens the chosen tree view, then looks through the containers for the message view and
        // the tree; if a type appears more than once, the last match wins.
        main.CreateLocationView(treeView);
        TfrmViewMessage* messages = nullptr;
        TfrmViewLocations* tree = nullptr;
        for (TViewContainer* c : main.Containers()) {
            if (auto* m = qobject_cast<TfrmViewMessage*>(c->View()))
                messages = m;
            if (auto* t = qobject_cast<TfrmViewLocations*>(c->View()))
                tree = t;
        }
        if (!messages || !tree) {
            std::fprintf(stderr, "the message view or the location tree is missing\n");
            return 1;
        }
        // Both in sight: the message log below the tree.
        TViewContainer* treeDock = main.ContainerOf(tree);
        TViewContainer* logDock = main.ContainerOf(messages);
        main.splitDockWidget(treeDock, logDock, Qt::Vertical);
        treeDock->raise();
        if (expandAll)
            tree->tree()->expandAll();
        // Lets layout and the first paints finish so they do not count as stalls in the first run.
        runUntil([] { return false; }, 1500); // settle: layout, first paints

        QElapsedTimer clock;
        clock.start();
        TBurstWatch watch(&proxy);
        watch.setClock(&clock);
        proxy.AddChangeListener(&watch);
        TStallProbe probe(clock);
        // Every logEvery-th record is taken to be a log message, not a value update. For example,
        // 100000 - 100000 / 50 gives 98000 updates; a logEvery of 0 counts every record as an
        // update.
        const qint64 updates = logEvery > 0 ? records - records / logEvery : records;

        std::vector<qint64> applyMs, stallMs;
        // The runs stop after the first one that fails.
        for (int run = 0; run < runs && exitCode == 0; ++run) {
            watch.start(updates);
            probe.start();
            // Both values are written by the trigger thread and read by the main thread, hence
            // atomic.
            std::atomic<qint64> inStreamAt{-1};
            std::atomic<bool> failed{false};
            const qint64 requestAt = clock.nsecsElapsed();
            // The RPC runs on its own thread with its own RPC setup, so the main thread stays free
            // to run the event loop and apply the records while the call is in flight.
            std::thread trigger([&] {
                try {
                    InitializeRPCForThread();
                    CallRPC(QStringLiteral("DEMO_EmitBurst"), {records, logEvery});
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "DEMO_EmitBurst: %s\n", e.what());
                    failed = true;
                }
                FinalizeRPCForThread();
                // Taken after the call returns, and treated as the moment the whole burst is in
                // the stream.
                inStreamAt = clock.nsecsElapsed();
            });
            const bool done = runUntil([&] { return watch.done() || failed; }, 120000);
            // The join comes before inStreamAt is read below.
            trigger.join();
            // A little longer: the paints after the last slice count too.
            runUntil([] { return false; }, 300);
            probe.stop();
            const int rows = messages->Model()->rowCount();
            const QString lastRow = rows > 0 ? messages->Model()->row(rows - 1).Message : QString();
            // The last row is checked only when the burst ends on a log record, that is, when
            // records is a multiple of logEvery. For example, 100000 % 50 == 0 expects "Burst
            // record 100000 of 100000".
            const QString expectedLast = logEvery > 0 && records % logEvery == 0
                                             ? QStringLiteral("Burst record %1 of %1").arg(records)
                                             : QString();
            const bool logOk = expectedLast.isEmpty() || lastRow == expectedLast;
            if (!done || failed || !watch.inOrder() || !logOk)
                exitCode = 1;
            // -1 marks a run that did not apply every update.
            const qint64 applied = watch.done() ? (watch.lastAtNs() - inStreamAt) / 1'000'000 : -1;
            applyMs.push_back(applied);
            stallMs.push_back(probe.longestMs());
            std::printf("run %d: %lld of %lld value updates applied%s; last applied %lld ms after the burst "
                        "was in the stream (%lld ms after the request); longest event-loop stall %lld ms "
                        "(%d over 50 ms; %d slices, longest %lld ms, longest pause between two %lld ms); "
                        "message log %d rows, last \"%s\"%s\n",
                        run + 1, static_cast<long long>(watch.applied()), static_cast<long long>(updates),
                        watch.inOrder() ? " in order" : " OUT OF ORDER", static_cast<long long>(applied),
                        static_cast<long long>((watch.lastAtNs() - requestAt) / 1'000'000),
                        static_cast<long long>(probe.longestMs()), probe.over50(), watch.slices(),
                        static_cast<long long>(watch.longestSliceMs()),
                        static_cast<long long>(watch.longestBetweenMs()), rows, qPrintable(lastRow),
                        logOk ? "" : " (WRONG)");
            std::fflush(stdout);
            runUntil([] { return false; }, 1000);
        }
        // The listener is removed before watch goes out of scope.
        proxy.RemoveChangeListener(&watch);
        if (!applyMs.empty()) {
            // The median is taken from a sorted copy at index size / 2, which is the upper middle
            // for an even count: with four runs, the third smallest value.
            auto median = [](std::vector<qint64> v) {
                std::sort(v.begin(), v.end());
                return v[v.size() / 2];
            };
            std::printf("burst of %lld records (%lld value updates, a log message every %d) with %d objects, "
                        "%s tree and message view open (%s): applied in median %lld ms (max %lld), longest "
                        "stall median %lld ms (max %lld) over %zu runs\n",
                        static_cast<long long>(records), static_cast<long long>(updates), logEvery, objects,
                        qPrintable(mode), qgetenv("QT_QPA_PLATFORM").constData(),
                        static_cast<long long>(median(applyMs)),
                        static_cast<long long>(*std::max_element(applyMs.begin(), applyMs.end())),
                        static_cast<long long>(median(stallMs)),
                        static_cast<long long>(*std::max_element(stallMs.begin(), stallMs.end())),
                        applyMs.size());
        }
    }
    // Shutdown order: the hand-off is closed, then the reader stopped and the proxy cleared, and
    // only then is the server ended.
    CloseMirrorHandOff();
    if (proxy.ChangesReaderRunning())
        proxy.StopChangesReader();
    SetHVTProxy(nullptr);
    server.terminate();
    server.waitForFinished();
    return exitCode;
}
