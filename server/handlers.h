#pragma once
// One handler per page, and the route table.
#include <string_view>

#include "server/app.h"
#include "server/http.h"
#include "server/router.h"

namespace sztanga {

void logowanieHandler(App& app, http::Response& w, http::Request& r);  // "/logowanie"
void start(App& app, http::Response& w, http::Request& r);             // "/start/"
void rejestracja(App& app, http::Response& w, http::Request& r);       // "/rejestracja/"
void planowanieTreningu(App& app, http::Response& w, http::Request& r);  // "/planer/"
void wypiszHandler(App& app, http::Response& w, http::Request& r);       // "/wypisz/"
void opisCwiczenia(App& app, http::Response& w, http::Request& r);       // "/cwiczenie/"
void dodaj_cwiczenieHandler(App& app, http::Response& w, http::Request& r);  // "/dodajcwiczenie/"
void usun_cwiczenieHandler(App& app, http::Response& w, http::Request& r);   // "/usuncwiczenie/"
void wynikiHandler(App& app, http::Response& w, http::Request& r);           // "/wyniki/"
void wymiary(App& app, http::Response& w, http::Request& r);                 // "/wymiary/"

// True when the whole text is a decimal number (optional sign, digits with at
// most one '.', optional exponent) within the range of a double, or one of
// inf, infinity, nan in any case (inf and infinity optionally signed).
bool IsNumeric(std::string_view s);

// The route table, in registration order.
http::Router makeRouter(App& app);

}  // namespace sztanga
