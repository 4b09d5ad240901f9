#pragma once
// What every handler reaches: the global templates, the session table, the
// database connector, the console and the clock.  One App is built in main
// (or by a test) and outlives every request.
#include <chrono>
#include <algorithm>
#include <functional>
#include <thread>
#include <string>

#include "base/console.h"
#include "base/process_pool.h"
#include "base/rate_limit.h"
#include "db/baza.h"
#include "db/slots.h"
#include "tmpl/tmpl.h"

namespace sztanga {

class Sesje;
namespace dane {
class Schowek;
}

// The six page templates parsed at start-up, each executed by "Index".
struct Templates {
    tmpl::Set tmpl2;  // planowanieTreningu.html
    tmpl::Set tmpl3;  // cwiczenie.html
    tmpl::Set tmpl4;  // wyniki.html
    tmpl::Set tmpl5;  // wymiary.html
    tmpl::Set tmpl6;  // dodajcwiczenie.html
    tmpl::Set tmpl;   // koszyk.html

    // Parses them in that order from the working directory; throws
    // tmpl::LoadError for the first that cannot be read or parsed.
    static Templates load();
};

using Clock = std::function<std::chrono::system_clock::time_point()>;

struct App {
    const Templates& templates;
    Sesje& sesje;
    db::Connector& db;
    base::Console& console;
    Clock now = [] { return std::chrono::system_clock::now(); };
    std::chrono::seconds sessionLifetime{7200};
    // Logins and registrations reach the database through an eighth of its
    // connections at most, so that a flood of them queues apart from every
    // other page (accounts/proby.h).
    db::FairSlots accountDbSlots{std::max(1u, db.settings().maxConnections / 8)};
    // Password hashing is memory-hard: at most one per core at once, served
    // in order, and at most four per core waiting; a request past those is
    // refused at once (accounts/haslo.h).
    db::FairSlots hashSlots{cores(), 4 * cores()};
    // Where the hashes are computed, one child per slot (main starts them);
    // without it, or when a child fails, in the request's own thread.
    base::ProcessPool* hashers = nullptr;
    // Password guessing and account floods (accounts/proby.h): failed logins
    // per client address and per account, the addresses that logged in to an
    // account lately (spared the account's limit), new accounts per address.
    base::RateLimiter failedLoginsPerAddress{30, std::chrono::minutes(15), 50000};
    base::RateLimiter failedLoginsPerAccount{10, std::chrono::minutes(15), 50000};
    base::RecentKeys knownLoginAddresses{std::chrono::hours(24 * 30), 50000};
    base::RateLimiter registrationsPerAddress{5, std::chrono::hours(1), 50000};
    // How long a login refused by those limits waits before its answer, so
    // that a client cannot retry in a tight loop (no database is held).
    std::chrono::milliseconds loginRefusalDelay{1000};
    // Imported files waiting for their commit (dane/schowek.h): one per
    // user, 30 minutes, 32 and 64 MB in all.  Owned beside the App by whoever
    // builds it (main, the test harness), so that this floor names no page's
    // types beyond a declaration.
    dane::Schowek* pendingImports = nullptr;

    // Today's date in the server's local time zone, "2006-01-02".
    std::string today() const;

    static std::size_t cores() { return std::max(1u, std::thread::hardware_concurrency()); }
};

}  // namespace sztanga
