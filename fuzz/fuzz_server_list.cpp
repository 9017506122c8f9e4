// libFuzzer target: the stored server list as the settings could hold it
// (hand-edited or damaged). Every entry read must write back and read again
// to the same entry.
#include "connect/server_entry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<TServerEntry> entries =
        ParseServerList(std::string(reinterpret_cast<const char*>(data), size));
    if (entries.empty())
        return 0;
    nlohmann::json array = nlohmann::json::array();
    for (const TServerEntry& e : entries) {
        (void)e.typeText();
        array.push_back(e.toJson());
    }
    const std::string saved = array.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const std::vector<TServerEntry> again = ParseServerList(saved);
    if (again.size() != entries.size())
        std::abort();
    for (size_t i = 0; i < entries.size(); ++i)
        if (again[i].toJson() != entries[i].toJson())
            std::abort();
    return 0;
}
