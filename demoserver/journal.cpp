/*
 * Keeps an append-only log of framed records in numbered files, one per generation. Each record is
 * an 8-byte header, holding the little-endian length and then the CRC-32 of the payload, followed
 * by the payload. Writers queue records with append(), which returns a ticket, and then call
 * waitDurable() with it. One waiting thread leads, writing the whole queued batch with a pwrite
 * loop and a single fdatasync while the others wait on the condition variable. rotate() flushes
 * the queue into the current file and switches to a new generation; read() parses a file up to the
 * first bad record, and removeBefore() deletes older generations.
 */
#include "demoserver/journal.h"
#include "demoserver/text_util.h"

#include "demoserver/content_files.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace demo {

namespace {

constexpr const char* kPrefix = "settings.journal.";
constexpr size_t kHeader = 8;
// A record bigger than this is damage, not a write (media content travels
// in files of its own; records hold object entries).
constexpr uint32_t kMaxRecord = 512u << 20;

uint32_t crcOf(const char* data, size_t size)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    return static_cast<uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(size)));
}

void putLe32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Reads from p[3] down to p[0], so p[0] ends up least significant; for example, bytes 01 00 00 00
// give 1.
uint32_t getLe32(const char* p)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

} // namespace

Journal::Journal(std::string folder) : m_folder(std::move(folder)) {}

Journal::~Journal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::string Journal::pathOf(uint64_t generation) const
{
    // The folder is joined without a separator, so it must end in one; for example, folder "/d/"
    // and generation 3 give "/d/settings.journal.3".
    return m_folder + kPrefix + std::to_string(generation);
}

std::vector<Journal::File> Journal::files() const
{
    std::vector<File> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kPrefix, 0) != 0)
            continue;
        const std::string number = name.substr(std::strlen(kPrefix));
        // Allowing at most 19 digits keeps stoull from overflowing, since any 19-digit number is
        // below the uint64 maximum. A missing folder sets ec and yields an empty list.
        if (number.empty() || number.size() > 19 ||
            !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        out.push_back({std::stoull(number), entry.path().string()});
    }
    std::sort(out.begin(), out.end(),
              [](const File& a, const File& b) { return a.generation < b.generation; });
    return out;
}

std::string Journal::frame(const std::string& payload)
{
    std::string out;
    out.reserve(kHeader + payload.size());
    putLe32(out, static_cast<uint32_t>(payload.size()));
    putLe32(out, crcOf(payload.data(), payload.size()));
    out += payload;
    return out;
}

Journal::Contents Journal::read(const std::string& path)
{
    Contents out;
    const std::string data = readFile(path);
    size_t at = 0;
    while (at < data.size()) {
        if (data.size() - at < kHeader)
            break;
        const uint32_t length = getLe32(data.data() + at);
        const uint32_t crc = getLe32(data.data() + at + 4);
        // Payloads are never empty, so zeros (a file grown but not written)
        // do not pass for records.
        if (length == 0 || length > kMaxRecord || data.size() - at - kHeader < length ||
            crcOf(data.data() + at + kHeader, length) != crc)
            break;
        out.records.emplace_back(data, at + kHeader, length);
        at += kHeader + length;
    }
    out.ignoredBytes = data.size() - at;
    return out;
}

void Journal::openFile(uint64_t generation)
{
    const std::string path = pathOf(generation);
    // O_TRUNC makes a reused generation number start from an empty file.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error(errnoText("Cannot create the journal", path));
    // The new name must survive a crash before any record in it counts.
    syncDirectory(m_folder);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    m_generation = generation;
    m_length = 0;
}

void Journal::start(uint64_t generation)
{
    std::lock_guard lock(m_mutex);
    openFile(generation);
}

uint64_t Journal::append(const std::string& payload)
{
    std::lock_guard lock(m_mutex);
    m_pending += frame(payload);
    return ++m_queued;
}

void Journal::writeBatch(const std::string& batch, int fd, uint64_t& length)
{
    size_t done = 0;
    while (done < batch.size()) {
        // Writes at the explicit offset length, so the file position is never relied on while the
        // leader works without the lock.
        ssize_t n = ::pwrite(fd, batch.data() + done, batch.size() - done, static_cast<off_t>(length + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    if (done == batch.size() && ::fdatasync(fd) == 0) {
        length += batch.size();
        return;
    }
    const std::string message = errnoText("Cannot write the journal", pathOf(m_generation));
    // Cuts the file back to its last durable length. Otherwise a torn record would stop read()
    // before every later record.
    if (::ftruncate(fd, static_cast<off_t>(length)) == 0)
        ::fdatasync(fd);
    throw std::runtime_error(message);
}

void Journal::waitDurable(uint64_t ticket)
{
    std::unique_lock lock(m_mutex);
    while (m_processed < ticket) {
        if (m_flushing) {
            m_done.wait(lock);
            continue;
        }
        // Lead: write everything queued so far with one sync.
        m_flushing = true;
        std::string batch;
        batch.swap(m_pending);
        // This batch holds tickets first to last; they all finish or fail together.
        const uint64_t first = m_processed + 1, last = m_queued;
        const int fd = m_fd;
        uint64_t length = m_length;
        lock.unlock();
        std::string error;
        try {
            writeBatch(batch, fd, length);
        } catch (const std::exception& e) {
            error = e.what();
        }
        lock.lock();
        m_length = length;
        m_processed = last;
        // A failure is stored with its ticket range, so every waiter whose ticket falls in the
        // batch gets the exception below.
        if (!error.empty())
            m_failures.push_back({first, last, error});
        m_flushing = false;
        m_done.notify_all();
    }
    for (const auto& f : m_failures)
        if (ticket >= f.first && ticket <= f.last)
            throw std::runtime_error(f.message);
}

void Journal::rotate(uint64_t generation)
{
    std::unique_lock lock(m_mutex);
    // Waits for any leader to finish, then writes the rest of the queue while holding the lock, so
    // no batch can straddle two files.
    m_done.wait(lock, [this] { return !m_flushing; });
    if (m_fd < 0) {
        m_pending.clear(); // before the first file: the state about to be written holds it all
    } else if (!m_pending.empty()) {
        std::string batch;
        batch.swap(m_pending);
        try {
            writeBatch(batch, m_fd, m_length);
        } catch (const std::exception& e) {
            m_failures.push_back({m_processed + 1, m_queued, e.what()});
        }
    }
    // Marks every queued ticket as processed, so waiters end even when the queue was dropped
    // because no file existed yet.
    m_processed = m_queued;
    openFile(generation);
    m_done.notify_all();
}

void Journal::removeBefore(uint64_t generation)
{
    for (const auto& f : files())
        if (f.generation < generation)
            ::unlink(f.path.c_str());
}

} // namespace demo
