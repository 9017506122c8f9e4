// Small helpers for writing JSON text directly, for the big documents (the
// snapshot, change records) where going through a DOM would cost too much.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace demo {

// Appends s as a quoted JSON string.
void appendJsonString(std::string& out, std::string_view s);

// Appends s escaped for use inside a JSON string, without the quotes. Used
// twice in a row this yields the text of a JSON string that holds JSON text.
void appendJsonEscaped(std::string& out, std::string_view s);

// Compact text of a JSON value; invalid UTF-8 in strings is replaced instead
// of throwing, so that file contents that are not UTF-8 can still be served.
std::string dumpJson(const nlohmann::json& value);

// A double written so that it reads back as a float (20 -> 20.0).
void appendJsonDouble(std::string& out, double value);

} // namespace demo
