// The command palette's search over a large mirror: building the object
// index, every keystroke of a few typed queries (the index scan, ranking and
// the location texts of the rows shown), and keeping the index current
// (a rename high up that changes many paths, a burst of small changes).
//
//   hvt-bench-palette [--objects N] [--rounds R]
#include "bench/snapshot_generator.h"
#include "core/hvt_soap_proxy.h"
#include "core/object_search_index.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// CPU time of this thread: on a machine shared with other work the wall
// time says more about the others than about the search.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Series
{
    std::vector<double> ms;
    double at(double q) const
    {
        if (ms.empty())
            return 0;
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
    }
};

constexpr size_t kShown = 50; // rows the palette shows

// One keystroke as the palette answers it: the query, the index's best rows
// and the location text of each row shown.
size_t keystroke(const THVTSOAPProxy& mirror, const TObjectSearchIndex& index, const QString& text)
{
    const TSearchQuery query(text);
    const std::vector<TSearchHit> hits = index.Search(query, kShown);
    size_t chars = 0;
    for (const TSearchHit& hit : hits)
        if (const THVTObject* o = mirror.GetObject(hit.Id); o && o->ParentID != 0)
            chars += size_t(mirror.GetLocation(o->ParentID).size());
    return hits.size() + chars;
}

} // namespace

int main(int argc, char** argv)
{
    int objects = 65535;
    int rounds = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--objects"))
            objects = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::atoi(argv[i + 1]);
    }
    objects = std::clamp(objects, 1, 65535);
    rounds = std::max(rounds, 1);

    hvtbench::SnapshotOptions options;
    options.objects = objects;
    const std::string snapshot = hvtbench::GenerateSnapshot(options);
    THVTSOAPProxy mirror;
    mirror.LoadSnapshotText(snapshot.data(), snapshot.size());
    std::printf("palette: %zu objects in the mirror\n", mirror.ObjectList.size());

    Series build;
    Series buildCpu;
    for (int r = 0; r < rounds; ++r) {
        const auto t = Clock::now();
        const double c = cpuMs();
        TObjectSearchIndex probe(mirror);
        buildCpu.ms.push_back(cpuMs() - c);
        build.ms.push_back(msSince(t));
    }
    std::printf("palette: index build  wall median %.1f ms; cpu median %.1f ms\n", build.at(0.5),
                buildCpu.at(0.5));

    auto owned = std::make_unique<TObjectSearchIndex>(mirror);
    const TObjectSearchIndex& index = *owned;
    // Typed one letter at a time: a name, a room and a name, a fuzzy
    // abbreviation, an id, a word that is nowhere (every object is scanned
    // to the end), a single common letter (nearly every object matches).
    const char* const typed[] = {"temperatur", "wohnzimmer temp", "lchtstrg", "40000", "qxjzv", "e"};
    Series all;
    Series allCpu;
    for (const char* q : typed) {
        const QString full = QString::fromUtf8(q);
        Series one;
        Series oneCpu;
        size_t sink = 0;
        size_t lastHits = 0;
        for (int r = 0; r < rounds; ++r)
            for (qsizetype n = 1; n <= full.size(); ++n) {
                const auto t = Clock::now();
                const double c = cpuMs();
                sink += keystroke(mirror, index, full.left(n));
                const double cpu = cpuMs() - c;
                const double ms = msSince(t);
                one.ms.push_back(ms);
                all.ms.push_back(ms);
                oneCpu.ms.push_back(cpu);
                allCpu.ms.push_back(cpu);
                if (n == full.size())
                    lastHits = index.Search(TSearchQuery(full), kShown).size();
            }
        std::printf(
            "palette: keystrokes of %-17s wall median %6.2f max %6.2f ms; cpu median %6.2f max %6.2f ms "
            "(%zu rows; %zu)\n",
            ('"' + std::string(q) + '"').c_str(), one.at(0.5), one.at(1.0), oneCpu.at(0.5), oneCpu.at(1.0),
            lastHits, sink % 10);
    }
    std::printf(
        "palette: all %zu keystrokes  wall median %6.2f p95 %6.2f max %6.2f ms; cpu median %6.2f p95 %6.2f "
        "max %6.2f ms (limit 30 ms)\n",
        all.ms.size(), all.at(0.5), all.at(0.95), all.at(1.0), allCpu.at(0.5), allCpu.at(0.95),
        allCpu.at(1.0));

    // Keeping up with the mirror: renaming the category with the most
    // objects below it rewrites all their paths; a burst of renames of
    // single objects is the ordinary case.
    THVTID biggest = 0;
    size_t biggestSize = 0;
    for (const auto& o : mirror.ObjectList) {
        if (!o || o->ObjectID == 0 || o->ObjectType != otCategory)
            continue;
        size_t count = 0;
        std::vector<THVTID> stack{o->ObjectID};
        while (!stack.empty() && count < 70000) {
            const THVTObject* n = mirror.GetObject(stack.back());
            stack.pop_back();
            ++count;
            if (n)
                for (THVTID c : n->ChildrenIDs)
                    stack.push_back(c);
        }
        if (count > biggestSize) {
            biggestSize = count;
            biggest = o->ObjectID;
        }
    }
    Series rename;
    for (int r = 0; r < rounds; ++r) {
        const auto t = Clock::now();
        mirror.MessageSink(THVTMessage(biggest, OM_CHANGENAME, {QStringLiteral("Umbenannt %1").arg(r)}));
        rename.ms.push_back(msSince(t));
    }
    std::printf("palette: rename of a category with %zu objects below: median %.2f ms (mirror and index)\n",
                biggestSize, rename.at(0.5));

    std::vector<THVTID> ids;
    for (const auto& o : mirror.ObjectList)
        if (o && o->ObjectType == otVariable && ids.size() < 10000)
            ids.push_back(o->ObjectID);
    auto renameAll = [&](const QString& suffix) {
        const auto t = Clock::now();
        for (THVTID id : ids)
            mirror.MessageSink(THVTMessage(id, OM_CHANGENAME, {QStringLiteral("Wert ") + suffix}));
        return msSince(t);
    };
    renameAll(QStringLiteral("a"));
    const double withIndex = renameAll(QStringLiteral("b"));
    owned.reset();
    const double without = renameAll(QStringLiteral("c"));
    const double n = double(std::max<size_t>(ids.size(), 1));
    std::printf("palette: %zu variable renames: %.2f us each with the index listening, %.2f us without\n",
                ids.size(), withIndex * 1000.0 / n, without * 1000.0 / n);
    return 0;
}
