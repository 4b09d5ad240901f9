#pragma once
// A counting semaphore that serves its waiters first come, first served, so
// that under a long wait (a frozen database) no request starves behind later
// ones.  A waiter that gives up leaves the queue.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <list>
#include <mutex>

namespace db {

class FairSlots {
public:
    explicit FairSlots(std::size_t n) : free_(n) {}

    bool acquireFor(std::chrono::milliseconds wait) {
        std::unique_lock lock(m_);
        if (free_ > 0 && queue_.empty()) {
            --free_;
            return true;
        }
        auto me = queue_.emplace(queue_.end());
        bool got = me->cv.wait_for(lock, wait, [&] { return me->granted; });
        queue_.erase(me);
        return got;
    }

    void acquire() {
        while (!acquireFor(std::chrono::hours(24))) {
        }
    }

    void release() {
        std::lock_guard lock(m_);
        // Hand the slot to the oldest waiter that has not been served yet.
        for (auto& w : queue_) {
            if (!w.granted) {
                w.granted = true;
                w.cv.notify_one();
                return;
            }
        }
        ++free_;
    }

    // Waiters not yet served (tests).
    std::size_t waiting() {
        std::lock_guard lock(m_);
        std::size_t n = 0;
        for (auto& w : queue_) n += w.granted ? 0 : 1;
        return n;
    }

private:
    struct Waiter {
        std::condition_variable cv;
        bool granted = false;
    };
    std::mutex m_;
    std::size_t free_;
    std::list<Waiter> queue_;
};

}  // namespace db
