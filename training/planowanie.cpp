// "/planer/": the training type, the progression settings and new plan rows.
//
// Fixed for compatibility, odd words included: on a POST the five settings
// values, "pred" and "poo" around the settings update, the four plan fields,
// "to ssss już dodałeś" for a weight that is not a number (it says "already
// added"), the name, the duplicate count and its "{columns open}" line,
// "to ćwiczenie już dodałeś", "jeszcze nie" and "jjjjj" before each insert.
#include "training/planowanie.h"

#include <optional>
#include <string>
#include <vector>

#include "db/baza.h"
#include "pages/dziesietna.h"
#include "pages/records.h"
#include "server/account_lock.h"
#include "server/isnumeric.h"
#include "server/odmowa.h"
#include "server/render.h"
#include "server/sesje.h"
#include "training/limity.h"
#include "training/zakresy.h"

namespace sztanga {

namespace {

constexpr const char* kUstawienia =
    "UPDATE baza.zmiany SET ciezar_dodaj=?, powtorzenie_dodaj=?, co_ile_ciezar=?, co_ile_powtorzenie=?, "
    "rodzaj_treningu=? where  id_uzytkownik=?";
// A user without a settings row (removed in the log) gets one on the next save.
constexpr const char* kNoweUstawienia =
    "INSERT INTO baza.zmiany (ciezar_dodaj, powtorzenie_dodaj, co_ile_ciezar, co_ile_powtorzenie, rodzaj_treningu, "
    "id_uzytkownik) VALUES (?, ?, ?, ?, ?, ?)";
constexpr const char* kWielkoscPlanu = "SELECT COUNT(*) FROM baza.trening_cel WHERE id_uzytkownik=?";
constexpr const char* kDuplikaty =
    "SELECT COUNT(*) FROM baza.trening_cel as a, baza.cwiczenie as b WHERE a.id_cwiczenie=b.id_cwiczenie and "
    "b.nazwa=? and a.id_uzytkownik=? and (b.uzytkownik=? or b.uzytkownik=1)";
// Only the rows the user sees: the shared catalogue and the user's own.
constexpr const char* kIdentyfikatory =
    "SELECT id_cwiczenie FROM baza.cwiczenie WHERE nazwa=? and (uzytkownik=? or uzytkownik=1)";
constexpr const char* kDodajDoPlanu =
    "INSERT INTO trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar,serie) VALUES (?, ?, ?, ?, ? )";
// A plan row marks the count of the workouts already recorded, so that an
// exercise planned again after it left the plan (its history kept) rises
// at its next step, never at once.
constexpr const char* kZnacznikHistorii =
    "UPDATE baza.trening_cel SET ostatni_wzrost=(SELECT COUNT(*) FROM baza.trening_rzeczywisty AS a, "
    "baza.cwiczenie AS b WHERE a.id_cwiczenia=b.id_cwiczenie AND b.nazwa=? AND a.id_uzytkownik=? AND "
    "(b.uzytkownik=? OR b.uzytkownik=1)) WHERE id_cwiczenie=? AND id_uzytkownik=?";
constexpr const char* kRodzaj = "select rodzaj_treningu from baza.zmiany where id_uzytkownik=? ";
constexpr const char* kPelnaLista = "select nazwa from baza.cwiczenie where (uzytkownik=? or uzytkownik=1)";
constexpr const char* kListaBrzuch =
    "select nazwa from baza.cwiczenie where rodzaj='brzuch' and (uzytkownik=? or uzytkownik=1)";

const std::string kUstawieniaPozaZakresem =
    "Nie zapisano ustawień — każda z czterech liczb progresji musi mieścić się w zakresie od -1000 do 1000.";
const std::string kZlyKrokCiezaru =
    "Nie zapisano ustawień — przyrost ciężaru to liczba od -1000 do 1000 kg z najwyżej dwoma miejscami po "
    "przecinku, np. 2,5.";
const std::string kZlyCiezarPlanu = std::string("Nie dodano ćwiczenia — ") + kZlyCiezar;

// The weight step as stored: empty text as it came (the database decides),
// a decimal of at most two places within the progression's range with a dot;
// nothing for anything else.
std::optional<std::string> krokCiezaru(const std::string& tekst) {
    if (tekst.empty()) return tekst;
    const auto d = czytajDziesietna(tekst);
    if (!d || *d < Dziesietna::zCalych(-1000) || *d > Dziesietna::zCalych(1000)) return std::nullopt;
    return zKropka(*d);
}
const std::string kPlanPozaZakresem =
    "Nie dodano ćwiczenia — ciężar musi mieścić się w zakresie od 0 do 2000 kg, a powtórzenia i serie od 0 do 1000.";
const std::string kPlanPelny = "Nie dodano ćwiczenia — plan może mieć najwyżej " + std::to_string(kLimitPlanu) +
                               " ćwiczeń. Usuń w dzienniku te, których już nie robisz.";

// "{columns open}" of a result whose row is being read.
std::string opisWyniku(const db::Result& r) {
    return "{" + std::to_string(r.columns()) + " " + (r.open() ? "true" : "false") + "}";
}

// What a POST keeps until the page is written: the results of the settings
// update and of the plan inserts.
struct Zapisy {
    db::Result ustawienia, noweUstawienia;
    std::vector<db::Result> wstawione;
};

// The five settings values, then (when a number is given and all are in
// range) the update between "pred" and "poo", and the insert of a missing row.
void zapiszUstawienia(App& app, db::Baza& b, http::Response& w, const http::Request& r, const std::string& id,
                      Zapisy& z) {
    base::Console& out = app.console;
    const std::string coIleCiezar = r.formValue("co_ile_ciezar");
    const std::string ciezarDodaj = r.formValue("ciezar_dodaj");
    const std::string powtorzenieDodaj = r.formValue("powtorzenie_dodaj");
    const std::string coIlePowtorzenie = r.formValue("co_ile_powtorzenie");
    const std::string rodzajTreningu = r.formValue("rodzaj_treningu");
    out.line(coIleCiezar);
    out.line(ciezarDodaj);
    out.line(powtorzenieDodaj);
    out.line(coIlePowtorzenie);
    out.line(rodzajTreningu);

    const std::optional<std::string> krok = krokCiezaru(ciezarDodaj);
    const bool ustawieniaPozaZakresem =
        pozaZakresem(coIleCiezar, kZakresProgresji) || pozaZakresem(ciezarDodaj, kZakresProgresji) ||
        pozaZakresem(powtorzenieDodaj, kZakresProgresji) || pozaZakresem(coIlePowtorzenie, kZakresProgresji);
    if (!coIleCiezar.empty() || !ciezarDodaj.empty() || !powtorzenieDodaj.empty() || !coIlePowtorzenie.empty()) {
        if (ustawieniaPozaZakresem) {
            odmowa(w, kUstawieniaPozaZakresem);
        } else if (!krok) {
            odmowa(w, kZlyKrokCiezaru);
        } else {
            out.line("pred");
            const auto zapisz = [&](const char* sql, db::Error& err) {
                return b.tryQuery(sql, {db::text(*krok), db::text(powtorzenieDodaj), db::text(coIleCiezar),
                                        db::text(coIlePowtorzenie), db::text(rodzajTreningu), db::text(id)},
                                  err);
            };
            db::Error err;
            z.ustawienia = zapisz(kUstawienia, err);
            // No row matched: there is none, so it is created.  A row that
            // holds these values already matches unchanged, and the update
            // is the only statement.
            if (!err && z.ustawienia.matchedRows() == 0) {
                z.noweUstawienia = zapisz(kNoweUstawienia, err);
                // A simultaneous save created it first: this one's values win as the later.
                if (err.code == db::ER_DUP_ENTRY) z.ustawienia = zapisz(kUstawienia, err);
            }
            if (err) throw base::Abandoned(err.text);
            out.line("poo");
        }
    }
}

// The four plan fields, then the checks of the weight, the ranges, the
// duplicates and the plan's size, and the insert of each catalogue row of the
// name that the user sees.
void dodajDoPlanu(App& app, db::Baza& b, http::Response& w, const http::Request& r, const std::string& id,
                  Zapisy& z) {
    base::Console& out = app.console;
    const std::string powtorzenia = r.formValue("Powtorzenia");
    const std::string ciezar = r.formValue("Ciezar");
    const std::string serie = r.formValue("Serie");
    const std::string nazwa = r.formValue("Nazwa");
    out.line(nazwa);
    out.line(serie);
    out.line(ciezar);
    out.line(powtorzenia);

    // A weight with a decimal comma is a number too; one that is a number
    // but no weight to store (1e3, 62,555, 3000) is refused.
    const std::optional<Dziesietna> waga = czytajCiezar(ciezar);
    if (!waga && !IsNumeric(ciezar)) {
        renderFile(w, "komunikat3.html", tmpl::value(zakladka()));
        out.line("to ssss już dodałeś");
    } else if (!waga) {
        odmowa(w, kZlyCiezarPlanu);
    } else if (pozaZakresem(powtorzenia, kZakresPowtorzen) || pozaZakresem(serie, kZakresSerii)) {
        odmowa(w, kPlanPozaZakresem);
    } else {
        out.line(nazwa);
        std::int64_t ile = 0;
        {
            db::Result licz = b.query(kDuplikaty, {db::text(nazwa), db::text(id), db::text(id)});
            if (licz.next()) ile = licz.int64(0);
            out.line(std::to_string(ile));
            out.line(opisWyniku(licz));
        }
        if (ile != 0) {
            renderFile(w, "komunikat.html", tmpl::value(zakladka()));
            out.line("to ćwiczenie już dodałeś");
        } else {
            out.line("jeszcze nie");
            // The plan's size is counted and the row inserted as one step.
            AccountLock blokada(b, id);
            std::int64_t wPlanie = 0;
            {
                db::Result licz = b.query(kWielkoscPlanu, {db::text(id)});
                if (licz.next()) wPlanie = licz.int64(0);
            }
            db::Result ids;
            if (wPlanie >= kLimitPlanu) {
                odmowa(w, kPlanPelny);
            } else {
                ids = b.query(kIdentyfikatory, {db::text(nazwa), db::text(id)});
            }
            while (ids.next()) {
                const std::int64_t idCwiczenia = ids.int64(0);
                out.line("jjjjj");
                db::Result wstaw;
                if (!b.insertUnlessDuplicate(kDodajDoPlanu,
                                             {db::integer(idCwiczenia), db::text(id), db::text(powtorzenia),
                                              db::text(zKropka(*waga)), db::text(serie)},
                                             wstaw)) {
                    // A simultaneous request planned it first.
                    renderFile(w, "komunikat.html", tmpl::value(zakladka()));
                    out.line("to ćwiczenie już dodałeś");
                    continue;
                }
                z.wstawione.push_back(std::move(wstaw));
                b.query(kZnacznikHistorii, {db::text(nazwa), db::text(id), db::text(id), db::integer(idCwiczenia),
                                            db::text(id)});
            }
            blokada.commit();
        }
    }
}

// The page: the list of names the stored training type offers (the full list
// without a settings row, so that the user can set the training up again).
void stronaPlanera(App& app, db::Baza& b, http::Response& w, const std::string& id) {
    const auto strona = [&](const std::string& rodzaj) {
        std::vector<Plan> lista;
        db::Result nazwy = b.query(rodzaj == "ASB" ? kListaBrzuch : kPelnaLista, {db::text(id)});
        while (nazwy.next()) {
            Plan p;
            p.Nazwa = nazwy.text(0);
            lista.push_back(std::move(p));
        }
        renderIndex(w, app.templates.tmpl2, tmpl::value(lista));
    };
    db::Result rodzaje = b.query(kRodzaj, {db::text(id)});
    bool ustawione = false;
    while (rodzaje.next()) {
        ustawione = true;
        strona(rodzaje.text(0));
    }
    if (!ustawione) strona("");
}

}  // namespace

void planowanieTreningu(App& app, http::Response& w, http::Request& r) {
    if (brakDostepu(app, w, r)) return;
    db::Baza b(app.db);
    const std::string id = getCookie(app, w, r);
    Zapisy z;  // after the handle: its results go first
    if (r.method == "POST") {
        zapiszUstawienia(app, b, w, r, id, z);
        dodajDoPlanu(app, b, w, r, id, z);
    }
    stronaPlanera(app, b, w, id);
}

}  // namespace sztanga
