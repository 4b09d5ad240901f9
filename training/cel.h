#pragma once
// "/cel/": a plan row's target changed in place.
#include "http/http.h"
#include "server/app.h"

namespace sztanga {

void zmianaCelu(App& app, http::Response& w, http::Request& r);

}  // namespace sztanga
