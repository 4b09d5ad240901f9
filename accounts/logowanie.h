#pragma once
// "/logowanie": the login form, the login and the end of a session.
#include "accounts/stan.h"
#include "http/http.h"
#include "server/app.h"

namespace sztanga {

void logowanieHandler(App& app, StanKont& s, http::Response& w, http::Request& r);

}  // namespace sztanga
