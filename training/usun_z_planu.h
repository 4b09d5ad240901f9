#pragma once
// "/usunzplanu/": an exercise leaves the plan; its history stays.
#include "http/http.h"
#include "server/app.h"

namespace sztanga {

void usunZPlanu(App& app, http::Response& w, http::Request& r);

}  // namespace sztanga
