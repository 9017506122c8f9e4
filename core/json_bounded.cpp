/*
 * Scans a JSON text for nesting depth and value count before parsing it into nlohmann::json, and
 * turns each status into a translated message. ParseJsonBounded runs ScanJsonText first and parses
 * only text the scan passed; ParseJsonBoundedOrThrow wraps it and raises with JsonStatusText.
 */
#include "core/json_bounded.h"

#include <QCoreApplication>
#include <QLocale>

#include <cstring>
#include <stdexcept>

namespace hvt {

TJsonStatus ScanJsonText(std::string_view text, const TJsonLimits& limits)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    int depth = 0;
    // Starts at one for the first value and adds one per comma outside strings. "[1,2,3]" counts 3
    // and {"a":1,"b":2} counts 2; empty containers add nothing.
    size_t values = 1;
    while (p < end) {
        switch (*p++) {
        case '"':
            // Skip the string: only an unescaped quote ends it.
            for (;;) {
                const char* q = static_cast<const char*>(std::memchr(p, '"', size_t(end - p)));
                if (!q)
                    return TJsonStatus::Ok; // unterminated: the parser reports it
                // Counts the backslashes right before the quote. An even number (0 or 2) means
                // they escape each other and the quote ends the string; an odd number (1 or 3)
                // escapes the quote, and the search goes on after it.
                size_t backslashes = 0;
                for (const char* b = q; b > p && b[-1] == '\\'; --b)
                    ++backslashes;
                p = q + 1;
                if (backslashes % 2 == 0)
                    break;
            }
            break;
        case '[':
        case '{':
            // Depth rises at every opening bracket and is checked at once, so "[[[" with maxDepth
            // 2 stops at the third bracket without reading the rest.
            if (++depth > limits.maxDepth)
                return TJsonStatus::TooDeep;
            break;
        case ']':
        case '}':
            --depth;
            break;
        case ',':
            if (++values > limits.maxValues)
                return TJsonStatus::TooManyValues;
            break;
        default:
            break;
        }
    }
    return TJsonStatus::Ok;
}

nlohmann::json ParseJsonBounded(std::string_view text, TJsonStatus* status, const TJsonLimits& limits)
{
    TJsonStatus result = ScanJsonText(text, limits);
    nlohmann::json value;
    if (result == TJsonStatus::Ok) {
        // Parses with exceptions off, so a syntax error yields a discarded value instead of a
        // throw.
        value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
        if (value.is_discarded())
            result = TJsonStatus::Invalid;
    } else {
        value = nlohmann::json(nlohmann::json::value_t::discarded);
    }
    if (status)
        *status = result;
    return value;
}

nlohmann::json ParseJsonBoundedOrThrow(std::string_view text, const TJsonLimits& limits)
{
    TJsonStatus status = TJsonStatus::Ok;
    nlohmann::json value = ParseJsonBounded(text, &status, limits);
    if (status != TJsonStatus::Ok)
        throw std::runtime_error(JsonStatusText(status, limits).toStdString());
    return value;
}

QString JsonStatusText(TJsonStatus status, const TJsonLimits& limits)
{
    switch (status) {
    case TJsonStatus::Ok:
        return QString();
    case TJsonStatus::Invalid:
        return QCoreApplication::translate("JSON", "The text is not valid JSON.");
    case TJsonStatus::TooDeep:
        return QCoreApplication::translate("JSON", "The JSON text is nested deeper than %1 levels.")
            .arg(limits.maxDepth);
    case TJsonStatus::TooManyValues:
        // Formats the limit with the C locale so its digits do not follow the user's locale
        // settings.
        return QCoreApplication::translate("JSON", "The JSON text holds more than %1 values.")
            .arg(QLocale::c().toString(qulonglong(limits.maxValues)));
    }
    return QString();
}

} // namespace hvt
