#include "demoserver/base64.h"

#include <openssl/evp.h>

#include <climits>

namespace demo {

namespace {

bool inAlphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

} // namespace

std::string base64Encode(std::string_view in)
{
    // EVP_EncodeBlock takes an int length: code in slices of whole groups.
    constexpr size_t kSlice = 3u << 20;
    std::string out((in.size() + 2) / 3 * 4, '\0');
    size_t written = 0;
    for (size_t at = 0; at < in.size(); at += kSlice) {
        const size_t n = std::min(kSlice, in.size() - at);
        written += static_cast<size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + written),
                                                       reinterpret_cast<const unsigned char*>(in.data() + at),
                                                       static_cast<int>(n)));
    }
    out.resize(written);
    return out;
}

std::optional<std::string> base64Decode(std::string_view text)
{
    // EVP_DecodeBlock accepts '=' anywhere and counts padding as zero bytes,
    // so the text is checked and its padding counted here.
    std::string clean;
    clean.reserve(text.size() + 2);
    size_t padding = 0;
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == ' ' || c == '\t')
            continue;
        if (c == '=') {
            ++padding;
        } else if (padding > 0 || !inAlphabet(c)) {
            return std::nullopt; // data after padding, or not Base64
        }
        clean += c;
    }
    if (padding > 2 || (padding > 0 && clean.size() % 4 != 0) || clean.size() % 4 == 1)
        return std::nullopt;
    while (clean.size() % 4 != 0) { // unpadded input
        clean += '=';
        ++padding;
    }
    if (clean.size() > static_cast<size_t>(INT_MAX))
        return std::nullopt;
    std::string out(clean.size() / 4 * 3, '\0');
    int n =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
    if (n < 0 || static_cast<size_t>(n) != out.size())
        return std::nullopt;
    out.resize(out.size() - padding);
    return out;
}

} // namespace demo
