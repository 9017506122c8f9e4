// What /proc/self/smaps says of the mapping that holds an address (tests
// of memory placement).
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace hvt::maps {

// The "VmFlags" line of the mapping that holds `p` in /proc/self/smaps.
inline std::string VmFlagsOf(const void* p)
{
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        unsigned long long from = 0, to = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> from >> dash >> to && dash == '-' && line.find(':') > line.find(' ')) {
            inside = address >= from && address < to;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0)
            return line.substr(8);
    }
    return {};
}

inline bool Advised(const void* p)
{
    return (VmFlagsOf(p) + ' ').find(" hg ") != std::string::npos;
}

} // namespace hvt::maps
