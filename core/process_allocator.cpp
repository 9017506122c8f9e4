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

#include <sys/mman.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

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

// Runs with the program's static constructors. The libraries' start-up has
// allocated before, and the main thread's first allocator segment (32 MiB)
// was taken from the kernel without the option: it is marked here, or the
// first records of a load would still fault in 4 KiB at a time.
__attribute__((constructor)) void useHugePages()
{
    if (!hvt::HugePagesEnabled())
        return;
    mi_option_enable(mi_option_large_os_pages);
    // Otherwise a thread's first segment is committed on demand and never
    // on large pages: a snapshot loaded on a worker thread (the console's
    // start-up) would fault its records in 4 KiB at a time.
    mi_option_set(mi_option_eager_commit_delay, 0);
    void* probe = std::malloc(64);
    adviseMappingOf(probe);
    std::free(probe);
}

} // namespace
