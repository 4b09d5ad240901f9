#include <map>
#include <string>
#include <utility>
#include <vector>

#include "accounts/haslo.h"
#include "base/abandon.h"
#include "pages/records.h"
#include "server/handlers.h"
#include "server/render.h"
#include "server/sesje.h"

namespace sztanga {

namespace {

constexpr const char* kKonta = "SELECT id_uzytkownik, haslo FROM uzytkownicy WHERE login=?";

// Runs the account statement: "2", the failure (if any) abandons, "2".
db::Result konta(App& app, db::Baza& b, const std::string& login) {
    db::Error err;
    db::Result res = b.tryQuery(kKonta, {db::text(login)}, err);
    app.console.line("2");
    if (err) throw base::Abandoned(err.text);
    app.console.line("2");
    return res;
}

Uzytkownicy strona(const char* url) {
    Uzytkownicy u;
    u.Url = url;
    return u;
}

}  // namespace

// GET shows the login page and ends the browser's session; POST checks the
// login and password and, when they match, opens a session and answers with
// the start page.  Other methods get an empty page.
void logowanieHandler(App& app, http::Response& w, http::Request& r) {
    db::Baza b(app.db);
    db::Result pierwsze, drugie;  // held until the handler returns

    if (r.method == "GET") {
        setCookie(app, w, r, "");
        renderFile(w, "logowanie.html", tmpl::value(strona("/logowanie")));
    }
    if (r.method == "POST") {
        const std::string login = r.formValue("Login");
        const std::string haslo = r.formValue("Haslo");

        // The verdict of each (id, stored hash) pair, so that a row the second
        // statement returns unchanged is not verified a second time.
        std::map<std::pair<std::string, std::string>, bool> werdykty;
        auto zgodne = [&](const std::string& id, const std::string& hash) {
            auto [it, nowy] = werdykty.try_emplace({id, hash}, false);
            if (nowy) it->second = sprawdzHaslo(app, hash, haslo);
            return it->second;
        };

        std::size_t ile = 0;
        pierwsze = konta(app, b, login);
        while (pierwsze.next()) {
            std::string id = pierwsze.text(0);
            std::string hash = pierwsze.text(1);
            if (zgodne(id, hash)) ++ile;
        }

        if (ile != 0) {
            std::vector<std::string> ids;
            drugie = konta(app, b, login);
            while (drugie.next()) {
                std::string id = drugie.text(0);
                std::string hash = drugie.text(1);
                if (zgodne(id, hash)) ids.push_back(std::move(id));
            }
            for (const std::string& id : ids) {
                setCookie(app, w, r, id);
                renderFile(w, "start.html", tmpl::value(strona("/start")));
            }
            app.console.line("1");
        } else {
            app.console.line("2");
            renderFile(w, "logowanie.html", tmpl::value(strona("/logowanie")));
        }
    }
    app.console.line(r.method);
}

}  // namespace sztanga
