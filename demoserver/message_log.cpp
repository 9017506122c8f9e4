/*
 * Keeps the message stream as a deque of records. Each record is numbered by incrementing the
 * stream position and turned into JSON text once, on append, so a poll only concatenates stored
 * text. The buffer drops its oldest records beyond capacity. firstIndexAfter, shared by
 * changesSince and recordsSince, maps a client's position to a deque index and rejects positions
 * that lie ahead of the stream or were already dropped.
 */
#include "demoserver/message_log.h"

#include "demoserver/demo_objects.h"
#include "demoserver/json_text.h"

namespace demo {

MessageLog::MessageLog(size_t capacity, uint32_t startPosition)
    : m_capacity(capacity == 0 ? 1 : capacity), m_position(startPosition)
{
}

const ChangeRecord& MessageLog::append(THVTID sender, int message, nlohmann::json data)
{
    ChangeRecord record;
    record.position = ++m_position;
    record.message = message;
    record.sender = sender;
    record.data = std::move(data);
    record.text.reserve(96);
    record.text += "{\"TimeStamp\":";
    record.text += std::to_string(record.position);
    record.text += ",\"Message\":";
    record.text += std::to_string(message);
    record.text += ",\"SenderID\":";
    record.text += std::to_string(sender);
    record.text += ",\"Data\":";
    record.text += dumpJson(record.data);
    record.text += '}';
    m_records.push_back(std::move(record));
    while (m_records.size() > m_capacity)
        m_records.pop_front();
    // onAppend sees the record after trimming, as it sits in the buffer. The returned reference
    // points into the buffer and lasts only until that record leaves it.
    if (onAppend)
        onAppend(m_records.back());
    return m_records.back();
}

void MessageLog::setCapacity(size_t capacity)
{
    m_capacity = capacity == 0 ? 1 : capacity;
    while (m_records.size() > m_capacity)
        m_records.pop_front();
}

size_t MessageLog::firstIndexAfter(uint32_t position) const
{
    if (position > m_position)
        throw RpcError(RPC_SERVER_ERROR,
                       "Snapshot position " + std::to_string(position) +
                           " lies ahead of this server's message stream (current position " +
                           std::to_string(m_position) + "); load a new snapshot");
    if (position == m_position)
        return m_records.size();
    // Records after `position` start at position + 1; they must all still be buffered.
    const uint32_t oldestKept = m_records.empty() ? m_position + 1 : m_records.front().position;
    // Example: the buffer holds 5 to 9, so the position is 9. Position 6 gives index 2, which is
    // record 7. Position 4 gives index 0. Position 3 throws because record 4 is gone. With an
    // empty buffer, any position below the current one throws.
    if (position + 1 < oldestKept)
        throw RpcError(RPC_SERVER_ERROR, "Snapshot position " + std::to_string(position) +
                                             " is older than the message buffer (oldest buffered position " +
                                             std::to_string(oldestKept) + ", buffer size " +
                                             std::to_string(m_capacity) +
                                             "); messages were lost, load a new snapshot");
    return static_cast<size_t>(position + 1 - oldestKept);
}

std::string MessageLog::changesSince(uint32_t position) const
{
    size_t i = firstIndexAfter(position);
    std::string out;
    // Room for the two brackets, plus each record's text and one comma per record.
    size_t total = 2;
    for (size_t k = i; k < m_records.size(); ++k)
        total += m_records[k].text.size() + 1;
    out.reserve(total);
    out += '[';
    for (size_t k = i; k < m_records.size(); ++k) {
        if (k != i)
            out += ',';
        out += m_records[k].text;
    }
    out += ']';
    return out;
}

std::vector<ChangeRecord> MessageLog::recordsSince(uint32_t position) const
{
    size_t i = firstIndexAfter(position);
    return {m_records.begin() + static_cast<std::ptrdiff_t>(i), m_records.end()};
}

} // namespace demo
