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

// Pages beside the ones above.
void konto(App& app, http::Response& w, http::Request& r);          // "/konto/": login and progression steps
void zmianaHasla(App& app, http::Response& w, http::Request& r);    // "/haslo/": change the password
void obwody(App& app, http::Response& w, http::Request& r);         // "/obwody/": waist and hips history
void szukaj(App& app, http::Response& w, http::Request& r);         // "/szukaj/": find exercises
void nieZnaleziono(App& app, http::Response& w, http::Request& r);  // a path no route serves (404)

}  // namespace sztanga
