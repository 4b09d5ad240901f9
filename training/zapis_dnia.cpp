// "/zapiszdzien/": one workout of a plan exercise recorded for a chosen day,
// from today back to the same day a year ago.  The log page's "Inny dzień"
// posts here, and so may a script that sends saves made without a network.
//
// POST fields (all text):
//   "Nazwa"        the exercise, as the log names it (an exercise of the plan)
//   "Data"         the day, "2026-12-30"
//   "Powtorzenia"  whole number 0..1000
//   "Ciezar"       kg 0..2000, at most two places after a point or comma
//   "Serie"        whole number 0..1000
//   "Klucz"        optional: the key a browser gave a save it kept without a
//                  network (klucz_zapisu.h); a save whose key was recorded
//                  already is not recorded again and answers 200 saying so
// Answer: a message, then the log page after the progression (as "/wypisz/"
// shows it), with the status telling what happened:
//   200  saved (the message says what and on which day)
//   409  that day already holds an entry of the exercise: nothing saved
//   400  refused input (a day that is no day, in the future or more than a
//        year back; a number that is missing or out of range; a name that is
//        not in the plan): nothing saved, the message says why
// Any other method saves nothing and answers 200 with the log page.  A
// visitor without a session gets the access-denied page, as on every page.
//
// Beside the original pages: none of its own output is fixed for
// compatibility (the log page after it is "/wypisz/"'s, with that page's
// fixed lines); its fields stay as they are, since saves made offline are
// sent here later.
#include "pages/daty.h"
#include "training/zapis_dnia.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <initializer_list>

#include "db/baza.h"
#include "pages/dziesietna.h"
#include "pages/records.h"
#include "server/odmowa.h"
#include "server/render.h"
#include "server/sesje.h"
#include "db/transaction.h"
#include "training/klucz_zapisu.h"
#include "training/lista_planu.h"
#include "training/polskie.h"
#include "training/progresja.h"
#include "training/zakresy.h"

