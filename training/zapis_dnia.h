#pragma once
// "/zapiszdzien/": one workout of a plan exercise recorded for a chosen day.
#include <string>
#include <string_view>

#include "http/http.h"
#include "server/app.h"

namespace sztanga {

// The earliest day the log takes for `dzisiaj` ("2027-01-02" -> "2026-01-02";
// 29 February goes back to 28 February).
std::string najwczesniejszyDzien(std::string_view dzisiaj);

void zapisDnia(App& app, http::Response& w, http::Request& r);

}  // namespace sztanga
