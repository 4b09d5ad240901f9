// "/wymiary/" end to end against the test database: what a POST stores, what
// the history lists, and the console line of the other methods.
#include <string>
#include <vector>

#include "progress/postepy_fixture.h"

namespace sztanga::test {
namespace {

class WymiaryCiala : public Postepy {
protected:
    Reply wyslij(const http::Pairs& pola, const std::string& metoda = "POST") {
        return t->call(metoda, "/wymiary/", pola, cookie);
    }
    Reply historia() { return t->call("GET", "/wymiary/", {}, cookie); }
    // The user's rows as {nazwa, wymiar, data}: by date, then waist, hips, weight.
    Rows zapisane(std::int64_t user) {
        return sql("SELECT nazwa, wymiar, data FROM baza.wymiary WHERE id_uzytkownik = ? "
                   "ORDER BY data, FIELD(nazwa, 'talia', 'biodra', 'waga'), wymiar",
                   {db::integer(user)});
    }
};

TEST_F(WymiaryCiala, UnknownVisitorStoresNothingAndPrintsNothing) {
    for (const std::string metoda : {"GET", "POST"}) {
        Reply r = t->call(metoda, "/wymiary/", {{"talia", "80"}, {"biodra", "95"}, {"waga", "82"}});
        ASSERT_FALSE(r.abandoned) << r.error;
        EXPECT_EQ(r.body, deniedPage()) << metoda;
        EXPECT_EQ(r.lines, Lines{}) << metoda;
    }
    EXPECT_EQ(sqlValue("SELECT COUNT(*) FROM baza.wymiary"), "0");
}

TEST_F(WymiaryCiala, EmptyHistoryPrintsEmptyListAndSaysSo) {
    Reply r = historia();
    ASSERT_FALSE(r.abandoned) << r.error;
    EXPECT_EQ(r.lines, Lines{"[]"});
    EXPECT_TRUE(contains(r.body, "Nie masz jeszcze zapisanych pomiarów wagi")) << r.body;
    EXPECT_TRUE(contains(r.body, "<form method=\"post\" action=\"/wymiary/\">"));
    for (const char* pole : {"talia", "biodra", "waga"}) {
        EXPECT_TRUE(contains(r.body, std::string("<input type=\"text\" name=\"") + pole + "\"")) << pole;
    }
}

// A POST stores three rows dated by the server's clock and prints nothing; its
// page already lists the new weight.  Later GETs print the whole history.
TEST_F(WymiaryCiala, PostStoresThreeRowsWithTodaysDate) {
    t->setToday(2019, 3, 1);
    Reply r = wyslij({{"talia", "80"}, {"biodra", "95"}, {"waga", "82"}});
    ASSERT_FALSE(r.abandoned) << r.error;
    EXPECT_EQ(r.lines, Lines{});
    EXPECT_TRUE(contains(r.body, "<tr data-data=\"2019-03-01\" data-wartosc=\"82\"><td>2019-03-01</td>"
                                "<td class=\"liczba\">82</td></tr>"))
        << r.body;
    EXPECT_TRUE(contains(r.body, "data-wykres=\"waga\""));
    EXPECT_EQ(zapisane(ala), (Rows{{"talia", "80", "2019-03-01"}, {"biodra", "95", "2019-03-01"},
                                   {"waga", "82", "2019-03-01"}}));

    t->setToday(2019, 3, 8);
    ASSERT_FALSE(wyslij({{"talia", "79"}, {"biodra", "94"}, {"waga", "81"}}).abandoned);
    EXPECT_EQ(historia().lines, Lines{"[{82 waga 2019-03-01} {81 waga 2019-03-08}]"});

    // A second POST on one day: two entries with that date.
    ASSERT_FALSE(wyslij({{"talia", "79"}, {"biodra", "94"}, {"waga", "80"}}).abandoned);
    EXPECT_EQ(historia().lines, Lines{"[{82 waga 2019-03-01} {81 waga 2019-03-08} {80 waga 2019-03-08}]"});
    EXPECT_EQ(sqlValue("SELECT COUNT(*) FROM baza.wymiary"), "9");
}

// Measurements are stored as typed to one decimal, with a comma or a dot;
// anything else is refused with a message before any statement, and nothing
// of the three is stored.
TEST_F(WymiaryCiala, ValuesAreStoredAsTypedOrRefused) {
    struct Przypadek {
        const char* opis;
        http::Pairs pola;
        Rows zapisane;  // empty: refused
    };
    const Przypadek przypadki[] = {
        {"fractions with a dot", {{"talia", "72.5"}, {"biodra", "95.4"}, {"waga", "81.5"}},
         {{"talia", "72.5", "2019-05-01"}, {"biodra", "95.4", "2019-05-01"}, {"waga", "81.5", "2019-05-01"}}},
        {"fractions with a comma", {{"talia", "81,5"}, {"biodra", "99,0"}, {"waga", "80,4"}},
         {{"talia", "81.5", "2019-05-01"}, {"biodra", "99", "2019-05-01"}, {"waga", "80.4", "2019-05-01"}}},
        {"all empty", {{"talia", ""}, {"biodra", ""}, {"waga", ""}}, {}},
        {"fields missing", {}, {}},
        {"only weight", {{"waga", "82"}}, {}},
        {"two places", {{"talia", "80"}, {"biodra", "95"}, {"waga", "80,45"}}, {}},
        {"hips not a number", {{"talia", "80"}, {"biodra", "abc"}, {"waga", "82"}}, {}},
        {"an exponent", {{"talia", "80"}, {"biodra", "95"}, {"waga", "1e2"}}, {}},
        {"weight out of range", {{"talia", "80"}, {"biodra", "95"}, {"waga", "99999999999"}}, {}},
        {"negative", {{"talia", "-80"}, {"biodra", "95"}, {"waga", "82"}}, {}},
    };
    for (const auto& p : przypadki) {
        resetDatabase();
        Reply r = wyslij(p.pola);
        ASSERT_FALSE(r.abandoned) << p.opis << ": " << r.error;
        EXPECT_EQ(r.body.find("Nie zapisano pomiarów") != std::string::npos, p.zapisane.empty()) << p.opis;
        EXPECT_EQ(r.lines, Lines{}) << p.opis;
        EXPECT_EQ(zapisane(ala), p.zapisane) << p.opis;
    }
    // The page shows the weight with a decimal comma, the console as the page has it.
    resetDatabase();
    ASSERT_FALSE(wyslij({{"talia", "81,5"}, {"biodra", "99"}, {"waga", "80,4"}}).abandoned);
    Reply r = historia();
    EXPECT_NE(r.body.find("<td class=\"liczba\">80,4</td>"), std::string::npos);
    EXPECT_NE(r.body.find("data-wartosc=\"80,4\""), std::string::npos);
    EXPECT_EQ(r.lines, Lines{"[{80,4 waga 2019-05-01}]"});
}

// Only exactly "POST" stores; every other method shows the history and prints it.
TEST_F(WymiaryCiala, OtherMethodsStoreNothing) {
    sql("INSERT INTO baza.wymiary (id_uzytkownik, wymiar, nazwa, data) VALUES (?, 70, 'waga', '2019-01-01')",
        {db::integer(ala)});
    for (const std::string metoda : {"GET", "post", "Post", "PUT", "HEAD"}) {
        Reply r = wyslij({{"talia", "80"}, {"biodra", "95"}, {"waga", "82"}}, metoda);
        ASSERT_FALSE(r.abandoned) << metoda << ": " << r.error;
        EXPECT_EQ(r.lines, Lines{"[{70 waga 2019-01-01}]"}) << metoda;
    }
    EXPECT_EQ(sqlValue("SELECT COUNT(*) FROM baza.wymiary"), "1");
}

// The history lists the user's weight rows only: never waist or hips, never
// another user's.
TEST_F(WymiaryCiala, HistoryListsOnlyTheUsersWeight) {
    const std::int64_t bob = t->createUser("bob");
    for (const auto& [user, nazwa, wymiar] : {std::tuple{ala, "talia", 80}, {ala, "biodra", 95}, {bob, "waga", 90}}) {
        sql("INSERT INTO baza.wymiary (id_uzytkownik, wymiar, nazwa, data) VALUES (?, ?, ?, '2019-02-01')",
            {db::integer(user), db::integer(wymiar), db::text(nazwa)});
    }
    Reply r = historia();
    ASSERT_FALSE(r.abandoned) << r.error;
    EXPECT_EQ(r.lines, Lines{"[]"});
    EXPECT_FALSE(contains(r.body, "<table"));

    sql("INSERT INTO baza.wymiary (id_uzytkownik, wymiar, nazwa, data) VALUES (?, 81, 'waga', '2019-02-02')",
        {db::integer(ala)});
    EXPECT_EQ(historia().lines, Lines{"[{81 waga 2019-02-02}]"});
    EXPECT_EQ(t->call("GET", "/wymiary/", {}, t->sessionFor(bob)).lines, Lines{"[{90 waga 2019-02-01}]"});
}

}  // namespace
}  // namespace sztanga::test
