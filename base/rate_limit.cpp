/*
 * Limits attempts by key and remembers recently added keys, in tables of bounded size, each under
 * its own mutex. A table pairs a hash map with a list of pointers to the map's own keys, and each
 * entry stores its place in that list, so moving or dropping a key needs no search of the list.
 * Time comes from the caller as `now`.
 */
#include "base/rate_limit.h"

namespace base {

namespace {

// Each call drops at most this many stale keys from the front of the order:
// more than a call can add, so stale keys never pile up, and never a sweep.
constexpr int kTidyPerCall = 2;

}  // namespace

RateLimiter::RateLimiter(unsigned burst, std::chrono::seconds period, std::size_t maxKeys)
    : maxKeys_(maxKeys < 1 ? 1 : maxKeys) {
    setRate(burst, period);
}

void RateLimiter::setRate(unsigned burst, std::chrono::seconds period) {
    std::lock_guard lock(m_);
    burst_ = period.count() > 0 ? burst : 0;
    period_ = period;
    // Rounds down, so `burst` steps never exceed the period and the full burst fits; 3 per 30 s
    // gives 10 s. A burst of 0 skips the division.
    step_ = burst_ ? period_ / burst_ : period_;
    map_.clear();
    order_.clear();
}

void RateLimiter::touch(Map::iterator it) { order_.splice(order_.end(), order_, it->second.place); }

void RateLimiter::forget(Map::iterator it) {
    // The list goes first, because the place is read from the entry that the second erase
    // destroys.
    order_.erase(it->second.place);
    map_.erase(it);
}

bool RateLimiter::take(std::string_view key, time_point now) {
    std::lock_guard lock(m_);
    if (burst_ == 0) return true;
    for (int i = 0; i < kTidyPerCall && !order_.empty(); ++i) {
        auto front = map_.find(*order_.front());
        if (front->second.whole > now) break;
        forget(front);
    }

    // Looked up after the tidying, which may have erased this very key.
    auto it = map_.find(std::string(key));
    time_point from = it == map_.end() || it->second.whole < now ? now : it->second.whole;
    time_point next = from + step_;
    // With 3 per 30 s, three takes at 0 s move `whole` to 30 s; a fourth would reach 40 s and is
    // refused, but at 10 s it fits exactly. A new key is one step ahead, at most a period, so `it`
    // is a real entry below.
    if (next - now > period_) {
        touch(it);  // a refused key is one in use: it stays
        refusals_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    if (it == map_.end()) {
        if (map_.size() >= maxKeys_) forget(map_.find(*order_.front()));
        it = map_.emplace(std::string(key), Entry{next, {}}).first;
        it->second.place = order_.insert(order_.end(), &it->first);
        return true;
    }
    it->second.whole = next;
    touch(it);
    return true;
}

void RateLimiter::giveBack(std::string_view key, time_point now) {
    std::lock_guard lock(m_);
    auto it = map_.find(std::string(key));
    if (it == map_.end()) return;
    it->second.whole -= step_;
    if (it->second.whole <= now) forget(it);
}

std::size_t RateLimiter::size() {
    std::lock_guard lock(m_);
    return map_.size();
}

RecentKeys::RecentKeys(std::chrono::seconds lifetime, std::size_t maxKeys)
    : lifetime_(lifetime), maxKeys_(maxKeys < 1 ? 1 : maxKeys) {}

void RecentKeys::add(std::string_view key, time_point now) {
    std::lock_guard lock(m_);
    for (int i = 0; i < kTidyPerCall && !order_.empty(); ++i) {
        auto front = map_.find(*order_.front());
        if (front->second.added + lifetime_ > now) break;
        order_.erase(front->second.place);
        map_.erase(front);
    }
    auto it = map_.find(std::string(key));
    if (it != map_.end()) {
        // Adding again restarts the lifetime, and the move to the back keeps the oldest at the
        // front.
        it->second.added = now;
        order_.splice(order_.end(), order_, it->second.place);
        return;
    }
    if (map_.size() >= maxKeys_) {
        auto oldest = map_.find(*order_.front());
        order_.erase(oldest->second.place);
        map_.erase(oldest);
    }
    it = map_.emplace(std::string(key), Entry{now, {}}).first;
    it->second.place = order_.insert(order_.end(), &it->first);
}

bool RecentKeys::contains(std::string_view key, time_point now) {
    std::lock_guard lock(m_);
    auto it = map_.find(std::string(key));
    if (it == map_.end()) return false;
    // A lookup doesn't extend the lifetime; at exactly `lifetime` the key has expired.
    if (it->second.added + lifetime_ > now) return true;
    order_.erase(it->second.place);
    map_.erase(it);
    return false;
}

std::size_t RecentKeys::size() {
    std::lock_guard lock(m_);
    return map_.size();
}

}  // namespace base
