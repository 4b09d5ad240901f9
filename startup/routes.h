#pragma once
// The route table.
#include "accounts/stan.h"
#include "http/router.h"
#include "server/app.h"

namespace sztanga {

// Every route of the application, in registration order; the accounts'
// pages get `konta`.
http::Router makeRouter(App& app, StanKont& konta);

}  // namespace sztanga
