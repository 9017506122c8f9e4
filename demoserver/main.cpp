// halvetra-demo-server: a substitute Halvetra server for trying, testing and
// benchmarking the console.
#include "demoserver/demo_server.h"
#include "demoserver/http_frontend.h"
#include "demoserver/script_engine.h"
#include "demoserver/ssdp_responder.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <malloc.h>
#include <memory>
#include <pthread.h>
#include <string>
#include <thread>

namespace {

// Printed to stdout with exit code 0 for --help. After the error message on stderr it is printed
// with exit code 2 for any usage error.
const char* kUsage =
    "Usage: halvetra-demo-server [options]\n"
    "\n"
    "A substitute Halvetra server speaking JSON-RPC 2.0 on POST /api/.\n"
    "\n"
    "  --listen ADDR          address to listen on (default 127.0.0.1)\n"
    "  --port P               TCP port (default 3777; 0 picks a free port)\n"
    "  --tls                  serve HTTPS with a self-signed certificate kept in the\n"
    "                         data folder (or --cert FILE --key FILE)\n"
    "  --user U               require HTTP Basic authentication as U; the password is\n"
    "                         read from the environment variable HALVETRA_DEMO_PASSWORD\n"
    "  --data DIR             keep the state in DIR (default: in memory only)\n"
    "  --demo                 start with a realistic demo home\n"
    "  --objects N            start with a synthetic tree of N objects (up to 65535)\n"
    "  --simulate             devices change values and log messages flow\n"
    "  --record FILE          append one JSON line per call (method and params)\n"
    "  --fail-status CODE     answer every call with this HTTP status\n"
    "  --kernel-version TEXT  version reported by HVT_GetKernelVersion (default 6.3)\n"
    "  --seed N               seed for object identifiers and generated content\n"
    "  --buffer N             message records kept for HVT_GetSnapshotChanges (default 100000)\n"
    "  --console-file FILE    offer FILE as the console update (HVT_GetLiveConsoleFile)\n"
    "  --php PATH             php-cli used to run scripts (default: php on PATH)\n"
    "  --script-timeout S     seconds a script may run (default 30)\n"
    "  --ssdp NAME            answer SSDP searches as NAME (for tests in a network namespace)\n"
    "  --test-methods         offer the methods reserved for tests (DEMO_EmitBurst)\n"
    "  --help                 show this text\n";

[[noreturn]] void usageError(const std::string& message)
{
    std::cerr << "halvetra-demo-server: " << message << "\n\n" << kUsage;
    std::exit(2);
}

// Accepts only a whole decimal number within [min, max] and ends the process through usageError
// otherwise. With '12abc', strtoll stops at 'a', so *end is not the terminator. A value beyond
// long long sets errno. '70000' for --port exceeds 65535.
long long parseNumber(const std::string& option, const std::string& text, long long min, long long max)
{
    char* end = nullptr;
    // strtoll reports overflow only through errno, so errno is cleared first; a leftover value
    // would reject a good number.
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || v < min || v > max)
        usageError(option + " expects a number from " + std::to_string(min) + " to " + std::to_string(max) +
                   ", got '" + text + "'");
    return v;
}

