#include "startup/routes.h"

#include <memory>

#include "accounts/konto.h"
#include "accounts/logowanie.h"
#include "server/nieznaleziono.h"
#include "accounts/rejestracja.h"
#include "accounts/start.h"
#include "accounts/zmiana_hasla.h"
#include "base/console.h"
#include "catalogue/dodaj_cwiczenie.h"
#include "catalogue/edycja_cwiczenia.h"
#include "catalogue/opis_cwiczenia.h"
#include "catalogue/szukaj.h"
#include "catalogue/usun_cwiczenie.h"
#include "wymiana/eksport.h"
#include "wymiana/import.h"
#include "wymiana/limity.h"
#include "http/static_files.h"
#include "progress/obwody.h"
#include "progress/wymiary.h"
#include "progress/wyniki.h"
#include "server/zdrowie.h"
#include "training/cel.h"
#include "training/dane_wlasnych.h"
#include "training/dzisiaj.h"
#include "training/dzien.h"
#include "training/historia.h"
#include "training/planowanie.h"
#include "training/usun_z_planu.h"
#include "training/serie_trasy.h"
#include "training/ustawienia.h"
#include "training/wpis.h"
#include "training/wszystkie.h"
#include "training/zapis_dnia.h"
#include "training/wypisz.h"

namespace sztanga {

http::Router makeRouter(App& app, StanKont& konta, wymiana::Schowek& importy) {
    http::Router r;
    // A request's console lines go out together when its handler returns or
    // the request is abandoned (base::GatheredLines).
    auto bind = [&app](void (*h)(App&, http::Response&, http::Request&)) {
        return [&app, h](http::Response& w, http::Request& q) {
            base::GatheredLines lines(app.console);
            h(app, w, q);
        };
    };
    auto bindKonta = [&app, &konta](void (*h)(App&, StanKont&, http::Response&, http::Request&)) {
        return [&app, &konta, h](http::Response& w, http::Request& q) {
            base::GatheredLines lines(app.console);
            h(app, konta, w, q);
        };
    };
    // A file that is not there gets the same Polish page as any unknown path.
    r.handle("/static/",
             [&app, pliki = http::staticFiles("static", "/static/")](http::Response& w, http::Request& q) {
                 pliki(w, q);
                 if (w.status != 404) return;
                 w = http::Response{};
                 nieZnaleziono(app, w, q);
                 w.status = 404;
             },
             http::RouteOptions::files());
    // The service worker, a file of static/ served from the root so that it
    // may control every page; browsers check it for a new version on every
    // visit instead of keeping it for the hour of the other files.
    r.handle("/pracownik.js",
             [pliki = http::staticFiles("static", "/")](http::Response& w, http::Request& q) {
                 q.path = "/pracownik.js";
                 pliki(w, q);
                 for (auto& [k, v] : w.headers)
                     if (k == "Cache-Control") v = "no-cache";
             },
             http::RouteOptions::files());
    r.handle("/wypisz/", bind(wypiszHandler));
    r.handle("/logowanie", bindKonta(logowanieHandler));
    r.handle("/planer/", bind(planowanieTreningu));
    r.handle("/cwiczenie/", bind(opisCwiczenia));
    r.handle("/wyniki/", bind(wynikiHandler), http::RouteOptions::noForm());
    r.handle("/dodajcwiczenie/", bind(dodaj_cwiczenieHandler));
    r.handle("/usuncwiczenie/", bind(usun_cwiczenieHandler));
    r.handle("/edytujcwiczenie/", bind(edycjaCwiczenia));
    r.handle("/rejestracja/", bindKonta(rejestracja));
    r.handle("/wymiary/", bind(wymiary));
    r.handle("/start/", bind(start), http::RouteOptions::noForm());
    r.handle("/konto/", bind(konto), http::RouteOptions::noForm());
    r.handle("/haslo/", bindKonta(zmianaHasla));
    r.handle("/obwody/", bind(obwody), http::RouteOptions::noForm());
    r.handle("/szukaj/", bind(szukaj));
    r.handle("/eksport/", bind(eksport), http::RouteOptions::noForm());
    // The one route that takes a large body: an uploaded file and the
    // multipart framing around it.
    http::RouteOptions plik;
    plik.body = plik.formBody = wymiana::kNajwiekszyPlik + 64 * 1024;
    plik.tooLargePage = stronaZaDuzegoPliku;
    r.handle("/import/",
             [&app, &importy](http::Response& w, http::Request& q) {
                 base::GatheredLines lines(app.console);
                 importDanych(app, importy, w, q);
             },
             plik);
    r.handle("/historia/", bind(historia));
    r.handle("/wpis/", bind(poprawaWpisu));
    r.handle("/zapiszdzien/", bind(zapisDnia));
    r.handle("/usunzplanu/", bind(usunZPlanu));
    r.handle("/wszystkie/", bind(wszystkieCwiczenia), http::RouteOptions::noForm());
    r.handle("/cel/", bind(zmianaCelu));
    r.handle("/dane/dzisiaj", bind(daneDzisiaj), http::RouteOptions::noForm());
    r.handle("/dane/ustawienia", bind(daneUstawien), http::RouteOptions::noForm());
    r.handle("/dane/wlasne", bind(daneWlasnych), http::RouteOptions::noForm());
    // For the load balancer: no session, no console lines.
    r.handle("/zdrowie", [&app, zdrowie = std::make_shared<Zdrowie>()](http::Response& w, http::Request&) {
                 zdrowie->odpowiedz(app, w);
             },
             http::RouteOptions::noForm());
    r.handle("/seria/dodaj", bind(dodanieSerii));
    r.handle("/seria/popraw", bind(poprawaSerii));
    r.handle("/seria/usun", bind(usuniecieSerii));
    r.handle("/seria/notatka", bind(notatkaDnia));
    r.handle("/dzien/", bind(dzienTreningu));
    r.handle("/dane/serie", bind(daneSerii));
    r.otherwise(bind(nieZnaleziono));
    return r;
}

}  // namespace sztanga
