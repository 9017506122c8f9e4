// The floor program: fetches and loads the snapshot the cheapest sound way
// (see floor_load.h) and prints what it loaded and how long each step took.
// Timed as a fresh process against halvetra-cli stats by bench/run.sh.
#include "bench/floor_load.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    std::string host = "127.0.0.1";
    long port = 3777;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--host" && i + 1 < argc) {
            host = argv[++i];
        } else if (arg == "--port" && i + 1 < argc) {
            char* end = nullptr;
            errno = 0;
            port = std::strtol(argv[++i], &end, 10);
            if (errno != 0 || *end != '\0' || port < 1 || port > 65535) {
                std::fprintf(stderr, "bad port\n");
                return 64;
            }
        } else {
            std::fprintf(stderr, "usage: hvt-bench-floor [--host H] [--port P]\n");
            return 64;
        }
    }
    try {
        hvtbench::FloorModel model;
        hvtbench::FloorTimings t;
        hvtbench::FloorLoad("http://" + host + ":" + std::to_string(port) + "/api/", model, t);
        // The same labels as halvetra-cli stats.
        static const char* kinds[7] = {"Category", "Instance", "Variable", "Script",
                                       "Event",    "Media",    "Link"};
        std::printf("objects\t%zu\n", model.objects.size());
        for (int k = 0; k < 7; ++k)
            std::printf("%s\t%d\n", kinds[k], model.perKind[k]);
        std::printf("profiles\t%zu\n", model.profiles.size());
        std::printf("snapshot bytes\t%zu\n", t.snapshotBytes);
        std::printf("response bytes\t%zu\n", t.responseBytes);
        std::printf("fetch ms\t%.1f\nenvelope ms\t%.1f\nparse ms\t%.1f\ncopy ms\t%.1f\nload ms\t%.1f\n",
                    t.fetchMs, t.envelopeMs, t.parseMs, t.copyMs, t.totalMs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
