#pragma once
// What the accounts keep between requests: the database slots of logins and
// registrations, the hashing slots and the processes that hash, the limits on
// guessing and on new accounts, and the addresses that logged in lately.
// Built once by start-up (or a test), beside the App, and handed to the
// accounts' handlers; it outlives every request.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

#include "base/fair_slots.h"
#include "base/keyed_slots.h"
#include "base/process_pool.h"
#include "base/rate_limit.h"

namespace sztanga {

struct StanKont {
    // `polaczenia`: the database's connections (db::Settings::maxConnections).
    explicit StanKont(unsigned polaczenia) : dostepDoBazy(std::max(1u, polaczenia / 8)) {}

    // Logins and registrations reach the database through an eighth of its
    // connections at most, so that a flood of them queues apart from every
    // other page (accounts/proby.h).
    base::FairSlots dostepDoBazy;
    // Password hashing is memory-hard: at most one per core at once and at
    // most four per core waiting, a request past those refused at once
    // (accounts/haslo.h); one client address holds at most a quarter of the
    // slots and an eighth of the queue, and a freed slot goes to the address
    // that holds the fewest.
    base::KeyedSlots miejscaSkrotu{rdzenie(), 4 * rdzenie(), std::max<std::size_t>(1, rdzenie() / 4),
                                   std::max<std::size_t>(1, rdzenie() / 2)};
    // Where the hashes are computed, one child per slot (main starts them;
    // a failed child is replaced after a back-off); without one, in the
    // request's own thread, but never more than one such at once.
    base::ProcessPool* liczace = nullptr;
    base::FairSlots skrotWSerwerze{1};
    // Password guessing and account floods (accounts/proby.h): failed logins
    // per client address and per account, the addresses that logged in to an
    // account lately (spared the account's limit), new accounts per address.
    base::RateLimiter nieudaneZAdresu{30, std::chrono::minutes(15), 50000};
    base::RateLimiter nieudaneNaKonto{10, std::chrono::minutes(15), 50000};
    base::RecentKeys znaneAdresy{std::chrono::hours(24 * 30), 50000};
    base::RateLimiter rejestracjeZAdresu{5, std::chrono::hours(1), 50000};
    // Hashes per client address, right passwords or not: a budget apart
    // from the failures', larger, so that logging in again and again to
    // one's own account cannot keep the slots busy either.
    base::RateLimiter skrotyZAdresu{20, std::chrono::minutes(1), 50000};
    // Failed logins per device mark (accounts/znacznik.h): a browser that
    // logged in to the account before is spared the account's limit for
    // these few.
    base::RateLimiter nieudaneZeZnacznikiem{5, std::chrono::minutes(15), 50000};
    // The key that signs the device marks, read from the database on first
    // use (accounts/znacznik.h).
    std::mutex kluczM;
    std::string klucz;
    // How long a login refused by those limits waits before its answer, so
    // that a client cannot retry in a tight loop (no database is held).
    std::chrono::milliseconds opoznienieOdmowy{1000};

    static std::size_t rdzenie() { return std::max(1u, std::thread::hardware_concurrency()); }
};

// Before serving: the hashing queue and the guessing and registration limits
// from SZTANGA_HASH_QUEUE, SZTANGA_LOGIN_FAILURES_PER_ADDRESS,
// SZTANGA_LOGIN_FAILURES_PER_ACCOUNT (each per 15 minutes),
// SZTANGA_REGISTRATIONS_PER_ADDRESS (per hour) and
// SZTANGA_LOGIN_HASHES_PER_ADDRESS (per minute); 0 turns a rate limit off.
// Unset ones keep their defaults; throws std::runtime_error for a value that
// is no number.
void limityZUstawien(StanKont& s);

}  // namespace sztanga
