// "/usunzplanu/": a POST with "Nazwa" removes the user's plan rows of that
// exercise (the catalogue rows of the name that the user sees) and nothing
// else: the recorded workouts, records and charts stay, and the exercise
// planned again later goes on from them (the planner marks its count, so
// coming back raises no target at once).  Then the log page, as "/wypisz/"
// shows it.  The log's "Usuń z planu i całą historię" is "/wypisz/" "usun".
//
// Beside the original pages: none of its own output is fixed for
// compatibility; the log page after it is "/wypisz/"'s, with that page's
// fixed lines.
#include "training/usun_z_planu.h"

#include <string>

#include "db/baza.h"
#include "server/odmowa.h"
#include "server/render.h"
#include "server/sesje.h"
#include "training/lista_planu.h"
#include "training/progresja.h"

namespace sztanga {

namespace {

constexpr const char* kUsun =
    "DELETE N FROM baza.trening_cel AS N JOIN baza.cwiczenie AS C ON C.id_cwiczenie = N.id_cwiczenie "
    "WHERE C.nazwa = ? AND (C.uzytkownik = ? OR C.uzytkownik = 1) AND N.id_uzytkownik = ?";

}  // namespace

void usunZPlanu(App& app, http::Response& w, http::Request& r) {
    if (brakDostepu(app, w, r)) return;
    db::Baza b(app.db);
    const std::string id = getCookie(app, w, r);
    if (r.method == "POST") {
        const std::string nazwa = r.formValue("Nazwa");
        db::Result usuniete = b.query(kUsun, {db::text(nazwa), db::text(id), db::text(id)});
        if (usuniete.affectedRows() == 0) odmowa(w, "„" + nazwa + "” nie ma w Twoim planie — nic nie zmieniono.");
        // As after the log's own posts; a plain visit of this route changes nothing.
        progresja(b, app.console, id);
    }
    renderIndex(w, app.templates.tmpl, tmpl::value(listaPlanu(b, id)));
}

}  // namespace sztanga
