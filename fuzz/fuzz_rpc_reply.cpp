// libFuzzer target: the answer to a call, through the client's own handling
// of the status line, the headers (Content-Length, Location), the size
// limits, the JSON parse, the id check and the result conversion, with a fake
// transport instead of a socket.
//
// An input that starts with "HTTP/" is a whole answer: header lines up to the
// first empty line, then the body. Any other input is the body of a 200
// answer, so the JSON seeds serve as they are.
#include "core/json_bounded.h"
#include "core/json_rpc.h"
#include "core/json_rpc_p.h"
#include "core/rpc_calls.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace {

std::string_view gInput;

void deliver(const hvt::rpc_detail::TFakeSink& header, const hvt::rpc_detail::TFakeSink& body)
{
    std::string_view in = gInput;
    std::string whole;
    if (in.substr(0, 5) != "HTTP/") {
        whole = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(in.size()) + "\r\n\r\n";
        whole.append(in);
        in = whole;
    }
    for (;;) {
        const size_t end = in.find('\n');
        const std::string_view line = in.substr(0, end == std::string_view::npos ? in.size() : end + 1);
        in.remove_prefix(line.size());
        if (!header(line))
            return;
        if (line == "\r\n" || line == "\n" || in.empty())
            break;
    }
    // Odd-sized chunks, so that no limit check lines up with a chunk end.
    for (size_t at = 0; at < in.size(); at += 1021)
        if (!body(in.substr(at, 1021)))
            return;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeRPC(QStringLiteral("127.0.0.1"), 9, false, 0, QString(), QString(), QString());
    hvt::rpc_detail::SetFakeTransportForThread(deliver);
    // Small limits, so that inputs reach both sides of them.
    SetRPCReplyLimits({3000, 4000});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gInput = std::string_view(reinterpret_cast<const char*>(data), size);
    try {
        const nlohmann::json result = CallRPC(QStringLiteral("HVT_GetKernelVersion"));
        (void)RPCResultToText(result);
        (void)RPCResultToInt(result);
        (void)RPCResultToBool(result);
    } catch (const std::exception&) {
    }
    try {
        (void)CallRPCRawBody(QStringLiteral("HVT_GetSnapshot"));
    } catch (const std::exception&) {
    }
    return 0;
}
