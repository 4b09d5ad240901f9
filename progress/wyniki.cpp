// "/wyniki/": the weights lifted in each recorded workout of every planned
// exercise, beside the exercise's current target weight.  Reads only.
//
// Fixed for compatibility, odd words included: per exercise "ciezar_cel",
// its name, its number and "gegeg", "ciezar_cel" twice per workout, and last
// the whole page data in the console's record form.
#include "progress/wyniki.h"

#include <string>
#include <vector>

#include "db/baza.h"
#include "pages/dziesietna_bazy.h"
#include "pages/records.h"
#include "progress/limity.h"
#include "server/odmowa.h"
#include "server/render.h"
#include "server/sesje.h"
#include "tmpl/format.h"

namespace sztanga {

namespace {

constexpr const char* kNazwyPlanu =
    "SELECT C.nazwa FROM baza.trening_cel AS N, baza.cwiczenie AS C WHERE id_uzytkownik=? and C.id_cwiczenie =  "
    "N.id_cwiczenie";

// Every pair of the user's recorded workout and the user's plan row of one
// catalogue exercise, for every catalogue row of the name that the user sees
// (shared or own; compared by the database's equality of text, like every
// other lookup by name).
constexpr const char* kWyniki =
    "SELECT R.ciezar, N.ciezar, R.data_t FROM baza.cwiczenie AS C, baza.trening_rzeczywisty AS R, "
    "baza.trening_cel AS N WHERE C.nazwa = ? AND R.id_cwiczenia = C.id_cwiczenie "
    "AND R.id_uzytkownik = ? AND N.id_cwiczenie = C.id_cwiczenie AND N.id_uzytkownik = ? "
    "AND (C.uzytkownik = ? OR C.uzytkownik = 1)";

// The number of results the page would hold: the pairs of the statement above
// over every plan row's name.
constexpr const char* kLiczbaWynikow =
    "SELECT COUNT(*) FROM baza.trening_cel AS G, baza.cwiczenie AS P, baza.cwiczenie AS C, "
    "baza.trening_rzeczywisty AS R, baza.trening_cel AS N WHERE G.id_uzytkownik = ? "
    "AND P.id_cwiczenie = G.id_cwiczenie AND C.nazwa = P.nazwa AND (C.uzytkownik = ? OR C.uzytkownik = 1) "
    "AND R.id_cwiczenia = C.id_cwiczenie AND R.id_uzytkownik = ? AND N.id_cwiczenie = C.id_cwiczenie "
    "AND N.id_uzytkownik = ?";

const std::string kZaDuzo = "Wyników jest ponad " + std::to_string(kLimitWynikow) +
                            ", więcej niż zmieści jedna strona; nic nie zostało usunięte.";

}  // namespace

void wynikiHandler(App& app, http::Response& w, http::Request& r) {
    if (brakDostepu(app, w, r)) return;
    db::Baza b(app.db);
    const std::string id = getCookie(app, w, r);

    // A page that would exceed its bound is refused before it is built.
    {
        db::Result ile = b.query(kLiczbaWynikow, {db::text(id), db::text(id), db::text(id), db::text(id)});
        if (ile.next() && ile.int64(0) > kLimitWynikow) {
            zbytDuzo(w, kZaDuzo);
            return;
        }
    }

    std::vector<ww> strona;
    db::Result nazwy = b.query(kNazwyPlanu, {db::text(id)});
    std::int64_t licznik = 0;
    while (nazwy.next()) {
        app.console.line("ciezar_cel");
        ww grupa;
        grupa.Nazwa = nazwy.text(0);
        app.console.line(grupa.Nazwa);
        grupa.NumerCwiczenia = ++licznik;
        app.console.line(std::to_string(grupa.NumerCwiczenia));
        app.console.line("gegeg");

        db::Result wyniki = b.query(kWyniki, {db::text(grupa.Nazwa), db::text(id), db::text(id), db::text(id)});
        while (wyniki.next()) {
            app.console.line("ciezar_cel");
            app.console.line("ciezar_cel");
            Wyniki wynik;
            wynik.Ciezar_rzecz = zPrzecinkiem(dziesietna(wyniki, 0));
            wynik.Ciezar_cel = zPrzecinkiem(dziesietna(wyniki, 1));
            wynik.Data_t = wyniki.text(2);
            grupa.Wyniki.push_back(std::move(wynik));
        }
        strona.push_back(std::move(grupa));
    }
    const tmpl::Value dane = tmpl::value(strona);
    app.console.line(tmpl::format(dane));
    renderIndex(w, app.templates.tmpl4, dane);
}

}  // namespace sztanga
