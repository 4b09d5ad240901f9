#pragma once
// "/haslo/": changing the password.
#include "accounts/stan.h"
#include "http/http.h"
#include "server/app.h"

namespace sztanga {

void zmianaHasla(App& app, StanKont& s, http::Response& w, http::Request& r);

}  // namespace sztanga
