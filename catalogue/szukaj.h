#pragma once
// "/szukaj/": finding exercises by part of a name.
#include <string>
#include <string_view>

#include "http/http.h"
#include "server/app.h"

namespace sztanga {

// The text as search compares it: lower case, Polish letters without their
// marks ("Przysiad ze sztangą" -> "przysiad ze sztanga"), and Latin-1 capitals
// in lower case.  Other bytes stay as they are.
std::string doSzukania(std::string_view tekst);

void szukaj(App& app, http::Response& w, http::Request& r);

}  // namespace sztanga
