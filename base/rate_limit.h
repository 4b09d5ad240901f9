#pragma once
// Rate limits by key (a client address, an account) in bounded memory.
//
// Each key may spend `burst` attempts at once and earns one back every
// `period / burst`, so over any `period` it gets at most twice `burst`, and
// in the long run `burst` per `period`.  Per key the table keeps one time:
// when the key's allowance is whole again (the cell-rate algorithm's
// theoretical arrival time).  A key whose allowance is whole carries no
// information and is forgotten; when the table holds `maxKeys` keys the key
// touched longest ago makes room (its allowance starts whole again).  Keys
// untouched for a whole `period` are whole, so only a table that fills up
// within one period forgets anything that matters.
#include <atomic>
#include <cstdint>
#include <chrono>
#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace base {

class RateLimiter {
public:
    using time_point = std::chrono::system_clock::time_point;

    // `burst` attempts per `period`; a burst of 0 is no limit at all.
    RateLimiter(unsigned burst, std::chrono::seconds period, std::size_t maxKeys);

    // Before serving: another rate (what the table holds is forgotten).
    void setRate(unsigned burst, std::chrono::seconds period);

    // Spends one attempt of `key`; false, spending nothing, when it has none left.
    bool take(std::string_view key, time_point now);
    // Gives back one attempt that `take` granted (it turned out not to count).
    void giveBack(std::string_view key, time_point now);

    bool unlimited() const { return burst_ == 0; }
    std::size_t size();  // keys held now
    // Attempts refused by take since start.
    std::uint64_t refusals() const { return refusals_.load(std::memory_order_relaxed); }

private:
    // Keys by their place in the map (the key of a map node never moves).
    using Order = std::list<const std::string*>;
    struct Entry {
        time_point whole;  // when the allowance is whole again
        Order::iterator place;
    };
    using Map = std::unordered_map<std::string, Entry>;

    void touch(Map::iterator it);
    void forget(Map::iterator it);

    std::mutex m_;
    unsigned burst_;
    std::chrono::system_clock::duration period_;
    std::chrono::system_clock::duration step_;  // period / burst
    std::size_t maxKeys_;
    Map map_;
    Order order_;  // least recently touched first
    std::atomic<std::uint64_t> refusals_{0};
};

// Keys seen lately (a client address that logged in to an account), in
// bounded memory: a key counts for `lifetime` after it was last added, and
// past `maxKeys` the key added longest ago is forgotten.
class RecentKeys {
public:
    using time_point = std::chrono::system_clock::time_point;

    RecentKeys(std::chrono::seconds lifetime, std::size_t maxKeys);

    void add(std::string_view key, time_point now);
    bool contains(std::string_view key, time_point now);
    std::size_t size();

private:
    using Order = std::list<const std::string*>;
    struct Entry {
        time_point added;
        Order::iterator place;
    };
    using Map = std::unordered_map<std::string, Entry>;

    std::mutex m_;
    std::chrono::system_clock::duration lifetime_;
    std::size_t maxKeys_;
    Map map_;
    Order order_;  // added longest ago first
};

}  // namespace base
