// Fixed for compatibility: the field "NazwaUsun", the own-exercise page as
// the answer, and no console line (unlike the add).
#include "catalogue/usun_cwiczenie.h"

#include <string>

#include "catalogue/wlasne_cwiczenia.h"
#include "db/baza.h"
#include "server/sesje.h"

namespace sztanga {

// "/usuncwiczenie/": a POST deletes the user's own exercises of the name in
// "NazwaUsun" (nobody else's rows are reachable); every request then shows
// the user's own exercises.  A refused deletion abandons the request.
void usun_cwiczenieHandler(App& app, http::Response& w, http::Request& r) {
    db::Baza b(app.db);
    if (brakDostepu(app, w, r)) return;
    const std::string id = getCookie(app, w, r);

    db::Result usuniecie;
    if (r.method == "POST") {
        const std::string nazwa = r.formValue("NazwaUsun");
        usuniecie = b.query("delete from baza.cwiczenie where Nazwa=? and uzytkownik=?", {db::text(nazwa), db::text(id)});
    }

    db::Result lista;
    stronaWlasnychCwiczen(app, w, b, id, lista);
}

}  // namespace sztanga
