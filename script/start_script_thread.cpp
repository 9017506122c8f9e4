#include "script/start_script_thread.h"

#include "core/json_rpc.h"
#include "core/rpc_calls.h"

#include <exception>

THVTStartScriptThread::THVTStartScriptThread(THVTID scriptID) : FScriptID(scriptID)
{
    // Queued to the owner's thread once run() returned; deleteLater after it.
    connect(this, &QThread::finished, this, [this] {
        emit Finished(FPHPResult);
        deleteLater();
    });
}

void THVTStartScriptThread::run()
{
    try {
        InitializeRPCForThread();
        struct TFinalize
        {
            ~TFinalize() { FinalizeRPCForThread(); }
        } finalize;
        FPHPResult = HVT_RunScriptWaitEx(int(FScriptID), nlohmann::json{{"SENDER", "Execute"}});
    } catch (const std::exception& e) {
        FPHPResult = QString::fromUtf8(e.what());
    } catch (...) {
        FPHPResult = tr("The script could not be run.");
    }
}
