// The demo server's state in DATA/settings.json: objects, user profiles,
// configurations and options. Written atomically; a file that cannot be read
// stops the start and is left untouched.
#pragma once

#include "demoserver/demo_objects.h"
#include "demoserver/demo_store.h"

#include <string>

namespace demo {

class DemoServer;

class StateFile
{
public:
    StateFile(DemoServer& server, std::string path);

    const std::string& path() const { return m_path; }
    bool exists() const;
    // Loads the file into the server's store. Throws std::runtime_error with
    // a message naming the file when it is not a valid state file.
    void load();
    // Writes the current state (caller holds the store's lock while the
    // document is built; the write itself happens after).
    json capture();
    void write(const json& document) const;

    // A journal record of what changed (null when nothing did); the store's
    // lock is held.
    json captureChanges(const DemoStore::Changes& changes);
    // Applies a journal record while starting. Throws std::runtime_error with
    // a message naming the journal file when the record is not valid.
    void applyRecord(const std::string& payload, const std::string& journalPath);

    uint64_t savedRevision = 0;
    // The first journal generation the file does not hold (0 for files
    // written before there was a journal).
    uint64_t journalGeneration = 0;

private:
    json optionsJson() const;
    json securityJson() const;

    DemoServer& m_server;
    std::string m_path;
    // What the state file and journal hold, so records carry only changes.
    json m_lastOptions;
    json m_lastSecurity;
};

} // namespace demo
