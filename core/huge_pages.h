// Large buffers on transparent huge pages.
//
// On the virtual machines the console runs on, the first touch of a 4 KiB
// page costs about 10 us; loading a big snapshot touches tens of thousands of
// them, which costs more than parsing it. A buffer of a megabyte or more is
// therefore mapped on its own, 2 MiB-aligned, and marked for huge pages
// (madvise(MADV_HUGEPAGE)), so that one fault maps 2 MiB. Where the kernel
// has transparent huge pages off, the same buffers are plain mappings, as
// the C library would have made them.
//
// Under AddressSanitizer the buffers come from operator new, so that the
// sanitizer still sees every access.
#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

namespace hvt {

enum class THugePageMode
{
    Never,   // the kernel gives no transparent huge pages
    Madvise, // only to memory marked with madvise(MADV_HUGEPAGE)
    Always,  // to all anonymous memory
};

inline constexpr std::size_t kHugePageSize = std::size_t(2) << 20;
// Buffers from this size on get a mapping of their own.
inline constexpr std::size_t kLargeBufferSize = std::size_t(1) << 20;

// The mode named in brackets in the kernel's "enabled" setting
// ("always [madvise] never"); Never when the text names none.
THugePageMode ParseHugePageMode(std::string_view enabledText);

// The running kernel's mode, read once (Never where the setting is missing).
THugePageMode SystemHugePageMode();

// Whether large buffers are marked for huge pages: the system's mode is not
// Never, unless a THugePageOverride says otherwise.
bool HugePagesEnabled();

// Forces HugePagesEnabled() while it lives (tests of both paths on one
// machine); restores the previous state when it goes.
class THugePageOverride
{
public:
    explicit THugePageOverride(bool enabled);
    ~THugePageOverride();
    THugePageOverride(const THugePageOverride&) = delete;
    THugePageOverride& operator=(const THugePageOverride&) = delete;

private:
    std::optional<bool> fPrevious;
};

// Called first thing on a thread that is about to fill a mirror (a snapshot
// loaded off the main thread): the programs' allocator, where one is set up,
// gives this thread's memory huge pages from its first byte. Every other
// thread's first memory stays on small pages, so that each of the toolkit's
// helper threads does not cost a whole 2 MiB page. Without such an allocator
// (tests, sanitizer builds) it does nothing.
void PrepareBulkAllocationThread();
// For the programs' allocator: what PrepareBulkAllocationThread runs.
void SetBulkAllocationThreadHook(void (*hook)());

// A buffer of `bytes` (at least kLargeBufferSize): a private anonymous
// mapping, 2 MiB-aligned and marked for huge pages when they are enabled.
// Throws std::bad_alloc. Release with FreeLargeBuffer and the same size.
void* AllocateLargeBuffer(std::size_t bytes);
void FreeLargeBuffer(void* p, std::size_t bytes) noexcept;

// Marks the whole 2 MiB pages inside [p, p + bytes) for huge pages when they
// are enabled, for large memory that someone else allocated and that has not
// been touched yet. Does nothing under AddressSanitizer.
void AdviseHugePages(void* p, std::size_t bytes) noexcept;

// An allocator that puts blocks of kLargeBufferSize or more on their own
// huge-page mapping and leaves smaller ones to operator new. The choice
// depends on the size alone, so deallocate always finds the right way back.
template <class T> struct TLargeBufferAllocator
{
    using value_type = T;

    TLargeBufferAllocator() noexcept = default;
    template <class U> TLargeBufferAllocator(const TLargeBufferAllocator<U>&) noexcept {}

    T* allocate(std::size_t n)
    {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= kLargeBufferSize)
            return static_cast<T*>(AllocateLargeBuffer(bytes));
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n * sizeof(T) >= kLargeBufferSize)
            FreeLargeBuffer(p, n * sizeof(T));
        else
            std::allocator<T>().deallocate(p, n);
    }
    template <class U> bool operator==(const TLargeBufferAllocator<U>&) const noexcept { return true; }
};

// A response body: a string whose large buffers sit on huge pages.
using TLargeString = std::basic_string<char, std::char_traits<char>, TLargeBufferAllocator<char>>;

} // namespace hvt
