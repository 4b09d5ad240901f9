#pragma once
// In-process test harness: the real route table, templates and database, with
// the console kept in memory and a clock the test sets.
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/stan.h"
#include "base/console.h"
#include "wymiana/schowek.h"
#include "db/baza.h"
#include "http/http.h"
#include "http/router.h"
#include "server/app.h"
#include "server/sesje.h"
#include "tests/support/database.h"

namespace sztanga::test {

struct Reply {
    int status = 0;
    std::string contentType;
    std::string body;
    http::Pairs headers;
    std::vector<std::string> setCookies;
    std::vector<std::string> lines;  // console lines of this request
    bool abandoned = false;
    std::string error;  // the abandoned request's text

    // The Set-Cookie values of the cookie `name` (the session: "logowanie").
    std::vector<std::string> cookiesNamed(std::string_view name) const;
};

class TestApp {
public:
    // Loads the six templates from the working directory (build/www); the
    // database is the test database, or the one `settings` names.
    TestApp();
    explicit TestApp(db::Settings settings);

    // One request through the router.  `form` goes into an urlencoded body for
    // POST, PUT and PATCH, and into the query string otherwise.  `cookie` is
    // the whole Cookie header ("logowanie=..."); `headers` are added as given.
    Reply call(const std::string& method, const std::string& target, const http::Pairs& form = {},
               const std::string& cookie = "", const http::Pairs& headers = {});

    // A user row with a settings row ("FBW", all numbers 0) and a password that
    // never verifies; returns its id.
    std::int64_t createUser(const std::string& login);
    // A session for the user, as a Cookie header value.
    std::string sessionFor(std::int64_t userId);
    // A catalogue row; returns its id.
    std::int64_t addExercise(const std::string& nazwa, std::int64_t owner, const std::string& rodzaj = "nogi",
                             const std::string& opis = "", const std::string& zdjecie = "");

    std::chrono::system_clock::time_point now;  // the clock the app sees
    std::string clientAddress;                  // the address `call` comes from
    void setToday(int year, int month, int day);  // noon local time of that day

    Templates templates;
    Sesje sesje;
    wymiana::Schowek pendingImports;
    db::Connector connector;
    base::MemoryConsole console;
    App app;
    StanKont accounts;  // the accounts' state the route table hands on
    http::Router router;
};

}  // namespace sztanga::test
