#pragma once
// A counting semaphore shared fairly between keys (client addresses).
//
// Like a plain bounded semaphore it has `slots` slots and a queue of at most
// `maxWaiting` waiters, but no key can take more than its share: at most
// `heldPerKey` slots at once and `waitingPerKey` places in the queue.  A freed
// slot goes to the waiter whose key holds the fewest slots (the oldest of
// those), so a key with many waiters does not serve them before a newcomer.
// When the queue is full a newcomer takes the newest place of the key that
// waits with the most, if that key waits with at least two more than the
// newcomer's; that waiter is refused as if the queue had been full.  So with
// many keys at once each one's share shrinks until all fit.
//
// The empty key (work without a client address) has no share of its own: it
// is bounded by the slots and the queue alone.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace base {

class KeyedSlots {
public:
    enum class Outcome {
        Granted,    // a slot is held: release(key) it
        KeyFull,    // the key holds and waits for its whole share already
        QueueFull,  // every slot taken and no room in the queue
        TimedOut,   // no slot came within the wait
    };

    KeyedSlots(std::size_t slots, std::size_t maxWaiting, std::size_t heldPerKey, std::size_t waitingPerKey);

    Outcome acquireFor(std::string_view key, std::chrono::milliseconds wait);
    void release(std::string_view key);

    // Before serving: other bounds (a held share of 0: no shares at all).
    void setMaxWaiting(std::size_t n);
    void setShare(std::size_t heldPerKey, std::size_t waitingPerKey);

    std::size_t waiting();  // in the queue now
    std::size_t inUse();    // slots held now
    std::size_t size() const { return size_; }
    // Since start: arrivals that had to queue, those that gave up waiting,
    // those refused for a full queue (a waiter whose place went to another
    // key's newcomer included), and those refused for their key's share.
    std::uint64_t waits() const { return waits_.load(std::memory_order_relaxed); }
    std::uint64_t timeouts() const { return timeouts_.load(std::memory_order_relaxed); }
    std::uint64_t refusals() const { return refusals_.load(std::memory_order_relaxed); }
    std::uint64_t shareRefusals() const { return shareRefusals_.load(std::memory_order_relaxed); }

private:
    struct Waiter {
        std::string key;
        std::condition_variable cv;
        bool granted = false;
        bool evicted = false;
    };
    struct Counts {
        std::size_t held = 0, waiting = 0;
    };
    bool shared(std::string_view key) const { return !key.empty(); }
    bool mayHold(const std::string& key);
    bool evictFor(const std::string& key);  // makes room in a full queue, if fair
    void grantNext();                       // a slot is free: the fairest waiter gets it, if any may
    void forget(const std::string& key);

    std::mutex m_;
    const std::size_t size_;
    std::size_t free_;
    std::size_t maxWaiting_;
    std::size_t heldPerKey_, waitingPerKey_;
    std::size_t waiting_ = 0;
    std::list<Waiter> queue_;  // oldest first; granted or evicted ones leave it when they wake
    std::unordered_map<std::string, Counts> counts_;
    std::atomic<std::uint64_t> waits_{0}, timeouts_{0}, refusals_{0}, shareRefusals_{0};
};

}  // namespace base
