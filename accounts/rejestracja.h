#pragma once
// "/rejestracja/": the registration form and new accounts.
#include "http/http.h"
#include "server/app.h"

namespace sztanga {

void rejestracja(App& app, http::Response& w, http::Request& r);

}  // namespace sztanga
