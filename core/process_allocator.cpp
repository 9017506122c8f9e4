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

namespace {

// Runs with the program's static constructors: only the little memory taken
// before that is on ordinary pages.
__attribute__((constructor)) void useHugePages()
{
    if (hvt::HugePagesEnabled())
        mi_option_enable(mi_option_large_os_pages);
}

} // namespace
