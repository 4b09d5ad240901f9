/*
 * Hands the per-account session limit from the environment to the session table.
 */
#include "server/app_limits.h"

#include "base/env.h"
#include "server/sesje.h"

namespace sztanga {

namespace {

constexpr long long kMost = 1'000'000'000;

}  // namespace

void limitsFromEnv(App& app) {
    // Without this test, an unset variable would still reach setPerAccount.
    if (base::envText("SZTANGA_SESSIONS_PER_ACCOUNT")) {
        app.sesje.setPerAccount(static_cast<std::size_t>(base::envNumber("SZTANGA_SESSIONS_PER_ACCOUNT", 20, 1, kMost)));
    }
}

}  // namespace sztanga
