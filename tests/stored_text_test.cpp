// Text with SQL metacharacters, LIKE wildcards, a NUL and 4-byte emoji goes
// through every form that stores text and comes back byte for byte: from
// the database, on the pages (escaped), and as the key of later lookups.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/handler_test.h"

namespace sztanga::test {
namespace {

struct Payload {
    std::string raw;
    std::string html;  // as a page shows it
};

const std::vector<Payload>& payloads() {
    static const std::vector<Payload> p{
        {R"(O'Brien "cytat" \ ; -- /* */ % _ 😀🏋️‍♀️ 𝔸)",
         R"(O&#39;Brien &#34;cytat&#34; \ ; -- /* */ % _ 😀🏋️‍♀️ 𝔸)"},
        {"'; DROP TABLE uzytkownicy; --", "&#39;; DROP TABLE uzytkownicy; --"},
        {"' OR '1'='1", "&#39; OR &#39;1&#39;=&#39;1"},
        {R"(\'\"\\%\_)", R"(\&#39;\&#34;\\%\_)"},
        {"%", "%"},
        {"_", "_"},
        {"a%", "a%"},
        {std::string("nul\0w srodku", 12), "nul\xEF\xBF\xBDw srodku"},
        {"1+1 😀", "1&#43;1 😀"},
    };
    return p;
}

constexpr const char* kDenied = "brak-dostepu";

class StoredText : public HandlerTest {
protected:
    StoredText() : HandlerTest(Visitor::Nobody) {}
};

TEST_F(StoredText, RegistrationAndLogin) {
    // Accounts that a wildcard or a broken quote in a login would reach.
    ASSERT_FALSE(t->call("POST", "/rejestracja/", {{"Login", "abc"}, {"Haslo", "inne"}}).abandoned);
    ASSERT_FALSE(t->call("POST", "/rejestracja/", {{"Login", "a"}, {"Haslo", "inne"}}).abandoned);
    std::vector<std::string> logins{"admin", "abc", "a"};
    for (std::size_t i = 0; i < payloads().size(); ++i) {
        const std::string& login = payloads()[i].raw;
        const std::string haslo = "haslo-" + std::to_string(i);
        SCOPED_TRACE(::testing::PrintToString(login));
        Reply r = t->call("POST", "/rejestracja/", {{"Login", login}, {"Haslo", haslo}});
        ASSERT_FALSE(r.abandoned) << r.error;
        EXPECT_EQ(r.body.find("Ten login jest już zajęty"), std::string::npos);
        logins.push_back(login);
        Rows rows = sql("SELECT login FROM baza.uzytkownicy ORDER BY id_uzytkownik");
        std::vector<std::string> stored;
        for (const auto& row : rows) stored.push_back(row[0]);
        EXPECT_EQ(stored, logins);

        // The stored login logs in with its own password; with the password
        // of "abc" and "a" it reaches neither of them.
        Reply in = t->call("POST", "/logowanie", {{"Login", login}, {"Haslo", haslo}});
        ASSERT_EQ(in.cookiesNamed("logowanie").size(), 1u);
        const std::string cookie = in.cookiesNamed("logowanie")[0].substr(0, in.cookiesNamed("logowanie")[0].find(';'));
        EXPECT_EQ(t->call("GET", "/planer/", {}, cookie).body.find(kDenied), std::string::npos);
        EXPECT_TRUE(t->call("POST", "/logowanie", {{"Login", login}, {"Haslo", "inne"}}).setCookies.empty());
    }
}

TEST_F(StoredText, TrainingType) {
    const std::int64_t id = t->createUser("ala");
    const std::string cookie = t->sessionFor(id);
    for (const auto& p : payloads()) {
        SCOPED_TRACE(::testing::PrintToString(p.raw));
        Reply r = t->call("POST", "/planer/",
                          {{"co_ile_ciezar", "1"}, {"ciezar_dodaj", "2"}, {"powtorzenie_dodaj", "3"},
                           {"co_ile_powtorzenie", "4"}, {"rodzaj_treningu", p.raw}},
                          cookie);
        ASSERT_FALSE(r.abandoned) << r.error;
        EXPECT_EQ(sqlValue("SELECT rodzaj_treningu FROM baza.zmiany WHERE id_uzytkownik=?", {db::integer(id)}), p.raw);
        Reply page = t->call("GET", "/wypisz/", {}, cookie);
        EXPECT_NE(page.body.find("<h2>Trening " + p.html + "</h2>"), std::string::npos);
    }
}

// The own-exercise list has a delete button for the name.
bool hasDeleteButtonFor(const std::string& page, const std::string& html) {
    return page.find("name=\"NazwaUsun\" value=\"" + html + "\"") != std::string::npos;
}

TEST_F(StoredText, OwnExercise) {
    const std::int64_t id = t->createUser("ala");
    const std::int64_t other = t->createUser("ola");
    const std::string cookie = t->sessionFor(id);
    // Rows a wildcard or a broken quote would reach: another user's row of
    // every name, and a shared one.
    for (const auto& p : payloads()) t->addExercise(p.raw, other, "nogi", "cudze");
    t->addExercise("abc", id, "nogi", "opis-abc-moj");
    t->addExercise("abc", 1, "nogi", "opis-abc-wspolny");

    for (const auto& p : payloads()) {
        SCOPED_TRACE(::testing::PrintToString(p.raw));
        const std::string opis = p.raw + " opis\n" + p.raw;
        Reply r = t->call("POST", "/dodajcwiczenie/",
                          {{"Nazwa", p.raw}, {"Opis", opis}, {"Rodzaj", p.raw}, {"Zdjecie", "/static/" + p.raw}}, cookie);
        ASSERT_FALSE(r.abandoned) << r.error;
        Rows rows = sql("SELECT nazwa, opis, rodzaj, zdjecie FROM baza.cwiczenie WHERE uzytkownik=? AND opis<>'opis-abc-moj' "
                        "ORDER BY id_cwiczenie",
                        {db::integer(id)});
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back(), (std::vector<std::string>{p.raw, opis, p.raw, "/static/" + p.raw}));
        EXPECT_NE(r.body.find(">" + p.html + "</a>"), std::string::npos);
        EXPECT_TRUE(hasDeleteButtonFor(r.body, p.html));

        Reply page = t->call("GET", "/cwiczenie/", {{"Nazwa", p.raw}}, cookie);
        ASSERT_FALSE(page.abandoned) << page.error;
        EXPECT_NE(page.body.find("<h2>" + p.html + "</h2>"), std::string::npos);
        EXPECT_NE(page.body.find("<strong>" + p.html + "</strong>"), std::string::npos);
        EXPECT_NE(page.body.find("<p class=\"opis\">" + p.html + " opis\n" + p.html + "</p>"), std::string::npos);
        // Only the rows of this name: not "abc" for "a%" or "_", not ola's.
        EXPECT_EQ(page.body.find("opis-abc"), std::string::npos);
    }

