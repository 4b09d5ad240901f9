#pragma once
// The application's limits from the environment.
#include "server/app.h"

namespace sztanga {

// Before serving: the hashing queue, the guessing and registration limits and
// the sessions per account from SZTANGA_HASH_QUEUE,
// SZTANGA_LOGIN_FAILURES_PER_ADDRESS, SZTANGA_LOGIN_FAILURES_PER_ACCOUNT (each
// per 15 minutes), SZTANGA_REGISTRATIONS_PER_ADDRESS (per hour) and
// SZTANGA_SESSIONS_PER_ACCOUNT; 0 turns a rate limit off.  Unset ones keep
// their defaults; throws std::runtime_error for a value that is no number.
void limitsFromEnv(App& app);

}  // namespace sztanga
