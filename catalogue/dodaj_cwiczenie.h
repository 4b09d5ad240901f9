#pragma once
// "/dodajcwiczenie/": the own-exercise page and new own exercises.
#include "http/http.h"
#include "server/app.h"

namespace sztanga {

void dodaj_cwiczenieHandler(App& app, http::Response& w, http::Request& r);

}  // namespace sztanga
