// libFuzzer target: a snapshot document as the server could send it, loaded
// into a mirror and then read through every query. One mirror serves every
// input: creating one (its index arrays) costs far more than a small load.
#include "core/hvt_soap_proxy.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static THVTSOAPProxy proxy;
    proxy.UnloadSnapshot();
    try {
        proxy.LoadSnapshotText(reinterpret_cast<const char*>(data), size);
    } catch (const std::runtime_error&) {
    }
    // Whatever was loaded (also before a failure) must be safe to read.
    for (THVTID id : proxy.GetObjectList())
        (void)proxy.GetLocation(id);
    for (THVTID id : proxy.GetVariableList())
        (void)proxy.GetValueFormatted(id);
    (void)proxy.GetVariableProfiles();
    return 0;
}
