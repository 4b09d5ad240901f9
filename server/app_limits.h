#pragma once
// The application's limits from the environment.
#include "server/app.h"

namespace sztanga {

// Before serving: the sessions per account from SZTANGA_SESSIONS_PER_ACCOUNT;
// unset keeps the default; throws std::runtime_error for a value that is no
// number.  (The accounts' own limits: accounts/stan.h.)
void limitsFromEnv(App& app);

}  // namespace sztanga
