#pragma once
// "/wyniki/": lifted weights against the target weights.
#include "http/http.h"
#include "server/app.h"

namespace sztanga {

void wynikiHandler(App& app, http::Response& w, http::Request& r);

}  // namespace sztanga
