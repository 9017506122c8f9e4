/*
 * Runs a recovery as a small state machine on the main thread. Begin arms a single-shot timer, and
 * its timeout or RetryNow calls attempt. attempt hands snapshot loading and diffing to one worker
 * thread, which posts its result back to loaded through the event loop. loaded builds an applier
 * over the mirror, and applyStep runs it in budgeted slices until it finishes, restarts the change
 * reader and emits Synced. Any error goes through failed, which doubles the delay and waits again.
 * fGeneration tags each attempt so that results arriving after Stop or after a newer attempt are
 * dropped.
 */
#include "core/mirror_resync.h"

#include "core/huge_pages.h"
#include "core/json_rpc.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <chrono>

TMirrorResync::TMirrorResync(THVTSOAPProxy* proxy, QObject* parent)
    : QObject(parent), fProxy(proxy), fTimer(new QTimer(this))
{
    fTimer->setSingleShot(true);
    fTimer->setTimerType(Qt::PreciseTimer); // the countdown shown counts whole seconds
    connect(fTimer, &QTimer::timeout, this, [this] { attempt(); });
}

TMirrorResync::~TMirrorResync()
{
    // The worker's lambda captures this and the mirror pointer, so it must end before the object
    // goes.
    joinWorker();
}

void TMirrorResync::joinWorker()
{
    if (fWorker.joinable())
        fWorker.join();
}

void TMirrorResync::SetDelays(int firstMs, int maxMs)
{
    // The values are clamped, so SetDelays(0, 500) gives 1 and 500, and SetDelays(2000, 500) gives
    // 2000 and 2000.
    fFirstDelayMs = std::max(1, firstMs);
    fMaxDelayMs = std::max(fFirstDelayMs, maxMs);
    // A running wait keeps its current backoff; otherwise the next wait starts from the new first
    // delay.
    if (fState != TState::Waiting)
        fNextDelayMs = fFirstDelayMs;
}

void TMirrorResync::SetStepBudget(int ms)
{
    fStepBudgetMs = std::max(1, ms);
}

qint64 TMirrorResync::RemainingMs() const
{
    // QTimer::remainingTime is -1 for an inactive timer, so this clamps to 0.
    return fState == TState::Waiting ? std::max(0, fTimer->remainingTime()) : 0;
}

size_t TMirrorResync::AppliedMessages() const
{
    return fApplier ? fApplier->Applied() : 0;
}

void TMirrorResync::setState(TState state)
{
    if (fState == state)
        return;
    fState = state;
    Q_EMIT StateChanged();
}

void TMirrorResync::Begin(const QString& reason)
{
    if (fState != TState::Idle)
        return;
    fReason = reason;
    fAttempts = 0;
    fNextDelayMs = fFirstDelayMs;
    wait();
}

void TMirrorResync::wait()
{
    fTimer->start(fNextDelayMs);
    // A new wait after a failed attempt is a change too (the remaining time
    // starts over).
    if (fState == TState::Waiting)
        Q_EMIT StateChanged();
    else
        setState(TState::Waiting);
}

void TMirrorResync::RetryNow()
{
    // From Idle it starts only when the reader is not running, so a live stream is never reloaded
    // by this.
    if (fState == TState::Waiting || (fState == TState::Idle && !fProxy->ChangesReaderRunning()))
        attempt();
}

void TMirrorResync::Stop()
{
    fTimer->stop();
    ++fGeneration; // a loading attempt's result is dropped
    // A queued applyStep then finds Idle and no applier and returns, so the mirror keeps whatever
    // was already applied.
    fApplier.reset();
    fDiff.reset();
    setState(TState::Idle);
}

