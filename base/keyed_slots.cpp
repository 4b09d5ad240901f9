/*
 * Hands out a fixed number of slots to callers grouped by key, with a bounded queue and, for keys
 * that shared() accepts, limits per key. acquireFor takes a free slot or queues a Waiter and
 * sleeps; release passes the slot through grantNext to a waiter or back to free_. Both hold m_
 * while the helpers work on the queue and counts_. Each Granted needs one release with the same
 * key.
 */
#include "base/keyed_slots.h"

namespace base {

KeyedSlots::KeyedSlots(std::size_t slots, std::size_t maxWaiting, std::size_t heldPerKey, std::size_t waitingPerKey)
    : size_(slots), free_(slots), maxWaiting_(maxWaiting), heldPerKey_(heldPerKey), waitingPerKey_(waitingPerKey) {}

bool KeyedSlots::mayHold(const std::string& key) {
    return !shared(key) || heldPerKey_ == 0 || counts_[key].held < heldPerKey_;
}

// Drops the entry of a key with nothing held or waiting, so counts_ does not grow with every key
// ever seen.
void KeyedSlots::forget(const std::string& key) {
    auto it = counts_.find(key);
    if (it != counts_.end() && it->second.held == 0 && it->second.waiting == 0) counts_.erase(it);
}

KeyedSlots::Outcome KeyedSlots::acquireFor(std::string_view k, std::chrono::milliseconds wait) {
    std::unique_lock lock(m_);
    const std::string key(k);
    Counts& c = counts_[key];
    // A free slot means nobody who may hold one is waiting.
    if (free_ > 0 && mayHold(key)) {
        --free_;
        ++c.held;
        return Outcome::Granted;
    }
    if (shared(key) && heldPerKey_ != 0 && c.waiting >= waitingPerKey_) {
        forget(key);
        shareRefusals_.fetch_add(1, std::memory_order_relaxed);
        return Outcome::KeyFull;
    }
    if (waiting_ >= maxWaiting_ && !evictFor(key)) {
        forget(key);
        refusals_.fetch_add(1, std::memory_order_relaxed);
        return Outcome::QueueFull;
    }
    waits_.fetch_add(1, std::memory_order_relaxed);
    auto me = queue_.emplace(queue_.end());
    me->key = key;
    ++waiting_;
    ++counts_[key].waiting;
    // Whoever grants or evicts has already adjusted the counts, so only a timeout corrects them
    // below.
    me->cv.wait_for(lock, wait, [&] { return me->granted || me->evicted; });
    const bool granted = me->granted, evicted = me->evicted;
    if (!granted && !evicted) {
        --waiting_;
        --counts_[key].waiting;
    }
    queue_.erase(me);
    if (granted) return Outcome::Granted;
    forget(key);
    (evicted ? refusals_ : timeouts_).fetch_add(1, std::memory_order_relaxed);
    return evicted ? Outcome::QueueFull : Outcome::TimedOut;
}

bool KeyedSlots::evictFor(const std::string& key) {
    const std::size_t mine = counts_[key].waiting;
    const std::string* most = nullptr;
    std::size_t mostWaiting = 0;
    for (const auto& [k, c] : counts_) {
        if (shared(k) && c.waiting > mostWaiting) {
            mostWaiting = c.waiting;
            most = &k;
        }
    }
    // A gap of two is needed for the swap to even things out: with 1 waiting here and 3 there,
    // both end at 2; with 1 and 2 they would merely trade places.
    if (!most || mostWaiting < mine + 2) return false;
    // Searched from the back, so the key's newest waiter loses its place and the older ones keep
    // theirs.
    for (auto it = queue_.rbegin(); it != queue_.rend(); ++it) {
        if (it->key == *most && !it->granted && !it->evicted) {
            it->evicted = true;
            --waiting_;
            --counts_[it->key].waiting;
            it->cv.notify_one();
            return true;
        }
    }
    return false;
}

void KeyedSlots::grantNext() {
    Waiter* best = nullptr;
    std::size_t bestHeld = 0;
    for (auto& w : queue_) {
        if (w.granted || w.evicted || !mayHold(w.key)) continue;
        const std::size_t held = shared(w.key) ? counts_[w.key].held : 0;
        // The strict comparison keeps the earliest waiter among equals: with 1, 0 and 0 held, the
        // second is chosen.
        if (!best || held < bestHeld) {
            best = &w;
            bestHeld = held;
        }
    }
    if (!best) {
        ++free_;
        return;
    }
    best->granted = true;
    --waiting_;
    Counts& c = counts_[best->key];
    --c.waiting;
    ++c.held;
    best->cv.notify_one();
}

void KeyedSlots::release(std::string_view k) {
    std::lock_guard lock(m_);
    const std::string key(k);
    auto it = counts_.find(key);
    // Lowered before grantNext, so that a key at its limit can pass the slot to its own next
    // waiter.
    if (it != counts_.end() && it->second.held > 0) --it->second.held;
    grantNext();
    forget(key);
}

void KeyedSlots::setMaxWaiting(std::size_t n) {
    std::lock_guard lock(m_);
    maxWaiting_ = n;
}

void KeyedSlots::setShare(std::size_t heldPerKey, std::size_t waitingPerKey) {
    std::lock_guard lock(m_);
    // Zero switches off both limits per key. A lowered limit takes no slot back.
    heldPerKey_ = heldPerKey;
    waitingPerKey_ = waitingPerKey;
}

std::size_t KeyedSlots::waiting() {
    std::lock_guard lock(m_);
    return waiting_;
}

std::size_t KeyedSlots::inUse() {
    std::lock_guard lock(m_);
    return size_ - free_;
}

}  // namespace base
