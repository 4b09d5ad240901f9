#pragma once
// The page of a path that no route serves (404).
#include "http/http.h"
#include "server/app.h"

namespace sztanga {

void nieZnaleziono(App& app, http::Response& w, http::Request& r);

}  // namespace sztanga
