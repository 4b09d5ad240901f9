// "/zapiszdzien/": one workout of a plan exercise for a chosen day.
#include "training/zapis_dnia.h"

#include "pages/dziesietna.h"
#include "training/klucz_zapisu.h"

#include "training/trening_fixture.h"

namespace sztanga::test {
namespace {

// The middle pair is the leap day: taking one from the year alone would give 2027-02-29, which is
// no day, so 2028-02-29 goes back to 2027-02-28. The pair with 1 March shows that its neighbour
// keeps its month and day.
TEST(NajwczesniejszyDzien, TheSameDayAYearBack) {
    for (const auto& [dzis, od] : std::vector<std::pair<std::string, std::string>>{
             {"2027-01-02", "2026-01-02"}, {"2028-02-29", "2027-02-28"}, {"2027-03-01", "2026-03-01"}}) {
        EXPECT_EQ(najwczesniejszyDzien(dzis), od) << dzis;
    }
}

// Each test starts from the same state: ala plans Przysiad 10 × 60 × 3 and has one entry, of
// 2019-04-20, while ola plans an exercise of her own and has an empty log. The expected rows below
// are written against exactly this state.
class ZapisDnia : public Trening {
protected:
    void SetUp() override {
        Trening::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // inserts below would run in a skipped test.
        if (IsSkipped()) return;
        ola = t->createUser("ola");
        przysiad = t->addExercise("Przysiad", 1, "nogi");
        // Owned by user 1, so ala sees it in the catalogue, but it is in nobody's plan here: a
        // refusal of it must come from the plan check and not from an unknown name.
        brzuszki = t->addExercise("Brzuszki", 1, "brzuch");
        martwy = t->addExercise("Martwy ciąg", ola, "plecy");
        doPlanu(przysiad, ala, 10, 60, 3);
        doPlanu(martwy, ola, 5, 100, 3);
        // There is no column list, so the values follow the table's column order; a new or moved
        // column breaks this insert.
        sql("INSERT INTO baza.trening_rzeczywisty VALUES (?, ?, 10, 55, 3, '2019-04-20')",
            {db::integer(przysiad), db::integer(ala)});
    }
    std::int64_t ola = 0, przysiad = 0, brzuszki = 0, martwy = 0;
};

// The defaults form a valid entry, 10 × 80 kg × 3, so a case has to name only the field it spoils.
// There is no "Klucz", so zapisDnia takes the path without a transaction.
http::Pairs wpis(const std::string& nazwa, const std::string& data, const std::string& powt = "10",
                 const std::string& ciezar = "80", const std::string& serie = "3") {
    return {{"Nazwa", nazwa}, {"Data", data}, {"Powtorzenia", powt}, {"Ciezar", ciezar}, {"Serie", serie}};
}

// The first column is the exercise id, written as a literal: Przysiad has to stay the first
// exercise SetUp adds, so that it gets id 1.
const Rows kPrzedtem{{"1", "10", "55", "3", "2019-04-20"}};

// A case that leaves out the log expects it unchanged, so every refusal also checks that nothing
// was stored.
struct Przypadek {
    const char* opis;
    http::Pairs form;
    int status;
    const char* komunikat;  // a part of the message
    Rows log = kPrzedtem;   // ala's log afterwards
};
// GoogleTest finds this by argument type, so it has to stay in the namespace of Przypadek;
// failures then show the case's description.
void PrintTo(const Przypadek& c, std::ostream* os) { *os << c.opis; }

std::vector<Przypadek> przypadki() {
    // Puts the new row after the one of 2019-04-20, since the log is compared in date order. That
    // fits later days only, which is why the entry of 2018-05-01 spells out its rows the other way
    // round.
    const auto z = [](const char* data, const char* ciezar = "80") {
        return Rows{{"1", "10", "55", "3", "2019-04-20"}, {"1", "10", ciezar, "3", data}};
    };
    // Today is 2019-05-01 for the fixture, so 2018-05-01 is the last day accepted and 2018-04-30
    // the first refused. The handler checks the day, then the numbers, then the plan, and stops at
    // the first failure, so each refused form has one wrong field and its message shows which
    // check answered. The name "%" would match everything under LIKE; the queries compare with =,
    // so it matches nothing.
    return {
        {"yesterday", wpis("Przysiad", "2019-04-30"), 200, "Zapisano „Przysiad” z dnia 30.04.2019: 10 × 80 kg × 3.",
         {{"1", "10", "55", "3", "2019-04-20"}, {"1", "10", "80", "3", "2019-04-30"}}},
        {"today", wpis("Przysiad", "2019-05-01"), 200, "z dnia 01.05.2019", z("2019-05-01")},
        {"exactly a year back", wpis("Przysiad", "2018-05-01"), 200, "z dnia 01.05.2018",
         {{"1", "10", "80", "3", "2018-05-01"}, {"1", "10", "55", "3", "2019-04-20"}}},
        {"a day more than a year back", wpis("Przysiad", "2018-04-30"), 400, "najwyżej rok wstecz (od 01.05.2018)"},
        {"tomorrow", wpis("Przysiad", "2019-05-02"), 400, "nie może być z przyszłości"},
        {"no such day", wpis("Przysiad", "2019-02-29"), 400, "prawdziwym dniem"},
        {"a day written the Polish way", wpis("Przysiad", "30.04.2019"), 400, "prawdziwym dniem"},
        {"no day", wpis("Przysiad", ""), 400, "prawdziwym dniem"},
        {"a day already recorded", wpis("Przysiad", "2019-04-20"), 409, "W dniu 20.04.2019 jest już wpis"},
        {"letters for repetitions", wpis("Przysiad", "2019-04-30", "abc"), 400, "Powtórzenia muszą"},
        {"no weight", wpis("Przysiad", "2019-04-30", "10", ""), 400, "Ciężar to liczba"},
        {"a weight out of range", wpis("Przysiad", "2019-04-30", "10", "2001"), 400, "Ciężar to liczba"},
        {"sets out of range", wpis("Przysiad", "2019-04-30", "10", "80", "1001"), 400, "Serie muszą"},
        {"an exercise outside the plan", wpis("Brzuszki", "2019-04-30"), 400, "nie jest w Twoim planie"},
        {"another user's planned exercise", wpis("Martwy ciąg", "2019-04-30"), 400, "nie jest w Twoim planie"},
        {"a name of no exercise", wpis("%", "2019-04-30"), 400, "nie jest w Twoim planie"},
    };
}

// Every case runs on a fixture of its own, so an entry saved by one case can't turn the next into
// a 409.
class ZapisDniaPrzypadki : public ZapisDnia, public ::testing::WithParamInterface<Przypadek> {};

TEST_P(ZapisDniaPrzypadki, Post) {
    const Przypadek& c = GetParam();
    Reply r = post("/zapiszdzien/", c.form);
    ASSERT_FALSE(r.abandoned) << r.error;
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(contains(r.body, c.komunikat)) << r.body.substr(0, 2000);
    // The log page follows every answer.
    EXPECT_EQ(wierszePlanu(r.body), (std::vector<std::string>{"Przysiad 10 60 3"}));
    // Reads the stored rows and not only the page: a refusal that had saved something would still
    // show the right message. The empty log of ola shows that the entry went to the user of the
    // session.
    EXPECT_EQ(log(ala), c.log);
    EXPECT_EQ(log(ola), Rows{});
}

INSTANTIATE_TEST_SUITE_P(Cases, ZapisDniaPrzypadki, ::testing::ValuesIn(przypadki()));

// A decimal comma is read; the message tells what the log holds.
TEST_F(ZapisDnia, AWeightWithACommaIsSaved) {
    Reply r = post("/zapiszdzien/", wpis("Przysiad", "2019-04-30", "10", "62,5"));
    EXPECT_EQ(r.status, 200);
    const Rows zapisany = sql("SELECT CAST(ciezar AS CHAR) FROM baza.trening_rzeczywisty WHERE data_t='2019-04-30'");
    ASSERT_EQ(zapisany.size(), 1u);
    const auto kg = czytajZaokraglajac(zapisany[0][0]);
    ASSERT_TRUE(kg);
    // The bounds leave the column free to keep the fraction or to round it up: both 62.5 and 63
    // pass. The message is then compared with the value read back, because zapisz builds it from
    // the stored row and not from the form.
    EXPECT_GE(kg->wartosc(), 62.5);
    EXPECT_LE(kg->wartosc(), 63);
    EXPECT_TRUE(contains(r.body, "10 × " + zPrzecinkiem(*kg) + " kg × 3.")) << r.body.substr(0, 1500);
}

TEST_F(ZapisDnia, OnlyAPostOfAKnownUserSaves) {
    // A raise is due (every workout raises), yet a visit of this route, or
    // of the plan's removal, raises nothing: only the log page's own visit does.
    ustawienia(ala, 5, 0, 1, 0);
    const Rows plan0 = plan(ala);
    // The handler compares the method with "POST" exactly, so lower-case "post" counts as any
    // other method and saves nothing.
    for (const char* method : {"GET", "post", "HEAD"}) {
        for (const char* route : {"/zapiszdzien/", "/usunzplanu/"}) {
            Reply r = t->call(method, route, wpis("Przysiad", "2019-04-30"), cookie);
            EXPECT_EQ(r.status, 200) << method << route;
            EXPECT_EQ(strony(r.body), (std::vector<std::string>{"dziennik"})) << method << route;
        }
    }
    EXPECT_EQ(plan(ala), plan0);
    get("/wypisz/");
    // The control for the check above: a raise really was due, so the unchanged plan shows that
    // those visits skipped the progression.
    EXPECT_NE(plan(ala), plan0) << "the fixture raises nothing";
    // No cookie, and a cookie of no session. The handler returns at the access check, before
    // progresja, so no progression lines are expected either.
    for (const std::string& c : {std::string(), std::string("logowanie=brak")}) {
        Reply r = t->call("POST", "/zapiszdzien/", wpis("Przysiad", "2019-04-30"), c);
        EXPECT_EQ(strony(r.body), (std::vector<std::string>{"brakdostepu"}));
        EXPECT_EQ(r.lines, Lines{});
    }
    EXPECT_EQ(log(ala), kPrzedtem);
}

// The save counts like today's: the workout that reaches an interval raises
// the target at once, and only once.
TEST_F(ZapisDnia, ThePastDayCountsForTheProgression) {
    // Weight goes up by 5 kg every 2 workouts. The fixture's entry of 2019-04-20 is the first and
    // the one posted here the second, so 60 becomes 65.
    ustawienia(ala, 5, 0, 2, 0);
    Reply r = post("/zapiszdzien/", wpis("Przysiad", "2019-04-25"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.lines, (Lines{"co_ile_powtorzenie", "2", "2", "0", "{1 0}"}));
    // The same answer already shows 65, because zapisDnia runs progresja before it reads the plan
    // for the page.
    EXPECT_EQ(wierszePlanu(r.body), (std::vector<std::string>{"Przysiad 10 65 3"}));
    EXPECT_EQ(plan(ala), (Rows{{"1", "10", "65", "3", "2"}}));
    // This visit runs the progression again with the count still at 2; a second raise would show
    // 70.
    r = get("/wypisz/");
    EXPECT_EQ(wierszePlanu(r.body), (std::vector<std::string>{"Przysiad 10 65 3"}));
}

TEST_F(ZapisDnia, TheLogPageOffersAnotherDayForEachRow) {
    Reply r = get("/wypisz/");
    // Both strings are matched literally against the page, so reordering the template's attributes
    // fails the test. The field name and the route have to agree with what zapisDnia reads and
    // where it is served.
    EXPECT_TRUE(contains(r.body, R"(<input type="date" name="Data">)"));
    EXPECT_TRUE(contains(r.body, R"(formaction="/zapiszdzien/")"));
}

// A save kept by a browser without a network carries its key: sent again
// (the answer lost on the way, or the queue resent) it is recorded once, per
// user; a refused save gives its key back; the keys kept are bounded.
TEST_F(ZapisDnia, ASaveWithItsKeyIsRecordedOnce) {
    auto zKluczem = [](http::Pairs f, const std::string& klucz) {
        f.emplace_back("Klucz", klucz);
        return f;
    };
    const std::string k = "5b0c6f7e-1d2a-4c3b-9e8f-0a1b2c3d4e5f";
    const Rows jeden{{"1", "10", "55", "3", "2019-04-20"}, {"1", "10", "80", "3", "2019-04-30"}};
    // The steps share one database and run in order; each log is the state after all steps so far,
    // so a step can't be moved or dropped alone. The key alone decides a repeat: sent with
    // 2019-04-29 it still answers 200 and stores nothing. A refusal leaves the transaction
    // uncommitted, which releases the claimed key for the next step.
    struct Krok {
        const char* opis;
        http::Pairs form;
        int status;
        const char* komunikat;
        Rows log;
    } kroki[] = {
        {"first", zKluczem(wpis("Przysiad", "2019-04-30"), k), 200, "Zapisano „Przysiad” z dnia 30.04.2019", jeden},
        {"again", zKluczem(wpis("Przysiad", "2019-04-30"), k), 200, "dotarł już wcześniej", jeden},
        {"again, another day", zKluczem(wpis("Przysiad", "2019-04-29"), k), 200, "dotarł już wcześniej", jeden},
        {"refused: its key is not used up", zKluczem(wpis("Przysiad", "2019-05-02"), "klucz-odrzuconego"), 400,
         "nie może być z przyszłości", jeden},
        {"the same key, now a good day", zKluczem(wpis("Przysiad", "2019-04-28"), "klucz-odrzuconego"), 200,
         "z dnia 28.04.2019",
         {{"1", "10", "55", "3", "2019-04-20"}, {"1", "10", "80", "3", "2019-04-28"}, {"1", "10", "80", "3", "2019-04-30"}}},
        {"a key too short", zKluczem(wpis("Przysiad", "2019-04-27"), "abc"), 400, "Klucz zapisu jest nieprawidłowy",
         {{"1", "10", "55", "3", "2019-04-20"}, {"1", "10", "80", "3", "2019-04-28"}, {"1", "10", "80", "3", "2019-04-30"}}},
        {"a key with a quote", zKluczem(wpis("Przysiad", "2019-04-27"), "abcdefgh'"), 400, "Klucz zapisu",
         {{"1", "10", "55", "3", "2019-04-20"}, {"1", "10", "80", "3", "2019-04-28"}, {"1", "10", "80", "3", "2019-04-30"}}},
    };
    for (const auto& c : kroki) {
        Reply r = post("/zapiszdzien/", c.form);
        ASSERT_FALSE(r.abandoned) << c.opis << r.error;
        EXPECT_EQ(r.status, c.status) << c.opis;
        EXPECT_TRUE(contains(r.body, c.komunikat)) << c.opis << r.body.substr(0, 1500);
        // The message page comes first, so the log page has to be the last one of every answer,
        // refused or not.
        EXPECT_EQ(strony(r.body).back(), "dziennik") << c.opis;
        EXPECT_EQ(log(ala), c.log) << c.opis;
    }
    // Another user's key of the same text is another key.
    Reply r = post("/zapiszdzien/", zKluczem(wpis("Martwy ciąg", "2019-04-30"), k), t->sessionFor(ola));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(log(ola), (Rows{{std::to_string(martwy), "10", "80", "3", "2019-04-30"}}));

    // A full set of keys: the oldest goes for the new one, the others stay.
    sql("DELETE FROM baza.klucze_zapisow");
    // seq_0_to_999 is a virtual table of MariaDB's sequence engine and yields 1000 rows, so this
    // test needs that engine.
    sql("INSERT INTO baza.klucze_zapisow (id_uzytkownik, klucz) SELECT ?, CONCAT('stary-klucz-', seq) FROM seq_0_to_999",
        {db::integer(ala)});
    // The rows inserted above must fill the limit exactly; if the constant changes, the sequence
    // range has to change with it.
    ASSERT_EQ(kKluczyNaUzytkownika, 1000);
    EXPECT_EQ(post("/zapiszdzien/", zKluczem(wpis("Przysiad", "2019-04-26"), "nowy-klucz")).status, 200);
    // The new key makes 1001, and przytnijKlucze cuts the set back to 1000 before the commit.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM baza.klucze_zapisow WHERE id_uzytkownik = ?", {db::integer(ala)}),
              (Rows{{std::to_string(kKluczyNaUzytkownika)}}));
    EXPECT_EQ(sql("SELECT klucz FROM baza.klucze_zapisow WHERE klucz IN ('stary-klucz-0', 'stary-klucz-1', 'nowy-klucz') "
                  "ORDER BY klucz"),
              (Rows{{"nowy-klucz"}, {"stary-klucz-1"}}));
}

}  // namespace
}  // namespace sztanga::test
