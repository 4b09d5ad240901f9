// "/planer/": the training type, the progression settings and new plan rows.
#include <string>
#include <vector>

#include "db/baza.h"
#include "pages/records.h"
#include "server/handlers.h"
#include "server/isnumeric.h"
#include "server/render.h"
#include "server/sesje.h"

namespace sztanga {

namespace {

constexpr const char* kUstawienia =
    "UPDATE baza.zmiany SET ciezar_dodaj=?, powtorzenie_dodaj=?, co_ile_ciezar=?, co_ile_powtorzenie=?, "
    "rodzaj_treningu=? where  id_uzytkownik=?";
constexpr const char* kDuplikaty =
    "SELECT COUNT(*) FROM baza.trening_cel as a, baza.cwiczenie as b WHERE a.id_cwiczenie=b.id_cwiczenie and "
    "b.nazwa=? and a.id_uzytkownik=? and (b.uzytkownik=? or b.uzytkownik=1)";
// Only the rows the user sees: the shared catalogue and the user's own.
constexpr const char* kIdentyfikatory =
    "SELECT id_cwiczenie FROM baza.cwiczenie WHERE nazwa=? and (uzytkownik=? or uzytkownik=1)";
constexpr const char* kDodajDoPlanu =
    "INSERT INTO trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar,serie) VALUES (?, ?, ?, ?, ? )";
constexpr const char* kRodzaj = "select rodzaj_treningu from baza.zmiany where id_uzytkownik=? ";
constexpr const char* kPelnaLista = "select nazwa from baza.cwiczenie where (uzytkownik=? or uzytkownik=1)";
constexpr const char* kListaBrzuch =
    "select nazwa from baza.cwiczenie where rodzaj='brzuch' and (uzytkownik=? or uzytkownik=1)";

// "{columns open}" of a result whose row is being read.
std::string opisWyniku(const db::Result& r) {
    return "{" + std::to_string(r.columns()) + " " + (r.open() ? "true" : "false") + "}";
}

}  // namespace

void planowanieTreningu(App& app, http::Response& w, http::Request& r) {
    if (brakDostepu(app, w, r)) return;
    db::Baza b(app.db);
    const std::string id = getCookie(app, w, r);
    base::Console& out = app.console;

    // The results of the settings update and of the plan inserts stay until return.
    db::Result zapisUstawien;
    std::vector<db::Result> wstawione;

    if (r.method == "POST") {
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

        if (!coIleCiezar.empty() || !ciezarDodaj.empty() || !powtorzenieDodaj.empty() || !coIlePowtorzenie.empty()) {
            out.line("pred");
            zapisUstawien = b.query(kUstawienia, {db::text(ciezarDodaj), db::text(powtorzenieDodaj), db::text(coIleCiezar),
                                                  db::text(coIlePowtorzenie), db::text(rodzajTreningu), db::text(id)});
            out.line("poo");
        }

        const std::string powtorzenia = r.formValue("Powtorzenia");
        const std::string ciezar = r.formValue("Ciezar");
        const std::string serie = r.formValue("Serie");
        const std::string nazwa = r.formValue("Nazwa");
        out.line(nazwa);
        out.line(serie);
        out.line(ciezar);
        out.line(powtorzenia);

        if (!IsNumeric(ciezar)) {
            renderFile(w, "komunikat3.html", tmpl::value(zakladka()));
            out.line("to ssss już dodałeś");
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
                db::Result ids = b.query(kIdentyfikatory, {db::text(nazwa), db::text(id)});
                while (ids.next()) {
                    const std::int64_t idCwiczenia = ids.int64(0);
                    out.line("jjjjj");
                    db::Error err;
                    db::Result wstaw = b.tryQuery(kDodajDoPlanu,
                                                  {db::integer(idCwiczenia), db::text(id), db::text(powtorzenia),
                                                   db::text(ciezar), db::text(serie)},
                                                  err);
                    if (err.code == db::ER_DUP_ENTRY) {
                        // A simultaneous request planned it first.
                        renderFile(w, "komunikat.html", tmpl::value(zakladka()));
                        out.line("to ćwiczenie już dodałeś");
                        continue;
                    }
                    if (err) throw base::Abandoned(err.text);
                    wstawione.push_back(std::move(wstaw));
                }
            }
        }
    }

    db::Result rodzaje = b.query(kRodzaj, {db::text(id)});
    while (rodzaje.next()) {
        const std::string rodzaj = rodzaje.text(0);
        std::vector<Plan> lista;
        {
            db::Result nazwy = b.query(rodzaj == "ASB" ? kListaBrzuch : kPelnaLista, {db::text(id)});
            while (nazwy.next()) {
                Plan p;
                p.Nazwa = nazwy.text(0);
                lista.push_back(std::move(p));
            }
        }
        renderIndex(w, app.szablony.tmpl2, tmpl::value(lista));
    }
}

}  // namespace sztanga
