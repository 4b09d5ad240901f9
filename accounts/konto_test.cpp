// The account page that scripts ask who is logged in, and the not-found page.
#include <gtest/gtest.h>

#include <string>

#include "accounts/konta_fixture.h"

namespace sztanga::test {
namespace {

// Requests the account page and unrouted paths through the whole app, and checks the HTML that
// comes back. The fixture starts with nobody logged in, so a test creates users with createUser
// and sends the cookie from sessionFor to act as one of them. Expected values are set straight in
// the zmiany table, which the page reads afresh on each request.
class KontoStrona : public Konta {};

TEST_F(KontoStrona, VisitorsGetTheGateAndUsersTheirOwnLoginAndSteps) {
    Reply gosc = t->call("GET", "/konto/");
    EXPECT_TRUE(contains(gosc.body, kBrakDostepu));
    EXPECT_FALSE(contains(gosc.body, "id=\"konto\""));
    EXPECT_TRUE(gosc.lines.empty());

    const auto ala = t->createUser("ala");
    const auto ola = t->createUser("ola<b>");
    // These values differ from the zeros a Konto starts with, so 5 and 2 on the page can only have
    // come from the row.
    sql("UPDATE zmiany SET ciezar_dodaj=5, powtorzenie_dodaj=2, rodzaj_treningu='ASB' WHERE id_uzytkownik=?",
        {db::integer(ala)});
    // The handler never looks at the method, so a DELETE shows the page like a GET and changes
    // nothing.
    for (const char* method : {"GET", "POST", "DELETE"}) {
        Reply r = t->call(method, "/konto/", {}, t->sessionFor(ala));
        ASSERT_FALSE(r.abandoned) << r.error;
        EXPECT_EQ(r.status, 200);
        EXPECT_TRUE(contains(r.body, "data-login=\"ala\" data-krok-ciezaru=\"5\" data-krok-powtorzen=\"2\"")) << method;
        EXPECT_TRUE(contains(r.body, "o 5 kg")) << method;
        EXPECT_TRUE(pelnaStrona(r.body));
        EXPECT_TRUE(r.lines.empty());
    }
    // Another user's page: escaped login, no settings row, default steps.
    sql("DELETE FROM zmiany WHERE id_uzytkownik=?", {db::integer(ola)});
    Reply o = t->call("GET", "/konto/", {}, t->sessionFor(ola));
    EXPECT_TRUE(contains(o.body, "data-login=\"ola&lt;b&gt;\" data-krok-ciezaru=\"0\"")) << o.body;
    // This searches the whole page, template text included: a word containing "ala" added to
    // konto.html would fail here.
    EXPECT_FALSE(contains(o.body, "ala"));
    EXPECT_TRUE(contains(o.body, "Nie masz zapisanych ustawień treningu."));
}

TEST_F(KontoStrona, PathsNoRouteServesGetAPolishPageWithStatus404) {
    // Near misses of real routes: "/logowanie" is served without a trailing slash, and
    // "/startowa/" merely begins like "/start/".
    for (const char* target : {"/", "/nie-ma", "/logowanie/", "/startowa/?x=1", "/wyniki.html"}) {
        Reply r = t->call("GET", target);
        ASSERT_FALSE(r.abandoned) << r.error;
        EXPECT_EQ(r.status, 404) << target;
        EXPECT_EQ(r.contentType, "text/html; charset=utf-8") << target;
        EXPECT_TRUE(contains(r.body, "Nie ma takiej strony")) << target;
        EXPECT_TRUE(contains(r.body, "href=\"/start/\"")) << target;
        EXPECT_TRUE(contains(r.body, "href=\"/logowanie\"")) << target;
        EXPECT_TRUE(pelnaStrona(r.body)) << target;
        EXPECT_TRUE(r.lines.empty());
    }
    // Redirects are as they were; a missing static file gets the same page.
    EXPECT_EQ(t->call("GET", "/start").status, 301);
    Reply plik = t->call("GET", "/static/nie-ma.css");
    EXPECT_EQ(plik.status, 404);
    EXPECT_EQ(plik.contentType, "text/html; charset=utf-8");
    EXPECT_TRUE(contains(plik.body, "Nie ma takiej strony"));
}

}  // namespace
}  // namespace sztanga::test
