#pragma once
// "/dane/ustawienia": the stored settings with the rule in words, as JSON.
#include "http/http.h"
#include "server/app.h"

namespace sztanga {

void daneUstawien(App& app, http::Response& w, http::Request& r);

}  // namespace sztanga
