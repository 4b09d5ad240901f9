// "/wyniki/" end to end against the test database: the groups, their results
// and the console lines, exactly.
#include <string>
#include <vector>

#include "progress/postepy_fixture.h"

namespace sztanga::test {
namespace {

// The lines of one group: its header, then two per result row.
Lines grupa(const std::string& nazwa, int numer, int wynikow) {
    Lines l{"ciezar_cel", nazwa, std::to_string(numer), "gegeg"};
    for (int i = 0; i < wynikow; ++i) {
        l.push_back("ciezar_cel");
        l.push_back("ciezar_cel");
    }
    return l;
}

// The markup of group `numer` on the page, up to the end of its section.
std::string sekcja(const std::string& body, int numer) {
    const auto od = body.find("<h2 id=\"cwiczenie-" + std::to_string(numer) + "\">");
    if (od == std::string::npos) return "";
    return body.substr(od, body.find("</section>", od) - od);
}

Lines polacz(std::initializer_list<Lines> czesci, const std::string& lista) {
    Lines out;
    for (const auto& c : czesci) out.insert(out.end(), c.begin(), c.end());
    out.push_back(lista);
    return out;
}

class Wyniki : public Postepy {
protected:
    Reply wyniki(const std::string& cookie) { return t->call("GET", "/wyniki/", {}, cookie); }
};

TEST_F(Wyniki, UnknownVisitorGetsOnlyTheAccessDeniedPage) {
    const std::int64_t a = t->addExercise("A", 1);
    plan(ala, a, 85);
    for (const std::string& cookie : std::vector<std::string>{"", "logowanie=brak", "logowanie=" + std::string(64, 'a')}) {
        Reply r = wyniki(cookie);
        EXPECT_FALSE(r.abandoned) << r.error;
        EXPECT_EQ(r.body, deniedPage()) << cookie;
        EXPECT_EQ(r.lines, Lines{}) << cookie;
    }
}

TEST_F(Wyniki, EmptyPlanPrintsEmptyListAndPointsToThePlanner) {
    // Workouts without a plan row make no group.
    const std::int64_t a = t->addExercise("A", 1);
    trening(ala, a, 80, "2019-05-01");
    Reply r = wyniki(cookie);
    ASSERT_FALSE(r.abandoned) << r.error;
    EXPECT_EQ(r.lines, Lines{"[]"});
    EXPECT_TRUE(contains(r.body, "plan treningowy jest pusty")) << r.body;
    EXPECT_TRUE(contains(r.body, "href=\"/planer/\"")) << r.body;
    EXPECT_FALSE(contains(r.body, "<table"));
}

TEST_F(Wyniki, OneGroupMatchesTheDocumentedLineByteForByte) {
    const std::int64_t a = t->addExercise("A", 1);
    plan(ala, a, 85);
    trening(ala, a, 80, "2019-05-01");
    trening(ala, a, 82, "2019-05-03");
    Reply r = wyniki(cookie);
    ASSERT_FALSE(r.abandoned) << r.error;
    EXPECT_EQ(r.lines, polacz({grupa("A", 1, 2)}, "[{[{80 85  2019-05-01} {82 85  2019-05-03}] A 1 0}]"));

    // The page carries every value in the table, the current target once
    // above it, and the chart's data beside it.
    EXPECT_TRUE(contains(r.body, "<span class=\"numer\">1.</span> A</h2>")) << r.body;
    EXPECT_TRUE(contains(r.body, "<p class=\"cel\">Obecny cel: <strong>85 kg</strong></p>")) << r.body;
    EXPECT_TRUE(contains(r.body, "<tr data-data=\"2019-05-01\" data-wartosc=\"80\" data-cel=\"85\"><td>2019-05-01</td>"
                                "<td class=\"liczba\">80</td></tr>"))
        << r.body;
    EXPECT_TRUE(contains(r.body, "data-data=\"2019-05-03\" data-wartosc=\"82\" data-cel=\"85\""));
    EXPECT_TRUE(contains(r.body, "data-wykres=\"wyniki-1\""));
    EXPECT_TRUE(contains(r.body, "<table id=\"wyniki-1\" data-daty>"));
    EXPECT_TRUE(contains(r.body, "<script src=\"/static/wykresy.js\" defer></script>"));
}

TEST_F(Wyniki, ThreeExercisesNumberedInListOrderOneWithoutWorkouts) {
    const std::int64_t a = t->addExercise("Przysiad", 1);
    const std::int64_t b = t->addExercise("Wyciskanie", 1);
    const std::int64_t c = t->addExercise("Martwy ciąg", 1);
    plan(ala, a, 100);
    plan(ala, b, 60);
    plan(ala, c, 120);
    trening(ala, a, 95, "2019-04-01");
    trening(ala, c, 110, "2019-04-02");
    Reply r = wyniki(cookie);
    ASSERT_FALSE(r.abandoned) << r.error;
    EXPECT_EQ(r.lines, polacz({grupa("Przysiad", 1, 1), grupa("Wyciskanie", 2, 0), grupa("Martwy ciąg", 3, 1)},
                              "[{[{95 100  2019-04-01}] Przysiad 1 0} {[] Wyciskanie 2 0} "
                              "{[{110 120  2019-04-02}] Martwy ciąg 3 0}]"));
    const std::string bezTreningow = sekcja(r.body, 2);
    EXPECT_TRUE(contains(bezTreningow, "<span class=\"numer\">2.</span> Wyciskanie</h2>")) << r.body;
    EXPECT_TRUE(contains(bezTreningow, "Brak zapisanych treningów")) << bezTreningow;
    EXPECT_FALSE(contains(bezTreningow, "<table")) << bezTreningow;
    EXPECT_FALSE(contains(bezTreningow, "data-wykres")) << bezTreningow;
    EXPECT_TRUE(contains(sekcja(r.body, 3), "data-wykres=\"wyniki-3\""));
}

TEST_F(Wyniki, OldWorkoutsShowTheRaisedTarget) {
    const std::int64_t a = t->addExercise("A", 1);
    plan(ala, a, 85);
    trening(ala, a, 80, "2019-05-01");
    trening(ala, a, 85, "2019-05-03");
    sql("UPDATE baza.trening_cel SET ciezar = 90 WHERE id_cwiczenie = ? AND id_uzytkownik = ?",
        {db::integer(a), db::integer(ala)});
    Reply r = wyniki(cookie);
    ASSERT_FALSE(r.abandoned) << r.error;
    EXPECT_EQ(r.lines.back(), "[{[{80 90  2019-05-01} {85 90  2019-05-03}] A 1 0}]");
}

// A shared and an own exercise named alike: two plan rows, two groups, each
// holding the workouts of both.
TEST_F(Wyniki, PlanRowsSharingANameEachHoldBothExercises) {
    const std::int64_t wspolny = t->addExercise("Przysiad", 1);
    const std::int64_t wlasny = t->addExercise("Przysiad", ala);
    plan(ala, wspolny, 100);
    plan(ala, wlasny, 60);
    trening(ala, wspolny, 90, "2019-05-01");
    trening(ala, wlasny, 50, "2019-05-02");
    Reply r = wyniki(cookie);
    ASSERT_FALSE(r.abandoned) << r.error;
    const std::string obu = "[{90 100  2019-05-01} {50 60  2019-05-02}]";
    EXPECT_EQ(r.lines, polacz({grupa("Przysiad", 1, 2), grupa("Przysiad", 2, 2)},
                              "[{" + obu + " Przysiad 1 0} {" + obu + " Przysiad 2 0}]"));
}

// Names are compared by the database's equality, as everywhere else: under
// the case-insensitive collation "przysiad" is the same name as "Przysiad"
// (a shared exercise and the user's own, both of which the user sees).
TEST_F(Wyniki, NamesCompareByTheDatabasesEquality) {
    const std::int64_t duzy = t->addExercise("Przysiad", 1);
    const std::int64_t maly = t->addExercise("przysiad", ala);
    plan(ala, duzy, 100);
    plan(ala, maly, 30);
    trening(ala, duzy, 90, "2019-05-01");
    trening(ala, maly, 25, "2019-05-03");
    Reply r = wyniki(cookie);
    ASSERT_FALSE(r.abandoned) << r.error;
    const std::string obu = "[{90 100  2019-05-01} {25 30  2019-05-03}]";
    EXPECT_EQ(r.lines, polacz({grupa("Przysiad", 1, 2), grupa("przysiad", 2, 2)},
                              "[{" + obu + " Przysiad 1 0} {" + obu + " przysiad 2 0}]"));
}

// Two users plan and log the same exercise: each sees only their own pairs,
// never multiplied by the other's rows.
TEST_F(Wyniki, OtherUsersRowsNeverAppearNorMultiply) {
    const std::int64_t a = t->addExercise("A", 1);
    const std::int64_t b = t->addExercise("B", 1);
    const std::int64_t bob = t->createUser("bob");
    const std::int64_t ewa = t->createUser("ewa");
    plan(ala, a, 85);
    plan(bob, a, 40);
    plan(bob, b, 30);
    trening(ala, a, 80, "2019-05-01");
    trening(bob, a, 35, "2019-05-01");
    trening(bob, a, 37, "2019-05-02");
    trening(ewa, a, 200, "2019-05-01");  // logged, never planned
    trening(ala, b, 20, "2019-05-01");   // logged by ala, planned by bob only

    struct Przypadek {
        std::int64_t user;
        Lines lines;
    };
    const Przypadek przypadki[] = {
        {ala, polacz({grupa("A", 1, 1)}, "[{[{80 85  2019-05-01}] A 1 0}]")},
        {bob, polacz({grupa("A", 1, 2), grupa("B", 2, 0)},
                     "[{[{35 40  2019-05-01} {37 40  2019-05-02}] A 1 0} {[] B 2 0}]")},
        {ewa, {"[]"}},
    };
    for (const auto& p : przypadki) {
        Reply r = wyniki(t->sessionFor(p.user));
        ASSERT_FALSE(r.abandoned) << r.error;
        EXPECT_EQ(r.lines, p.lines) << "user " << p.user;
    }
}

// Every method and query gives the same page and lines, and nothing changes.
TEST_F(Wyniki, AnyMethodAndQueryGiveTheSamePage) {
    const std::int64_t a = t->addExercise("A", 1);
    plan(ala, a, 85);
    trening(ala, a, 80, "2019-05-01");
    const Reply wzor = wyniki(cookie);
    ASSERT_FALSE(wzor.abandoned) << wzor.error;
    const auto stan = [] {
        return sql("SELECT (SELECT COUNT(*) FROM baza.trening_cel), (SELECT SUM(ciezar) FROM baza.trening_cel), "
                   "(SELECT COUNT(*) FROM baza.trening_rzeczywisty), (SELECT COUNT(*) FROM baza.cwiczenie)");
    };
    const Rows przed = stan();
    for (const std::string metoda : {"POST", "post", "PUT", "DELETE", "HEAD"}) {
        for (const std::string cel : {"/wyniki/", "/wyniki/x?Nazwa=A&Ciezar=1"}) {
            Reply r = t->call(metoda, cel, {{"Nazwa", "A"}, {"Akcja", "usun"}}, cookie);
            ASSERT_FALSE(r.abandoned) << r.error;
            EXPECT_EQ(r.body, wzor.body) << metoda << " " << cel;
            EXPECT_EQ(r.lines, wzor.lines) << metoda << " " << cel;
        }
    }
    EXPECT_EQ(stan(), przed);
}

TEST_F(Wyniki, NamesAreEscapedInThePage) {
    const std::int64_t a = t->addExercise("<b>\"A\"</b>", 1);
    plan(ala, a, 85);
    trening(ala, a, 80, "2019-05-01");
    Reply r = wyniki(cookie);
    ASSERT_FALSE(r.abandoned) << r.error;
    EXPECT_EQ(r.lines.back(), "[{[{80 85  2019-05-01}] <b>\"A\"</b> 1 0}]");
    EXPECT_FALSE(contains(r.body, "<b>\"A\"</b>"));
    EXPECT_TRUE(contains(r.body, "&lt;b&gt;&#34;A&#34;&lt;/b&gt;"));
}

}  // namespace
}  // namespace sztanga::test
