/*
 * Runs requests through the real router without a socket. TestApp::call builds a Request from its
 * arguments, dispatches it and moves the outcome into a Reply, with the console lines taken along.
 * The app reads its clock through a lambda over `now`, so setting that member changes the time for
 * later requests. The other helpers prepare state directly, as database rows or entries in the
 * session store, and that state lasts from one call to the next on the same TestApp.
 */
#include "tests/support/harness.h"

#include <sodium.h>

#include <cctype>
#include <cstdlib>

#include <mysql.h>
#include <ctime>
#include <mutex>

#include "base/abandon.h"
#include "startup/routes.h"

namespace sztanga::test {

namespace {

void initLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        // sodium_init returns 1 when it has already run, so only a negative result is a failure.
        if (sodium_init() < 0) std::abort();
        mysql_library_init(0, nullptr, nullptr);
    });
}

std::string encode(const http::Pairs& form) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const auto& [k, v] : form) {
        // Testing `out` is enough to place the separator, because even a pair with an empty key
        // and value has added its '='.
        if (!out.empty()) out += '&';
        for (int part = 0; part < 2; ++part) {
            // The bytes must be unsigned: a negative char is undefined for isalnum and would index
            // `hex` below zero. The UTF-8 bytes C5 9B become "%C5%9B", and a space becomes "%20",
            // not '+'.
            for (unsigned char c : part == 0 ? k : v) {
                if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                    out += static_cast<char>(c);
                } else {
                    out += '%';
                    out += hex[c >> 4];
                    out += hex[c & 15];
                }
            }
            if (part == 0) out += '=';
        }
    }
    return out;
}

}  // namespace

TestApp::TestApp() : TestApp(haveDatabase() ? testSettings() : db::Settings{}) {}

// Members are initialised in the order the class declares them, not the order written here. `now`
// comes first, so the comma expression readies the libraries before any other member is built.
// `settings` has been moved from by the time `accounts` needs the limit, hence
// connector.settings(). The lambda holds `this`, so it reads the clock of this very object.
TestApp::TestApp(db::Settings settings)
    : now((initLibraries(), std::chrono::system_clock::now())),
      templates(Templates::load()),
      connector(std::move(settings)),
      app{templates, sesje, connector, console, [this] { return now; }},
      accounts(connector.settings().maxConnections),
      router(makeRouter(app, accounts, pendingImports)) {}

std::vector<std::string> Reply::cookiesNamed(std::string_view name) const {
    std::vector<std::string> out;
    for (const auto& c : setCookies) {
        // The '=' must follow the name directly, so "logowanie2=x" is no match for "logowanie";
        // the size test keeps that index in range.
        if (c.size() > name.size() && c.starts_with(name) && c[name.size()] == '=') out.push_back(c);
    }
    return out;
}

Reply TestApp::call(const std::string& method, const std::string& target, const http::Pairs& form,
                    const std::string& cookie, const http::Pairs& extra) {
    http::Pairs headers = extra;
    std::string body;
    std::string t = target;
    bool inBody = method == "POST" || method == "PUT" || method == "PATCH";
    if (!form.empty()) {
        if (inBody) {
            body = encode(form);
            headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
        } else {
            // A target may bring its own query: "/a?x=1" with the form y=2 becomes "/a?x=1&y=2".
            t += (t.find('?') == std::string::npos ? '?' : '&') + encode(form);
        }
    }
    if (!cookie.empty()) headers.emplace_back("Cookie", cookie);
    http::Request req = http::makeRequest(method, t, headers, body);
    req.clientAddress = clientAddress;
    http::Response res;
    Reply out;
    try {
        router.dispatch(res, req);
    } catch (const base::Abandoned& e) {
        // Only Abandoned is turned into a Reply; another exception goes on to the test.
        out.abandoned = true;
        out.error = e.what();
    }
    // Taken for abandoned requests too, so that their lines are not left for the next call's
    // Reply.
    out.lines = console.take();
    if (!out.abandoned) {
        out.status = res.status;
        out.contentType = res.contentType;
        out.body = std::move(res.body);
        out.headers = std::move(res.headers);
        out.setCookies = std::move(res.setCookies);
    }
    return out;
}

std::int64_t TestApp::createUser(const std::string& login) {
    db::Baza b(connector);
    auto ins = b.query("INSERT INTO baza.uzytkownicy (login, haslo) VALUES (?, '!')", {db::text(login)});
    // Read before the next INSERT, which needs this id for the settings row.
    auto id = static_cast<std::int64_t>(ins.insertId());
    b.query(
        "INSERT INTO baza.zmiany (ciezar_dodaj, powtorzenie_dodaj, co_ile_ciezar, co_ile_powtorzenie, id_uzytkownik, "
        "rodzaj_treningu) VALUES (0, 0, 0, 0, ?, 'FBW')",
        {db::integer(id)});
    return id;
}

std::string TestApp::sessionFor(std::int64_t userId) {
    unsigned char raw[32];
    randombytes_buf(raw, sizeof raw);
    // 32 bytes make 64 hex digits, plus the terminating zero that sodium_bin2hex writes.
    char hex[65];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    // Both times come from the test clock, so set the day before making the session: moving the
    // clock later does not move them.
    sesje.insert(hex, std::to_string(userId), now + app.sessionLifetime, now);
    return std::string("logowanie=") + hex;
}

std::int64_t TestApp::addExercise(const std::string& nazwa, std::int64_t owner, const std::string& rodzaj,
                                  const std::string& opis, const std::string& zdjecie) {
    db::Baza b(connector);
    auto ins = b.query("INSERT INTO baza.cwiczenie (nazwa, opis, rodzaj, zdjecie, uzytkownik) VALUES (?, ?, ?, ?, ?)",
                       {db::text(nazwa), db::text(opis), db::text(rodzaj), db::text(zdjecie), db::integer(owner)});
    return static_cast<std::int64_t>(ins.insertId());
}

void TestApp::setToday(int year, int month, int day) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    // -1 lets mktime work out whether summer time applies; 0 would put noon an hour off on summer
    // days. It also normalises overflow, so April 31 becomes May 1.
    tm.tm_isdst = -1;
    now = std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

}  // namespace sztanga::test
