// Typed change events of the mirror: after a message has been applied, the
// mirror tells its listeners what changed in a form that a view can map
// straight onto its own structure (rows inserted, removed, moved, cells
// changed) without decoding message ids. Listeners that are defined on the
// raw messages (message log, debug output) keep using OnSnapshotChanges.
#pragma once

#include "core/hvt_types.h"

#include <QString>

// One field of the mirror that a message can change. An object's own fields
// first, then those of its kind record.
enum class TMirrorField : quint64
{
    // THVTObject
    Name = 1ull << 0,
    Info = 1ull << 1,
    Type = 1ull << 2,
    Summary = 1ull << 3,
    Position = 1ull << 4,
    ReadOnly = 1ull << 5,
    Hidden = 1ull << 6,
    Icon = 1ull << 7,
    Ident = 1ull << 8,
    Disabled = 1ull << 9,
    Children = 1ull << 10, // ChildrenIDs (an object was listed or unlisted below it)
                           // The kind record was created (IM_, VM_, SM_, EM_, MM_ or LM_CREATE):
                           // every field of it is new.
    Record = 1ull << 11,
    // THVTInstance
    Status = 1ull << 12,
    Connection = 1ull << 13,
    // THVTVariable
    Value = 1ull << 14,   // the value itself (and VariableChanged)
    Updated = 1ull << 15, // VariableUpdated
    Profile = 1ull << 16, // VariableProfile, VariableCustomProfile
    Action = 1ull << 17,  // VariableAction, VariableCustomAction
                          // THVTScript
    ScriptFile = 1ull << 18,
    Broken = 1ull << 19,
    Executed = 1ull << 20, // LastExecute
                           // THVTEvent
    EventRun = 1ull << 21, // LastRun, NextRun
    EventActive = 1ull << 22,
    EventLimit = 1ull << 23,
    EventScript = 1ull << 24,
    Trigger = 1ull << 25, // TriggerType, TriggerVariableID
    TriggerValue = 1ull << 26,
    TriggerExecution = 1ull << 27,
    Cyclic = 1ull << 28,     // the cyclic types and values, dates and times
    Schedule = 1ull << 29,   // schedule actions, groups and points
    Conditions = 1ull << 30, // conditions and their rules
                             // THVTMedia
    MediaFile = 1ull << 31,
    Available = 1ull << 32,
    MediaContent = 1ull << 33, // MediaCRC, MediaSize, LastUpdate
                               // THVTLink
    Target = 1ull << 34,
};

// A set of fields; a plain 64-bit mask, cheap to pass by value.
class TMirrorFields
{
public:
    constexpr TMirrorFields() = default;
    constexpr TMirrorFields(TMirrorField f) : fBits(quint64(f)) {}

    constexpr bool has(TMirrorField f) const { return (fBits & quint64(f)) != 0; }
    constexpr bool hasAny(TMirrorFields other) const { return (fBits & other.fBits) != 0; }
    constexpr bool isEmpty() const { return fBits == 0; }
    constexpr quint64 bits() const { return fBits; }

    constexpr TMirrorFields operator|(TMirrorFields other) const { return fromBits(fBits | other.fBits); }
    constexpr TMirrorFields& operator|=(TMirrorFields other)
    {
        fBits |= other.fBits;
        return *this;
    }
    constexpr bool operator==(const TMirrorFields&) const = default;

private:
    static constexpr TMirrorFields fromBits(quint64 bits)
    {
        TMirrorFields f;
        f.fBits = bits;
        return f;
    }
    quint64 fBits = 0;
};

constexpr TMirrorFields operator|(TMirrorField a, TMirrorField b)
{
    return TMirrorFields(a) | TMirrorFields(b);
}

// An object's ParentID changed. The indexes are positions in the parents'
// ChildrenIDs lists, which the server keeps with messages of their own
// (unlisted from the old parent before the parent changes, listed with the new
// one after it): oldIndex is where the object stood in the old parent's list,
// also when it was unlisted just before; newIndex is its place in the new
// parent's list, -1 while it is not listed there (yet).
struct TMirrorMove
{
    THVTID id = 0;
    THVTID oldParent = 0;
    THVTID newParent = 0;
    int oldIndex = -1;
    int newIndex = -1;
};

// Receives the typed events. Every call comes on the mirror's (main) thread
// after the mirror has applied the message and before OnSnapshotChanges sees
// the raw message; one message gives at most one call. A message that changed
// nothing (an unknown object, data that does not fit) gives none. Listeners
// must not throw: an exception is discarded so that the other listeners and
// the raw forwarding still run.
class IMirrorListener
{
public:
    virtual ~IMirrorListener() = default;

    // OM_REGISTER: the object record exists (parent 0, no kind record yet).
    virtual void objectAdded(THVTID id) { (void)id; }
    // OM_UNREGISTER: the object and its kind record are gone; `parent` is the
    // ParentID it had.
    virtual void objectRemoved(THVTID id, THVTID parent)
    {
        (void)id;
        (void)parent;
    }
    // OM_CHANGEPARENT.
    virtual void parentChanged(const TMirrorMove& move) { (void)move; }
    // Any other change of an object or of its kind record.
    virtual void objectChanged(THVTID id, TMirrorFields fields)
    {
        (void)id;
        (void)fields;
    }
    // Profiles: `index` is the place in THVTSOAPProxy::Profiles (for a removed
    // profile, the place it had). PM_CREATE for a name that exists replaces
    // that profile and is reported as changed.
    virtual void profileAdded(const QString& name, int index)
    {
        (void)name;
        (void)index;
    }
    virtual void profileChanged(const QString& name, int index)
    {
        (void)name;
        (void)index;
    }
    virtual void profileRemoved(const QString& name, int index)
    {
        (void)name;
        (void)index;
    }
    // A run of messages handed over together begins / has ended (the change
    // reader hands a large poll over in slices, returning to the event loop
    // between them). Every message in between still gives its own calls
    // above; a listener may gather what it shows on screen and show it once
    // at the end. Runs do not nest; a listener added or removed inside a run
    // hears only one of the two calls.
    virtual void batchBegun() {}
    virtual void batchEnded() {}
};
