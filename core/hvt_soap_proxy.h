// The mirror of the server's object tree: seven record lists with constant-time
// index arrays, the profile list, the snapshot load and the application of
// change-stream messages. Read and written on the main thread only.
#pragma once

#include "core/hvt_records.h"
#include "core/mirror_listener.h"

#include <QHash>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TSnapshotChangesReader;

using TSnapshotChangesEvent = std::function<void(const THVTMessage&)>;
using TNotifyEvent = std::function<void(class THVTSOAPProxy* sender)>;

// Runs `work` on the mirror's (main) thread and returns only after it ran.
using THandOff = std::function<void(const std::function<void()>& work)>;

class THVTSOAPProxy
{
public:
    THVTSOAPProxy();
    ~THVTSOAPProxy();
    THVTSOAPProxy(const THVTSOAPProxy&) = delete;
    THVTSOAPProxy& operator=(const THVTSOAPProxy&) = delete;

    // Loads the snapshot and starts the change reader. Raises on failure.
    // The load is strict: an entry with a missing key, a value of another
    // JSON kind, a number out of range (enumerations included), a repeated
    // identifier or a repeated profile name fails it; only the variant values
    // ("triggerValue", a rule's "value") take any kind, other kinds leaving
    // them empty. An object whose parent is not in the snapshot stays in the
    // mirror but is nobody's child; an object is never its own child; a
    // snapshot without the root gets an empty root category. A new attempt
    // after a failed one starts from an empty mirror.
    void LoadAll();
    // LoadAll without starting the reader. May run on a worker thread with
    // its own client (InitializeRPCForThread) while nothing else uses the
    // mirror; the mirror's thread starts the reader once it has taken over.
    void LoadSnapshot();
    // Loads a snapshot document given as text, without any server call and
    // without starting the reader (tests, benchmarks, tools).
    void LoadSnapshotText(const char* data, size_t length);
    // Empties a mirror loaded by LoadSnapshotText so that it can be loaded
    // again (fuzzing and benchmarks reuse one mirror). Raises while a change
    // reader exists.
    void UnloadSnapshot();

    void StartChangesReader();
    void StopChangesReader();
    bool ChangesReaderRunning() const;

    // Re-sync after a lost stream (core/mirror_diff.h, core/mirror_resync.h).
    // Fields that no message carries, written as a fresh snapshot has them
    // and reported to the listeners as a change of the record.
    void SetVariableLocked(THVTID id, bool locked);
    void SetProfileReadOnly(const QString& name, bool readOnly);
    // Frees a reader that has ended and starts a new one at `position`, the
    // stream position of the snapshot the mirror has been brought to.
    void RestartChangesReader(quint32 position);
    // The stream's health: records of the current poll not applied yet, and
    // how long the last poll took (-1 before the first).
    size_t PendingRecords() const;
    qint64 LastPollMicroseconds() const;

    // Applies one message, tells the change listeners what changed, then
    // forwards the raw message to OnSnapshotChanges.
    void MessageSink(const THVTMessage& msg);

    // Typed change events (see IMirrorListener). A listener is called in the
    // order of registration and must be removed before it or the mirror goes;
    // adding or removing listeners from inside a call is allowed (a listener
    // added then hears from the next message on).
    void AddChangeListener(IMirrorListener* listener);
    void RemoveChangeListener(IMirrorListener* listener);
    // Brackets a run of MessageSink calls that arrive together (the reader
    // does this per slice): listeners hear batchBegun and batchEnded. Pairs
    // may nest; only the outermost pair is reported.
    void BeginMessageBatch();
    void EndMessageBatch();
    bool InMessageBatch() const { return fBatchDepth > 0; }

    // How the reader hands messages to the main thread. The default uses a
    // blocking queued invocation on the QCoreApplication when one exists and
    // calls directly otherwise.
    void SetHandOff(THandOff handOff);
    // Minimum milliseconds between poll starts (500 by default).
    void SetPollInterval(int ms);
    // How the records of one poll reach the main thread: in slices that take
    // about budgetMs there, the listeners' work at the end of a slice
    // included (at least one message each), and, with maxMessages > 0, hold
    // at most that many messages. Between slices the main thread returns to
    // its event loop, so a burst of records never freezes the window; the
    // reader still waits until the whole poll is applied. Defaults: 20 ms,
    // no count limit. Takes effect at the next reader start.
    void SetHandOffSlices(int budgetMs, int maxMessages = 0);
    // The clock the reader spaces its polls by (the steady clock when null);
    // takes effect at the next reader start.
    void SetReaderClock(std::shared_ptr<class TReaderClock> clock);
    // Shows the "interrupted" information; default writes it to stderr. The
    // GUI replaces it with a message box.
    void SetInterruptedNotice(std::function<void(const QString& text)> notice);
    QString LastReaderError() const;

    // Lookups (nullptr when absent).
    THVTObject* GetObject(THVTID id) const;
    THVTInstance* GetInstance(THVTID id) const;
    THVTVariable* GetVariable(THVTID id) const;
    THVTScript* GetScript(THVTID id) const;
    THVTEvent* GetEvent(THVTID id) const;
    THVTMedia* GetMedia(THVTID id) const;
    THVTLink* GetLink(THVTID id) const;

