// Start-up of the real console against a demo server with a large tree:
// wall time from starting the process to the first paint of the welcome view
// after the mirror loaded. Prints figures; not a test.
//
// Usage: bench_console_startup [--objects N] [--runs R] [--platform NAME]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Reads whole lines until one starts with prefix and returns it trimmed. It returns an empty
// string on timeout, or once the process has stopped and nothing more arrived. Lines that do not
// match are consumed and dropped, so a later call never sees them. Only when both clock and at are
// given does *at get clock's elapsed time at the moment the matching line was read.
QString waitForLine(QProcess& process, const QString& prefix, int timeoutMs, QElapsedTimer* clock = nullptr,
                    qint64* at = nullptr)
{
    QElapsedTimer t;
    t.start();
    QByteArray buffer;
    while (t.elapsed() < timeoutMs) {
        // Waiting in 50 ms steps keeps the timeout checked often. The loop stops early only when
        // nothing arrived and the process is no longer running.
        if (!process.waitForReadyRead(50) && process.state() == QProcess::NotRunning)
            break;
        while (process.canReadLine()) {
            const QString line = QString::fromUtf8(process.readLine()).trimmed();
            if (line.startsWith(prefix)) {
                if (clock && at)
                    *at = clock->elapsed();
                return line;
            }
        }
    }
    return QString();
}

// Takes the first run of digits followed by " ms": a line ending "first-paint 812 ms" gives 812. A
// line without such a figure, including an empty line from a timed-out wait, gives -1.
qint64 number(const QString& line)
{
    static const QRegularExpression re(QStringLiteral("(\\d+) ms"));
    const auto m = re.match(line);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int objects = 65535;
    int runs = 5;
    QString platform = QStringLiteral("offscreen");
    const QStringList args = app.arguments();
    // Options are read in pairs, so a final option without a value is ignored. An unknown option
    // is skipped together with the word after it. A value that is not a number becomes 0 through
    // toInt.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--objects"))
            objects = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--runs"))
            runs = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--platform"))
            platform = args[i + 1];
    }

    QProcess server;
    // Merging the channels lets the banner be found whichever of stdout or stderr the server
    // writes it to.
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(QStringLiteral(HVT_DEMO_SERVER), {QStringLiteral("--objects"), QString::number(objects),
                                                   QStringLiteral("--port"), QStringLiteral("0")});
    // Port 0 is passed to the server, so the address is taken from its banner line rather than
    // from the arguments.
    const QString listening = waitForLine(server, QStringLiteral("listening on "), 60000);
    if (listening.isEmpty()) {
        std::fprintf(stderr, "the demo server did not start\n");
        return 1;
    }
    // Dropping the 13 characters of "listening on " leaves the address, which is passed to the
    // console as "/" plus that address.
    const QString address = listening.mid(13);

    std::vector<qint64> wall, loaded, painted;
    for (int run = 0; run < runs; ++run) {
        // A new temporary home for each run points the console's config and data directories at
        // empty folders, so every run starts without stored settings.
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HVT_STARTUP_REPORT"), QStringLiteral("1"));
        env.insert(QStringLiteral("HVT_STARTUP_EXIT"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        // The console runs without the user's session bus address.
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        QProcess console;
        console.setProcessEnvironment(env);
        QElapsedTimer clock;
        // The clock starts before the process is launched, so the wall figure includes process
        // creation and everything up to the first paint.
        clock.start();
        console.start(QStringLiteral(HVT_CONSOLE),
                      {QLatin1Char('/') + address, QStringLiteral("/noversioncheck")});
        // This line is read untimed; only its in-process figure is kept. The first-paint wait
        // starts after it, so a first paint reported before the mirror line would be dropped.
        const QString mirror = waitForLine(console, QStringLiteral("startup: mirror-loaded"), 120000);
        qint64 at = -1;
        const QString paint =
            waitForLine(console, QStringLiteral("startup: first-paint"), 60000, &clock, &at);
        if (paint.isEmpty()) {
            std::fprintf(stderr, "run %d: no first paint reported\n%s\n", run + 1,
                         console.readAllStandardError().constData());
            console.kill();
            console.waitForFinished();
            return 1;
        }
        // at is the outside wall time. loaded and painted are the figures the console reports
        // about itself.
        wall.push_back(at);
        loaded.push_back(number(mirror));
        painted.push_back(number(paint));
        // The console is given 10 s to end on its own after reporting, and is killed otherwise.
        if (!console.waitForFinished(10000)) {
            console.kill();
            console.waitForFinished();
        }
        std::printf(
            "run %d: process start to first paint %lld ms (in-process: mirror loaded %lld ms, first paint "
            "%lld ms)\n",
            run + 1, static_cast<long long>(at), static_cast<long long>(loaded.back()),
            static_cast<long long>(painted.back()));
    }
    server.terminate();
    server.waitForFinished();

    // The vector is taken by value, so sorting leaves the caller's order alone. For an even count
    // the upper middle is chosen: sorted [10, 20, 30, 40] has size 4, index 2, which gives 30.
    auto median = [](std::vector<qint64> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("console start-up with %d objects (%s): median %lld ms, min %lld ms over %d runs "
                "(mirror loaded at median %lld ms)\n",
                objects, qPrintable(platform), static_cast<long long>(median(wall)),
                static_cast<long long>(*std::min_element(wall.begin(), wall.end())), runs,
                static_cast<long long>(median(loaded)));
    return 0;
}
