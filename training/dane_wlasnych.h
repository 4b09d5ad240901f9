#pragma once
// "/dane/wlasne": the user's own exercises with their numbers of workouts.
#include "http/http.h"
#include "server/app.h"

namespace sztanga {

void daneWlasnych(App& app, http::Response& w, http::Request& r);

}  // namespace sztanga
