// "/dane/ustawienia": the stored training type and progression as JSON, with
// the rule in words, for the planner's script (its form pre-filled, the rule
// shown, and why "ASB" lists only the abdominal exercises).  Reads only.
//
// Beside the original pages: none of its output is fixed for compatibility;
// its JSON fields are what static/ scripts read.
#include "training/ustawienia.h"

#include <string>

#include "pages/dziesietna_bazy.h"
#include "server/sesje.h"
#include "base/json.h"
#include "training/zasada.h"

namespace sztanga {

namespace {

constexpr const char* kUstawienia =
    "SELECT rodzaj_treningu, ciezar_dodaj, powtorzenie_dodaj, co_ile_ciezar, co_ile_powtorzenie FROM baza.zmiany "
    "WHERE id_uzytkownik=?";

}  // namespace

void daneUstawien(App& app, http::Response& w, http::Request& r) {
    if (brakDostepu(app, w, r)) return;
    db::Baza b(app.db);
    const std::string id = getCookie(app, w, r);

    std::string json = "{\"zapisane\":false}";
    db::Result u = b.query(kUstawienia, {db::text(id)});
    if (u.next()) {
        const std::string rodzaj = u.text(0);
        const Dziesietna ciezarDodaj = dziesietna(u, 1);
        const std::int64_t powtorzenieDodaj = u.int64(2), coIleCiezar = u.int64(3), coIlePowtorzenie = u.int64(4);
        json = "{\"zapisane\":true,\"rodzaj_treningu\":" + base::jsonString(rodzaj) +
               ",\"ciezar_dodaj\":" + zKropka(ciezarDodaj) +
               ",\"powtorzenie_dodaj\":" + std::to_string(powtorzenieDodaj) +
               ",\"co_ile_ciezar\":" + std::to_string(coIleCiezar) +
               ",\"co_ile_powtorzenie\":" + std::to_string(coIlePowtorzenie) + ",\"zasada\":" +
               base::jsonString(zasadaSlowami(ciezarDodaj, powtorzenieDodaj, coIleCiezar, coIlePowtorzenie)) +
               ",\"asb\":" + (rodzaj == "ASB" ? "true" : "false") + "}";
    }
    w.contentType = "application/json; charset=utf-8";
    w.write(json);
}

}  // namespace sztanga
