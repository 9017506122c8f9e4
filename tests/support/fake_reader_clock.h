// A clock for the change reader that never sleeps on the wall clock: a wait
// moves its time straight to the moment asked for and records that moment,
// so a test can check the reader's spacing exactly and quickly.
#pragma once

#include "core/reader_clock.h"

#include <thread>
#include <vector>

class TFakeReaderClock : public TReaderClock
{
public:
    time_point Now() override
    {
        std::lock_guard<std::mutex> guard(fMutex);
        return fNow;
    }

    bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable&, time_point due,
                   const std::function<bool()>& stop) override
    {
        if (stop())
            return true;
        {
            std::lock_guard<std::mutex> guard(fMutex);
            fWaits.push_back(due);
            if (due > fNow)
                fNow = due;
        }
        // Let the other threads run; a reader on this clock would otherwise
        // poll in a tight loop.
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lock.lock();
        return stop();
    }

    // The moments the reader waited for, in order.
    std::vector<time_point> Waits()
    {
        std::lock_guard<std::mutex> guard(fMutex);
        return fWaits;
    }

private:
    std::mutex fMutex;
    time_point fNow = time_point(std::chrono::hours(1));
    std::vector<time_point> fWaits;
};