    THVTIDs GetObjectList() const;
    TInstanceIDs GetInstanceList() const;
    TVariableIDs GetVariableList() const;
    TScriptIDs GetScriptList() const;
    TEventIDs GetEventList() const;
    TMediaIDs GetMediaList() const;
    TLinkIDs GetLinkList() const;

    // A parent cycle ends after 65,536 steps; an event described through its
    // trigger variable nests such descriptions at most four deep.
    QString GetLocation(THVTID id) const;
    THVTVarProfile* GetVariableProfile(const QString& name) const;
    QStringList GetVariableProfiles() const;
    QString GetValueFormatted(THVTID id) const;
    TInstanceIDs GetInstanceListByModuleID(const QString& moduleID) const;

    QString KernelDir() const { return fKernelDir; }
    // Bytes of the loaded snapshot document (statistics for tools).
    size_t SnapshotSize() const { return fSnapshotSize; }
    bool ObjectsLoaded() const { return fObjectsLoaded; }
    quint32 SnapshotTimestamp() const { return fSnapshotTimestamp.load(); }

    TSnapshotChangesEvent OnSnapshotChanges;
    TNotifyEvent OnSnapshotChangesDied;

    // Storage (public for read access; only the mirror changes it).
    std::vector<std::unique_ptr<THVTObject>> ObjectList;
    std::vector<std::unique_ptr<THVTInstance>> InstanceList;
    std::vector<std::unique_ptr<THVTVariable>> VariableList;
    std::vector<std::unique_ptr<THVTScript>> ScriptList;
    std::vector<std::unique_ptr<THVTEvent>> EventList;
    std::vector<std::unique_ptr<THVTMedia>> MediaList;
    std::vector<std::unique_ptr<THVTLink>> LinkList;
    std::array<quint16, 65536> Objects, Instances, Variables, Scripts, Events, Medias, Links;
    std::vector<std::pair<QString, std::unique_ptr<THVTVarProfile>>> Profiles;

private:
    friend class TSnapshotChangesReader;
    friend class TSnapshotLoader;
    // What one applied message changed; filled while applying, reported after.
    struct TAppliedChange
    {
        enum Kind : quint8
        {
            None,
            Added,
            Removed,
            Moved,
            Changed,
            ProfileAdded,
            ProfileChanged,
            ProfileRemoved
        };
        Kind kind = None;
        THVTID id = 0;
        THVTID parent = 0; // Removed: the parent it had
        TMirrorFields fields;
        TMirrorMove move;
        int profileIndex = -1;
    };
    void applyMessage(const THVTMessage& msg, TAppliedChange& change);
    TMirrorFields applyEventMessage(THVTEvent& e, int message, const QVariantList& d);
    void notifyListeners(const TAppliedChange& change, const THVTMessage& msg);
    QString location(THVTID id, int depth) const;
    void clearMirror();
    void rebuildProfileIndex();
    void readerDied(const QString& message);

    QHash<QString, int> fProfileIndex;
    QString fKernelDir;
    size_t fSnapshotSize = 0;
    std::atomic<bool> fObjectsLoaded{false}; // read by the reader thread
    QString fLastReaderError;
    std::atomic<quint32> fSnapshotTimestamp{0};
    std::unique_ptr<TSnapshotChangesReader> fReader;
    // A reader stopped from inside its own hand-off (a callback of a message
    // or of its failure): it ends once the hand-off returns and is joined at
    // the next start, stop or destruction.
    std::unique_ptr<TSnapshotChangesReader> fRetiredReader;
    void reapRetiredReader();
    std::vector<IMirrorListener*> fListeners;
    int fNotifying = 0;             // depth of listener calls in progress
    bool fListenersRemoved = false; // entries were nulled during a call
    // The last OM_CHILDREMOVED: the server unlists an object from its old
    // parent just before it changes the parent, and the move event still
    // reports where the object stood.
    struct
    {
        THVTID child = HVT_NOID;
        THVTID parent = HVT_NOID;
        int index = -1;
    } fLastUnlisted;
    THandOff fHandOff;
    int fPollInterval = 500;
    int fSliceBudgetMs = 20;
    int fSliceMessages = 0;
    int fBatchDepth = 0;
    void notifyBatch(bool begins);
    std::shared_ptr<class TReaderClock> fReaderClock;
    std::function<void(const QString&)> fInterruptedNotice;
};

// Type names used by dialogs and tools.
QString VarTypeName(THVTVarType t);       // "Boolean", "Integer", ...
int VarTypeFromName(const QString& name); // -1 for an unknown name
QString ObjectTypeName(THVTObjectType t); // "Category", "Instance", ...

// Shared text functions.
QString GetMessageName(int messageID);
QString FormatAssociationText(const QString& templ, double value); // throws on a bad template
bool MatchesWildcard(const QString& text, const QString& pattern); // throws on > 255 chars
QString DateTimeText(qint64 unixTime);
QString DateText(qint64 unixTime);
QString TimeText(qint64 unixTime);
