/*
 * Builds the whole server around one DemoStore. The constructor creates the content files, store,
 * method dispatcher and script engine, then either loads the state file and replays newer journal
 * files, or builds fresh content. With a data folder, each call's changes are appended to the
 * journal, and the call waits until they are durable. fold() later writes the full state and
 * starts a new journal generation. A background thread runs a once-a-second simulation and saves
 * once changes settle. The store mutex guards the store and the journal hand-over;
 * m_backgroundMutex guards only the stop flag.
 */
#include "demoserver/demo_server.h"

#include "demoserver/journal.h"
#include "demoserver/json_text.h"
#include "demoserver/script_engine.h"
#include "demoserver/state_file.h"

#include <chrono>
#include <cmath>
#include <iostream>
#include <random>

namespace demo {

namespace {

// A given seed is used as is, so the store's identifier draws and the simulation repeat from run
// to run; otherwise 64 bits are built from two 32-bit random_device draws.
uint64_t chooseSeed(const ServerConfig& config)
{
    if (config.seedGiven)
        return config.seed;
    std::random_device rd;
    return (static_cast<uint64_t>(rd()) << 32) ^ rd();
}

} // namespace

DemoServer::DemoServer(ServerConfig config) : m_config(std::move(config))
{
    m_files = m_config.contentInMemory && m_config.dataDir.empty()
                  ? std::make_unique<ContentFiles>(ContentFiles::InMemory{})
                  : std::make_unique<ContentFiles>(m_config.dataDir);
    DemoStore::Options options;
    options.seed = chooseSeed(m_config);
    options.bufferSize = m_config.bufferSize;
    // The simulation generator follows the same seed, XORed with a fixed constant so its stream
    // differs from the store's generator.
    m_simRandom.seed(static_cast<std::mt19937::result_type>(options.seed ^ 0x5eed));
    // The store keeps references to m_modules and *m_files; both are declared before m_store, so
    // they outlive it.
    m_store = std::make_unique<DemoStore>(options, m_modules, *m_files);
    m_dispatcher = std::make_unique<RpcDispatcher>(m_store->mutex());
    m_startTime = m_store->now();
    registerMethods();
    m_scripts = std::make_unique<ScriptEngine>(*this);

    bool loaded = false, journalFound = false;
    {
        // Everything that fills the store runs under its mutex, as the store is not thread-safe by
        // itself.
        std::lock_guard lock(m_store->mutex());
        addBuiltinProfiles();
        // Without a data folder there is no state file or journal, and fold() returns at once.
        if (!m_config.dataDir.empty()) {
            m_stateFile = std::make_unique<StateFile>(*this, m_files->root() + "settings.json");
            m_journal = std::make_unique<Journal>(m_files->root());
            if (m_stateFile->exists()) {
                m_stateFile->load();
                // Journal records are applied on top of the loaded state, since they hold only
                // changes made after its generation began.
                journalFound = replayJournal();
                loaded = true;
            }
        }
        // Fresh start: the core instances always, then the demo home when demo is set, else a
        // synthetic tree when objects is positive.
        if (!loaded) {
            createCoreInstances();
            if (m_config.demo)
                buildDemoHome();
            else if (m_config.objects > 0)
                buildSyntheticTree(m_config.objects);
        }
        // Drops the change list built during startup, so the first call's journal entry holds only
        // that call's changes.
        m_store->takeChanges();
        // Baseline for the background loop's change detection, so startup itself does not count as
        // a change.
        m_lastRevision = m_store->revision();
        // Build the snapshot's cached parts now rather than in the first client's call.
        m_store->snapshotResultText();
    }
    if (m_journal) {
        // A new state file, or one that takes in what the journal held, is
        // written before the first call; otherwise the journal goes on in
        // the generation the state file names.
        if (!loaded || journalFound) {
            // force writes even when the revision equals savedRevision.
            fold(true);
        } else {
            // Loaded state file and no journal files: appending continues in the named generation,
            // and the current revision counts as saved, so the loop does not rewrite it at once.
            m_journal->start(m_stateFile->journalGeneration);
            m_stateFile->savedRevision = m_store->revision();
        }
        // From here on, a call that changes the store gets a journal ticket, and waitDurable
        // blocks until that ticket is durable.
        m_dispatcher->onChanged = [this] { return journalChanges(); };
        m_dispatcher->waitDurable = [this](uint64_t ticket) { m_journal->waitDurable(ticket); };
    }
}

// Replays each journal file from the state file's generation on. Example: state file at 5 and
// files 4, 5 and 6: 4 is skipped. If 5 ends torn and 6 holds records, startup fails.
bool DemoServer::replayJournal()
{
    const auto files = m_journal->files();
    const uint64_t first = m_stateFile->journalGeneration;
    bool tornBefore = false;
    std::string tornFile;
    for (const auto& file : files) {
        if (file.generation < first)
            continue; // folded in already; removed at the next fold
        Journal::Contents contents = Journal::read(file.path);
        // Only an empty file can follow one whose end was cut: a fold that
        // stopped before it wrote the state file.
        if (tornBefore && (!contents.records.empty() || contents.ignoredBytes > 0))
            throw std::runtime_error("The journal " + tornFile +
                                     " is damaged in the middle (newer journal records follow it). The "
                                     "server does not start and leaves its files as they are.");
        // A file that ends torn still has its complete records applied; only the unfinished tail
        // is dropped.
        for (const auto& record : contents.records)
            m_stateFile->applyRecord(record, file.path);
        if (contents.ignoredBytes > 0) {
            // A record being written when the server stopped: never answered.
            std::cerr << "halvetra-demo-server: ignored an incomplete last record (" << contents.ignoredBytes
                      << " bytes) at the end of " << file.path << std::endl;
            tornBefore = true;
            tornFile = file.path;
        }
    }
    // Children lists are rebuilt from parent IDs once all records are in; objects with a missing
    // or cyclic parent move under the root.
    m_store->rebuildChildren();
    // True when any journal file exists, even one older than the state file, so the constructor
    // folds and removeBefore clears leftovers.
    return !files.empty();
}

uint64_t DemoServer::journalChanges()
{
    // Changes are taken even without a journal, so the store's change list does not keep growing.
    DemoStore::Changes changes = m_store->takeChanges();
    if (!m_journal || changes.empty())
        return 0;
    // The changed objects are captured as JSON and appended; the append's ticket is returned.
    return m_journal->append(dumpJson(m_stateFile->captureChanges(changes)));
}

DemoServer::~DemoServer()
{
    // stop() also saves, so destroying a server that was never started still folds its unsaved
    // changes.
    stop();
}

json DemoServer::call(const std::string& method, json params)
{
    CallContext context;
    RpcResult result = m_dispatcher->call(method, params, context);
    if (context.journalTicket != 0)
        m_journal->waitDurable(context.journalTicket);
    // A raw result carries ready-made JSON text, which is parsed back into a value here.
    if (result.raw)
        return json::parse(result.rawText);
    return result.value;
}

void DemoServer::setScriptCallbackUrl(const std::string& url)
{
    m_scripts->setCallbackUrl(url);
}

void DemoServer::registerMethods()
{
    registerKernelMethods();
    registerObjectMethods();
    registerEventMethods();
    registerProfileMethods();
    registerInstanceMethods();
    registerScriptMethods();
    registerModuleFunctions();
    if (m_config.testMethods)
        registerTestMethods();
}

void DemoServer::createCoreInstances()
{
    // Eight control instances, each created under the root and named after its catalogue entry.
    for (const char* module :
         {modid::ArchiveControl, modid::UtilsControl, modid::SkinControl, modid::NotificationControl,
          modid::ModuleControl, modid::WebHookControl, modid::EventControl, modid::WebOAuthControl}) {
        THVTID id = m_store->createInstance(module);
        m_store->setName(id, m_modules.get(module).name);
    }
}

// ---- background work ----------------------------------------------------

void DemoServer::start()
{
    std::lock_guard lock(m_backgroundMutex);
    // start() while the thread runs does nothing; after stop() has joined it, start() may launch a
    // new one.
    if (m_background.joinable())
        return;
    m_stopping = false;
    m_background = std::thread([this] { backgroundLoop(); });
}

void DemoServer::stop()
{
    {
        std::lock_guard lock(m_backgroundMutex);
        m_stopping = true;
    }
    m_backgroundWake.notify_all();
    if (m_background.joinable())
        m_background.join();
    // The final save comes after the join, so no simulation step runs during it.
    saveNow();
}

void DemoServer::saveNow()
{
    try {
        // Errors are logged, not thrown, because stop() and the destructor call this.
        fold(false);
    } catch (const std::exception& e) {
        std::cerr << "halvetra-demo-server: " << e.what() << std::endl;
    }
}

void DemoServer::fold(bool force)
{
    if (!m_stateFile)
        return;
    json document;
    uint64_t revision = 0, generation = 0;
    {
        std::lock_guard lock(m_store->mutex());
        revision = m_store->revision();
        if (!force && revision == m_stateFile->savedRevision)
            return;
        // Changes no call has handed over yet (simulation, script runs) go
        // to the current journal file, which the rotation makes durable, so
        // that a failed state write below loses nothing.
        journalChanges();
        // The new generation exceeds the current one and every file on disk, so a file left by an
        // interrupted fold is never reused. Example: current 7, files 7 and 8 → 9.
        generation = m_journal->generation() + 1;
        for (const auto& file : m_journal->files())
            generation = std::max(generation, file.generation + 1);
        m_journal->rotate(generation);
        // The state is captured under the same lock as the rotation, so later changes land in the
        // new generation's journal.
        document = m_stateFile->capture();
        document["journal"] = generation;
    }
    // Written outside the lock, so calls go on during the write.
    m_stateFile->write(document);
    // Changes made during the write leave the revision ahead of this value, so a later pass saves
    // them.
    m_stateFile->savedRevision = revision;
    // Old journal files go only after the state file naming the new generation is written; if
    // write throws, they remain for replay.
    m_journal->removeBefore(generation);
}

void DemoServer::backgroundLoop()
{
    using clock = std::chrono::steady_clock;
    auto nextTick = clock::now() + std::chrono::seconds(1);
    auto lastChange = clock::now();
    auto lastSave = clock::now();
    int64_t tick = 0;
    std::unique_lock lock(m_backgroundMutex);
    while (!m_stopping) {
        // Wakes at least every 200 ms, or at once when stop() notifies.
        m_backgroundWake.wait_for(lock, std::chrono::milliseconds(200));
        if (m_stopping)
            break;
        // The background mutex is released during work, so stop() can set the flag meanwhile.
        lock.unlock();
        auto now = clock::now();
        if (now >= nextTick) {
            // Ticks stay on a one-second grid; after a stall longer than a second the grid
            // restarts from now instead of running a burst of ticks.
            nextTick += std::chrono::seconds(1);
            if (nextTick < now)
                nextTick = now + std::chrono::seconds(1);
            ++tick;
            if (m_config.simulate) {
                std::lock_guard storeLock(m_store->mutex());
                try {
                    // Runs under the store lock; its exceptions are logged so the loop keeps
                    // going.
                    simulateStep(tick);
                } catch (const std::exception& e) {
                    std::cerr << "halvetra-demo-server: simulation: " << e.what() << std::endl;
                }
            }
        }
        // Saving: shortly after changes stop, and at least every five seconds
        // while they keep coming.
        if (m_stateFile) {
            uint64_t revision;
            {
                std::lock_guard storeLock(m_store->mutex());
                revision = m_store->revision();
            }
            if (revision != m_lastRevision) {
                m_lastRevision = revision;
                lastChange = now;
            }
            // Example: a change every 100 ms never leaves 500 ms of quiet, so a save comes every 5
            // s; a lone change is saved roughly 0.5–0.7 s later, given the 200 ms wakes.
            if (revision != m_stateFile->savedRevision &&
                (now - lastChange > std::chrono::milliseconds(500) ||
                 now - lastSave > std::chrono::seconds(5))) {
                saveNow();
                lastSave = now;
            }
        }
        lock.lock();
    }
}

void DemoServer::simulateStep(int64_t tick)
{
    DemoStore& s = *m_store;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto value = [&](THVTID v) -> json { return s.get(v).variable().value; };
    // Rounds to the given decimals: digits 1 turns 19.137 into round(191.37)/10 = 19.1.
    auto writeNumber = [&](THVTID v, double x, int digits) {
        double f = std::pow(10.0, digits);
        s.writeValue(v, std::round(x * f) / f);
    };

    // Devices are collected first, so the object scan ends before any value is written.
    std::vector<THVTID> devices;
    s.forEachObject([&](const DemoObject& o) {
        if (o.type == otInstance && o.instance().moduleType == mtDevice)
            devices.push_back(o.id);
    });
    const int64_t now = s.now();
    for (THVTID id : devices) {
        const std::string module = upperGuid(s.get(id).instance().moduleID);
        if (module == modid::DemoSensor || module == modid::DemoThermostat) {
            // 30% chance per tick: temperature moves 5% toward the setpoint (21 without SETPOINT),
            // plus up to ±0.1 noise. Example: 19.0 → about 19.1. The valve uses the gap before the
            // move: (21 − 19) × 40 = 80, clamped to 0–100.
            if (unit(m_simRandom) < 0.3) {
                if (THVTID t = s.childByIdent(id, "TEMPERATURE")) {
                    double current = value(t).get<double>();
                    double target = 21.0;
                    if (THVTID sp = s.childByIdent(id, "SETPOINT"))
                        target = value(sp).get<double>();
                    writeNumber(t, current + (target - current) * 0.05 + (unit(m_simRandom) - 0.5) * 0.2, 1);
                    if (THVTID valve = s.childByIdent(id, "VALVE"))
                        s.writeValue(valve,
                                     static_cast<int64_t>(std::clamp((target - current) * 40.0, 0.0, 100.0)));
                }
            }
            // 20% chance per tick: humidity moves by up to ±1, kept within 20–90.
            if (THVTID h = s.childByIdent(id, "HUMIDITY"); h && unit(m_simRandom) < 0.2)
                writeNumber(
                    h, std::clamp(value(h).get<double>() + (unit(m_simRandom) - 0.5) * 2.0, 20.0, 90.0), 1);
            if (THVTID seen = s.childByIdent(id, "LASTSEEN"); seen && tick % 5 == 0)
                s.writeValue(seen, now);
        } else if (module == modid::DemoMeter) {
            if (THVTID p = s.childByIdent(id, "POWER")) {
                // 80% of the last power plus 0–400, with a 5% chance of an extra 1800, never below
                // 0.
                double watts = std::max(0.0, value(p).get<double>() * 0.8 + 400.0 * unit(m_simRandom) +
                                                 (unit(m_simRandom) < 0.05 ? 1800.0 : 0.0));
                writeNumber(p, watts, 1);
                if (THVTID e = s.childByIdent(id, "ENERGY"))
                    writeNumber(e, value(e).get<double>() + watts / 3600000.0, 4);
            }
        } else if (module == modid::DemoLight && tick % 20 == 0 && unit(m_simRandom) < 0.1) {
            if (THVTID state = s.childByIdent(id, "STATE")) {
                bool on = !value(state).get<bool>();
                s.writeValue(state, on);
                if (THVTID level = s.childByIdent(id, "INTENSITY"))
                    s.writeValue(level, static_cast<int64_t>(on ? 80 : 0));
            }
        }
    }

    // Debug output of instances that are being debugged: what their hardware sends.
    s.forEachObject([&](DemoObject& o) {
        // While an instance's debug deadline lies ahead, it gets a framed six-byte random payload
        // every tick, shown as hex, plus a text status line every third tick.
        if (o.type == otInstance && o.instance().debugUntil > now) {
            std::string bytes = "\x02";
            for (int i = 0; i < 6; ++i)
                bytes += static_cast<char>(m_simRandom() & 0xFF);
            bytes += '\x03';
            debugTraffic(o.id, "Receive", bytes, true);
            if (tick % 3 == 0)
                debugTraffic(o.id, "Status", "OK " + std::to_string(tick) + "\r\n", false);
        }
    });

    // Every tenth tick one random device logs: a warning for pick 0, a success for pick 1,
    // otherwise a poll time of 20–199 ms.
    if (tick % 10 == 0 && !devices.empty()) {
        THVTID id = devices[m_simRandom() % devices.size()];
        const std::string name = s.get(id).name;
        int pick = static_cast<int>(m_simRandom() % 4);
        if (pick == 0)
            s.logMessage(KL_WARNING, id, name, "No answer to poll, retrying");
        else if (pick == 1)
            s.logMessage(KL_SUCCESS, id, name, "Device answered again");
        else
            s.logMessage(KL_MESSAGE, id, name,
                         "Poll took " + std::to_string(20 + m_simRandom() % 180) + " ms");
    }

    // Active cyclic and schedule events run on time (without running their scripts).
    std::vector<THVTID> events;
    s.forEachObject([&](const DemoObject& o) {
        if (o.type == otEvent && o.event().active && o.event().eventType != etTrigger)
            events.push_back(o.id);
    });
    for (THVTID id : events) {
        const EventData& e = s.get(id).event();
        // Non-cyclic events use an hour. Cyclic seconds, minutes and hours use their value, at
        // least 1; other time types use a day. Example: minutes with value 5 → 300 s.
        int64_t interval = 3600;
        if (e.eventType == etCyclic) {
            switch (e.cyclicTimeType) {
            case cttSecond:
                interval = std::max(1, e.cyclicTimeValue);
                break;
            case cttMinute:
                interval = 60LL * std::max(1, e.cyclicTimeValue);
                break;
            case cttHour:
                interval = 3600LL * std::max(1, e.cyclicTimeValue);
                break;
            default:
                interval = 86400;
            }
        }
        // An event that was never scheduled gets its first run one interval ahead, and lastRun is
        // kept. A due one records now as lastRun. Several missed intervals give one run, not a
        // catch-up.
        if (e.nextRun == 0)
            s.setEventRun(id, e.lastRun, now + interval);
        else if (e.nextRun <= now)
            s.setEventRun(id, now, now + interval);
    }
}

} // namespace demo
