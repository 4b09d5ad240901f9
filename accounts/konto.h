#pragma once
// "/konto/": who is logged in and the steps of the progression.
#include "http/http.h"
#include "server/app.h"

namespace sztanga {

void konto(App& app, http::Response& w, http::Request& r);

}  // namespace sztanga
