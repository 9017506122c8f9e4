/*
 * Runs work handed over from other threads on the application's main thread and blocks the caller
 * until it has run, with a process-wide gate that can release all blocked callers at once.
 * MirrorHandOff runs the work directly when called on the main thread. From any other thread it
 * queues the work and waits on a TWaiter of its own, listed in gWaiters. CloseMirrorHandOff sets
 * gClosed and wakes each waiter still alive. Queued work that runs after the close skips the work
 * and only releases its waiter.
 */
#include "shell/hand_off.h"

#include "core/hvt_soap_proxy.h"
#include "viewkit/message_dlg.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// Once set, new hand-offs return at once and waiters wake; InstallMirrorHandOff and
// ReopenMirrorHandOff clear it.
std::atomic<bool> gClosed{false};

struct TWaiter
{
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
};

std::mutex gWaitersLock;
// Weak pointers keep the list from holding a waiter alive after its caller and its queued lambda
// are done; expired entries are pruned on each registration.
std::vector<std::weak_ptr<TWaiter>> gWaiters;

void release(TWaiter& w)
{
    std::lock_guard<std::mutex> guard(w.lock);
    w.finished = true;
    w.done.notify_all();
}

} // namespace

void MirrorHandOff(const std::function<void()>& work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || gClosed)
        return;
    if (QThread::currentThread() == app->thread()) {
        work();
        return;
    }
    // The same as a blocking queued invocation, except that closing the
    // gate releases the waiting reader.
    auto waiter = std::make_shared<TWaiter>();
    {
        std::lock_guard<std::mutex> guard(gWaitersLock);
        std::erase_if(gWaiters, [](const auto& w) { return w.expired(); });
        gWaiters.push_back(waiter);
    }
    QMetaObject::invokeMethod(
        app,
        [waiter, work] {
            if (!gClosed)
                Guarded([&] { work(); });
            release(*waiter);
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> guard(waiter->lock);
    // Wakes when the work finished or the gate closed, so after a close the caller returns while
    // its lambda may still be queued.
    waiter->done.wait(guard, [&] { return waiter->finished || gClosed.load(); });
}

void InstallMirrorHandOff(THVTSOAPProxy& proxy)
{
    gClosed = false;
    proxy.SetHandOff(MirrorHandOff);
    proxy.SetInterruptedNotice([](const QString& text) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        auto show = [text] { MessageDlg(text, TMsgDlgType::Information, QMessageBox::Ok, nullptr); };
        if (QThread::currentThread() == app->thread())
            show();
        else
            QMetaObject::invokeMethod(app, show, Qt::QueuedConnection);
    });
}

void CloseMirrorHandOff()
{
    gClosed = true;
    std::lock_guard<std::mutex> guard(gWaitersLock);
    for (auto& weak : gWaiters)
        if (auto w = weak.lock())
            release(*w);
    gWaiters.clear();
}

void ReopenMirrorHandOff()
{
    gClosed = false;
}
