#pragma once
// "/dane/dzisiaj": today's and the last entry of each planned exercise, as JSON.
#include "http/http.h"
#include "server/app.h"

namespace sztanga {

void daneDzisiaj(App& app, http::Response& w, http::Request& r);

}  // namespace sztanga
