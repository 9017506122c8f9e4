// One run of a script on the server, on a thread of its own with its own
// connection, so that the editor stays usable (and closable) while the
// script runs. The thread frees itself when it ends; whoever wants the
// result connects to Finished with a context object, so a closed editor is
// simply not told.
#pragma once

#include "core/hvt_types.h"

#include <QString>
#include <QThread>

class THVTStartScriptThread : public QThread
{
    Q_OBJECT
public:
    explicit THVTStartScriptThread(THVTID scriptID);

    THVTID ScriptID() const { return FScriptID; }

signals:
    // On the thread that made the object: the script's output, or the
    // error's message when the run failed.
    void Finished(const QString& result);

protected:
    void run() override;

private:
    THVTID FScriptID;
    QString FPHPResult;
};
