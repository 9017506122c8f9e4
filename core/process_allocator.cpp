// The allocator of the programs (linked into the executables only: the core
// library's tests and sanitizer builds keep the C library's). Linked into an
// executable, the allocator library replaces malloc for the whole process,
// Qt's strings and containers included. Told to use large OS pages, it marks
// the memory it takes from the kernel for transparent huge pages, so the
// mirror's many small records fill 2 MiB pages instead of faulting in 4 KiB
// at a time. Where the kernel has transparent huge pages off, the option
// stays off and the allocator works with ordinary pages.
#include "core/huge_pages.h"

#include <mimalloc.h>

#include <pthread.h>
#include <sys/mman.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// Marks the whole mapping that holds `p` for huge pages.
void adviseMappingOf(const void* p)
{
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps)
        return;
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    char line[512];
    while (std::fgets(line, sizeof line, maps)) {
        std::uintptr_t from = 0, to = 0;
        if (std::sscanf(line, "%" SCNxPTR "-%" SCNxPTR, &from, &to) == 2 && address >= from && address < to) {
            ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
            break;
        }
    }
    std::fclose(maps);
}

// A thread's first segment is committed on demand and never on large pages
// (the allocator's "eager commit delay" of one segment), so that a thread
// that allocates little costs little. A thread that loads a snapshot would
// then fault its first 32 MiB of records in 4 KiB at a time: it takes its
// first segment while the delay is off. The segment must stay in use (a
// freed, empty segment is returned, and the next would be delayed again), so
// a small block is kept until the thread ends.
thread_local void* tFirstBlock = nullptr; // trivial: reading it allocates nothing

// Frees the block when the thread ends. A thread key rather than a
// thread_local object with a destructor: registering that takes the dynamic
// loader's lock, which a library being loaded meanwhile holds for the whole
// load (the console loads its window part while this thread starts).
pthread_key_t gFirstBlockKey{};
bool gFirstBlockKeyMade = false;

void prepareBulkThread()
{
    if (tFirstBlock || !gFirstBlockKeyMade)
        return;
    {
        // Another thread taking its first segment in this moment gets it on
        // large pages too: a little memory, nothing else.
        static std::mutex lock;
        const std::lock_guard guard(lock);
        const long delay = mi_option_get(mi_option_eager_commit_delay);
        mi_option_set(mi_option_eager_commit_delay, 0);
        tFirstBlock = mi_malloc(16);
        mi_option_set(mi_option_eager_commit_delay, delay);
    }
    pthread_setspecific(gFirstBlockKey, tFirstBlock);
}

// Runs with the program's static constructors. The libraries' start-up has
// allocated before, and the main thread's first allocator segment (32 MiB)
// was taken from the kernel without the option: it is marked here, or the
// first records of a load would still fault in 4 KiB at a time.
__attribute__((constructor)) void useHugePages()
{
    if (!hvt::HugePagesEnabled())
        return;
    mi_option_enable(mi_option_large_os_pages);
    gFirstBlockKeyMade = pthread_key_create(&gFirstBlockKey, [](void* block) { mi_free(block); }) == 0;
    hvt::SetBulkAllocationThreadHook(prepareBulkThread);
    void* probe = std::malloc(64);
    adviseMappingOf(probe);
    std::free(probe);
}

} // namespace
