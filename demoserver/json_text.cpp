/*
 * Builds JSON text by hand. Strings are escaped in place, copying unescaped bytes in runs. Whole
 * values go through nlohmann's dump with invalid UTF-8 replaced. Doubles are written so they read
 * back as floats.
 */
#include "demoserver/json_text.h"

#include <cmath>
#include <cstdio>

namespace demo {

void appendJsonEscaped(std::string& out, std::string_view s)
{
    static const char hex[] = "0123456789abcdef";
    // runStart marks the first byte not yet copied, so for a"b only 'a' is copied before the
    // escape for the quote is appended.
    size_t runStart = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Bytes from 0x80 upwards are not escaped, so UTF-8 sequences are copied byte for byte.
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(s.data() + runStart, i - runStart);
        runStart = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    out.append(s.data() + runStart, s.size() - runStart);
}

void appendJsonString(std::string& out, std::string_view s)
{
    out += '"';
    appendJsonEscaped(out, s);
    out += '"';
}

std::string dumpJson(const nlohmann::json& value)
{
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void appendJsonDouble(std::string& out, double value)
{
    // NaN and the infinities have no JSON form, so they are written as 0.0.
    if (!std::isfinite(value)) {
        out += "0.0";
        return;
    }
    out += nlohmann::json(value).dump();
}

} // namespace demo
