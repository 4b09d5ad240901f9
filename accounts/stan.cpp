/*
 * Lets the environment replace the limits that StanKont starts with: the length of the hashing
 * queue and four rates, whose periods are fixed here.
 */
#include "accounts/stan.h"

#include "base/env.h"

namespace sztanga {

namespace {

// Fits a 32-bit unsigned, so the casts below lose nothing.
constexpr long long kNajwiecej = 1'000'000'000;

void tempo(base::RateLimiter& limit, const char* nazwa, std::chrono::seconds okres) {
    // An unset variable must skip setRate altogether, since the 0 passed as envNumber's fallback
    // would switch the limit off.
    if (base::envText(nazwa)) {
        limit.setRate(static_cast<unsigned>(base::envNumber(nazwa, 0, 0, kNajwiecej)), okres);
    }
}

}  // namespace

void limityZUstawien(StanKont& s) {
    if (base::envText("SZTANGA_HASH_QUEUE")) {
        s.miejscaSkrotu.setMaxWaiting(
            static_cast<std::size_t>(base::envNumber("SZTANGA_HASH_QUEUE", 0, 0, kNajwiecej)));
    }
    tempo(s.nieudaneZAdresu, "SZTANGA_LOGIN_FAILURES_PER_ADDRESS", std::chrono::minutes(15));
    tempo(s.nieudaneNaKonto, "SZTANGA_LOGIN_FAILURES_PER_ACCOUNT", std::chrono::minutes(15));
    tempo(s.rejestracjeZAdresu, "SZTANGA_REGISTRATIONS_PER_ADDRESS", std::chrono::hours(1));
    tempo(s.skrotyZAdresu, "SZTANGA_LOGIN_HASHES_PER_ADDRESS", std::chrono::minutes(1));
}

}  // namespace sztanga
