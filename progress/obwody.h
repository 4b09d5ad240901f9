#pragma once
// "/obwody/": the waist and hips history.
#include "http/http.h"
#include "server/app.h"

namespace sztanga {

void obwody(App& app, http::Response& w, http::Request& r);

}  // namespace sztanga
