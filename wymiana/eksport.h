#pragma once
// "/eksport/": the user's own data as files (CSV and a JSON backup).
#include "http/http.h"
#include "server/app.h"

namespace sztanga {

void eksport(App& app, http::Response& w, http::Request& r);

}  // namespace sztanga
