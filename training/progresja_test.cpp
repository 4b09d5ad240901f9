// The progression: a plan row rises at most once for each workout count reached.
#include <latch>
#include <thread>

#include "training/progresja.h"
#include "training/trening_fixture.h"

namespace sztanga::test {
namespace {

TEST(OsiagaProg, CountsAndIntervals) {
    struct Case {
        std::int64_t liczba, coIle;
        bool prog;
    };
    const Case cases[] = {
        {0, 3, false},  {3, 3, true},  {4, 3, false}, {6, 3, true},    {1, 1, true},  {0, 1, false},
        {0, 0, false},  {3, 0, false}, {3, -3, true}, {5, -3, false},  {6, -3, true}, {7, INT64_MIN, false},
        {7, 7, true},   {21, 7, true}, {21, 3, true}, {20, 7, false},
    };
    for (const auto& c : cases) EXPECT_EQ(osiagaProg(c.liczba, c.coIle), c.prog) << c.liczba << " / " << c.coIle;
}

class Progresja : public Trening {
protected:
    void SetUp() override {
        Trening::SetUp();
        if (IsSkipped()) return;
        przysiad = t->addExercise("Przysiad", 1, "nogi");
        doPlanu(przysiad, ala, 10, 60, 3);
    }
    // "repetitions weight last-rise" of ala's only plan row.
    std::string cel() {
        Rows p = plan(ala);
        if (p.size() != 1) return "rows: " + std::to_string(p.size());
        return p[0][1] + " " + p[0][2] + " " + p[0][4];
    }
    static Lines prog(std::int64_t n, const std::string& cc, const std::string& cp) {
        return {"co_ile_powtorzenie", std::to_string(n), cc, cp};
    }
    std::int64_t przysiad = 0;
};

TEST_F(Progresja, WorkoutByWorkoutEachCountRaisesOnce) {
    ustawienia(ala, 5, 1, 3, 7);
    for (int n = 1; n <= 21; ++n) {
        SCOPED_TRACE("workout " + std::to_string(n));
        dzien(2019, 1, n);
        const bool ciezar = n % 3 == 0, powt = n % 7 == 0;
        const int last = std::max(n / 3 * 3, n / 7 * 7);
        const std::string target = std::to_string(10 + n / 7) + " " + std::to_string(60 + 5 * (n / 3));

        Reply r = post("/wypisz/", {{"Akcja", "zatwierdz"}, {"Nazwa", "Przysiad"}, {"Powtorzenia", "10"},
                                    {"Ciezar", "60"}, {"Serie", "3"}});
        Lines expected{"klik zat"};
        for (auto& l : prog(n, "3", "7")) expected.push_back(l);
        if (ciezar || powt) expected.push_back("{1 0}");
        EXPECT_EQ(r.lines, expected);
        EXPECT_EQ(cel(), target + " " + std::to_string(last));
        EXPECT_EQ(wierszePlanu(r.body),
                  std::vector<std::string>{"Przysiad " + std::to_string(10 + n / 7) + " " +
                                           std::to_string(60 + 5 * (n / 3)) + " 3"});

        // Further visits at the same count keep the targets.
        for (int visit = 0; visit < 2; ++visit) {
            Reply again = get("/wypisz/");
            EXPECT_EQ(again.lines, prog(n, "3", "7"));
        }
        EXPECT_EQ(cel(), target + " " + std::to_string(last));
    }
    EXPECT_EQ(cel(), "13 95 21");
}

// Multi-table updates the server has run so far (the weight update is one).
std::int64_t aktualizacje() {
    return std::stoll(
        sqlValue("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS WHERE VARIABLE_NAME='COM_UPDATE_MULTI'"));
}

// A visit at a count that already raised the row runs no update at all; the
// first visit at a new count runs exactly one.
TEST_F(Progresja, ASecondVisitAtARaisedCountRunsNoUpdate) {
    ustawienia(ala, 5, 0, 1, 0);
    treningi(przysiad, ala, 2);
    std::int64_t przed = aktualizacje();
    Reply first = get("/wypisz/");
    Lines raised = prog(2, "1", "0");
    raised.push_back("{1 0}");
    EXPECT_EQ(first.lines, raised);
    EXPECT_EQ(aktualizacje() - przed, 1);
    for (int visit = 0; visit < 3; ++visit) {
        przed = aktualizacje();
        Reply again = get("/wypisz/");
        EXPECT_EQ(again.lines, prog(2, "1", "0"));
        EXPECT_EQ(aktualizacje() - przed, 0) << "visit " << visit;
    }
    EXPECT_EQ(cel(), "10 65 2");
}

// A sum beyond the weights a form takes stops at 0 or 2000 kg instead of
// failing, so the log page keeps answering; a decimal step adds exactly.
TEST_F(Progresja, TheSumIsExactAndStaysWithinTheWeightsAFormTakes) {
    struct Case {
        const char* opis;
        const char *krok, *cel;
        std::string po;  // "repetitions weight last-rise" after the first visit
        const char* strona;  // the weight on the log page
    };
    const Case cases[] = {
        {"up to the bound", "1000", "1500", "10 2000 1", "2000"},
        {"down to zero", "-1000", "500", "10 0 1", "0"},
        {"from the top", "2.5", "2000", "10 2000 1", "2000"},
        {"a step of 2,5 kg", "2.5", "60", "10 62.5 1", "62,5"},
        {"quarters", "1.25", "61.25", "10 62.5 1", "62,5"},
        {"hundredths add without rounding", "0.01", "0.09", "10 0.1 1", "0,1"},
        {"a fraction down", "-0.75", "60", "10 59.25 1", "59,25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opis);
        sql("DELETE FROM baza.trening_rzeczywisty");
        sql("UPDATE baza.trening_cel SET ciezar=?, ostatni_wzrost=0", {db::text(c.cel)});
        ustawienia(ala, 0, 0, 1, 0);
        sql("UPDATE baza.zmiany SET ciezar_dodaj=?", {db::text(c.krok)});
        treningi(przysiad, ala, 1);
        Reply r = get("/wypisz/");
        ASSERT_FALSE(r.abandoned) << r.error;
        EXPECT_EQ(cel(), c.po);
        EXPECT_EQ(wierszePlanu(r.body), std::vector<std::string>{std::string("Przysiad 10 ") + c.strona + " 3"});
        // The next workout raises again, and the page still answers.
        dzien(2019, 5, 2);
        r = post("/wypisz/", {{"Akcja", "zatwierdz"}, {"Nazwa", "Przysiad"}, {"Powtorzenia", "10"}, {"Ciezar", "60"},
                              {"Serie", "3"}});
        ASSERT_FALSE(r.abandoned) << r.error;
        EXPECT_EQ(wierszePlanu(r.body).size(), 1u);
        EXPECT_EQ(plan(ala).at(0).at(4), "2");
        dzien(2019, 5, 1);
    }
}

TEST_F(Progresja, ACountReachedAtOnceRaisesOnce) {
    struct Case {
        int ciezarDodaj, powtorzenieDodaj, coIleCiezar, coIlePowtorzenie;
        int workouts;
        std::string after;  // repetitions weight last-rise
    };
    const Case cases[] = {
        {5, 1, 3, 7, 0, "10 60 0"},    // no workout: nothing, with any interval
        {5, 1, 1, 1, 0, "10 60 0"},
        {5, 1, 3, 7, 3, "10 65 3"},
        {5, 1, 3, 7, 4, "10 60 0"},
        {5, 1, 3, 7, 5, "10 60 0"},
        {5, 1, 3, 7, 6, "10 65 6"},    // one step for the count reached, not one per multiple passed
        {5, 1, 3, 7, 7, "11 60 7"},
        {5, 1, 3, 7, 21, "11 65 21"},  // both at the same count
        {5, 1, -3, -7, 3, "10 65 3"},  // a negative interval acts like its magnitude
        {5, 1, -3, -7, 7, "11 60 7"},
        {5, 2, 0, 2, 2, "12 60 2"},    // interval 0 never raises
        {5, 2, 2, 0, 2, "10 65 2"},
        {-5, -1, 3, 3, 3, "9 55 3"},   // negative steps lower the targets
        {0, 0, 0, 0, 3, "10 60 0"},    // the registration defaults
        {0, 0, 0, 0, 1, "10 60 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ciezarDodaj << " " << c.powtorzenieDodaj << " " << c.coIleCiezar << " "
                                          << c.coIlePowtorzenie << " with " << c.workouts << " workouts");
        sql("DELETE FROM baza.trening_rzeczywisty");
        sql("UPDATE baza.trening_cel SET powtorzenia=10, ciezar=60, ostatni_wzrost=0");
        ustawienia(ala, c.ciezarDodaj, c.powtorzenieDodaj, c.coIleCiezar, c.coIlePowtorzenie);
        treningi(przysiad, ala, c.workouts);

        Lines four = prog(c.workouts, std::to_string(c.coIleCiezar), std::to_string(c.coIlePowtorzenie));
        Lines first = four;
        if (c.after != "10 60 0") first.push_back("{1 0}");
        EXPECT_EQ(get("/wypisz/").lines, first);
        EXPECT_EQ(cel(), c.after);
        EXPECT_EQ(get("/wypisz/").lines, four);
        EXPECT_EQ(cel(), c.after);
    }
}

TEST_F(Progresja, TheRegistrationDefaultsNeverRaise) {
    for (int n = 0; n <= 4; ++n) {
        sql("DELETE FROM baza.trening_rzeczywisty");
        treningi(przysiad, ala, n);
        Reply r = get("/wypisz/");
        EXPECT_EQ(r.lines, prog(n, "0", "0"));
        EXPECT_EQ(cel(), "10 60 0");
    }
}

TEST_F(Progresja, TheRiseAppliesToEveryPlanRowOfTheName) {
    const std::int64_t own = t->addExercise("Przysiad", ala, "nogi");
    doPlanu(own, ala, 8, 40, 4);
    ustawienia(ala, 5, 1, 3, 7);
    treningi(przysiad, ala, 2);
    sql("INSERT INTO baza.trening_rzeczywisty VALUES (?, ?, 8, 40, 4, '2019-04-01')", {db::integer(own), db::integer(ala)});

    // The first row raises both rows; the second finds them raised already.
    EXPECT_EQ(get("/wypisz/").lines, (Lines{"co_ile_powtorzenie", "3", "3", "7", "{2 0}", "co_ile_powtorzenie", "3", "3", "7"}));
    EXPECT_EQ(plan(ala), (Rows{{"1", "10", "65", "3", "3"}, {"2", "8", "45", "4", "3"}}));
}

TEST_F(Progresja, RemovingAndAddingAgainStartsAfresh) {
    ustawienia(ala, 5, 1, 3, 7);
    treningi(przysiad, ala, 3);
    get("/wypisz/");
    EXPECT_EQ(cel(), "10 65 3");

    EXPECT_EQ(post("/wypisz/", {{"Akcja", "usun"}, {"Nazwa", "Przysiad"}}).lines, Lines{});
    EXPECT_EQ(plan(ala), Rows{});
    EXPECT_EQ(log(ala), Rows{});

    Reply added = post("/planer/", {{"Nazwa", "Przysiad"}, {"Powtorzenia", "10"}, {"Ciezar", "60"}, {"Serie", "3"}});
    ASSERT_FALSE(added.abandoned) << added.error;
    EXPECT_EQ(cel(), "10 60 0");
    treningi(przysiad, ala, 3);
    EXPECT_EQ(get("/wypisz/").lines, (Lines{"co_ile_powtorzenie", "3", "3", "7", "{1 0}"}));
    EXPECT_EQ(cel(), "10 65 3");
}

TEST_F(Progresja, SimultaneousVisitsRaiseOnce) {
    ustawienia(ala, 5, 1, 3, 3);
    treningi(przysiad, ala, 3);
    constexpr int kN = 16;
    std::vector<Reply> replies(kN);
    std::latch start(kN);
    std::vector<std::thread> threads;
    for (int i = 0; i < kN; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            replies[i] = t->call("GET", "/wypisz/", {}, cookie);
        });
    }
    for (auto& th : threads) th.join();

    int rises = 0;
    for (const auto& r : replies) {
        EXPECT_FALSE(r.abandoned) << r.error;
        EXPECT_EQ(strony(r.body), (std::vector<std::string>{"dziennik"}));
        for (const auto& l : r.lines) rises += l == "{1 0}";  // lines of all requests land in some reply
    }
    EXPECT_EQ(rises, 1);
    EXPECT_EQ(cel(), "11 65 3");
}

}  // namespace
}  // namespace sztanga::test
