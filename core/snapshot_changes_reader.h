// The change-stream reader: a worker thread with its own JSON-RPC client that
// polls HVT_GetSnapshotChanges and hands the messages to the mirror's thread.
#pragma once

#include "core/hvt_soap_proxy.h"
#include "core/reader_clock.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// Converts the JSON text of an array of change records into messages, in
// order. Data elements: JSON true/false -> bool, a floating-point number ->
// double, an integer -> int (32-bit; an integer outside that range is kept as
// qint64 rather than cut), a string -> QString. Raises
// "Invalid data type for snapshot changes" for a null, object or array data
// element and "Invalid snapshot changes record" for a record of the wrong
// shape. *lastTimeStamp (when given) receives the last record's "TimeStamp"
// and is left alone for an empty array. Uses one long-lived parser per
// thread.
std::vector<THVTMessage> ParseChangeRecords(const char* data, size_t len, quint32* lastTimeStamp);

class TSnapshotChangesReader
{
public:
    // A null clock means the steady clock.
    TSnapshotChangesReader(THVTSOAPProxy* proxy, THandOff handOff, int pollIntervalMs,
                           std::function<void(const QString&)> notice,
                           std::shared_ptr<TReaderClock> clock = nullptr);
    // Asks the thread to end and joins it without serving hand-offs; owners
    // call WaitFor first (THVTSOAPProxy::StopChangesReader does).
    ~TSnapshotChangesReader();
    TSnapshotChangesReader(const TSnapshotChangesReader&) = delete;
    TSnapshotChangesReader& operator=(const TSnapshotChangesReader&) = delete;

    // Slices of a poll's records (see THVTSOAPProxy::SetHandOffSlices); set
    // before Start.
    void SetSlices(int budgetMs, int maxMessages);
    void Start();
    // Asks the loop to end; a poll in progress (and its hand-offs) completes.
    void Terminate();
    bool Terminated() const { return fTerminated.load(); }
    bool Finished() const { return fFinished.load(); }
    // True while the mirror thread runs work handed over by this reader (a
    // callback inside that work must not wait for the reader to end).
    bool InHandOff() const { return fInHandOff.load(); }
    // Records of the current poll not applied yet; the last poll's time.
    size_t Pending() const { return fPending.load(); }
    qint64 LastPollMicroseconds() const { return fLastPollUs.load(); }
    // Waits until the thread has ended. On the application's thread it keeps
    // processing events meanwhile, so a pending hand-off is served.
    void WaitFor();

private:
    void execute();
    // Runs work on the mirror thread; false when the hand-off dropped it
    // (the application is shutting down).
    bool runOnMirrorThread(const std::function<void()>& work);
    // Applies one poll's messages, in order, slice by slice.
    void handOver(const std::vector<THVTMessage>& messages);

    THVTSOAPProxy* fProxy;
    THandOff fHandOff;
    int fPollInterval;
    std::chrono::milliseconds fSliceBudget{20};
    size_t fSliceMessages = 0;
    double fPerTick = 0; // messages per clock tick in the last slice (0: none yet)
    std::function<void(const QString&)> fNotice;
    std::shared_ptr<TReaderClock> fClock;
    std::thread fThread;
    std::atomic<bool> fTerminated{false};
    std::atomic<bool> fFinished{false};
    std::atomic<bool> fInHandOff{false};
    std::atomic<size_t> fPending{0};
    std::atomic<qint64> fLastPollUs{-1};
    std::mutex fMutex;
    std::condition_variable fWake;
};
