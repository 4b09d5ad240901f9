// "/wszystkie/": every exercise the user has recorded a workout of (the
// catalogue rows that the user sees, one line per name), in the plan or
// not, with the number of workouts, the last day and the best, the latest
// first; each leads to its history.  Reads only.
//
// Beside the original pages: none of its output is fixed for compatibility.
#include "pages/daty.h"
#include "training/wszystkie.h"

#include <optional>
#include <string>

#include "db/baza.h"
#include "pages/dziesietna.h"
#include "server/render.h"
#include "server/sesje.h"
#include "training/obciazenie.h"
#include "training/polskie.h"

namespace sztanga {

namespace {

// One row per name: the workouts, the last day, the heaviest and the
// lightest weight, the most repetitions, and whether a plan row has the name.
constexpr const char* kWszystkie =
    "SELECT C.nazwa, COUNT(*), MAX(R.data_t), CAST(MAX(R.ciezar) AS CHAR), CAST(MIN(R.ciezar) AS CHAR), "
    "MAX(R.powtorzenia), "
    "(SELECT COUNT(*) FROM baza.trening_cel AS N, baza.cwiczenie AS P WHERE N.id_cwiczenie = P.id_cwiczenie AND "
    "P.nazwa = C.nazwa AND N.id_uzytkownik = ? AND (P.uzytkownik = ? OR P.uzytkownik = 1)) "
    "FROM baza.trening_rzeczywisty AS R, baza.cwiczenie AS C WHERE C.id_cwiczenie = R.id_cwiczenia AND "
    "R.id_uzytkownik = ? AND (C.uzytkownik = ? OR C.uzytkownik = 1) GROUP BY C.nazwa "
    "ORDER BY MAX(R.data_t) DESC, C.nazwa";

std::string kg(const std::string& tekst) {
    const std::optional<Dziesietna> d = czytajZaokraglajac(tekst);
    return (d ? zPrzecinkiem(*d) : tekst) + " kg";
}

}  // namespace

void wszystkieCwiczenia(App& app, http::Response& w, http::Request& r) {
    if (brakDostepu(app, w, r)) return;
    db::Baza b(app.db);
    const std::string id = getCookie(app, w, r);
    WszystkieCwiczenia strona;
    db::Result wiersze = b.query(kWszystkie, {db::text(id), db::text(id), db::text(id), db::text(id)});
    while (wiersze.next()) {
        CwiczenieZHistoria c;
        c.Nazwa = wiersze.text(0);
        c.Ile = wiersze.int64(1);
        c.Treningi = std::to_string(c.Ile) + " " + odmiana(c.Ile, "trening", "treningi", "treningów");
        c.Ostatnio = dataPolska(wiersze.text(2));
        const std::string najwiekszy = wiersze.text(3), najmniejszy = wiersze.text(4);
        const std::int64_t powtorzenia = wiersze.int64(5);
        const std::optional<Dziesietna> maks = czytajZaokraglajac(najwiekszy);
        switch (obciazenie(c.Nazwa, maks ? maks->wartosc() : 0)) {
            case Obciazenie::Ciezar: c.Najlepszy = kg(najwiekszy); break;
            case Obciazenie::Pomoc: c.Najlepszy = "pomoc " + kg(najmniejszy); break;
            case Obciazenie::Bez:
                c.Najlepszy = std::to_string(powtorzenia) + " " +
                              odmiana(powtorzenia, "powtórzenie", "powtórzenia", "powtórzeń");
                break;
        }
        c.WPlanie = wiersze.int64(6) > 0;
        strona.Cwiczenia.push_back(std::move(c));
    }
    renderFile(w, "wszystkie.html", tmpl::value(strona));
}

}  // namespace sztanga
