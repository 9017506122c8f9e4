// Runs PHP scripts with php-cli for HVT_RunScriptTextWait and
// HVT_RunScriptWaitEx. The script text travels in a file or on the standard
// input, never on a command line; a prelude gives scripts functions that
// call back into the demo server with a token valid for that run only.
#pragma once

#include "demoserver/demo_objects.h"

#include <atomic>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace demo {

class DemoServer;

struct ScriptRunResult
{
    std::string output;
    int exitCode = 0;
    bool timedOut = false;
    int64_t durationMs = 0;
};

struct ScriptThreadInfo
{
    int threadID = 0;
    int64_t startTime = 0;
    int scriptID = 0;
    std::string filePath;
    std::string sender;
    int64_t executeCount = 0;
};

class ScriptEngine
{
public:
    explicit ScriptEngine(DemoServer& server);
    ~ScriptEngine();

    // True when php-cli can be started.
    bool available() const;
    static std::string notInstalledMessage();

    // Runs script text (stdin) or a script object's file; `variables` become
    // $_HVT in the script. Blocks until the script ends or times out. Call
    // without holding the store's lock.
    std::string runText(const std::string& text, const json& variables, int depth);
    std::string runScript(THVTID scriptID, const json& variables, int depth);

    // Starts a script object in the background (HVT_RunScript); the run is
    // waited for when the engine goes.
    void runScriptAsync(THVTID scriptID, const json& variables, int depth);

    // php -l on content; true when it parses (or when php is missing).
    bool lint(const std::string& path);

    // Script threads for HVT_GetScriptThreads.
    std::vector<ScriptThreadInfo> threads() const;

    // The per-run token check for the callback endpoint; returns the
    // script depth of the run, or -1 when the token is not valid.
    int depthForToken(const std::string& token) const;

    void setCallbackUrl(const std::string& url);
    std::string prelude() const;

private:
    ScriptRunResult runPhp(const std::vector<std::string>& args, const std::string& stdinText,
                           const json& variables, int depth);
    void preparePrivateDir(); // m_mutex held
    int acquireThread(THVTID scriptID, const std::string& filePath, const std::string& sender);
    void releaseThread(int threadID);

    DemoServer& m_server;
    std::string m_privateDir;
    std::string m_preludePath;
    std::string m_callbackUrl;
    mutable std::mutex m_mutex;
    std::map<std::string, int> m_tokens;
    std::vector<ScriptThreadInfo> m_threads;
    mutable int m_available = -1;
    std::list<std::thread> m_async;
    std::list<std::thread::id> m_finished;
};

} // namespace demo
