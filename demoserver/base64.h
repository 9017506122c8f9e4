// Standard Base64 (RFC 4648) without line breaks, as media content travels.
// The coding itself is OpenSSL's; this adds the strict checks it leaves out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace demo {

std::string base64Encode(std::string_view bytes);
// Line breaks and blanks are skipped and missing padding is accepted;
// anything else outside the alphabet, padding that is not at the end, or a
// length no encoder makes gives nullopt.
std::optional<std::string> base64Decode(std::string_view text);

} // namespace demo
