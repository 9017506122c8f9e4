// In-process benchmarks of the mirror, printed side by side with the floor:
//  - LoadAll of a synthetic snapshot over loopback HTTP vs the floor loader
//    (same server, same response body), warm, several rounds;
//  - the mirror's memory for that snapshot (malloc in use and RSS deltas);
//  - ParseChangeRecords and MessageSink on a burst of VM_UPDATE records.
#include "bench/floor_load.h"
#include "bench/snapshot_generator.h"
#include "bench/snapshot_server.h"
#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "core/snapshot_changes_reader.h"

#include <QCoreApplication>

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// CPU time of the calling thread: the in-process server's sending runs on
// its own thread and stays out, and it is less disturbed by other load on the
// machine than wall time.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Memory
{
    long long heap = 0; // bytes malloc has handed out (arena + mmapped)
    long long rss = 0;
};

Memory memoryNow()
{
    malloc_trim(0);
    const struct mallinfo2 mi = mallinfo2();
    Memory m;
    m.heap = static_cast<long long>(mi.uordblks + mi.hblkhd);
    std::ifstream statm("/proc/self/statm");
    long long pages = 0, resident = 0;
    statm >> pages >> resident;
    m.rss = resident * sysconf(_SC_PAGESIZE);
    return m;
}

struct Series
{
    std::vector<double> ms;
    double median() const
    {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    double min() const { return ms.empty() ? 0 : *std::min_element(ms.begin(), ms.end()); }
};

struct LoadRound
{
    double ms = 0, cpuMs = 0, stopMs = 0, freeMs = 0;
};

// One LoadAll on a new mirror; the mirror is kept in *keep, or freed here
// (timed: a one-shot tool pays for that too).
LoadRound loadAllOnce(std::unique_ptr<THVTSOAPProxy>* keep = nullptr)
{
    LoadRound r;
    auto mirror = std::make_unique<THVTSOAPProxy>();
    const double cpu0 = threadCpuMs();
    auto t = Clock::now();
    mirror->LoadAll();
    r.ms = msSince(t);
    r.cpuMs = threadCpuMs() - cpu0;
    t = Clock::now();
    mirror->StopChangesReader();
    r.stopMs = msSince(t);
    if (keep) {
        *keep = std::move(mirror);
    } else {
        t = Clock::now();
        mirror.reset();
        r.freeMs = msSince(t);
    }
    return r;
}

int parseArg(const char* text, int min, int max)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (*end != '\0' || v < min || v > max) {
        std::fprintf(stderr, "bad number: %s\n", text);
        std::exit(64);
    }
    return int(v);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    hvtbench::SnapshotOptions options;
    int rounds = 5;
    int updates = 100000;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--objects" && i + 1 < argc)
            options.objects = parseArg(argv[++i], 1, 65535);
        else if (arg == "--rounds" && i + 1 < argc)
            rounds = parseArg(argv[++i], 1, 1000);
        else if (arg == "--updates" && i + 1 < argc)
            updates = parseArg(argv[++i], 1, 10000000);
        else {
            std::fprintf(stderr, "usage: hvt-bench-mirror [--objects N] [--rounds R] [--updates M]\n");
            return 64;
        }
    }

    try {
        hvtbench::SnapshotSummary summary;
        const std::string snapshot = hvtbench::GenerateSnapshot(options, &summary);
        hvtbench::SnapshotServer server(hvtbench::WrapAsResponse(snapshot));
        const int port = server.Start();
        const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/api/";
        InitializeRPC(QStringLiteral("127.0.0.1"), port, false, 0, QString(), QString(), QString());
        std::printf("snapshot: %d objects, %d profiles, %zu bytes\n", options.objects, summary.profiles,
                    snapshot.size());

        // Memory first, while the heap has not yet been churned by other loads.
        std::unique_ptr<THVTSOAPProxy> mirror;
        const Memory before = memoryNow();
        const double firstLoad = loadAllOnce(&mirror).ms;
        const Memory after = memoryNow();
        std::printf("first LoadAll in this process: %.1f ms\n", firstLoad);
        std::printf("mirror memory: heap %.1f MB, RSS %.1f MB, %.0f heap bytes per object\n",
                    double(after.heap - before.heap) / 1048576.0, double(after.rss - before.rss) / 1048576.0,
                    double(after.heap - before.heap) / options.objects);
        {
            hvtbench::FloorModel model;
            hvtbench::FloorTimings t;
            const Memory fb = memoryNow();
            hvtbench::FloorLoad(url, model, t);
            const Memory fa = memoryNow();
            std::printf("floor model memory: heap %.1f MB, RSS %.1f MB\n",
                        double(fa.heap - fb.heap) / 1048576.0, double(fa.rss - fb.rss) / 1048576.0);
        }

        // Warm rounds, alternating so both see the same machine state.
        Series load, loadCpu, stop, teardown, floor, floorCpu, floorParse;
        for (int r = 0; r < rounds; ++r) {
            const LoadRound round = loadAllOnce();
            load.ms.push_back(round.ms);
            loadCpu.ms.push_back(round.cpuMs);
            stop.ms.push_back(round.stopMs);
            teardown.ms.push_back(round.freeMs);
            hvtbench::FloorModel model;
            hvtbench::FloorTimings t;
            const double cpu0 = threadCpuMs();
            const auto t0 = Clock::now();
            hvtbench::FloorLoad(url, model, t);
            floor.ms.push_back(msSince(t0));
            floorCpu.ms.push_back(threadCpuMs() - cpu0);
            floorParse.ms.push_back(t.envelopeMs + t.parseMs + t.copyMs);
        }
        std::printf("\n%-34s %10s %10s %12s\n", "warm, in-process", "median ms", "min ms", "median CPU");
        std::printf("%-34s %10.1f %10.1f %12.1f\n", "LoadAll (HTTP + parse + mirror)", load.median(),
                    load.min(), loadCpu.median());
        std::printf("%-34s %10.1f %10.1f %12.1f\n", "floor (fetch + parse + copy)", floor.median(),
                    floor.min(), floorCpu.median());
        std::printf("%-34s %10.1f %10.1f\n", "  floor without the fetch", floorParse.median(),
                    floorParse.min());
        std::printf("%-34s %10.1f %10.1f\n", "  then StopChangesReader", stop.median(), stop.min());
        std::printf("%-34s %10.1f %10.1f\n", "  then freeing the mirror", teardown.median(), teardown.min());
        std::printf("LoadAll / floor (median): wall %.2f, CPU %.2f\n", load.median() / floor.median(),
                    loadCpu.median() / floorCpu.median());

        // Change records: parse, then apply one by one as the reader's
        // hand-off does.
        const std::string records = hvtbench::GenerateVariableUpdates(
            summary.variables, updates, options.timestamp + 1, options.seed + 7);
        auto t0 = Clock::now();
        quint32 last = 0;
        const std::vector<THVTMessage> messages = ParseChangeRecords(records.data(), records.size(), &last);
        const double parseMs = msSince(t0);
        int forwarded = 0;
        mirror->OnSnapshotChanges = [&forwarded](const THVTMessage&) { ++forwarded; };
        t0 = Clock::now();
        for (const THVTMessage& m : messages)
            mirror->MessageSink(m);
        const double sinkMs = msSince(t0);
        std::printf("\n%d VM_UPDATE records (%zu bytes):\n", updates, records.size());
        std::printf("  ParseChangeRecords: %.1f ms, %.2f us per record\n", parseMs, parseMs * 1000 / updates);
        std::printf("  MessageSink: %.1f ms, %.0f messages/s, %.2f us per message (%d forwarded)\n", sinkMs,
                    updates / (sinkMs / 1000), sinkMs * 1000 / updates, forwarded);
        std::printf("  together: %.0f records/s\n", updates / ((parseMs + sinkMs) / 1000));
        mirror.reset();
        server.Stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
