// Bounds of the progress pages: measurements per day, and pages too large to
// build refused as a whole page with the reason.
#include "progress/limity.h"
#include "progress/postepy_fixture.h"

namespace sztanga::test {
namespace {

// Each test fills a bound exactly, checks that this still works, then goes one step past it.
class Limity : public Postepy {
protected:
    Reply wyslij() { return t->call("POST", "/wymiary/", {{"talia", "80"}, {"biodra", "95"}, {"waga", "82"}}, cookie); }
    // Looks for the closing tag as well as the heading, so a refusal page that is cut off, or
    // followed by other output, does not count.
    static bool zbytDuzo(const std::string& body) {
        return contains(body, "<h1>Za dużo danych na jedną stronę</h1>") && body.ends_with("</html>\n");
    }
};

TEST_F(Limity, MeasurementsStopAtTheDailyQuotaAndGoOnTomorrow) {
    for (int i = 0; i < kLimitPomiarowDziennie; ++i) ASSERT_FALSE(wyslij().abandoned);
    // Ten posts have left ten weight rows for today, so this eleventh meets the >= check. It is
    // answered with a message rather than abandoned.
    Reply r = wyslij();
    ASSERT_FALSE(r.abandoned) << r.error;
    EXPECT_TRUE(contains(r.body, "dziennie możesz zapisać najwyżej 10 pomiarów"));
    EXPECT_EQ(r.lines, Lines{});
    // Ten accepted posts of three rows make 30; the refused one added none.
    EXPECT_EQ(sqlValue("SELECT COUNT(*) FROM baza.wymiary"), std::to_string(3 * kLimitPomiarowDziennie));
    // The quota counts rows carrying today's date, so moving the clock one day on starts again
    // from zero. The next post brings the total to 33.
    t->setToday(2019, 5, 2);
    cookie = t->sessionFor(ala);
    EXPECT_FALSE(contains(wyslij().body, "najwyżej 10 pomiarów"));
    EXPECT_EQ(sqlValue("SELECT COUNT(*) FROM baza.wymiary"), std::to_string(3 * kLimitPomiarowDziennie + 3));
}

TEST_F(Limity, AWeightHistoryBeyondItsBoundIsRefusedWhole) {
    // seq_1_to_N is a MariaDB sequence table, which gives one row per number, so a single
    // statement writes 20000 entries on consecutive days.
    sql("INSERT INTO baza.wymiary (id_uzytkownik, wymiar, nazwa, data) SELECT ?, 80, 'waga', "
        "DATE_ADD('1950-01-01', INTERVAL seq DAY) FROM seq_1_to_" + std::to_string(kLimitHistoriiWagi),
        {db::integer(ala)});
    Reply r = t->call("GET", "/wymiary/", {}, cookie);
    EXPECT_FALSE(zbytDuzo(r.body));
    // The whole history is one console line, however many entries it has.
    EXPECT_EQ(r.lines.size(), 1u);

    // Entry 20001 is the first to pass the bound, since the handler compares with > and not >=.
    sql("INSERT INTO baza.wymiary (id_uzytkownik, wymiar, nazwa, data) VALUES (?, 81, 'waga', '2019-05-01')",
        {db::integer(ala)});
    r = t->call("GET", "/wymiary/", {}, cookie);
    ASSERT_FALSE(r.abandoned) << r.error;
    EXPECT_TRUE(zbytDuzo(r.body));
    EXPECT_TRUE(contains(r.body, "Historia wagi ma ponad 20000 wpisów"));
    EXPECT_EQ(r.lines, Lines{});
    // The small size shows that the history was not written ahead of the refusal.
    EXPECT_LT(r.body.size(), 10000u);
}

TEST_F(Limity, AResultsPageBeyondItsBoundIsRefusedWhole) {
    const std::int64_t a = t->addExercise("A", 1);
    // Results are pairs of a workout and a plan row, so a single plan row makes the result count
    // equal the workout count.
    plan(ala, a, 100);
    sql("INSERT INTO baza.trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar, serie, data_t) "
        "SELECT ?, ?, 5, 80, 3, DATE_ADD('1850-01-01', INTERVAL seq DAY) FROM seq_1_to_" +
            std::to_string(kLimitWynikow),
        {db::integer(a), db::integer(ala)});
    Reply r = t->call("GET", "/wyniki/", {}, cookie);
    ASSERT_FALSE(r.abandoned) << r.error;
    EXPECT_FALSE(zbytDuzo(r.body));
    // Four lines open the only exercise, each workout adds two, and the page data comes last: 4 +
    // 80000 + 1 = 80005.
    EXPECT_EQ(r.lines.size(), 4u + 2u * kLimitWynikow + 1u);

    trening(ala, a, 80, "2019-05-01");
    r = t->call("GET", "/wyniki/", {}, cookie);
    ASSERT_FALSE(r.abandoned) << r.error;
    EXPECT_TRUE(zbytDuzo(r.body));
    EXPECT_TRUE(contains(r.body, "Wyników jest ponad 40000"));
    // The count runs before the first console line, so a refused page prints nothing at all.
    EXPECT_EQ(r.lines, Lines{});
    // Another user's page is not refused for ala's rows.
    const std::int64_t ola = t->createUser("ola");
    // The plan has one exercise and ola has no workouts, so the group is printed with an empty
    // list and number 1.
    plan(ola, a, 50);
    EXPECT_EQ(t->call("GET", "/wyniki/", {}, t->sessionFor(ola)).lines, (Lines{"ciezar_cel", "A", "1", "gegeg",
                                                                              "[{[] A 1 0}]"}));
}

}  // namespace
}  // namespace sztanga::test
