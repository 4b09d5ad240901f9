// Fixed for compatibility, odd as they look: the console lines "2" before and
// after each run of the account statement, "1" after a login, and last the
// request's method as received (setCookie adds "tt" and the cookie line).
// The login and the password never reach the console.
#include "accounts/logowanie.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "accounts/haslo.h"
#include "accounts/proby.h"
#include "accounts/znacznik.h"
#include "base/abandon.h"
#include "http/browser_guard.h"
#include "pages/records.h"
#include "server/render.h"
#include "server/sesje.h"

namespace sztanga {

namespace {

constexpr const char* kKonta = "SELECT id_uzytkownik, haslo FROM uzytkownicy WHERE login=?";

struct Konto {
    std::string id, hash;
};

// Runs the account statement: "2", the failure (if any) abandons, "2".  The
// rows are read to their end and the connection goes back before any of them
// is verified: a request waiting for a hash holds nothing of the database.
std::vector<Konto> konta(App& app, StanKont& s, db::Baza& b, const std::string& login) {
    DostepDoBazy dostep(app, s);
    db::Error err;
    db::Result res = b.tryQuery(kKonta, {db::text(login)}, err);
    app.console.line("2");
    if (err) throw base::Abandoned(err.text);
    app.console.line("2");
    std::vector<Konto> rows;
    while (res.next()) {
        std::string id = res.text(0);
        rows.push_back({std::move(id), res.text(1)});
    }
    res.release();
    b.disconnect();
    return rows;
}

Uzytkownicy strona(const char* url) {
    Uzytkownicy u;
    u.Url = url;
    return u;
}

// The login page of an attempt that a limit refused: the paragraph that the
// form's address names (#zle-haslo), where a wrong password is reported, says
// why instead, so that the browser shows it in the same place.
void stronaOdmowy(http::Response& w, const char* powod) {
    renderFile(w, "logowanie.html", tmpl::value(strona("/logowanie")));
    const std::size_t akapit = w.body.find("id=\"zle-haslo\"");
    const std::size_t od = w.body.find('>', akapit);
    const std::size_t koniec = w.body.find("</p>", od);
    if (akapit == std::string::npos || od == std::string::npos || koniec == std::string::npos) return;
    w.body.replace(od + 1, koniec - od - 1, std::string("<strong>") + powod + "</strong>");
}

}  // namespace

// GET shows the login page and ends the browser's session, unless another
// site's page caused the request (a link, or a form posted from there, which
// reaches this handler as a GET): then the page is shown and the session left
// as it is.  POST checks the login and password and, when they match, opens
// a session and answers with the start page.  Other methods get an empty
// page.
void logowanieHandler(App& app, StanKont& s, http::Response& w, http::Request& r) {
    db::Baza b(app.db);

    if (r.method == "GET") {
        if (!http::fromAnotherSite(r)) setCookie(app, w, r, "");
        renderFile(w, "logowanie.html", tmpl::value(strona("/logowanie")));
    }
    if (r.method == "POST") {
        const std::string login = r.formValue("Login");
        const std::string haslo = r.formValue("Haslo");

        // The verdict of each (id, stored hash) pair, so that a row the second
        // statement returns unchanged is not verified a second time.  Guessing
        // is limited per address and per account (accounts/proby.h).
        ProbaLogowania proba(app, s, r);
        std::map<std::pair<std::string, std::string>, bool> werdykty;
        auto zgodne = [&](const Konto& k) {
            auto [it, nowy] = werdykty.try_emplace({k.id, k.hash}, false);
            if (nowy) it->second = proba.sprawdz(k.id, k.hash, haslo);
            return it->second;
        };

        std::size_t ile = 0;
        for (const Konto& k : konta(app, s, b, login)) {
            if (zgodne(k)) ++ile;
        }

        if (ile != 0) {
            std::vector<std::string> ids;
            for (Konto& k : konta(app, s, b, login)) {
                if (zgodne(k)) ids.push_back(std::move(k.id));
            }
            for (const std::string& id : ids) {
                setCookie(app, w, r, id);
                wydajZnacznik(app, s, w, id);
                renderFile(w, "start.html", tmpl::value(strona("/start")));
            }
            app.console.line("1");
        } else {
            proba.odczekaj();
            app.console.line("2");
            if (const char* powod = proba.odmowa()) {
                stronaOdmowy(w, powod);
            } else {
                renderFile(w, "logowanie.html", tmpl::value(strona("/logowanie")));
            }
        }
    }
    app.console.line(r.method);
}

}  // namespace sztanga
