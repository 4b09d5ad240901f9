// "/dane/wlasne": {"cwiczenia":[{"nazwa":"Wiosło","treningi":12},...]}, one
// element per own exercise of the user, for the own-exercise page's script:
// deleting one that holds workouts says how many and offers the merge.
// Reads only.
//
// Beside the original pages: none of its output is fixed for compatibility;
// its JSON fields are what static/ scripts read.
#include "training/dane_wlasnych.h"

#include <string>

#include "db/baza.h"
#include "server/sesje.h"
#include "base/json.h"

namespace sztanga {

namespace {

constexpr const char* kWlasne =
    "SELECT C.nazwa, (SELECT COUNT(*) FROM baza.trening_rzeczywisty AS R WHERE R.id_cwiczenia = C.id_cwiczenie AND "
    "R.id_uzytkownik = ?) FROM baza.cwiczenie AS C WHERE C.uzytkownik = ? ORDER BY C.id_cwiczenie";

}  // namespace

void daneWlasnych(App& app, http::Response& w, http::Request& r) {
    if (brakDostepu(app, w, r)) return;
    db::Baza b(app.db);
    const std::string id = getCookie(app, w, r);
    std::string json = "{\"cwiczenia\":[";
    bool pierwszy = true;
    db::Result wiersze = b.query(kWlasne, {db::text(id), db::text(id)});
    while (wiersze.next()) {
        if (!pierwszy) json += ',';
        pierwszy = false;
        json += "{\"nazwa\":" + base::jsonString(wiersze.text(0)) + ",\"treningi\":" + std::to_string(wiersze.int64(1)) + "}";
    }
    json += "]}";
    w.contentType = "application/json; charset=utf-8";
    w.write(json);
}

}  // namespace sztanga
