/*
 * Builds the list with two nested reads on one handle: the user's plan is read in full for each
 * settings row. A user with no settings row therefore gets an empty list, even with plan rows
 * stored.
 */
#include "training/lista_planu.h"

#include "pages/dziesietna_bazy.h"

namespace sztanga {

namespace {

constexpr const char* kRodzaj = "SELECT rodzaj_treningu FROM baza.zmiany WHERE id_uzytkownik=?";
constexpr const char* kPlan =
    "SELECT N.serie, N.powtorzenia, P.nazwa, N.ciezar FROM baza.trening_cel AS N, baza.cwiczenie AS P "
    "WHERE P.id_cwiczenie = N.id_cwiczenie AND N.id_uzytkownik=?";

}  // namespace

std::vector<Plan_rodzaj> listaPlanu(db::Baza& b, const std::string& id) {
    std::vector<Plan_rodzaj> strona;
    db::Result rodzaje = b.query(kRodzaj, {db::text(id)});
    while (rodzaje.next()) {
        Plan_rodzaj pr;
        pr.Rodzaj_treningu = rodzaje.text(0);
        // Runs while the outer result is still being read; the weight's text is formed below, row
        // by row.
        db::Result plan = b.query(kPlan, {db::text(id)});
        while (plan.next()) {
            Plan p;
            p.Serie = plan.int64(0);
            p.Powtorzenia = plan.int64(1);
            p.Nazwa = plan.text(2);
            p.Ciezar = zPrzecinkiem(dziesietna(plan, 3));
            pr.Plan.push_back(std::move(p));
        }
        strona.push_back(std::move(pr));
    }
    return strona;
}

}  // namespace sztanga
