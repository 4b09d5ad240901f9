// Fixed for compatibility: the two console lines of a POST, the insert's
// "{rows id}" or "<nil>", then "<nil>" or the database's refusal, and that a
// refused insert still answers with the page.
#include "catalogue/dodaj_cwiczenie.h"

#include <string>

#include "catalogue/limity.h"
#include "catalogue/wlasne_cwiczenia.h"
#include "db/baza.h"
#include "server/account_lock.h"
#include "server/odmowa.h"
#include "server/result_record.h"
#include "server/sesje.h"

namespace sztanga {

namespace {

// The names the user sees: the shared catalogue and the user's own.
constexpr const char* kTaSamaNazwa =
    "SELECT COUNT(*) FROM baza.cwiczenie WHERE nazwa=? and (uzytkownik=? or uzytkownik=1)";

constexpr const char* kWlasnych = "SELECT COUNT(*) FROM baza.cwiczenie WHERE uzytkownik=?";

const std::string kLimitOsiagniety = "Nie dodano ćwiczenia — możesz mieć najwyżej " +
                                     std::to_string(kLimitWlasnychCwiczen) +
                                     " własnych ćwiczeń. Usuń te, których już nie używasz.";

constexpr const char* kNazwaZajeta =
    "Nie dodano ćwiczenia — masz już ćwiczenie o tej nazwie (własne albo wspólne). Wielkość liter i spacje na końcu "
    "nie odróżniają nazw; wybierz inną nazwę.";

}  // namespace

// "/dodajcwiczenie/": a POST adds an exercise owned by the user unless the user
// already sees one of that name; every request then shows the user's own
// exercises.  A refused insert does not end the request: the console carries
// the refusal and the page follows.
void dodaj_cwiczenieHandler(App& app, http::Response& w, http::Request& r) {
    db::Baza b(app.db);
    if (brakDostepu(app, w, r)) return;
    const std::string id = getCookie(app, w, r);

    db::Result wstawienie;
    if (r.method == "POST") {
        const std::string nazwa = r.formValue("Nazwa");
        const std::string rodzaj = r.formValue("Rodzaj");
        const std::string opis = r.formValue("Opis");
        const std::string zdjecie = r.formValue("Zdjecie");
        const auto liczba = [&](const char* sql, std::initializer_list<db::Param> params) {
            db::Result licz = b.query(sql, params);
            return licz.next() ? licz.int64(0) : 0;
        };
        // The count of own exercises and the insert are one step.
        AccountLock blokada(b, id);
        const bool pelno = liczba(kWlasnych, {db::text(id)}) >= kLimitWlasnychCwiczen;
        const bool juzJest = !pelno && liczba(kTaSamaNazwa, {db::text(nazwa), db::text(id)}) != 0;
        db::Error blad;
        if (pelno) {
            blad.text = kLimitOsiagniety;
        } else if (juzJest) {
            blad.text = kNazwaZajeta;
        } else {
            wstawienie = b.tryQuery(
                "INSERT INTO  baza.cwiczenie ( opis, rodzaj, nazwa, zdjecie, uzytkownik)  VALUES ( ?,?,?,?,? )",
                {db::text(opis), db::text(rodzaj), db::text(nazwa), db::text(zdjecie), db::text(id)}, blad);
        }
        blokada.commit();
        app.console.line(blad ? std::string("<nil>") : resultRecord(wstawienie));
        app.console.line(blad ? blad.text : std::string("<nil>"));
        // The unique key of (owner, name) refuses a simultaneous add of the name.
        if (pelno) odmowa(w, kLimitOsiagniety);
        if (juzJest || blad.code == db::ER_DUP_ENTRY) odmowa(w, kNazwaZajeta);
    }

    db::Result lista;
    stronaWlasnychCwiczen(app, w, b, id, lista);
}

}  // namespace sztanga
