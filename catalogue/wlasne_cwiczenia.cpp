/*
 * Reads the names of one user's exercises and renders them as a list of Plan records, keeping the
 * query result in the caller's variable so that it outlives the rendering.
 */
#include "catalogue/wlasne_cwiczenia.h"

#include <vector>

#include "pages/records.h"
#include "server/render.h"

namespace sztanga {

void stronaWlasnychCwiczen(App& app, http::Response& w, db::Baza& b, const std::string& idUzytkownik,
                           db::Result& lista) {
    lista = b.query("select nazwa from baza.cwiczenie where uzytkownik=?", {db::text(idUzytkownik)});
    std::vector<Plan> plany;
    Plan p;
    while (lista.next()) {
        p.Nazwa = lista.text(0);
        plany.push_back(p);
    }
    renderIndex(w, app.templates.tmpl6, tmpl::value(plany));
}

}  // namespace sztanga