    // Deleting by each name takes exactly that row of ala's.
    std::size_t left = payloads().size() + 1;
    for (const auto& p : payloads()) {
        SCOPED_TRACE(::testing::PrintToString(p.raw));
        Reply r = t->call("POST", "/usuncwiczenie/", {{"NazwaUsun", p.raw}}, cookie);
        ASSERT_FALSE(r.abandoned) << r.error;
        --left;
        EXPECT_EQ(sqlValue("SELECT COUNT(*) FROM baza.cwiczenie WHERE uzytkownik=?", {db::integer(id)}),
                  std::to_string(left));
        EXPECT_EQ(sqlValue("SELECT COUNT(*) FROM baza.cwiczenie WHERE uzytkownik=? AND nazwa=?",
                           {db::integer(id), db::text(p.raw)}),
                  "0");
        EXPECT_FALSE(hasDeleteButtonFor(r.body, p.html));
    }
    EXPECT_EQ(sql("SELECT nazwa, opis FROM baza.cwiczenie WHERE uzytkownik=?", {db::integer(id)}),
              (Rows{{"abc", "opis-abc-moj"}}));
    EXPECT_EQ(sqlValue("SELECT COUNT(*) FROM baza.cwiczenie WHERE uzytkownik=?", {db::integer(other)}),
              std::to_string(payloads().size()));
}

}  // namespace
}  // namespace sztanga::test
