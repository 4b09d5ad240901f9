// Login, logout, the start page, sessions and the access gate.
#include <chrono>
#include <string>
#include <vector>

#include "accounts/konta_fixture.h"
#include "pages/records.h"
#include "server/render.h"

namespace sztanga::test {
namespace {

using std::chrono::seconds;

// Fixture that registers "ala" through the real handler before each test and keeps her id. The
// tests send requests, then hold the reply's page, cookies and console lines against the session
// table, so a cookie counts only when the server honours its token. Time comes from the harness's
// clock, which tests move by hand instead of waiting. The gate tests further down skip this
// fixture and build their own app, whose database cannot be reached.
class Logowanie : public Konta {
protected:
    void SetUp() override {
        Konta::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the registration would still run.
        if (IsSkipped()) return;
        Reply r = zarejestruj("ala", "tajne hasło");
        // A fatal failure here keeps gtest from running the test body, so no test goes on without
        // the account.
        ASSERT_FALSE(r.abandoned) << r.error;
        id = sqlValue("SELECT id_uzytkownik FROM uzytkownicy WHERE login='ala'");
    }
    // A successful login: its session token, checked on the way.
    std::string zalogowany(const std::string& cookie = "") {
        Reply r = zaloguj("ala", "tajne hasło", cookie);
        // EXPECT and not ASSERT: gtest's fatal assertions need a function returning void. That is
        // why the next lines guard against an empty list, and a failed login yields "".
        EXPECT_EQ(r.cookiesNamed("logowanie").size(), 1u);
        auto tok = r.cookiesNamed("logowanie").empty() ? std::nullopt : token(r.cookiesNamed("logowanie")[0]);
        EXPECT_TRUE(tok) << (r.cookiesNamed("logowanie").empty() ? "no cookie" : r.cookiesNamed("logowanie")[0]);
        return tok.value_or("");
    }
    std::string id;
};

TEST_F(Logowanie, RightPasswordOpensSessionAndAnswersWithStartPage) {
    Reply r = zaloguj("ala", "tajne hasło");
    ASSERT_FALSE(r.abandoned) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(contains(r.body, kStronaStartowa));
    EXPECT_TRUE(pelnaStrona(r.body));

    ASSERT_EQ(r.cookiesNamed("logowanie").size(), 1u);
    auto tok = token(r.cookiesNamed("logowanie")[0]);
    // token() matches the whole cookie, so an added Path or Domain would give nullopt and fail
    // here.
    ASSERT_TRUE(tok) << r.cookiesNamed("logowanie")[0];
    EXPECT_EQ(sesja(*tok), id);
    // Expires two hours after the login; no Path, no Domain.
    auto exp = std::chrono::duration_cast<seconds>((t->now + seconds(7200)).time_since_epoch()).count();
    // The cookie's date has whole seconds, hence the cast above; the semicolons on both sides tie
    // the match to the complete attribute.
    EXPECT_TRUE(contains(r.cookiesNamed("logowanie")[0], ("; Expires=" + http::httpDate(exp) + ";").c_str())) << r.cookiesNamed("logowanie")[0];

    // Two runs of the account statement print "2" twice each, setCookie adds "tt" and the cookie
    // line, then come "1" and the method: 4 + 2 + 1 + 1 = 8. The cookie line holds a time, so it
    // is checked by pattern and not by equality.
    ASSERT_EQ(r.lines.size(), 8u);
    EXPECT_EQ((Lines{r.lines[0], r.lines[1], r.lines[2], r.lines[3], r.lines[4]}), (Lines{"2", "2", "2", "2", "tt"}));
    EXPECT_TRUE(liniaCiasteczka(r.lines[5], id));
    EXPECT_EQ((Lines{r.lines[6], r.lines[7]}), (Lines{"1", "POST"}));
    // Whoever holds the token holds the session, so it must not show up in the console's output.
    for (const auto& l : r.lines) EXPECT_FALSE(contains(l, tok->c_str()));
    // Neither the password nor the login reaches the page.
    EXPECT_FALSE(contains(r.body, "tajne"));
}

TEST_F(Logowanie, FailedLoginShowsLoginPageAndKeepsTheSession) {
    const std::string tok = zalogowany();
    struct Case {
        const char* name;
        std::string login, haslo;
    };
    // The first password differs from the right one in a single letter, l for ł. "!" is tried
    // because an account without a password may store that very text: it has to fail as a hash of
    // another scheme, not succeed as an equal string.
    const Case cases[] = {
        {"wrong password", "ala", "tajne haslo"},
        {"empty password", "ala", ""},
        {"unknown login", "ola", "tajne hasło"},
        {"empty login", "", ""},
        {"operator without a password", "admin", "!"},
        {"operator, empty password", "admin", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reply r = zaloguj(c.login, c.haslo, "logowanie=" + tok);
        ASSERT_FALSE(r.abandoned) << r.error;
        // With no match the account statement runs once ("2", "2"), then the failure prints "2"
        // and the method follows. An unknown login gives the same four lines as a wrong password.
        EXPECT_EQ(r.lines, (Lines{"2", "2", "2", "POST"}));
        EXPECT_TRUE(r.setCookies.empty());
        EXPECT_TRUE(contains(r.body, kStronaLogowania));
        EXPECT_FALSE(contains(r.body, kUtworzone));
        EXPECT_EQ(sesja(tok), id);
    }
}

TEST_F(Logowanie, LoginComparesByTheColumnCollation) {
    // The login is compared by SQL, where the column's collation ignores case; the password still
    // has to match exactly through its hash.
    Reply r = zaloguj("ALA", "tajne hasło");
    ASSERT_EQ(r.cookiesNamed("logowanie").size(), 1u);
    EXPECT_EQ(sesja(token(r.cookiesNamed("logowanie")[0]).value_or("")), id);
}

TEST_F(Logowanie, GetEndsTheSessionWhateverTheQuery) {
    const std::string tok = zalogowany();
    // The GET branch reads no form values, so the login, password and id in the query must change
    // nothing.
    Reply r = t->call("GET", "/logowanie?Login=ala&Haslo=tajne&id=" + id, {}, "logowanie=" + tok);
    ASSERT_FALSE(r.abandoned) << r.error;
    EXPECT_TRUE(contains(r.body, kStronaLogowania));
    EXPECT_FALSE(contains(r.body, kUtworzone));
    ASSERT_EQ(r.cookiesNamed("logowanie").size(), 1u);
    // token() wants 64 hex digits and would reject this emptied cookie, so only its beginning is
    // compared.
    EXPECT_TRUE(r.cookiesNamed("logowanie")[0].starts_with("logowanie=; Expires=")) << r.cookiesNamed("logowanie")[0];
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(r.lines[0], "tt");
    EXPECT_TRUE(liniaCiasteczka(r.lines[1], ""));
    EXPECT_EQ(r.lines[2], "GET");
    // The entry is gone from the server's table too; clearing just the browser's cookie would
    // leave a copied token usable.
    EXPECT_EQ(sesja(tok), "");
    EXPECT_EQ(t->sesje.size(), 0u);

    // The old cookie no longer opens a gated page.
    Reply gated = t->call("GET", "/wyniki/", {}, "logowanie=" + tok);
    EXPECT_TRUE(contains(gated.body, kBrakDostepu));
}

// A visit that another site's page caused (a link or an image there, or a
// form posted from there, which arrives as a GET) shows the login page and
// leaves the session alone; the browser's own visits still end it.
TEST_F(Logowanie, AVisitFromAnotherSiteKeepsTheSession) {
    const std::string tok = zalogowany();
    // "null" is what browsers send for an opaque origin, such as a sandboxed frame. "same-site"
    // covers a sibling subdomain, which counts as another site here.
    const http::Pairs obce[] = {
        {{"Origin", "http://zly.example"}},
        {{"Origin", "null"}},
        {{"Sec-Fetch-Site", "cross-site"}},
        {{"Sec-Fetch-Site", "same-site"}},
    };
    for (const auto& naglowki : obce) {
        SCOPED_TRACE(naglowki[0].first + ": " + naglowki[0].second);
        Reply r = t->call("GET", "/logowanie", {}, "logowanie=" + tok, naglowki);
        ASSERT_FALSE(r.abandoned) << r.error;
        EXPECT_TRUE(contains(r.body, kStronaLogowania));
        EXPECT_TRUE(r.setCookies.empty());
        // Only the method is printed: the absent "tt" shows that setCookie was not called.
        EXPECT_EQ(r.lines, Lines{"GET"});
        EXPECT_EQ(sesja(tok), id);
    }
    // The counterpart: a Sec-Fetch-Site header by itself does not spare the session, its value
    // decides.
    Reply wlasna = t->call("GET", "/logowanie", {}, "logowanie=" + tok, {{"Sec-Fetch-Site", "same-origin"}});
    ASSERT_EQ(wlasna.cookiesNamed("logowanie").size(), 1u);
    EXPECT_EQ(sesja(tok), "");
}

TEST_F(Logowanie, OtherMethodsGetAnEmptyPage) {
    const std::string tok = zalogowany();
    // Methods are compared exactly, so "get" is not GET, and HEAD does not end the session as GET
    // would. The right credentials are sent along to show that they are not acted on.
    for (const char* m : {"DELETE", "PUT", "get", "HEAD"}) {
        SCOPED_TRACE(m);
        Reply r = t->call(m, "/logowanie", {{"Login", "ala"}, {"Haslo", "tajne hasło"}}, "logowanie=" + tok);
        ASSERT_FALSE(r.abandoned) << r.error;
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, "");
        EXPECT_TRUE(r.setCookies.empty());
        EXPECT_EQ(r.lines, Lines{m});
        EXPECT_EQ(sesja(tok), id);
    }
}

TEST_F(Logowanie, TwoBrowsersHoldIndependentSessions) {
    const std::string pierwsza = zalogowany();
    const std::string druga = zalogowany();
    EXPECT_NE(pierwsza, druga);
    EXPECT_EQ(sesja(pierwsza), id);
    EXPECT_EQ(sesja(druga), id);

    // Logging in again from the first browser replaces only its session.
    const std::string trzecia = zalogowany("logowanie=" + pierwsza);
    EXPECT_EQ(sesja(pierwsza), "");
    EXPECT_EQ(sesja(druga), id);
    EXPECT_EQ(sesja(trzecia), id);

    // Logging out in the second browser leaves the first one logged in.
    t->call("GET", "/logowanie", {}, "logowanie=" + druga);
    EXPECT_EQ(sesja(druga), "");
    EXPECT_EQ(sesja(trzecia), id);
}

TEST_F(Logowanie, LoginReplacesAnotherUsersSession) {
    Reply reg = zarejestruj("ola", "inne");
    const std::string ola = sqlValue("SELECT id_uzytkownik FROM uzytkownicy WHERE login='ola'");
    // sessionFor gives a ready "logowanie=..." cookie, while sesja looks up the bare token, so the
    // name is cut off.
    const std::string tokOli = t->sessionFor(std::stoll(ola)).substr(std::string("logowanie=").size());
    const std::string tokAli = zalogowany("logowanie=" + tokOli);
    // The session that ends is the one the browser sent, although it belongs to another user.
    EXPECT_EQ(sesja(tokOli), "");
    EXPECT_EQ(sesja(tokAli), id);
}

TEST_F(Logowanie, SessionExpiresOnTheServer) {
    const std::string tok = zalogowany();
    const std::string cookie = "logowanie=" + tok;
    // One second short of the lifetime the session still works, and at the full lifetime it is
    // refused: the end itself is excluded. The visit in between also shows that using a session
    // does not prolong it.
    t->now += t->app.sessionLifetime - seconds(1);
    Reply jeszcze = t->call("GET", "/wyniki/", {}, cookie);
    EXPECT_FALSE(contains(jeszcze.body, kBrakDostepu));

    t->now += seconds(1);
    Reply po = t->call("GET", "/wyniki/", {}, cookie);
    ASSERT_FALSE(po.abandoned) << po.error;
    EXPECT_TRUE(contains(po.body, kBrakDostepu));
    EXPECT_TRUE(po.lines.empty());
    EXPECT_TRUE(po.setCookies.empty());
    EXPECT_EQ(t->sesje.size(), 0u);  // the expired entry was removed when found
}

TEST_F(Logowanie, ShortLifetimeIsInjectable) {
    // Set before the login, because the expiry is stored with the session when it is opened.
    t->app.sessionLifetime = seconds(5);
    const std::string tok = zalogowany();
    t->now += seconds(5);
    EXPECT_EQ(sesja(tok), "");
}

TEST_F(Logowanie, StartPageForEverybody) {
    const std::string tok = zalogowany();
    for (const char* path : {"/start/", "/start/cokolwiek?x=1"}) {
        for (const std::string& cookie : {std::string(), "logowanie=" + tok}) {
            for (const char* m : {"GET", "POST"}) {
                SCOPED_TRACE(std::string(m) + " " + path + " " + cookie);
                Reply r = t->call(m, path, {}, cookie);
                ASSERT_FALSE(r.abandoned) << r.error;
                EXPECT_TRUE(contains(r.body, kStronaStartowa));
                EXPECT_TRUE(pelnaStrona(r.body));
                EXPECT_TRUE(r.lines.empty());
                EXPECT_TRUE(r.setCookies.empty());
            }
        }
    }
    EXPECT_EQ(t->call("GET", "/start").status, 301);
    // None of the visits above, with the cookie or without, ended the session.
    EXPECT_EQ(sesja(tok), id);
}

TEST_F(Logowanie, StartPageLinksToEveryPart) {
    Reply r = t->call("GET", "/start/");
    for (const char* href : {"/planer/", "/wypisz/", "/wyniki/", "/wymiary/", "/dodajcwiczenie/", "/usuncwiczenie/",
                             "/szukaj/", "/logowanie", "/rejestracja/", "/haslo/"}) {
        // The quotes make the whole attribute value match; without them "/logowanie" would also be
        // found inside "/logowanie#zle-haslo".
        EXPECT_TRUE(contains(r.body, ("\"" + std::string(href) + "\"").c_str())) << href;
    }
}

// An app whose database cannot be reached: any statement abandons.
db::Settings bezBazy() {
    db::Settings s;
    // Nothing is expected to listen on port 1, and the one-second timeout keeps a failed
    // connection from stalling the tests.
    s.port = 1;
    s.user = "nikt";
    s.connectTimeoutSec = 1;
    return s;
}

TEST(BramaDostepu, UnknownVisitorsGetTheAccessDeniedPageAndNothingElse) {
    TestApp b(bezBazy());
    // A live session that no cookie below presents correctly, so that near misses have something
    // to miss.
    b.sesje.insert(std::string(64, 'a'), "2", b.app.now() + seconds(60), b.app.now());
    const std::string wygasla(64, 'b');
    // A two-hour session opened 7201 seconds ago, hence over for one second.
    b.sesje.insert(wygasla, "2", b.app.now() - seconds(1), b.app.now() - seconds(7201));

    // "5" stands for a bare user id, which must not pass for a session. The last one carries the
    // live token under another cookie's name.
    const std::vector<std::string> cookies = {
        "",
        "logowanie=brak",
        "logowanie=5",
        "logowanie=",
        "logowanie=" + std::string(64, 'c'),
        "logowanie=" + std::string(64, 'A'),  // a live token, but in the wrong case
        "logowanie=" + wygasla,
        "inne=" + std::string(64, 'a'),
    };
    for (const char* route : {"/planer/", "/wypisz/", "/cwiczenie/", "/dodajcwiczenie/", "/usuncwiczenie/",
                              "/wyniki/", "/wymiary/"}) {
        for (const auto& cookie : cookies) {
            SCOPED_TRACE(std::string(route) + " with \"" + cookie + "\"");
            // A POST with an action filled in: the gate has to answer before the handler acts on
            // the form.
            Reply r = b.call("POST", route, {{"Nazwa", "x"}, {"Akcja", "zatwierdz"}}, cookie);
            ASSERT_FALSE(r.abandoned) << r.error;  // no statement ran
            EXPECT_TRUE(contains(r.body, kBrakDostepu));
            EXPECT_TRUE(contains(r.body, "href=\"/logowanie\""));
            EXPECT_TRUE(contains(r.body, "href=\"/rejestracja/\""));
            EXPECT_TRUE(pelnaStrona(r.body));
            EXPECT_TRUE(r.lines.empty());
            EXPECT_TRUE(r.setCookies.empty());
        }
    }
    // What remains is the live entry. The expired one goes at its first lookup, so on later routes
    // its cookie is simply unknown.
    EXPECT_EQ(b.sesje.size(), 1u);  // the expired entry went when it was found
}

TEST(BramaDostepu, WithoutTheDatabaseLoginAbandonsAndStartStillWorks) {
    TestApp b(bezBazy());
    Reply r = b.call("POST", "/logowanie", {{"Login", "ala"}, {"Haslo", "x"}});
    EXPECT_TRUE(r.abandoned);
    EXPECT_FALSE(r.error.empty());
    // The first "2" is printed before the error is examined; abandoning then skips the second "2"
    // and the closing method line.
    EXPECT_EQ(r.lines, Lines{"2"});
    EXPECT_TRUE(r.setCookies.empty());
    EXPECT_EQ(b.sesje.size(), 0u);

    Reply s = b.call("GET", "/start/");
    EXPECT_FALSE(s.abandoned);
    EXPECT_TRUE(contains(s.body, kStronaStartowa));

    // Logging out needs no statement either.
    Reply g = b.call("GET", "/logowanie");
    EXPECT_FALSE(g.abandoned) << g.error;
    EXPECT_TRUE(contains(g.body, kStronaLogowania));
}

// The login page serves two records: each rendering is a whole page, and only
// the registration's says that the account was created.
TEST(StronaLogowania, RendersWithBothRecords) {
    TestApp harness;
    http::Response login, poRejestracji;
    Uzytkownicy u;
    u.Url = "/logowanie";
    renderFile(login, "logowanie.html", tmpl::value(u));
    // The same template is filled from a different record type, so it has to work with the fields
    // of either.
    renderFile(poRejestracji, "logowanie.html", tmpl::value(komunikat{}));
    for (const auto* w : {&login, &poRejestracji}) {
        EXPECT_TRUE(contains(w->body, "name=\"Login\""));
        EXPECT_TRUE(contains(w->body, "name=\"Haslo\""));
        EXPECT_TRUE(contains(w->body, "autocomplete=\"current-password\""));
        EXPECT_TRUE(contains(w->body, "href=\"/rejestracja/\""));
    }
    EXPECT_FALSE(contains(login.body, kUtworzone));
    EXPECT_TRUE(contains(poRejestracji.body, kUtworzone));
    EXPECT_TRUE(pelnaStrona(poRejestracji.body));
}

}  // namespace
}  // namespace sztanga::test
