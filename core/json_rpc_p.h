// Internal entry points of the JSON-RPC client shared by the mirror and the
// change reader. Not for views.
#pragma once

#include "core/json_rpc.h"

#include <string>

namespace hvt::rpc_detail {

// The exchange of CallRPCRawBody without the check for an "error" member of a
// status-200 body: the caller parses the body itself anyway and checks the
// member on that parse, which saves a scan over a large body. Non-200 answers
// still raise EJSONRPCException. The returned body has 64 zeroed bytes of
// padding after size().
std::string CallRPCRawBodyUnchecked(const QString& methodName, const nlohmann::json& params);

// "Invalid response from server: <excerpt>", the error for a body that is not
// a JSON-RPC response.
[[noreturn]] void ThrowInvalidResponse(const char* body, size_t length);

// True when the request observer must not see the parameters of this method.
bool IsSensitiveMethod(const QString& methodName);

} // namespace hvt::rpc_detail