namespace sztanga {

namespace {

// The plan rows of the name (catalogue rows the user sees).
constexpr const char* kWPlanie =
    "SELECT COUNT(*) FROM baza.trening_cel AS N, baza.cwiczenie AS C WHERE C.id_cwiczenie = N.id_cwiczenie AND "
    "C.nazwa = ? AND N.id_uzytkownik = ? AND (C.uzytkownik = ? OR C.uzytkownik = 1)";
constexpr const char* kTegoDnia =
    "SELECT COUNT(*) FROM baza.trening_rzeczywisty AS R, baza.cwiczenie AS C WHERE R.id_cwiczenia = C.id_cwiczenie "
    "AND C.nazwa = ? AND R.id_uzytkownik = ? AND R.data_t = ? AND (C.uzytkownik = ? OR C.uzytkownik = 1)";
constexpr const char* kIdentyfikatory =
    "SELECT id_cwiczenie FROM baza.cwiczenie WHERE nazwa = ? AND (uzytkownik = ? OR uzytkownik = 1)";
constexpr const char* kZapisz =
    "INSERT INTO baza.trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar, serie, data_t) "
    "VALUES (?, ?, ?, ?, ?, ?)";

// The entry as stored, for the message (the column decides how a fraction is kept).
constexpr const char* kZapisany =
    "SELECT powtorzenia, CAST(ciezar AS CHAR), serie FROM baza.trening_rzeczywisty WHERE id_cwiczenia = ? AND "
    "id_uzytkownik = ? AND data_t = ?";

constexpr auto kMaksPowtorzen = static_cast<std::int64_t>(kZakresPowtorzen.doWlacznie);
constexpr auto kMaksSerii = static_cast<std::int64_t>(kZakresSerii.doWlacznie);

struct Wynik {
    int status = 200;
    std::string komunikat;
};

Wynik odrzuc(std::string tekst) { return {400, std::move(tekst)}; }

std::int64_t policz(db::Baza& b, const char* sql, std::initializer_list<db::Param> p) {
    db::Result r = b.query(sql, p);
    return r.next() ? r.int64(0) : 0;
}

Wynik zapisz(App& app, db::Baza& b, http::Request& r, const std::string& id) {
    const std::string nazwa = r.formValue("Nazwa");
    const std::string data = r.formValue("Data");
    const std::string dzis = app.today();
    if (!poprawnaData(data)) return odrzuc("Data musi być prawdziwym dniem, np. 22.12.2026 — nic nie zapisano.");
    if (data > dzis) return odrzuc("Data nie może być z przyszłości — nic nie zapisano.");
    if (data < najwczesniejszyDzien(dzis))
        return odrzuc("Dziennik przyjmuje dni najwyżej rok wstecz (od " + dataPolska(najwczesniejszyDzien(dzis)) +
                      ") — nic nie zapisano.");

    const auto powtorzenia = liczbaCalkowita(r.formValue("Powtorzenia"), 0, kMaksPowtorzen);
    const auto ciezar = czytajCiezar(r.formValue("Ciezar"));
    const auto serie = liczbaCalkowita(r.formValue("Serie"), 0, kMaksSerii);
    if (!powtorzenia) return odrzuc("Powtórzenia muszą być liczbą całkowitą od 0 do 1000 — nic nie zapisano.");
    if (!ciezar) return odrzuc(std::string(kZlyCiezar) + " Nic nie zapisano.");
    if (!serie) return odrzuc("Serie muszą być liczbą całkowitą od 0 do 1000 — nic nie zapisano.");

    if (policz(b, kWPlanie, {db::text(nazwa), db::text(id), db::text(id)}) == 0)
        return odrzuc("„" + nazwa + "” nie jest w Twoim planie — nic nie zapisano. Dodaj je w planerze.");

    const Wynik zajety{409, "W dniu " + dataPolska(data) + " jest już wpis „" + nazwa +
                                "” — nic nie zapisano. Popraw go w historii ćwiczenia."};
    if (policz(b, kTegoDnia, {db::text(nazwa), db::text(id), db::text(data), db::text(id)}) > 0) return zajety;

    std::int64_t zapisany = 0;  // the catalogue id of a row stored
    const std::string kg = zKropka(*ciezar);
    db::Result ids = b.query(kIdentyfikatory, {db::text(nazwa), db::text(id)});
    while (ids.next()) {
        const std::int64_t idCwiczenia = ids.int64(0);
        db::Result wstaw;
        if (b.insertUnlessDuplicate(kZapisz,
                                    {db::integer(idCwiczenia), db::text(id), db::integer(*powtorzenia), db::text(kg),
                                     db::integer(*serie), db::text(data)},
                                    wstaw))
            zapisany = idCwiczenia;
    }
    // Every insert met an entry stored in the meantime by a simultaneous request.
    if (zapisany == 0) return zajety;
    db::Result wpis = b.query(kZapisany, {db::integer(zapisany), db::text(id), db::text(data)});
    if (!wpis.next()) return zajety;  // deleted in the meantime
    const std::int64_t p = wpis.int64(0);
    const std::optional<Dziesietna> c = czytajZaokraglajac(wpis.text(1));
    const std::int64_t se = wpis.int64(2);
    return {200, "Zapisano „" + nazwa + "” z dnia " + dataPolska(data) + ": " + std::to_string(p) + " × " +
                     (c ? zPrzecinkiem(*c) : wpis.text(1)) + " kg × " + std::to_string(se) + "."};
}

// The save with its key: claimed together with the entry, given back when
// nothing was saved.
Wynik zapiszZKluczem(App& app, db::Baza& b, http::Request& r, const std::string& id) {
    const std::string klucz = r.formValue("Klucz");
    if (klucz.empty()) return zapisz(app, b, r, id);
    if (!poprawnyKlucz(klucz)) return odrzuc("Klucz zapisu jest nieprawidłowy — nic nie zapisano.");
    db::Transaction tx(b);
    if (!zajmijKlucz(b, id, klucz)) {
        tx.commit();
        return {200, "Ten zapis „" + r.formValue("Nazwa") + "” dotarł już wcześniej — nie zapisano go drugi raz."};
    }
    Wynik wynik = zapisz(app, b, r, id);
    if (wynik.status == 200) {
        przytnijKlucze(b, id);
        tx.commit();
    }
    return wynik;
}

}  // namespace

std::string najwczesniejszyDzien(std::string_view dzisiaj) {
    if (!poprawnaData(dzisiaj)) return std::string(dzisiaj);
    const int rok = std::stoi(std::string(dzisiaj.substr(0, 4))) - 1;
    std::string dzien(dzisiaj.substr(4));  // "-MM-DD"
    if (dzien == "-02-29") dzien = "-02-28";
    std::string r = std::to_string(rok);
    return std::string(4 - std::min<std::size_t>(4, r.size()), '0') + r + dzien;
}

void zapisDnia(App& app, http::Response& w, http::Request& r) {
    if (brakDostepu(app, w, r)) return;
    db::Baza b(app.db);
    const std::string id = getCookie(app, w, r);
    if (r.method == "POST") {
        const Wynik wynik = zapiszZKluczem(app, b, r, id);
        w.status = wynik.status;
        komunikat k;
        k.Opis = wynik.komunikat;
        if (wynik.status == 200) {
            renderFile(w, "zapisano.html", tmpl::value(k));
        } else {
            odmowa(w, wynik.komunikat);
        }
        // As after the log's own save; a plain visit of this route changes nothing.
        progresja(b, app.console, id);
    }
    renderIndex(w, app.templates.tmpl, tmpl::value(listaPlanu(b, id)));
}

}  // namespace sztanga
