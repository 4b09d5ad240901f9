// "/haslo/": the password changes on a POST that carries the current one and
// the new one twice; every other session of the account then ends, this
// browser's stays.  No database connection is held while a hash is computed;
// guessing the current password is limited as at the login (accounts/proby.h).
//
// A page beside the original ones: none of its output is fixed for
// compatibility.
#include "accounts/zmiana_hasla.h"

#include <cstdint>
#include <string>

#include "accounts/haslo.h"
#include "accounts/proby.h"
#include "db/baza.h"
#include "server/render.h"
#include "server/sesje.h"
#include "tmpl/value.h"

namespace sztanga {
namespace {

struct ZmianaHasla {
    std::string Blad;        // what was wrong, empty when nothing was
    bool Zmieniono = false;  // the new password is stored
    std::int64_t Zakonczone = 0;  // other sessions ended
};

// Every hashing slot taken and the queue for them full.
constexpr const char* kZajety = "Serwer jest teraz zajęty. Nic nie zmieniono — spróbuj ponownie za chwilę.";

std::string zapisanySkrot(App& app, const std::string& id) {
    db::Baza b(app.db);
    db::Result r = b.query("SELECT haslo FROM uzytkownicy WHERE id_uzytkownik=?", {db::text(id)});
    return r.next() ? r.text(0) : std::string();
}

}  // namespace
}  // namespace sztanga

template <>
struct tmpl::Describe<sztanga::ZmianaHasla> {
    using T = sztanga::ZmianaHasla;
    static constexpr auto fields = std::make_tuple(field("Blad", &T::Blad), field("Zmieniono", &T::Zmieniono),
                                                   field("Zakonczone", &T::Zakonczone));
};

namespace sztanga {

void zmianaHasla(App& app, StanKont& s, http::Response& w, http::Request& r) {
    if (brakDostepu(app, w, r)) return;
    const std::string id = getCookie(app, w, r);

    ZmianaHasla strona;
    if (r.method == "POST") {
        const std::string obecne = r.formValue("Obecne");
        const std::string nowe = r.formValue("Nowe");
        const std::string powtorzone = r.formValue("Powtorzone");
        if (nowe.empty()) {
            strona.Blad = "Nowe hasło nie może być puste.";
        } else if (nowe != powtorzone) {
            strona.Blad = "Nowe hasło i jego powtórzenie się różnią. Wpisz je jeszcze raz.";
        } else if (ProbaLogowania proba(app, s, r); !proba.sprawdz(id, zapisanySkrot(app, id), obecne)) {
            // Guessing here is limited as at the login, and answered alike.
            strona.Blad = proba.odmowa() ? std::string(proba.odmowa()) + ". Nic nie zmieniono."
                                         : "Obecne hasło się nie zgadza. Nic nie zmieniono.";
        } else if (const auto hash = skrotHasla(s, kluczAdresu(r.clientAddress), nowe); !hash) {
            strona.Blad = kZajety;
        } else {
            {
                db::Baza b(app.db);
                b.query("UPDATE uzytkownicy SET haslo=? WHERE id_uzytkownik=?", {db::text(*hash), db::text(id)});
            }
            strona.Zmieniono = true;
            strona.Zakonczone =
                static_cast<std::int64_t>(app.sesje.removeUserExcept(id, r.cookie("logowanie").value_or("")));
        }
    }
    renderFile(w, "haslo.html", tmpl::value(strona));
}

}  // namespace sztanga