demo::ServerConfig parseArguments(int argc, char** argv)
{
    demo::ServerConfig config;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument as this option's value and advances i past it, so that value is
        // never read as an option. An option at the end with no value is a usage error.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                usageError(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            std::exit(0);
        } else if (arg == "--listen") {
            config.listen = value();
        } else if (arg == "--port") {
            config.port = static_cast<int>(parseNumber(arg, value(), 0, 65535));
        } else if (arg == "--tls") {
            config.tls = true;
        } else if (arg == "--cert") {
            config.certFile = value();
        } else if (arg == "--key") {
            config.keyFile = value();
        } else if (arg == "--user") {
            config.user = value();
        } else if (arg == "--data") {
            config.dataDir = value();
        } else if (arg == "--demo") {
            config.demo = true;
        } else if (arg == "--objects") {
            config.objects = static_cast<int>(parseNumber(arg, value(), 1, 65535));
        } else if (arg == "--simulate") {
            config.simulate = true;
        } else if (arg == "--record") {
            config.recordFile = value();
        } else if (arg == "--fail-status") {
            config.failStatus = static_cast<int>(parseNumber(arg, value(), 100, 599));
        } else if (arg == "--kernel-version") {
            config.kernelVersion = value();
        } else if (arg == "--seed") {
            // The upper bound is the largest long long, so every non-negative seed parses.
            // seedGiven records that a seed was given, since 0 is also a valid seed.
            config.seed = static_cast<uint64_t>(parseNumber(arg, value(), 0, 0x7FFFFFFFFFFFFFFFLL));
            config.seedGiven = true;
        } else if (arg == "--buffer") {
            config.bufferSize = static_cast<size_t>(parseNumber(arg, value(), 1, 100000000));
        } else if (arg == "--console-file") {
            config.consoleFile = value();
        } else if (arg == "--php") {
            config.phpBinary = value();
        } else if (arg == "--script-timeout") {
            config.scriptTimeoutSeconds = static_cast<int>(parseNumber(arg, value(), 1, 3600));
        } else if (arg == "--ssdp") {
            config.ssdpName = value();
        } else if (arg == "--test-methods") {
            config.testMethods = true;
        } else {
            usageError("unknown option '" + arg + "'");
        }
    }
    // The password comes only from the environment, never from the command line, and an empty
    // variable counts as missing.
    if (!config.user.empty()) {
        const char* password = std::getenv("HALVETRA_DEMO_PASSWORD");
        if (!password || !*password)
            usageError("--user needs the password in the environment variable HALVETRA_DEMO_PASSWORD");
        config.password = password;
    } else if (std::getenv("HALVETRA_DEMO_PASSWORD")) {
        std::cerr << "halvetra-demo-server: HALVETRA_DEMO_PASSWORD is set but --user is not given; "
                     "authentication stays off\n";
    }
    // These checks run after the loop, so they hold whatever order the options were given in.
    if ((!config.certFile.empty() || !config.keyFile.empty()) && !config.tls)
        usageError("--cert and --key need --tls");
    if (config.demo && config.objects > 0)
        usageError("--demo and --objects cannot be combined");
    return config;
}

} // namespace

int main(int argc, char** argv)
{
    demo::ServerConfig config = parseArguments(argc, argv);

    // Snapshots of big trees are tens of megabytes. Fresh pages cost a lot on
    // virtual machines, so big buffers come from the heap and stay there for
    // the next call instead of being mapped and unmapped each time.
    // One arena for all worker threads, so a buffer freed by one is reused by the next.
    mallopt(M_ARENA_MAX, 1);
    // Allocations below 32 MiB come from the heap instead of their own mapping. Free memory at the
    // top of the heap goes back to the system only beyond 256 MiB.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);

    // Signals are taken by a dedicated thread, so they never interrupt a
    // worker in the middle of a change.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    // Blocked before any thread is started here, because new threads inherit the mask. SIGINT,
    // SIGTERM and SIGHUP then reach the process only through sigwait.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // With SIGPIPE ignored, writing to a peer that has closed its connection fails with an error
    // instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    try {
        demo::DemoServer server(config);
        demo::HttpFrontend http(server);
        // The token check is handed to the frontend as a callback into the server's script engine.
        // It captures server by reference, and server lives until the end of this block.
        http.setTokenCheck(
            [&server](const std::string& token) { return server.scripts().depthForToken(token); });
        http.bind();
        // The callback URL is taken from the bound frontend, so it is set after bind() and before
        // start().
        server.setScriptCallbackUrl(http.scriptCallbackUrl());
        server.start();
        std::unique_ptr<demo::SsdpResponder> ssdp;
        if (!config.ssdpName.empty()) {
            // SSDP is given the port the frontend reports instead of config.port, which can be 0.
            ssdp = std::make_unique<demo::SsdpResponder>(config.ssdpName, config.listen, http.port(),
                                                         config.tls, config.kernelVersion);
            ssdp->start();
        }

        // std::endl flushes, so a process reading stdout sees the address as soon as the server
        // listens.
        std::cout << "listening on " << http.displayAddress() << std::endl;
        if (config.tls)
            std::cout << "certificate sha256 " << http.certificateSha256() << std::endl;

        // signals is copied into the thread. sigwait returns on any of the three blocked signals,
        // and the thread then stops the frontend, which makes run() return.
        std::thread signalThread([&http, signals] {
            int sig = 0;
            sigwait(&signals, &sig);
            http.stop();
        });
        http.run();
        // run() also returns when the server stopped on its own; wake the
        // signal thread in that case.
        pthread_kill(signalThread.native_handle(), SIGTERM);
        // If the signal thread stopped the frontend itself, it has already finished and join
        // returns at once.
        signalThread.join();
        if (ssdp)
            ssdp->stop();
        // Shutdown runs after the frontend's run() has returned: SSDP first, then the server.
        server.stop();
        std::cout << "stopped" << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "halvetra-demo-server: " << e.what() << std::endl;
        return 1;
    }
    return 0;
}
