#pragma once
// "/import/": a file of Sztanga's own export, Strong or Hevy into the log.
#include "http/http.h"
#include "server/app.h"

namespace sztanga {

void importDanych(App& app, http::Response& w, http::Request& r);

}  // namespace sztanga
