#pragma once
// "/wymiary/": body measurements and the weight history.
#include "http/http.h"
#include "server/app.h"

namespace sztanga {

void wymiary(App& app, http::Response& w, http::Request& r);

}  // namespace sztanga
