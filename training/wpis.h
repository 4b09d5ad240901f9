#pragma once
// "/wpis/": corrects or deletes one recorded workout, then shows the exercise's history.
#include "http/http.h"
#include "server/app.h"

namespace sztanga {

void poprawaWpisu(App& app, http::Response& w, http::Request& r);

}  // namespace sztanga
