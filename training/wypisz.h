#pragma once
// "/wypisz/": the workout log and the progression.
#include "http/http.h"
#include "server/app.h"

namespace sztanga {

void wypiszHandler(App& app, http::Response& w, http::Request& r);

}  // namespace sztanga
