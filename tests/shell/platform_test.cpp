// The desktop registration of the URL schemes and the hand-off of the
// change reader's work to the main thread.
#include "shell/hand_off.h"
#include "tests/support/hook_scope.h"
#include "viewkit/platform.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(URLSchemes, DesktopEntryQuotesTheProgramPath)
{
    // The path holds a space, a double quote, a dollar sign and a percent sign, which exercise
    // each kind of quoting in a desktop entry.
    const QString entry = URLSchemeDesktopEntry(QStringLiteral("/opt/my \"odd\" $dir/100%/halvetra-console"));
    // In the file, the quote and dollar sign are each preceded by two backslashes, the percent
    // sign is doubled and %u stands for the URL passed in.
    EXPECT_TRUE(entry.contains(
        QStringLiteral("Exec=\"/opt/my \\\\\"odd\\\\\" \\\\$dir/100%%/halvetra-console\" /url %u\n")))
        << entry.toStdString();
    EXPECT_TRUE(
        entry.contains(QStringLiteral("MimeType=x-scheme-handler/halvetra;x-scheme-handler/halvetras;\n")));
}

TEST(URLSchemes, RegisteredOnceInTheUsersApplicationsFolder)
{
    THookScope hooks;
    QStringList calls;
    // The handler records each launch instead of starting it and reports success.
    hooks.Set(
        SetStartDetachedHandler,
        [&](const QString& program, const QStringList& arguments, const QString&) {
            // Only the file name of the program is kept, so the recorded calls do not depend on
            // where xdg-mime is installed.
            calls << (QStringList{QFileInfo(program).fileName()} + arguments).join(QLatin1Char(' '));
            return true;
        },
        nullptr);
    const QString program = QStringLiteral("/usr/bin/halvetra-console");
    const QString path = RegisterURLSchemes(program);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.startsWith(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation)));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), URLSchemeDesktopEntry(program));
    // The xdg-mime calls are only checked when that tool is found on the path.
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty()) {
        EXPECT_EQ(calls, (QStringList{QStringLiteral("xdg-mime default halvetra-console-url.desktop "
                                                     "x-scheme-handler/halvetra"),
                                      QStringLiteral("xdg-mime default halvetra-console-url.desktop "
                                                     "x-scheme-handler/halvetras")}));
    }
    // Unchanged at the next start: nothing is registered again.
    calls.clear();
    // The second call returns the same path and launches nothing, because the file on disk already
    // matches.
    EXPECT_EQ(RegisterURLSchemes(program), path);
    EXPECT_TRUE(calls.isEmpty());
    // The file is removed so the next run starts without a registration.
    QFile::remove(path);
}

TEST(HandOff, RunsWorkOnTheMainThreadAndWaitsForIt)
{
    // Reopened first, because a test that closes the hand-off may have run earlier.
    ReopenMirrorHandOff();
    std::atomic<bool> ran{false};
    std::atomic<bool> returned{false};
    // A plain bool is safe here because it is only read after join.
    bool onMainThread = false;
    std::thread reader([&] {
        MirrorHandOff([&] {
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            ran = true;
        });
        returned = true;
    });
    // The reader waits until the main thread ran the work.
    QThread::msleep(100);
    // Without the main thread processing events, MirrorHandOff is still blocked after 100 ms.
    EXPECT_FALSE(returned.load());
    // The queued work runs inside processEvents, and only after that does the reader thread
    // return.
    while (!returned) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    reader.join();
    EXPECT_TRUE(ran.load());
    EXPECT_TRUE(onMainThread);
}

TEST(HandOff, ClosingReleasesAWaitingReaderWithoutRunningItsWork)
{
    ReopenMirrorHandOff();
    std::atomic<bool> ran{false};
    std::thread reader([&] { MirrorHandOff([&] { ran = true; }); });
    // The pause gives the reader time to block before the hand-off is closed.
    QThread::msleep(50);
    // The main thread, about to stop the reader, never serves the queue.
    CloseMirrorHandOff();
    reader.join();
    // Processing events after join checks that nothing queued runs later.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran.load());
    // Work handed over after closing is dropped at once.
    std::thread late([&] { MirrorHandOff([&] { ran = true; }); });
    late.join();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran.load());
    // Reopened so later tests find the hand-off open.
    ReopenMirrorHandOff();
}
