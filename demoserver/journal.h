// The write-ahead journal beside the state file: every change a call made is
// appended as one record and made durable (fdatasync) before the call is
// answered, so an answered write survives a crash. Concurrent callers share
// one fdatasync (group commit). The state file folds the journal in from
// time to time; each fold starts a new journal generation, and the state
// file names the first generation that is not in it.
//
// Record: length (4 bytes, little endian), CRC-32 of the payload (4 bytes),
// payload. A record cut short or failing its checksum at the end of the
// newest file is a write that was never answered and is ignored.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace demo {

class Journal
{
public:
    // folder: where the state file lives (with a trailing '/').
    explicit Journal(std::string folder);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    struct File
    {
        uint64_t generation = 0;
        std::string path;
    };
    // The journal files in the folder, oldest first.
    std::vector<File> files() const;

    struct Contents
    {
        std::vector<std::string> records;
        size_t ignoredBytes = 0; // a torn record (and anything after it) at the end
    };
    // Reads a journal file; throws std::runtime_error when it cannot be read.
    static Contents read(const std::string& path);
    // Frames a payload as a record.
    static std::string frame(const std::string& payload);

    // Starts appending to the file of this generation (created empty).
    void start(uint64_t generation);
    uint64_t generation() const { return m_generation; }

    // Queues a record (callers keep the order of their changes, e.g. by
    // holding the store's lock); returns a ticket for waitDurable().
    uint64_t append(const std::string& payload);
    // Returns when the record of this ticket is on disk; throws
    // std::runtime_error when it could not be written.
    void waitDurable(uint64_t ticket);
    // Writes what is queued to the current file, then starts the next
    // generation. What was queued counts as durable afterwards.
    void rotate(uint64_t generation);
    // Removes the files of generations before this one.
    void removeBefore(uint64_t generation);

private:
    std::string pathOf(uint64_t generation) const;
    void openFile(uint64_t generation); // m_mutex held
    // Writes and syncs a batch at the end of the current file; on failure
    // cuts the file back so that later records still follow whole ones.
    void writeBatch(const std::string& batch, int fd, uint64_t& length);

    std::string m_folder;
    mutable std::mutex m_mutex;
    std::condition_variable m_done;
    int m_fd = -1;
    uint64_t m_generation = 0;
    uint64_t m_length = 0; // of the current file
    std::string m_pending;
    uint64_t m_queued = 0;    // last ticket given
    uint64_t m_processed = 0; // last ticket written (or failed)
    bool m_flushing = false;
    struct Failure
    {
        uint64_t first, last;
        std::string message;
    };
    std::vector<Failure> m_failures; // tickets whose records could not be written
};

} // namespace demo
