// Reading JSON that comes from outside the program (server replies, stored
// settings, form descriptions) into nlohmann::json with bounds.
//
// nlohmann::json copies, compares and writes values recursively, so a
// document nested 100,000 levels deep overflows the stack long after it was
// parsed. Its values also cost 16 bytes and more each, which makes a dense
// document of small values many times larger in memory than as text. Every
// document read from outside therefore goes through ParseJsonBounded: a cheap
// scan first refuses a document nested deeper than maxDepth or holding more
// than maxValues values, before anything is built.
#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string_view>

namespace hvt {

// Deeper than any document of the protocol, its settings or its forms (they
// nest a dozen levels at most), and shallow enough for every recursive
// operation on the value.
inline constexpr int kMaxJsonDepth = 256;
// Values (array elements and object members) of one document: far more than
// the largest reply of a real server holds, and bounds the memory of the
// parsed value to a few hundred MB whatever the text looks like.
inline constexpr size_t kMaxJsonValues = size_t(1) << 21;

struct TJsonLimits
{
    int maxDepth = kMaxJsonDepth;
    size_t maxValues = kMaxJsonValues;
};

enum class TJsonStatus
{
    Ok,
    Invalid,      // not one JSON value
    TooDeep,      // nested deeper than maxDepth
    TooManyValues // more than maxValues values
};

// Depth and value count of a JSON text, found without building anything and
// without recursion; stops as soon as a limit is passed. Invalid text gives
// Ok or a limit status here: the parser finds the syntax errors.
TJsonStatus ScanJsonText(std::string_view text, const TJsonLimits& limits = {});

// Parses text into a value within limits. Never raises: on failure it returns
// a discarded value and sets *status (when given).
nlohmann::json ParseJsonBounded(std::string_view text, TJsonStatus* status = nullptr,
                                const TJsonLimits& limits = {});

// The same, raising std::runtime_error with JsonStatusText on failure.
nlohmann::json ParseJsonBoundedOrThrow(std::string_view text, const TJsonLimits& limits = {});

// "The JSON text is nested deeper than 256 levels." and the like.
QString JsonStatusText(TJsonStatus status, const TJsonLimits& limits = {});

} // namespace hvt
