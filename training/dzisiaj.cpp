// "/dane/dzisiaj": for each exercise of the user's plan, what was recorded
// today and the last entry before today, as JSON for the log page's script
// ("Zrobione dziś: 8 × 85 kg × 3", "Ostatnio: 8 × 85 kg, 19.12.2026"), and
// the heaviest weight recorded ("rekord": 102.5, or null).
// Reads only.
//
// Beside the original pages: none of its output is fixed for compatibility;
// its JSON fields are what static/ scripts read.
#include "pages/daty.h"
#include "training/dzisiaj.h"

#include <set>
#include <string>

#include "pages/dziesietna_bazy.h"
#include "server/sesje.h"
#include "base/json.h"
#include "training/polskie.h"

namespace sztanga {

namespace {

constexpr const char* kNazwyPlanu =
    "SELECT C.nazwa FROM baza.trening_cel AS N, baza.cwiczenie AS C WHERE C.id_cwiczenie = N.id_cwiczenie AND "
    "N.id_uzytkownik = ?";
// The two latest entries of the exercise (catalogue rows of the name that
// the user sees).
constexpr const char* kOstatnie =
    "SELECT R.data_t, R.powtorzenia, R.ciezar, R.serie FROM baza.trening_rzeczywisty AS R, baza.cwiczenie AS C "
    "WHERE C.id_cwiczenie = R.id_cwiczenia AND C.nazwa = ? AND (C.uzytkownik = ? OR C.uzytkownik = 1) AND "
    "R.id_uzytkownik = ? ORDER BY R.data_t DESC LIMIT 2";
// The heaviest weight of the exercise ever recorded, for the page's question
// before a weight far above it is saved.
constexpr const char* kRekord =
    "SELECT COUNT(*), IFNULL(MAX(R.ciezar), 0) FROM baza.trening_rzeczywisty AS R, baza.cwiczenie AS C "
    "WHERE C.id_cwiczenie = R.id_cwiczenia AND C.nazwa = ? AND (C.uzytkownik = ? OR C.uzytkownik = 1) AND "
    "R.id_uzytkownik = ?";

}  // namespace

void daneDzisiaj(App& app, http::Response& w, http::Request& r) {
    if (brakDostepu(app, w, r)) return;
    db::Baza b(app.db);
    const std::string id = getCookie(app, w, r);
    const std::string dzis = app.today();

    std::string json = "{\"dzisiaj\":" + base::jsonString(dzis) + ",\"cwiczenia\":[";
    std::set<std::string> byly;
    db::Result nazwy = b.query(kNazwyPlanu, {db::text(id)});
    while (nazwy.next()) {
        const std::string nazwa = nazwy.text(0);
        if (!byly.insert(nazwa).second) continue;
        std::string zrobione = "null", ostatnio = "null";
        db::Result wpisy = b.query(kOstatnie, {db::text(nazwa), db::text(id), db::text(id)});
        while (wpisy.next()) {
            const std::string data = wpisy.text(0);
            const std::int64_t powt = wpisy.int64(1), serie = wpisy.int64(3);
            const std::string ciezar = zPrzecinkiem(dziesietna(wpisy, 2));
            if (data == dzis && zrobione == "null") {
                zrobione = base::jsonString(std::to_string(powt) + " × " + ciezar + " kg × " + std::to_string(serie));
            } else if (data < dzis && ostatnio == "null") {
                ostatnio = base::jsonString(std::to_string(powt) + " × " + ciezar + " kg, " + dataPolska(data));
            }
        }
        std::string rekord = "null";
        {
            db::Result r = b.query(kRekord, {db::text(nazwa), db::text(id), db::text(id)});
            if (r.next() && r.int64(0) > 0) rekord = zKropka(dziesietna(r, 1));
        }
        if (byly.size() > 1) json += ',';
        json += "{\"nazwa\":" + base::jsonString(nazwa) + ",\"zrobione\":" + zrobione + ",\"ostatnio\":" + ostatnio +
                ",\"rekord\":" + rekord + "}";
    }
    json += "]}";
    w.contentType = "application/json; charset=utf-8";
    w.write(json);
}

}  // namespace sztanga
