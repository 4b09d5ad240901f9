#pragma once
// The route table.
#include "accounts/stan.h"
#include "wymiana/schowek.h"
#include "http/router.h"
#include "server/app.h"

namespace sztanga {

// Every route of the application, in registration order; the accounts'
// pages get `konta`, the import `importy` (its read files between the
// preview and the commit).
http::Router makeRouter(App& app, StanKont& konta, wymiana::Schowek& importy);

}  // namespace sztanga
