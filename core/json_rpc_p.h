// Internal entry points of the JSON-RPC client shared by the mirror and the
// change reader. Not for views.
#pragma once

#include "core/huge_pages.h"
#include "core/json_rpc.h"

#include <simdjson.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace hvt::rpc_detail {

// The plain error of the client and the mirror: a std::runtime_error with
// the (already translated) text.
inline std::runtime_error TextError(const QString& text)
{
    return std::runtime_error(text.toStdString());
}

// The exchange of CallRPCRawBody without the check for an "error" member of a
// status-200 body: the caller parses the body itself anyway and checks the
// member on that parse, which saves a scan over a large body. Non-200 answers
// still raise EJSONRPCException. The returned body has 64 zeroed bytes of
// padding after size(); a large one sits on huge pages.
hvt::TLargeString CallRPCRawBodyUnchecked(const QString& methodName, const nlohmann::json& params);

// "Invalid response from server: <excerpt>", the error for a body that is not
// a JSON-RPC response.
[[noreturn]] void ThrowInvalidResponse(const char* body, size_t length);
// The error for a body simdjson could not parse: too deep, or invalid.
[[noreturn]] void ThrowUnparsableResponse(simdjson::error_code error, const char* body, size_t length);

// Refuses an answer that belongs to another exchange: an "id" other than 1,
// or a null "id" on an answer without "error". A missing "id" passes.
void CheckResponseId(const simdjson::dom::object& envelope);

// Gives a parser of answers the depth limit of every other JSON reader
// (hvt::kMaxJsonDepth).
void BoundParserDepth(simdjson::dom::parser& parser);

// Sizes the parser's buffers for a document of `length` bytes (with the same
// depth limit) and, for a large one, marks them for huge pages before the
// parse first touches them. On failure the parse allocates as it would.
void PrepareParser(simdjson::dom::parser& parser, size_t length);

// Stands in for the network on the calling thread (tests and fuzzing): the
// calls made on this thread send nothing, and the transport delivers the
// answer through `header` (one line at a time with its line end, the status
// line first) and `body` (any number of chunks). Both return false when the
// client refuses the answer; the transport should then stop. The answer then
// goes through the same status, header, size, parse and id handling as one
// from a server. An empty function restores the network.
using TFakeSink = std::function<bool(std::string_view data)>;
using TFakeTransport = std::function<void(const TFakeSink& header, const TFakeSink& body)>;
void SetFakeTransportForThread(TFakeTransport transport);

// True when the request observer must not see the parameters of this method.
bool IsSensitiveMethod(const QString& methodName);

} // namespace hvt::rpc_detail