void TMirrorResync::attempt()
{
    fTimer->stop();
    // Both the timer and RetryNow lead here; a running attempt is never started twice.
    if (fState == TState::Loading || fState == TState::Applying)
        return;
    // The previous worker may still be freeing its copy or finalizing RPC after posting. Assigning
    // to a joinable std::thread would call std::terminate.
    joinWorker();
    ++fAttempts;
    fAttemptClock.start();
    setState(TState::Loading);
    const quint64 generation = ++fGeneration;
    // The worker reads the mirror to compare it with the fresh snapshot.
    // Nothing writes the mirror meanwhile: its reader has ended, and the
    // main thread changes it only through this object's steps, which start
    // after the worker is done.
    THVTSOAPProxy* proxy = fProxy;
    fWorker = std::thread([this, proxy, generation] {
        hvt::PrepareBulkAllocationThread();
        std::shared_ptr<TMirrorDiff> diff;
        std::unique_ptr<THVTSOAPProxy> fresh;
        QString error;
        qint64 loadMs = 0, diffMs = 0;
        try {
            InitializeRPCForThread();
            QElapsedTimer clock;
            clock.start();
            fresh = std::make_unique<THVTSOAPProxy>();
            fresh->LoadSnapshot();
            loadMs = clock.restart();
            diff = std::make_shared<TMirrorDiff>(ComputeMirrorDiff(*proxy, *fresh));
            diffMs = clock.elapsed();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
            // A null diff is what loaded reads as failure.
            diff.reset();
        } catch (...) {
            error = tr("Unknown error");
            diff.reset();
        }
        // The result is queued so that loaded runs on this object's thread, never on the worker.
        QMetaObject::invokeMethod(
            this,
            [this, generation, diff, error, loadMs, diffMs] {
                loaded(generation, diff, error, loadMs, diffMs);
            },
            Qt::QueuedConnection);
        // The fresh copy is freed while the main thread already applies.
        fresh.reset();
        try {
            // An exception escaping the thread function would terminate the program.
            FinalizeRPCForThread();
        } catch (...) {
        }
    });
}

void TMirrorResync::loaded(quint64 generation, std::shared_ptr<TMirrorDiff> diff, QString error,
                           qint64 loadMs, qint64 diffMs)
{
    // Stop or a newer attempt has bumped fGeneration, so this result belongs to no one.
    if (generation != fGeneration || fState != TState::Loading)
        return;
    if (!diff) {
        failed(error);
        return;
    }
    // ApplyMs and TotalMs are filled only when applying completes.
    fPending = TTimes{loadMs, diffMs, 0, 0};
    fDiff = std::move(diff);
    fApplier = std::make_unique<TMirrorDiffApplier>(*fProxy, *fDiff);
    fApplyClock.start();
    setState(TState::Applying);
    // The first step is deferred, so StateChanged listeners see Applying and PendingDiff before
    // anything changes.
    QTimer::singleShot(0, this, [this] { applyStep(); });
}

void TMirrorResync::applyStep()
{
    if (fState != TState::Applying || !fApplier)
        return;
    bool done = false;
    QString error;
    try {
        // Step returns true once every message has been applied within its budget.
        done = fApplier->Step(std::chrono::milliseconds(fStepBudgetMs));
        if (done)
            fProxy->RestartChangesReader(fDiff->Position);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!error.isEmpty()) {
        // The mirror holds what was applied; the next attempt compares
        // from there.
        fApplier.reset();
        fDiff.reset();
        failed(error);
        return;
    }
    if (!done) {
        // Back to the event loop between steps: paints, input, timers.
        QTimer::singleShot(0, this, [this] { applyStep(); });
        return;
    }
    fPending.ApplyMs = fApplyClock.elapsed();
    fPending.TotalMs = fAttemptClock.elapsed();
    fTimes = fPending;
    fLastDiff = std::move(*fDiff);
    fDiff.reset();
    fApplier.reset();
    // Success resets the backoff for the next loss.
    fNextDelayMs = fFirstDelayMs;
    setState(TState::Idle);
    Q_EMIT Synced();
}

void TMirrorResync::failed(const QString& error)
{
    fReason = error;
    // For example, with the default delays the sequence is 1000, 2000, 4000, 8000, 16000, and then
    // 30000, because 32000 is capped.
    fNextDelayMs = std::min(fNextDelayMs * 2, fMaxDelayMs);
    Q_EMIT AttemptFailed(error);
    wait();
}
