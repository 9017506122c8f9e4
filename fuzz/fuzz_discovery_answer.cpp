// libFuzzer target: a datagram from the local network as the connection
// wizard reads it. Whatever it announces must be a usable address, and its
// item text must split back into the same name, host and port.
#include "connect/discovery_answer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray datagram(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::vector<TFoundServer> found = ParseDiscoveryAnswer(datagram);
    if (found.size() > 2)
        std::abort();
    for (const TFoundServer& s : found) {
        if (s.Host.isEmpty() || s.Port < 1 || s.Port > 65535)
            std::abort();
        QString name, host;
        int port = 0;
        if (!SplitServerText(FoundServerText(s.Name, s.Host, s.Port), name, host, port))
            std::abort();
        if (host != s.Host || port != s.Port)
            std::abort();
        // A name holding brackets splits at its last "(", as the wizard does.
        if (!s.Name.contains(QLatin1Char('(')) && name != s.Name)
            std::abort();
    }
    return 0;
}
