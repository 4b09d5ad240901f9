// "/historia/": every recorded workout of one exercise, newest first, with
// the records and a chart.  Reads only.
//
// Beside the original pages: none of its output is fixed for compatibility.
#include "pages/daty.h"
#include "training/historia.h"

#include <string>

#include "pages/dziesietna_bazy.h"
#include "server/render.h"
#include "server/sesje.h"
#include "training/historia_serii.h"
#include "training/obciazenie.h"
#include "training/polskie.h"

namespace sztanga {

namespace {

// The catalogue rows of a name that the user sees: shared or the user's own.
constexpr const char* kZnane =
    "SELECT COUNT(*) FROM baza.cwiczenie WHERE nazwa=? AND (uzytkownik=? OR uzytkownik=1)";
// The name, not the id, picks the exercise, so entries logged under a shared row and under the
// user's own row of the same name form one list. The first user id limits the catalogue rows, the
// second the log rows. The date order has to stay descending: the tie rule of lepszy depends on
// it.
constexpr const char* kWpisy =
    "SELECT R.id_cwiczenia, R.data_t, R.powtorzenia, R.ciezar, R.serie FROM baza.trening_rzeczywisty AS R, "
    "baza.cwiczenie AS C WHERE C.id_cwiczenie = R.id_cwiczenia AND C.nazwa = ? AND (C.uzytkownik = ? OR "
    "C.uzytkownik = 1) AND R.id_uzytkownik = ? ORDER BY R.data_t DESC, R.id_cwiczenia";

// Keeps the best value; on a tie the older day wins (the rows come newest first).
void lepszy(Rekord& r, double& najlepszy, bool& jest, double wartosc, const std::string& tekst, const Wpis& w) {
    // Without `jest` the first row would have to beat the starting 0, and the negated weights
    // passed for NajPomoc (-30, -20) never could.
    if (jest && wartosc < najlepszy) return;
    jest = true;
    najlepszy = wartosc;
    r.Wartosc = tekst;
    r.DataPolska = w.DataPolska;
}

}  // namespace

Historia czytajHistorie(db::Baza& b, const std::string& id, const std::string& nazwa, const std::string& dzisiaj) {
    Historia h;
    h.Nazwa = nazwa;
    h.Dzisiaj = dzisiaj;
    {
        // COUNT(*) returns a row even when nothing matches, so the number decides and not next()
        // alone. The braces end this result before the next query on `b`.
        db::Result znane = b.query(kZnane, {db::text(nazwa), db::text(id)});
        h.Znane = znane.next() && znane.int64(0) > 0;
    }
    double ciezar = 0, maks = 0, objetosc_ = 0, powt = 0, serie = 0, pomoc = 0;
    bool jestC = false, jestM = false, jestO = false, jestP = false, jestS = false, jestH = false;
    db::Result wiersze = b.query(kWpisy, {db::text(nazwa), db::text(id), db::text(id)});
    while (wiersze.next()) {
        Wpis w;
        w.Cwiczenie = wiersze.int64(0);
        w.Data = wiersze.text(1);
        w.DataPolska = dataPolska(w.Data);
        w.Powtorzenia = wiersze.int64(2);
        const Dziesietna kg = dziesietna(wiersze, 3);
        w.Ciezar = zPrzecinkiem(kg);
        w.CiezarLiczba = zKropka(kg);
        w.Serie = wiersze.int64(4);
        const Dziesietna o = objetosc(w.Powtorzenia, kg, w.Serie);
        w.Objetosc = zPrzecinkiem(o);
        const double m = maksEpley(kg, w.Powtorzenia);
        w.Maks = kilogramy(m);
        w.MaksLiczba = w.Maks;
        // The chart takes a decimal point: "107,5" becomes "107.5".
        for (char& c : w.MaksLiczba)
            if (c == ',') c = '.';
        w.Opis = std::to_string(w.Powtorzenia) + " × " + w.Ciezar + " kg × " + std::to_string(w.Serie);
        lepszy(h.NajCiezar, ciezar, jestC, kg.wartosc(), w.Ciezar, w);
        lepszy(h.NajMaks, maks, jestM, m, w.Maks, w);
        lepszy(h.NajObjetosc, objetosc_, jestO, o.wartosc(), w.Objetosc, w);
        lepszy(h.NajPowtorzenia, powt, jestP, static_cast<double>(w.Powtorzenia), std::to_string(w.Powtorzenia), w);
        // The product is compared but the factors are shown: 3 × 22 = 66 beats 2 × 25 = 50 and is
        // written "3 × 22".
        lepszy(h.NajSerie, serie, jestS, static_cast<double>(w.Powtorzenia * w.Serie),
               std::to_string(w.Serie) + " × " + std::to_string(w.Powtorzenia), w);
        // Less help is better: the least weight wins.
        lepszy(h.NajPomoc, pomoc, jestH, -kg.wartosc(), w.Ciezar, w);
        // The move comes last because the lepszy calls above still read `w`.
        h.Wpisy.push_back(std::move(w));
    }
    // Done with the rows before dolaczSerie sends its own queries through the same `b`.
    wiersze.release();
    dolaczSerie(b, id, h);
    // `ciezar` now holds the heaviest weight of all entries, which together with the name decides
    // the kind. With no entries there is nothing to judge by and both flags stay false.
    if (!h.Wpisy.empty()) {
        const Obciazenie o = obciazenie(nazwa, ciezar);
        h.BezObciazenia = o == Obciazenie::Bez;
        h.Wspomagane = o == Obciazenie::Pomoc;
    }
    return h;
}

void pokazHistorie(http::Response& w, const Historia& h) { renderFile(w, "historia.html", tmpl::value(h)); }

void historia(App& app, http::Response& w, http::Request& r) {
    // The check comes before the database is opened, so a visitor it turns away causes no history
    // query. After it the user id is taken from getCookie; the form supplies only the exercise
    // name.
    if (brakDostepu(app, w, r)) return;
    db::Baza b(app.db);
    const std::string id = getCookie(app, w, r);
    pokazHistorie(w, czytajHistorie(b, id, r.formValue("Nazwa"), app.today()));
}

}  // namespace sztanga
