// Small text helpers shared by the server's files.
#pragma once

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

namespace demo {

// `s` with its ASCII letters in lower case.
inline std::string lower(std::string s)
{
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "WHAT PATH: " and the C library's text for the current errno.
inline std::string errnoText(const std::string& what, const std::string& path)
{
    return what + " " + path + ": " + std::strerror(errno);
}

} // namespace demo
