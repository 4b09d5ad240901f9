/*
 * Renders whole pages for tests to compare with, and brings each handler test to the same start:
 * an emptied database, account 1, a fresh app with its day fixed, and a cookie when a user is
 * wanted. Requests made afterwards go through that one app.
 */
#include "tests/support/handler_test.h"

#include "pages/records.h"
#include "server/render.h"

namespace sztanga::test {

bool contains(std::string_view text, std::string_view what) { return text.find(what) != std::string_view::npos; }

std::string pageFile(const std::string& name) {
    http::Response w;
    renderFile(w, name, tmpl::value(zakladka()));
    return w.body;
}

std::string deniedPage() { return pageFile("brakdostepu.html"); }

void HandlerTest::SetUp() {
    SKIP_WITHOUT_DATABASE();
    resetDatabase();
    // This goes in before createUser: with the counters reset, "ala" would otherwise take id 1 and
    // this insert would collide.
    sql("INSERT INTO baza.uzytkownicy (id_uzytkownik, login, haslo) VALUES (1, 'admin', '!')");
    admin = 1;
    t = std::make_unique<TestApp>();
    t->setToday(2019, 5, 1);
    if (visitor_ == Visitor::Ala) {
        ala = t->createUser("ala");
        cookie = t->sessionFor(ala);
    }
}

Reply HandlerTest::get(const std::string& target, const http::Pairs& form) {
    return t->call("GET", target, form, cookie);
}

Reply HandlerTest::post(const std::string& target, const http::Pairs& form) { return post(target, form, cookie); }

Reply HandlerTest::post(const std::string& target, const http::Pairs& form, const std::string& withCookie) {
    return t->call("POST", target, form, withCookie);
}

}  // namespace sztanga::test
