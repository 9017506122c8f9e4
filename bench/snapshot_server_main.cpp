// Serves a synthetic snapshot on loopback for fresh-process timing runs.
// Prints "listening on 127.0.0.1:PORT" first, then serves until killed.
#include "bench/snapshot_generator.h"
#include "bench/snapshot_server.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <pthread.h>
#include <sstream>
#include <string>

namespace {

// 64 is the sysexits code for a usage error.
int usage()
{
    std::fprintf(stderr,
                 "usage: hvt-bench-server [--objects N] [--seed S] [--port P] [--response-file FILE]\n");
    return 64;
}

// Accepts only a whole base-10 number inside [min, max]: errno catches strtol overflow, end !=
// text rejects an empty string, and *end rejects trailing text, so "12x" fails.
bool parseInt(const char* text, long min, long max, long& out)
{
    char* end = nullptr;
    errno = 0;
    out = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && out >= min && out <= max;
}

} // namespace

int main(int argc, char** argv)
{
    hvtbench::SnapshotOptions options;
    long port = 0;
    std::string responseFile;
    // A flag takes the next argument only when that value parses and is in range; an unknown flag,
    // a missing value or a bad value ends the run with usage().
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        long n = 0;
        const bool hasValue = i + 1 < argc;
        if (arg == "--objects" && hasValue && parseInt(argv[i + 1], 1, 65535, n)) {
            options.objects = int(n);
            ++i;
        } else if (arg == "--seed" && hasValue && parseInt(argv[i + 1], 0, 0x7FFFFFFF, n)) {
            options.seed = std::uint64_t(n);
            ++i;
        } else if (arg == "--port" && hasValue && parseInt(argv[i + 1], 0, 65535, n)) {
            port = n;
            ++i;
        } else if (arg == "--response-file" && hasValue) {
            // The path is taken as given; it is checked only when the file is opened.
            responseFile = argv[++i];
        } else {
            return usage();
        }
    }
    try {
        std::string body;
        // A response file is served byte for byte, so --objects and --seed have no effect when one
        // is given.
        if (!responseFile.empty()) {
            std::ifstream in(responseFile, std::ios::binary);
            if (!in)
                throw std::runtime_error("cannot read " + responseFile);
            std::ostringstream s;
            s << in.rdbuf();
            body = s.str();
        } else {
            body = hvtbench::WrapAsResponse(hvtbench::GenerateSnapshot(options));
        }
        // Blocked before the server thread exists, so only sigwait sees them.
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGINT);
        // With both signals blocked, their default actions no longer end the process, and threads
        // created later inherit this mask.
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        hvtbench::SnapshotServer server(std::move(body));
        const int bound = server.Start(int(port));
        // stdout may be a pipe and fully buffered, so the flush makes a waiting reader see the
        // port at once.
        std::printf("listening on 127.0.0.1:%d\n", bound);
        std::fflush(stdout);
        int sig = 0;
        // Blocks until the first SIGTERM or SIGINT, then shuts the server down and exits with 0.
        sigwait(&set, &sig);
        server.Stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
