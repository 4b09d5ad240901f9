// "/konto/": who is logged in and the steps of the progression, for the
// person and for the scripts of the start page and the log, which read the
// page's data attributes.  Changes nothing.
//
// A page beside the original ones: none of its output is fixed for
// compatibility.
#include "accounts/konto.h"

#include <cstdint>
#include <string>

#include "db/baza.h"
#include "server/render.h"
#include "server/sesje.h"
#include "pages/dziesietna_bazy.h"
#include "tmpl/value.h"

namespace sztanga {
namespace {

struct Konto {
    std::string Login;
    bool Ustawienia = false;  // the settings row exists
    std::string Rodzaj_treningu;
    std::string Krok_ciezaru = "0";          // for the scripts: "2.5"
    std::string Krok_ciezaru_strona = "0";   // for the page: "2,5"
    bool Ciezar_rosnie = false;              // the step is above 0
    std::int64_t Krok_powtorzen = 0;
};

}  // namespace
}  // namespace sztanga

template <>
struct tmpl::Describe<sztanga::Konto> {
    using T = sztanga::Konto;
    static constexpr auto fields =
        std::make_tuple(field("Login", &T::Login), field("Ustawienia", &T::Ustawienia),
                        field("Rodzaj_treningu", &T::Rodzaj_treningu), field("Krok_ciezaru", &T::Krok_ciezaru),
                        field("Krok_ciezaru_strona", &T::Krok_ciezaru_strona),
                        field("Ciezar_rosnie", &T::Ciezar_rosnie), field("Krok_powtorzen", &T::Krok_powtorzen));
};

namespace sztanga {

void konto(App& app, http::Response& w, http::Request& r) {
    if (brakDostepu(app, w, r)) return;
    const std::string id = getCookie(app, w, r);

    Konto k;
    db::Baza b(app.db);
    db::Result login = b.query("SELECT login FROM uzytkownicy WHERE id_uzytkownik=?", {db::text(id)});
    if (login.next()) k.Login = login.text(0);
    db::Result zmiany = b.query(
        "SELECT ciezar_dodaj, powtorzenie_dodaj, rodzaj_treningu FROM zmiany WHERE id_uzytkownik=? LIMIT 1",
        {db::text(id)});
    if (zmiany.next()) {
        k.Ustawienia = true;
        const Dziesietna krok = dziesietna(zmiany, 0);
        k.Krok_ciezaru = zKropka(krok);
        k.Krok_ciezaru_strona = zPrzecinkiem(krok);
        k.Ciezar_rosnie = krok > Dziesietna{};
        k.Krok_powtorzen = zmiany.int64(1);
        k.Rodzaj_treningu = zmiany.text(2);
    }
    renderFile(w, "konto.html", tmpl::value(k));
}

}  // namespace sztanga
