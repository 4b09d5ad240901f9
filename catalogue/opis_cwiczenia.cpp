// Fixed for compatibility: "Nazwa" from the query or a posted form, one
// `Cwiczenie` record per catalogue row of the name, and no console line.
#include "catalogue/opis_cwiczenia.h"

#include <string>
#include <vector>

#include "db/baza.h"
#include "pages/records.h"
#include "server/render.h"
#include "server/sesje.h"

namespace sztanga {

// "/cwiczenie/": every catalogue row of the requested name that the user sees,
// shared (owner 1) or the user's own; other users' exercises stay private.
void opisCwiczenia(App& app, http::Response& w, http::Request& r) {
    if (brakDostepu(app, w, r)) return;
    const std::string id = getCookie(app, w, r);
    const std::string nazwa = r.formValue("Nazwa");

    db::Baza b(app.db);
    db::Result wiersze =
        b.query("SELECT opis, rodzaj, zdjecie FROM baza.cwiczenie where nazwa=? and (uzytkownik=? or uzytkownik=1)",
                {db::text(nazwa), db::text(id)});
    std::vector<Cwiczenie> lista;
    while (wiersze.next()) {
        Cwiczenie c;
        c.Opis = wiersze.text(0);
        c.Rodzaj = wiersze.text(1);
        c.Zdjecie = wiersze.text(2);
        c.Nazwa = nazwa;  // as requested, not as stored
        lista.push_back(std::move(c));
    }
    renderIndex(w, app.templates.tmpl3, tmpl::value(lista));
}

}  // namespace sztanga
