// Standard Base64 (RFC 4648) without line breaks, as media content travels.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace demo {

std::string base64Encode(std::string_view bytes);
// Line breaks and blanks are skipped; anything else outside the alphabet,
// or bad padding, gives nullopt.
std::optional<std::string> base64Decode(std::string_view text);

} // namespace demo
