#include "script/start_script_thread.h"

#include "core/json_rpc.h"
#include "core/rpc_calls.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QPointer>

#include <exception>

namespace {

// The runs alive, made and destroyed on the main thread only.
QList<THVTStartScriptThread*>& runs()
{
    static QList<THVTStartScriptThread*> list;
    return list;
}

} // namespace

THVTStartScriptThread::THVTStartScriptThread(THVTID scriptID) : FScriptID(scriptID)
{
    runs().append(this);
    // Once per application: a run must not outlive the objects its thread
    // uses, which go away after the event loop ends.
    static QPointer<QCoreApplication> hooked;
    if (QCoreApplication* app = QCoreApplication::instance(); app && hooked != app) {
        hooked = app;
        connect(app, &QCoreApplication::aboutToQuit, app, [] { StopAll(); });
    }
    // Queued to the owner's thread once run() returned; deleteLater after it.
    connect(this, &QThread::finished, this, [this] {
        emit Finished(FPHPResult);
        deleteLater();
    });
}

THVTStartScriptThread::~THVTStartScriptThread()
{
    runs().removeAll(this);
}

bool THVTStartScriptThread::StopAll(int waitMs)
{
    for (THVTStartScriptThread* t : runs())
        t->FCancel = true;
    const QDeadlineTimer deadline(waitMs);
    bool allEnded = true;
    for (THVTStartScriptThread* t : runs())
        allEnded = t->wait(deadline) && allEnded;
    return allEnded;
}

int THVTStartScriptThread::RunningCount()
{
    int n = 0;
    for (const THVTStartScriptThread* t : runs())
        if (!t->isFinished())
            ++n;
    return n;
}

void THVTStartScriptThread::run()
{
    try {
        InitializeRPCForThread();
        SetRPCCancelFlagForThread(&FCancel);
        struct TFinalize
        {
            ~TFinalize()
            {
                SetRPCCancelFlagForThread(nullptr);
                FinalizeRPCForThread();
            }
        } finalize;
        FPHPResult = HVT_RunScriptWaitEx(int(FScriptID), nlohmann::json{{"SENDER", "Execute"}});
    } catch (const std::exception& e) {
        FPHPResult = QString::fromUtf8(e.what());
    } catch (...) {
        FPHPResult = tr("The script could not be run.");
    }
}
