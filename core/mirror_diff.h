// The difference between the mirror and a fresh load of the server's
// snapshot, written as the change-stream messages that turn the one into the
// other. Applied through the mirror's own MessageSink, it updates the mirror
// and every view exactly as the live stream would have, had it not been
// lost: views keep their state and hear only what changed.
#pragma once

#include "core/hvt_soap_proxy.h"

#include <chrono>
#include <vector>

struct TMirrorDiff
{
    // In the order they must be applied.
    std::vector<THVTMessage> Messages;
    // Fields that no message carries; written after the messages.
    struct TVariableLock
    {
        THVTID id;
        bool locked;
    };
    struct TProfileReadOnly
    {
        QString name;
        bool readOnly;
    };
    std::vector<TVariableLock> VariableLocks;
    std::vector<TProfileReadOnly> ProfileReadOnly;

    // What changed, by object id (sorted): objects that are new, objects
    // that are gone, and objects that stayed but changed (fields, place or
    // children). An id whose object was deleted and its number given to a
    // new object of another kind is both gone and new.
    std::vector<THVTID> Added;
    std::vector<THVTID> Removed;
    std::vector<THVTID> Changed;
    int ProfilesChanged = 0; // added, changed or removed profiles
    // The fresh snapshot's stream position: the reader goes on from there.
    quint32 Position = 0;

    bool IsEmpty() const { return Messages.empty() && VariableLocks.empty() && ProfileReadOnly.empty(); }
};

// Compares `current` with `fresh` (both loaded; neither is changed).
TMirrorDiff ComputeMirrorDiff(const THVTSOAPProxy& current, const THVTSOAPProxy& fresh);

// Applies a diff in steps, so that the main thread can return to its event
// loop between them. Each step is one run of messages for the listeners
// (BeginMessageBatch/EndMessageBatch).
class TMirrorDiffApplier
{
public:
    TMirrorDiffApplier(THVTSOAPProxy& proxy, const TMirrorDiff& diff) : fProxy(proxy), fDiff(diff) {}

    // Applies messages until the budget is spent (at least one); true when
    // the whole diff, the unmessaged fields included, has been applied.
    bool Step(std::chrono::milliseconds budget);
    bool Done() const { return fDone; }
    size_t Applied() const { return fNext; }

private:
    THVTSOAPProxy& fProxy;
    const TMirrorDiff& fDiff;
    size_t fNext = 0;
    bool fDone = false;
};

// Applies the whole diff at once (tools, tests).
void ApplyMirrorDiff(THVTSOAPProxy& proxy, const TMirrorDiff& diff);
