// "/wypisz/": the workout log.  A POST records today's workout, removes an
// exercise from the plan with its history, or deletes the settings; every
// visit then applies the progression and lists the plan.
//
// Fixed for compatibility, odd words included: "klik zat" before a workout is
// recorded, "kl" before "komunikat3.html", "klik kkkat" before
// "komunikat.html"; the progression's four lines per plan row and "{rows id}"
// after a raise (training/progresja.cpp).
#include "training/wypisz.h"

#include <optional>
#include <string>
#include <vector>

#include "db/baza.h"
#include "db/transaction.h"
#include "pages/dziesietna.h"
#include "pages/records.h"
#include "server/isnumeric.h"
#include "server/odmowa.h"
#include "server/render.h"
#include "server/sesje.h"
#include "training/lista_planu.h"
#include "training/progresja.h"
#include "training/zakresy.h"

namespace sztanga {

namespace {

constexpr const char* kUsunUstawienia = "delete from baza.zmiany where id_uzytkownik=?";
constexpr const char* kDzisiaj =
    "SELECT COUNT(*) FROM baza.trening_rzeczywisty as a, baza.cwiczenie as b WHERE a.id_cwiczenia=b.id_cwiczenie and  "
    "b.nazwa=? and a.id_uzytkownik=?  and a.data_t=? and (b.uzytkownik=? or b.uzytkownik=1)";
// Only the rows the user sees: the shared catalogue and the user's own.
constexpr const char* kIdentyfikatory =
    "SELECT id_cwiczenie FROM baza.cwiczenie WHERE nazwa=? and (uzytkownik=? or uzytkownik=1)";
constexpr const char* kUsunZPlanu = "DELETE FROM baza.trening_cel where id_cwiczenie=? and id_uzytkownik=?";
constexpr const char* kUsunHistorie = "DELETE FROM baza.trening_rzeczywisty where id_cwiczenia=? and id_uzytkownik=?";
// The sets and notes of the exercise go with its history.
constexpr const char* kUsunSerie = "DELETE FROM baza.serie WHERE id_cwiczenia=? AND id_uzytkownik=?";
constexpr const char* kUsunNotatki = "DELETE FROM baza.notatki_dnia WHERE id_cwiczenia=? AND id_uzytkownik=?";
constexpr const char* kZapiszTrening =
    "INSERT INTO trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar,serie, data_t) VALUES (?, ?, "
    "?, ?, ?, ? )";

const std::string kZlyCiezarZapisu = std::string("Nic nie zapisano — ") + kZlyCiezar;
const std::string kZapisPozaZakresem =
    "Nic nie zapisano — ciężar musi mieścić się w zakresie od 0 do 2000 kg, a powtórzenia i serie od 0 do 1000.";

void juzZapisane(App& app, http::Response& w) {
    app.console.line("klik kkkat");
    renderFile(w, "komunikat.html", tmpl::value(zakladka()));
}

void dzialanie(App& app, db::Baza& b, http::Response& w, http::Request& r, const std::string& id) {
    const std::string powtorzenia = r.formValue("Powtorzenia");
    const std::string ciezar = r.formValue("Ciezar");
    const std::string serie = r.formValue("Serie");
    const std::string nazwa = r.formValue("Nazwa");
    const std::string akcja = r.formValue("Akcja");
    const std::string dzis = app.today();
    // The weight stored as typed, with a comma or a dot.
    const std::optional<Dziesietna> waga = czytajCiezar(ciezar);

    if (akcja == "usuntrening") b.query(kUsunUstawienia, {db::text(id)});

    std::int64_t dzisiaj = 0;
    {
        db::Result licz = b.query(kDzisiaj, {db::text(nazwa), db::text(id), db::text(dzis), db::text(id)});
        if (licz.next()) dzisiaj = licz.int64(0);
    }

    // Removing an exercise takes its plan rows and their history together or not at all.
    std::optional<db::Transaction> usuwanie;
    if (akcja == "usun") usuwanie.emplace(b);
    db::Result ids = b.query(kIdentyfikatory, {db::text(nazwa), db::text(id)});
    while (ids.next()) {
        const std::int64_t idCwiczenia = ids.int64(0);
        if (akcja == "usun") {
            b.query(kUsunZPlanu, {db::integer(idCwiczenia), db::text(id)});
            b.query(kUsunHistorie, {db::integer(idCwiczenia), db::text(id)});
            b.query(kUsunSerie, {db::integer(idCwiczenia), db::text(id)});
            b.query(kUsunNotatki, {db::integer(idCwiczenia), db::text(id)});
        } else if (akcja == "zatwierdz" && dzisiaj == 0) {
            if (!waga && !IsNumeric(ciezar) && !IsNumeric(powtorzenia) && !IsNumeric(serie)) {
                app.console.line("kl");
                renderFile(w, "komunikat3.html", tmpl::value(zakladka()));
            } else if (!waga) {
                odmowa(w, kZlyCiezarZapisu);
            } else if (pozaZakresem(powtorzenia, kZakresPowtorzen) || pozaZakresem(serie, kZakresSerii)) {
                odmowa(w, kZapisPozaZakresem);
            } else {
                app.console.line("klik zat");
                db::Result wstaw;
                if (!b.insertUnlessDuplicate(kZapiszTrening,
                                             {db::integer(idCwiczenia), db::text(id), db::text(powtorzenia),
                                              db::text(zKropka(*waga)), db::text(serie), db::text(dzis)},
                                             wstaw)) {
                    // A simultaneous request recorded it first: a second record of the day.
                    juzZapisane(app, w);
                }
            }
        } else {
            juzZapisane(app, w);
        }
    }
    if (usuwanie) usuwanie->commit();
}

}  // namespace

void wypiszHandler(App& app, http::Response& w, http::Request& r) {
    db::Baza b(app.db);
    if (brakDostepu(app, w, r)) return;
    const std::string id = getCookie(app, w, r);

    if (r.method == "POST") dzialanie(app, b, w, r, id);

    progresja(b, app.console, id);

    const std::vector<Plan_rodzaj> strona = listaPlanu(b, id);
    renderIndex(w, app.templates.tmpl, tmpl::value(strona));
}

}  // namespace sztanga
