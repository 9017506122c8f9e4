// The kernel message stream: every change of the store becomes one record
// with a stream position. A bounded buffer keeps the newest records so that
// clients can poll what happened after the position they know.
#pragma once

#include "core/hvt_types.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace demo {

struct ChangeRecord
{
    uint32_t position = 0;
    int message = 0;
    THVTID sender = 0;
    nlohmann::json data;
    std::string text; // the record as JSON text, built once
};

class MessageLog
{
public:
    explicit MessageLog(size_t capacity = 100000, uint32_t startPosition = 0);

    // Appends a record; data must be an array of booleans, numbers and strings.
    const ChangeRecord& append(THVTID sender, int message, nlohmann::json data);

    // Position of the newest record (or the start position when none yet).
    uint32_t position() const { return m_position; }

    // JSON array text of the records after `position`. Throws an RpcError
    // when records after it have already left the buffer, or when the
    // position lies ahead of the stream.
    std::string changesSince(uint32_t position) const;

    // The records after `position`, for tests and the recorder.
    std::vector<ChangeRecord> recordsSince(uint32_t position) const;

    // Drops every record and continues numbering after `position` (state loading).
    void restart(uint32_t position)
    {
        m_records.clear();
        m_position = position;
    }

    size_t capacity() const { return m_capacity; }
    void setCapacity(size_t capacity);
    size_t size() const { return m_records.size(); }

    // Called for every appended record (while the store's lock is held).
    std::function<void(const ChangeRecord&)> onAppend;

private:
    size_t firstIndexAfter(uint32_t position) const;

    size_t m_capacity;
    uint32_t m_position;
    std::deque<ChangeRecord> m_records;
};

} // namespace demo
