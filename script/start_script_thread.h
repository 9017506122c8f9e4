// One run of a script on the server, on a thread of its own with its own
// connection, so that the editor stays usable (and closable) while the
// script runs. The thread frees itself when it ends; whoever wants the
// result connects to Finished with a context object, so a closed editor is
// simply not told. Runs still going when the program quits are cancelled
// and joined before the program's globals go away.
#pragma once

#include "core/hvt_types.h"

#include <QString>
#include <QThread>

#include <atomic>

class THVTStartScriptThread : public QThread
{
    Q_OBJECT
public:
    explicit THVTStartScriptThread(THVTID scriptID);
    ~THVTStartScriptThread() override;

    THVTID ScriptID() const { return FScriptID; }

    // Asks every run still going to end (its call to the server is dropped)
    // and waits for them, up to waitMs in all. True when none is left
    // running. Called when the application is about to quit.
    static bool StopAll(int waitMs = 5000);
    // Runs started and not yet ended.
    static int RunningCount();

signals:
    // On the thread that made the object: the script's output, or the
    // error's message when the run failed.
    void Finished(const QString& result);

protected:
    void run() override;

private:
    THVTID FScriptID;
    QString FPHPResult;
    std::atomic<bool> FCancel{false};
};
