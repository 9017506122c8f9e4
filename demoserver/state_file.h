// The demo server's state in DATA/settings.json: objects, user profiles,
// configurations and options. Written atomically; a file that cannot be read
// stops the start and is left untouched.
#pragma once

#include "demo_objects.h"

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
    json capture() const;
    void write(const json& document) const;

    uint64_t savedRevision = 0;

private:
    DemoServer& m_server;
    std::string m_path;
};

} // namespace demo
