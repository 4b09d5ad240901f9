#pragma once
// "/start/": the start page, for everybody.
#include "http/http.h"
#include "server/app.h"

namespace sztanga {

void start(App& app, http::Response& w, http::Request& r);

}  // namespace sztanga
