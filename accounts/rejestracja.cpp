// Fixed for compatibility: the console lines of a POST: the login count, the
// login as submitted, "nie ma loginu" and the new account's id; the message
// "Ten login jest już zajęty"; the settings row 0, 0, 0, 0, "FBW".
#include "accounts/rejestracja.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "accounts/haslo.h"
#include "accounts/proby.h"
#include "pages/records.h"
#include "server/render.h"

namespace sztanga {

namespace {

constexpr const char* kZajety = "Ten login jest już zajęty";
constexpr const char* kZaDuzoKont = "Z tego adresu założono ostatnio zbyt wiele kont. Spróbuj ponownie za godzinę.";
constexpr const char* kZajetySerwer = "Serwer jest w tej chwili zbyt obciążony, by założyć konto. Spróbuj ponownie za minutę.";

void strona(http::Response& w, const char* plik, const char* opis) {
    komunikat k;
    k.Opis = opis;
    renderFile(w, plik, tmpl::value(k));
}

}  // namespace

// A POST creates the account and its settings row unless the login is taken;
// every other method shows the registration form.
void rejestracja(App& app, StanKont& s, http::Response& w, http::Request& r) {
    if (r.method != "POST") {
        strona(w, "rejestracja.html", "");
        return;
    }
    const std::string login = r.formValue("Login");
    const std::string haslo = r.formValue("Haslo");

    std::optional<DostepDoBazy> dostep;  // held while the handle is connected
    db::Baza b(app.db);
    db::Result konto, id;
    std::vector<db::Result> ustawienia;  // every result is held until the handler returns

    std::int64_t ile = 0;
    {
        dostep.emplace(app, s);
        db::Result liczba = b.query("SELECT COUNT(*)  FROM baza.uzytkownicy WHERE login=?", {db::text(login)});
        while (liczba.next()) {
            ile = liczba.int64(0);
            app.console.line(std::to_string(ile));
        }
    }
    // Nothing of the database is held while the request waits for its hash.
    b.disconnect();
    dostep.reset();
    app.console.line(login);  // the console writes control bytes as \xNN

    if (ile != 0) {
        strona(w, "rejestracja.html", kZajety);
        return;
    }

    app.console.line("nie ma loginu");
    if (!wolnoZalozyc(app, s, r)) {
        strona(w, "rejestracja.html", kZaDuzoKont);
        return;
    }
    const std::optional<std::string> hash = skrotHasla(s, kluczAdresu(r.clientAddress), haslo);
    if (!hash) {
        niezalozone(app, s, r);
        strona(w, "rejestracja.html", kZajetySerwer);
        return;
    }
    dostep.emplace(app, s);
    if (!b.insertUnlessDuplicate("INSERT INTO uzytkownicy (login, haslo) VALUES (?, ?)",
                                 {db::text(login), db::text(*hash)}, konto)) {
        // Somebody registered the same login between the count and the insert:
        // the unique key refused this one, so the login is taken after all.
        niezalozone(app, s, r);
        strona(w, "rejestracja.html", kZajety);
        return;
    }

    id = b.query("select id_uzytkownik from uzytkownicy  where login=?", {db::text(login)});
    while (id.next()) {
        const std::int64_t nowe = id.int64(0);
        app.console.line(std::to_string(nowe));
        ustawienia.push_back(b.query(
            "INSERT INTO baza.zmiany (ciezar_dodaj, powtorzenie_dodaj, co_ile_ciezar, co_ile_powtorzenie, "
            "id_uzytkownik, rodzaj_treningu) VALUES (0, 0, 0, 0, ?, 'FBW')",
            {db::integer(nowe)}));
    }
    strona(w, "logowanie.html", "");
}

}  // namespace sztanga
