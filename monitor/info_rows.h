// Fields of the rows the kernel's thread and timer information calls return.
#pragma once

#include <QtGlobal>

#include <nlohmann/json.hpp>

// The integer member `key` of a row; 0 when it is missing or not an integer.
inline qint64 IntField(const nlohmann::json& row, const char* key)
{
    const auto it = row.find(key);
    return it != row.end() && it->is_number_integer() ? it->get<qint64>() : 0;
}
