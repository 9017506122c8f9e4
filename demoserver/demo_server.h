// The demo server without its HTTP front end: configuration, module
// catalogue, content files, store, method table and background work. Tests
// use it in-process; main.cpp puts the HTTP front end around it.
#pragma once

#include "demoserver/content_files.h"
#include "demoserver/demo_store.h"
#include "demoserver/module_catalogue.h"
#include "demoserver/rpc_dispatcher.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <string>
#include <thread>

namespace demo {

class Journal;
class ScriptEngine;
class StateFile;

struct ServerConfig
{
    std::string listen = "127.0.0.1";
    int port = 3777;
    bool tls = false;
    std::string certFile;
    std::string keyFile;
    std::string user;
    std::string password; // from the environment, never from the command line
    std::string dataDir;  // empty = in memory
    bool demo = false;
    int objects = 0;
    bool simulate = false;
    std::string recordFile;
    int failStatus = 0;
    std::string kernelVersion = "6.3";
    std::string ssdpName;
    uint64_t seed = 0;
    bool seedGiven = false;
    size_t bufferSize = 100000;
    std::string consoleFile; // program file offered as the console update
    std::string phpBinary = "php";
    int scriptTimeoutSeconds = 30;
    // Methods reserved for tests and benchmarks (DEMO_EmitBurst); off by default.
    bool testMethods = false;
    // Script and media content in memory, no data folder (fuzzing); with
    // dataDir empty.
    bool contentInMemory = false;
};

// A module function's body: the instance id (already checked) and the parameters.
using ModuleHandler = std::function<json(THVTID, const json&)>;

class DemoServer
{
public:
    explicit DemoServer(ServerConfig config);
    ~DemoServer();
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    const ServerConfig& config() const { return m_config; }
    ModuleCatalogue& modules() { return m_modules; }
    ContentFiles& files() { return *m_files; }
    DemoStore& store() { return *m_store; }
    RpcDispatcher& dispatcher() { return *m_dispatcher; }
    ScriptEngine& scripts() { return *m_scripts; }

    // Calls a method as a client would (tests, scripts); throws RpcError.
    json call(const std::string& method, json params = json::array());

    // Starts background work (simulation, saving). Stops in the destructor.
    void start();
    void stop();
    // Writes the state file now when anything changed (no-op without --data),
    // folding the journal into it.
    void saveNow();

    // Address scripts use to call back into this server (set by the front end).
    void setScriptCallbackUrl(const std::string& url);

    // The server's options (HVT_GetOption/HVT_SetOption).
    int64_t option(const std::string& name) const;
    void setOption(const std::string& name, int64_t value);

    int64_t startTime() const { return m_startTime; }
    int securityMode() const { return m_securityMode; }

private:
    friend class StateFile;
    void registerMethods();
    void registerKernelMethods();
    void registerObjectMethods();
    void registerEventMethods();
    void registerProfileMethods();
    void registerInstanceMethods();
    void registerScriptMethods();
    void registerModuleFunctions();
    void registerArchiveFunctions(std::map<std::string, ModuleHandler>& handlers);
    void registerTestMethods();
    void backgroundLoop();
    void simulateStep(int64_t tick);
    void debugTraffic(THVTID instance, const std::string& label, const std::string& bytes, bool hex);
    void createCoreInstances();
    void addBuiltinProfiles();
    void buildDemoHome();
    void buildSyntheticTree(int objects);
    // Hands what the last call changed to the journal (store lock held);
    // returns the ticket to wait for, 0 when there is nothing to wait for.
    uint64_t journalChanges();
    // Writes the whole state and starts a new journal generation.
    void fold(bool force);
    // Applies the journal files the state file does not hold; returns
    // whether any journal file was there.
    bool replayJournal();

    ServerConfig m_config;
    ModuleCatalogue m_modules;
    std::unique_ptr<ContentFiles> m_files;
    std::unique_ptr<DemoStore> m_store;
    std::unique_ptr<RpcDispatcher> m_dispatcher;
    std::unique_ptr<ScriptEngine> m_scripts;
    std::unique_ptr<StateFile> m_stateFile;
    std::unique_ptr<Journal> m_journal;

    std::map<std::string, int64_t> m_options; // guarded by the store mutex
    int m_securityMode = 0;
    std::string m_securityHash; // salted hash of the security password
    int64_t m_startTime = 0;

    std::thread m_background;
    std::mutex m_backgroundMutex;
    std::condition_variable m_backgroundWake;
    bool m_stopping = false;
    std::mt19937 m_simRandom;
    int64_t m_lastChangeSeen = 0;
    uint64_t m_lastRevision = 0;
};

} // namespace demo
