// "/usunzplanu/": leaving the plan keeps the history; planning the exercise
// again goes on from it without a raise at once.
#include <algorithm>

#include "training/trening_fixture.h"

namespace sztanga::test {
namespace {

// Ala plans two exercises and shares one of them with ola, so a removal reaching beyond its user
// or its exercise would show. The order of the addExercise calls matters: the tests expect
// przysiad to have id 1 and wioslo id 2.
class UsunZPlanu : public Trening {
protected:
    void SetUp() override {
        Trening::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop by
        // itself before using t.
        if (IsSkipped()) return;
        ola = t->createUser("ola");
        przysiad = t->addExercise("Przysiad", 1, "nogi");
        wioslo = t->addExercise("Wiosłowanie", 1, "plecy");
        doPlanu(przysiad, ala, 10, 60, 3);
        doPlanu(wioslo, ala, 8, 40, 4);
        doPlanu(przysiad, ola, 5, 100, 5);
        treningi(przysiad, ala, 3);
        treningi(przysiad, ola, 1);
    }
    std::int64_t ola = 0, przysiad = 0, wioslo = 0;
};

// Checks both sides of the removal: ala loses just the Przysiad row, while her workouts, and ola's
// plan and log for the same exercise, remain.
TEST_F(UsunZPlanu, ThePlanRowGoesAndTheHistoryStays) {
    const Rows historia = log(ala);
    Reply r = post("/usunzplanu/", {{"Nazwa", "Przysiad"}});
    ASSERT_FALSE(r.abandoned) << r.error;
    EXPECT_EQ(strony(r.body), (std::vector<std::string>{"dziennik"}));
    EXPECT_EQ(wierszePlanu(r.body), (std::vector<std::string>{"Wiosłowanie 8 40 4"}));
    EXPECT_EQ(plan(ala), (Rows{{"2", "8", "40", "4", "0"}}));
    EXPECT_EQ(log(ala), historia);
    EXPECT_EQ(plan(ola).size(), 1u);
    EXPECT_EQ(log(ola).size(), 1u);
    // The history page still shows all of it.
    Reply h = get("/historia/", {{"Nazwa", "Przysiad"}});
    EXPECT_TRUE(contains(h.body, "03.01.2019"));
}

TEST_F(UsunZPlanu, NothingChangesWithoutAPlannedNameOrAPost) {
    const Rows plan0 = plan(ala), log0 = log(ala);
    struct Przypadek {
        const char* method;
        http::Pairs form;
        std::vector<std::string> strony;
    };
    // "%" shows that the name is compared exactly and not as a pattern, and "post" that the method
    // is case-sensitive. A refused POST still gets the log page after its message, whereas the
    // other methods get the log page alone.
    for (const Przypadek& c : std::vector<Przypadek>{
             {"POST", {{"Nazwa", "Nieznane"}}, {"odmowa", "dziennik"}},
             {"POST", {{"Nazwa", "%"}}, {"odmowa", "dziennik"}},
             {"POST", {}, {"odmowa", "dziennik"}},
             {"GET", {{"Nazwa", "Przysiad"}}, {"dziennik"}},
             {"post", {{"Nazwa", "Przysiad"}}, {"dziennik"}},
         }) {
        Reply r = t->call(c.method, "/usunzplanu/", c.form, cookie);
        EXPECT_EQ(strony(r.body), c.strony) << c.method;
    }
    Reply obcy = t->call("POST", "/usunzplanu/", {{"Nazwa", "Przysiad"}}, "");
    EXPECT_EQ(strony(obcy.body), (std::vector<std::string>{"brakdostepu"}));
    EXPECT_EQ(obcy.lines, Lines{});
    // Another user's plan row is out of reach whatever the name.
    sql("DELETE FROM baza.trening_cel WHERE id_uzytkownik=?", {db::integer(ala)});
    // Ala's plan is empty by now, so the only Przysiad row a wrong delete could hit is ola's.
    post("/usunzplanu/", {{"Nazwa", "Przysiad"}});
    EXPECT_EQ(plan(ola).size(), 1u);
    EXPECT_EQ(log(ala), log0);
}

// The user's own exercise may bear the same name as a shared one. A single post must take both
// plan rows, leaving just Przysiad.
TEST_F(UsunZPlanu, BothCatalogueRowsOfTheNameLeave) {
    const std::int64_t wlasne = t->addExercise("Wiosłowanie", ala, "plecy");
    doPlanu(wlasne, ala, 8, 40, 4);
    post("/usunzplanu/", {{"Nazwa", "Wiosłowanie"}});
    EXPECT_EQ(plan(ala), (Rows{{"1", "10", "60", "3", "0"}}));
}

// With a weight interval of 3 and 3 workouts recorded, a plan row of no mark
// would rise on the next visit; planned again, it waits for the 6th.
TEST_F(UsunZPlanu, PlannedAgainItGoesOnWithoutARaise) {
    // Adds 5 kg after every 3 workouts; the repetitions do not grow.
    ustawienia(ala, 5, 0, 3, 0);
    // This mark goes away with the row in the next request. The 3 expected after planning again
    // must therefore come from the planner counting the recorded workouts, not from here.
    sql("UPDATE baza.trening_cel SET ostatni_wzrost=3 WHERE id_uzytkownik=? AND id_cwiczenie=?",
        {db::integer(ala), db::integer(przysiad)});
    post("/usunzplanu/", {{"Nazwa", "Przysiad"}});
    Reply dodane = post("/planer/", {{"Nazwa", "Przysiad"}, {"Powtorzenia", "10"}, {"Ciezar", "70"}, {"Serie", "3"}});
    ASSERT_FALSE(dodane.abandoned) << dodane.error;
    EXPECT_EQ(plan(ala), (Rows{{"1", "10", "70", "3", "3"}, {"2", "8", "40", "4", "0"}}));

    Reply r = get("/wypisz/");
    std::vector<std::string> wiersze = wierszePlanu(r.body);
    // Sorted so that the test does not depend on the order in which the page lists the plan.
    std::sort(wiersze.begin(), wiersze.end());
    EXPECT_EQ(wiersze, (std::vector<std::string>{"Przysiad 10 70 3", "Wiosłowanie 8 40 4"}));
    // The mark is 3 and three workouts are on record. Those of 2 and 3 May are the 4th and 5th, so
    // the target stays 70; the one of 4 May is the 6th, 3 past the mark, and raises it to 75.
    for (const auto& [dzien_, ciezar] : std::vector<std::pair<int, const char*>>{{2, "70"}, {3, "70"}, {4, "75"}}) {
        dzien(2019, 5, dzien_);
        post("/wypisz/", {{"Akcja", "zatwierdz"}, {"Nazwa", "Przysiad"}, {"Powtorzenia", "10"}, {"Ciezar", "70"},
                          {"Serie", "3"}});
        // Row 0 is Przysiad, the lowest id, and column 2 its weight.
        EXPECT_EQ(plan(ala)[0][2], ciezar) << "day " << dzien_;
    }
    // An exercise planned for the first time, with no history, starts at 0.
    sql("DELETE FROM baza.trening_cel WHERE id_cwiczenie=?", {db::integer(wioslo)});
    post("/planer/", {{"Nazwa", "Wiosłowanie"}, {"Powtorzenia", "8"}, {"Ciezar", "40"}, {"Serie", "4"}});
    EXPECT_EQ(plan(ala)[1], (std::vector<std::string>{"2", "8", "40", "4", "0"}));
}

TEST_F(UsunZPlanu, TheLogOffersBothRemovals) {
    Reply r = get("/wypisz/");
    // The colon right after "planu" keeps the first label from matching inside the longer one, so
    // both buttons must really be there.
    for (const char* part : {R"(action="/usunzplanu/#usunieto-z-planu")", R"(aria-label="Usuń z planu: Przysiad")",
                             R"(aria-label="Usuń z planu i całą historię: Przysiad")", ">Usuń z planu i całą historię<"}) {
        EXPECT_TRUE(contains(r.body, part)) << part;
    }
}

}  // namespace
}  // namespace sztanga::test
