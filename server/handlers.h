#pragma once
// One handler per page.
#include "http/http.h"
#include "server/app.h"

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

}  // namespace sztanga
