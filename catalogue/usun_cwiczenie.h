#pragma once
// "/usuncwiczenie/": deleting own exercises by name.
#include "http/http.h"
#include "server/app.h"

namespace sztanga {

void usun_cwiczenieHandler(App& app, http::Response& w, http::Request& r);

}  // namespace sztanga
