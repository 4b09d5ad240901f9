#pragma once
// "/rejestracja/": the registration form and new accounts.
#include "accounts/stan.h"
#include "http/http.h"
#include "server/app.h"

namespace sztanga {

void rejestracja(App& app, StanKont& s, http::Response& w, http::Request& r);

}  // namespace sztanga
