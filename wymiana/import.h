#pragma once
// "/import/": a file of Sztanga's own export, Strong or Hevy into the log.
#include <string>

#include "wymiana/schowek.h"
#include "http/http.h"
#include "server/app.h"

namespace sztanga {

// `schowek` keeps the read files between the preview and the commit.
void importDanych(App& app, wymiana::Schowek& schowek, http::Response& w, http::Request& r);

// The page for an upload over the route's body limit (the server's 413).
std::string stronaZaDuzegoPliku();

}  // namespace sztanga
