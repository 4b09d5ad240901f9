#pragma once
// "/cwiczenie/": the description page of an exercise name.
#include "http/http.h"
#include "server/app.h"

namespace sztanga {

void opisCwiczenia(App& app, http::Response& w, http::Request& r);

}  // namespace sztanga
