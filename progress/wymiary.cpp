// "/wymiary/": a POST stores waist, hips and weight with today's date; every
// visit lists the user's weight history.
#include <string>
#include <vector>

#include "db/baza.h"
#include "db/transaction.h"
#include "pages/records.h"
#include "server/handlers.h"
#include "server/render.h"
#include "server/sesje.h"
#include "tmpl/format.h"

namespace sztanga {

namespace {

constexpr const char* kTalia = "INSERT INTO  baza.wymiary ( id_uzytkownik, wymiar, nazwa, data)  VALUES ( ?,?,'talia',?)";
constexpr const char* kBiodra =
    "INSERT INTO  baza.wymiary ( id_uzytkownik, wymiar, nazwa, data)  VALUES ( ?,?,'biodra',?)";
constexpr const char* kWaga = "INSERT INTO  baza.wymiary ( id_uzytkownik, wymiar, nazwa, data)  VALUES ( ?,?,'waga',?)";
constexpr const char* kHistoriaWagi = "SELECT wymiar, nazwa, data from wymiary where nazwa='waga' and id_uzytkownik=?";

}  // namespace

void wymiary(App& app, http::Response& w, http::Request& r) {
    db::Baza b(app.db);
    if (brakDostepu(app, w, r)) return;
    const std::string id = getCookie(app, w, r);

    // The inserts' results are held until the handler returns.
    db::Result talia, biodra, waga;
    const bool post = r.method == "POST";
    if (post) {
        const std::string t = r.formValue("talia");
        const std::string bi = r.formValue("biodra");
        const std::string wa = r.formValue("waga");
        const std::string dzis = app.today();
        // The three rows are stored together or not at all: a refused value
        // abandons the request and rolls back the rows before it.
        db::Transaction tx(b);
        talia = b.query(kTalia, {db::text(id), db::text(t), db::text(dzis)});
        biodra = b.query(kBiodra, {db::text(id), db::text(bi), db::text(dzis)});
        waga = b.query(kWaga, {db::text(id), db::text(wa), db::text(dzis)});
        tx.commit();
    }

    std::vector<Wymiary> lista;
    db::Result historia = b.query(kHistoriaWagi, {db::text(id)});
    while (historia.next()) {
        Wymiary x;
        x.Wymiar = historia.int64(0);
        x.Nazwa = historia.text(1);
        x.Data = historia.text(2);
        lista.push_back(x);
    }
    const tmpl::Value dane = tmpl::value(lista);
    renderIndex(w, app.szablony.tmpl5, dane);
    if (!post) app.console.line(tmpl::format(dane));
}

}  // namespace sztanga
