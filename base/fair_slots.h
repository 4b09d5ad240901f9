#pragma once
// A counting semaphore that serves its waiters first come, first served, so
// that under a long wait (a frozen database) no request starves behind later
// ones.  A waiter that gives up leaves the queue.  The queue can be bounded:
// past `maxWaiting` waiters a new arrival is refused at once.
#include <atomic>
#include <cstdint>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <list>
#include <mutex>

namespace base {

class FairSlots {
public:
    static constexpr std::size_t kUnbounded = static_cast<std::size_t>(-1);

    explicit FairSlots(std::size_t n, std::size_t maxWaiting = kUnbounded)
        : size_(n), free_(n), maxWaiting_(maxWaiting) {}

    // False when no slot came within `wait`, or at once when the queue is full.
    bool acquireFor(std::chrono::milliseconds wait) {
        std::unique_lock lock(m_);
        if (free_ > 0 && queue_.empty()) {
            --free_;
            return true;
        }
        if (waiting_ >= maxWaiting_) {
            refusals_.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        waits_.fetch_add(1, std::memory_order_relaxed);
        auto me = queue_.emplace(queue_.end());
        ++waiting_;
        bool got = me->cv.wait_for(lock, wait, [&] { return me->granted; });
        if (!got) {
            --waiting_;  // a grant counted itself off already
            timeouts_.fetch_add(1, std::memory_order_relaxed);
        }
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
        if (waiting_ > 0) {
            for (auto& w : queue_) {
                if (!w.granted) {
                    w.granted = true;
                    --waiting_;
                    w.cv.notify_one();
                    return;
                }
            }
        }
        ++free_;
    }

    // Before serving: a new bound on the queue.
    void setMaxWaiting(std::size_t n) {
        std::lock_guard lock(m_);
        maxWaiting_ = n;
    }

    // Waiters not yet served.
    std::size_t waiting() {
        std::lock_guard lock(m_);
        return waiting_;
    }
    // Slots held now.
    std::size_t inUse() {
        std::lock_guard lock(m_);
        return size_ - free_;
    }
    std::size_t size() const { return size_; }
    // Since start: arrivals that had to queue, those that gave up waiting,
    // and those refused at once because the queue was full.
    std::uint64_t waits() const { return waits_.load(std::memory_order_relaxed); }
    std::uint64_t timeouts() const { return timeouts_.load(std::memory_order_relaxed); }
    std::uint64_t refusals() const { return refusals_.load(std::memory_order_relaxed); }

private:
    struct Waiter {
        std::condition_variable cv;
        bool granted = false;
    };
    std::mutex m_;
    const std::size_t size_;
    std::size_t free_;
    std::size_t maxWaiting_;
    std::size_t waiting_ = 0;  // in the queue and not yet granted
    std::list<Waiter> queue_;
    std::atomic<std::uint64_t> waits_{0}, timeouts_{0}, refusals_{0};
};

}  // namespace base
