/*
 * Decides whether large buffers get transparent huge pages and hands such buffers out. The
 * kernel's setting is read and parsed once, and a process-wide atomic lets a THugePageOverride
 * force the answer; every allocation and advice call asks HugePagesEnabled at the moment it runs.
 * Outside AddressSanitizer builds, a buffer is an anonymous mapping trimmed to a 2 MiB boundary.
 * Under the sanitizer, buffers come from operator new and advice does nothing. A separate atomic
 * hook lets an allocator prepare a thread before it allocates in bulk.
 */
#include "core/huge_pages.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <iterator>

#if defined(__SANITIZE_ADDRESS__)
// Set when GCC's macro or Clang's feature test reports an instrumented build; it selects the
// operator new versions below.
#define HVT_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HVT_ADDRESS_SANITIZER 1
#endif
#endif

namespace hvt {
namespace {

// -1: follow the system; 0 or 1: forced by a THugePageOverride.
std::atomic<int> gForced{-1};

} // namespace

THugePageMode ParseHugePageMode(std::string_view text)
{
    const std::size_t open = text.find('[');
    // When '[' is missing, open is npos and find starts past the end, so close is npos too and one
    // test covers both cases.
    const std::size_t close = text.find(']', open);
    if (open == std::string_view::npos || close == std::string_view::npos)
        return THugePageMode::Never;
    // For "always [madvise] never", open is 7 and close is 15, so the word is substr(8, 7), which
    // is "madvise".
    const std::string_view word = text.substr(open + 1, close - open - 1);
    if (word == "always")
        return THugePageMode::Always;
    if (word == "madvise")
        return THugePageMode::Madvise;
    return THugePageMode::Never;
}

THugePageMode SystemHugePageMode()
{
    // A function-local static, so the file is read on the first call only and later calls return
    // the cached mode. A missing file leaves the text empty, which parses as Never.
    static const THugePageMode mode = [] {
        std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return ParseHugePageMode(text);
    }();
    return mode;
}

bool HugePagesEnabled()
{
    // Relaxed ordering is enough here because only the int value itself is read.
    const int forced = gForced.load(std::memory_order_relaxed);
    if (forced >= 0)
        return forced == 1;
    return SystemHugePageMode() != THugePageMode::Never;
}

namespace {
std::atomic<void (*)()> gBulkThreadHook{nullptr};
} // namespace

void PrepareBulkAllocationThread()
{
    // The acquire load pairs with the release store in SetBulkAllocationThreadHook; with no hook
    // set, nothing happens.
    if (auto* hook = gBulkThreadHook.load(std::memory_order_acquire))
        hook();
}

void SetBulkAllocationThreadHook(void (*hook)())
{
    gBulkThreadHook.store(hook, std::memory_order_release);
}

THugePageOverride::THugePageOverride(bool enabled)
{
    // The exchange returns the state from before this override. If that state was -1, fPrevious
    // stays empty and the destructor returns to following the system. Nested overrides restore
    // correctly when they are destroyed in reverse order.
    const int before = gForced.exchange(enabled ? 1 : 0);
    if (before >= 0)
        fPrevious = before == 1;
}

THugePageOverride::~THugePageOverride()
{
    gForced.store(fPrevious ? int(*fPrevious) : -1);
}

#ifdef HVT_ADDRESS_SANITIZER

void* AllocateLargeBuffer(std::size_t bytes)
{
    return ::operator new(bytes);
}

void FreeLargeBuffer(void* p, std::size_t) noexcept
{
    ::operator delete(p);
}

void AdviseHugePages(void*, std::size_t) noexcept {}

#else

namespace {
std::size_t roundUp(std::size_t bytes, std::size_t unit)
{
    // Rounds up to a multiple of unit: roundUp(3 MiB, 2 MiB) = (5 MiB - 1) / 2 MiB * 2 MiB = 4
    // MiB.
    return (bytes + unit - 1) / unit * unit;
}
} // namespace

// The mapping is always a whole number of 2 MiB pages on a 2 MiB boundary,
// whether or not huge pages are enabled, so that FreeLargeBuffer finds it
// from the size alone. Pages never touched cost no memory.
void* AllocateLargeBuffer(std::size_t bytes)
{
    // Keeps size + kHugePageSize and the rounding below from wrapping past SIZE_MAX.
    if (bytes > SIZE_MAX - 2 * kHugePageSize)
        throw std::bad_alloc();
    const std::size_t size = roundUp(bytes, kHugePageSize);
    // Maps one extra huge page, so a 2 MiB-aligned window of size bytes lies somewhere inside the
    // mapping.
    void* raw =
        ::mmap(nullptr, size + kHugePageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    // The head and tail outside the aligned window are unmapped. If raw lies 1 MiB past a
    // boundary, 1 MiB goes from the front and 1 MiB from the back.
    const std::uintptr_t aligned = roundUp(start, kHugePageSize);
    if (aligned > start)
        ::munmap(raw, aligned - start);
    const std::uintptr_t end = start + size + kHugePageSize;
    if (end > aligned + size)
        ::munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    void* p = reinterpret_cast<void*>(aligned);
    if (HugePagesEnabled())
        ::madvise(p, size, MADV_HUGEPAGE); // only advice: failure leaves small pages
    return p;
}

void FreeLargeBuffer(void* p, std::size_t bytes) noexcept
{
    if (p)
        ::munmap(p, roundUp(bytes, kHugePageSize));
}

void AdviseHugePages(void* p, std::size_t bytes) noexcept
{
    if (!p || !HugePagesEnabled())
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    // first rounds the start up and last rounds the end down. For p at 1 MiB and bytes of 4 MiB,
    // only [2 MiB, 4 MiB) is advised.
    const std::uintptr_t first = roundUp(start, kHugePageSize);
    const std::uintptr_t last = (start + bytes) / kHugePageSize * kHugePageSize;
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

#endif

} // namespace hvt
