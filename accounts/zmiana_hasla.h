#pragma once
// "/haslo/": changing the password.
#include "http/http.h"
#include "server/app.h"

namespace sztanga {

void zmianaHasla(App& app, http::Response& w, http::Request& r);

}  // namespace sztanga
