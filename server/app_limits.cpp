/*
 * Overrides the App's built-in limits from environment variables. A variable that is not set
 * leaves its limit untouched.
 */
#include "server/app_limits.h"

#include "base/env.h"
#include "server/sesje.h"

namespace sztanga {

namespace {

// As an upper bound, one billion fits a 32-bit unsigned, so the casts below lose nothing.
constexpr long long kMost = 1'000'000'000;

void rate(base::RateLimiter& limiter, const char* name, std::chrono::seconds period) {
    if (base::envText(name)) limiter.setRate(static_cast<unsigned>(base::envNumber(name, 0, 0, kMost)), period);
}

}  // namespace

void limitsFromEnv(App& app) {
    if (base::envText("SZTANGA_HASH_QUEUE")) {
        app.hashSlots.setMaxWaiting(static_cast<std::size_t>(base::envNumber("SZTANGA_HASH_QUEUE", 0, 0, kMost)));
    }
    rate(app.failedLoginsPerAddress, "SZTANGA_LOGIN_FAILURES_PER_ADDRESS", std::chrono::minutes(15));
    rate(app.failedLoginsPerAccount, "SZTANGA_LOGIN_FAILURES_PER_ACCOUNT", std::chrono::minutes(15));
    rate(app.registrationsPerAddress, "SZTANGA_REGISTRATIONS_PER_ADDRESS", std::chrono::hours(1));
    if (base::envText("SZTANGA_SESSIONS_PER_ACCOUNT")) {
        // The lower bound passed here is 1, not 0 as above: an account keeps room for one session.
        app.sesje.setPerAccount(static_cast<std::size_t>(base::envNumber("SZTANGA_SESSIONS_PER_ACCOUNT", 20, 1, kMost)));
    }
}

}  // namespace sztanga
