// libFuzzer target: the body of a POST /api/ through the demo server's
// dispatcher (JSON parsing, the method table, parameter checks, handlers)
// against the demo home, built once. No sockets; the store keeps script and
// media content in memory, has no data folder (no state file, no journal)
// and no php to run, and its background thread never starts: a fuzzed call
// cannot start a program, write a file or wait.
#include "demoserver/demo_server.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

demo::DemoServer& server()
{
    static demo::DemoServer* instance = [] {
        demo::ServerConfig config;
        config.demo = true;
        config.seed = 1;
        config.seedGiven = true;
        config.contentInMemory = true;
        config.phpBinary = "/nonexistent/php";
        return new demo::DemoServer(config); // lives as long as the fuzzer
    }();
    return *instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    demo::CallContext context;
    const std::string body(reinterpret_cast<const char*>(data), size);
    server().dispatcher().handleBody(body, context);
    return 0;
}
