// The time source of the change reader's poll spacing. The reader asks it for
// the time and waits on it, so tests can run the reader on a clock of their
// own instead of sleeping on the wall clock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

class TReaderClock
{
public:
    using time_point = std::chrono::steady_clock::time_point;
    virtual ~TReaderClock() = default;
    virtual time_point Now() = 0;
    // Waits (with `lock` held on entry and exit) until `due` has come or
    // `stop` returns true, woken by `wake`; returns stop()'s last answer.
    virtual bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, time_point due,
                           const std::function<bool()>& stop) = 0;
};

// The real steady clock.
class TSteadyReaderClock : public TReaderClock
{
public:
    time_point Now() override { return std::chrono::steady_clock::now(); }
    bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, time_point due,
                   const std::function<bool()>& stop) override
    {
        return wake.wait_until(lock, due, stop);
    }
};
