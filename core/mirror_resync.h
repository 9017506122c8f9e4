// Recovery of a lost change stream without a restart: after the reader has
// died, attempts to reach the server again with a growing delay; an attempt
// loads a fresh snapshot on a worker thread, computes its difference from
// the mirror there, and applies it on the mirror's thread in short steps,
// so that the window stays responsive and the views update as they would on
// live messages. Then the change reader goes on from the fresh snapshot's
// position.
#pragma once

#include "core/mirror_diff.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

class QTimer;

class TMirrorResync : public QObject
{
    Q_OBJECT
public:
    enum class TState
    {
        Idle,     // the stream is live (or was never lost)
        Waiting,  // until the next attempt
        Loading,  // the fresh snapshot is loading (worker thread)
        Applying, // the difference goes into the mirror (main thread)
    };

    // The mirror must outlive this object.
    explicit TMirrorResync(THVTSOAPProxy* proxy, QObject* parent = nullptr);
    // Waits for an attempt's worker to end.
    ~TMirrorResync() override;

    // The reader has died for `reason`: the first attempt follows after the
    // first delay. Ignored while a recovery is under way.
    void Begin(const QString& reason);
    // Runs the next attempt now (a waiting recovery, or a new one when idle
    // while the reader is not running); ignored while an attempt runs.
    void RetryNow();
    // Gives up: no further attempt, a loading one's result is dropped and
    // one being applied stops where it is (for a window that closes).
    void Stop();

    // Delays between attempts: the first, doubled after every failure up to
    // the largest (1 s and 30 s unless changed).
    void SetDelays(int firstMs, int maxMs);
    // Time the main thread spends per step of applying (15 ms unless changed).
    void SetStepBudget(int ms);

    TState State() const { return fState; }
    // Why the stream was lost, then why the last attempt failed.
    QString Reason() const { return fReason; }
    int Attempts() const { return fAttempts; }
    // Until the next attempt (while waiting), in milliseconds, and the delay
    // that wait started with.
    qint64 RemainingMs() const;
    int CurrentDelayMs() const { return fNextDelayMs; }
    // Of the last successful attempt: what changed, and how long each part
    // took (milliseconds; total from the attempt's start until the mirror
    // was in sync and the reader running again).
    const TMirrorDiff& LastDiff() const { return fLastDiff; }
    // While applying: the difference going into the mirror (before its first
    // step, views still show the old state).
    const TMirrorDiff* PendingDiff() const { return fDiff.get(); }
    // While applying: messages applied, of how many.
    size_t AppliedMessages() const;
    size_t TotalMessages() const { return fDiff ? fDiff->Messages.size() : 0; }
    struct TTimes
    {
        qint64 LoadMs = 0;
        qint64 DiffMs = 0;
        qint64 ApplyMs = 0;
        qint64 TotalMs = 0;
    };
    TTimes LastTimes() const { return fTimes; }

Q_SIGNALS:
    void StateChanged();
    void AttemptFailed(const QString& error);
    // The mirror equals the server's snapshot again and the reader runs.
    void Synced();

private:
    void setState(TState state);
    void wait();
    void attempt();
    void loaded(quint64 generation, std::shared_ptr<TMirrorDiff> diff, QString error, qint64 loadMs,
                qint64 diffMs);
    void applyStep();
    void failed(const QString& error);
    void joinWorker();

    THVTSOAPProxy* fProxy;
    QTimer* fTimer;
    TState fState = TState::Idle;
    QString fReason;
    int fAttempts = 0;
    int fFirstDelayMs = 1000;
    int fMaxDelayMs = 30000;
    int fNextDelayMs = 1000;
    int fStepBudgetMs = 15;
    QElapsedTimer fAttemptClock;
    QElapsedTimer fApplyClock;
    std::thread fWorker;
    quint64 fGeneration = 0;
    std::shared_ptr<TMirrorDiff> fDiff;
    std::unique_ptr<TMirrorDiffApplier> fApplier;
    TMirrorDiff fLastDiff;
    TTimes fTimes;
    TTimes fPending;
};
