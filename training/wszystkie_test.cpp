// "/wszystkie/": every exercise with a history, and what its weights mean.
#include "training/wszystkie.h"

#include "training/obciazenie.h"
#include "training/trening_fixture.h"

namespace sztanga::test {
namespace {

// The name decides first: an assisted name is Pomoc even when the heaviest weight is 0. Without
// such a word the weight decides, 0 giving Bez and 0.5 already Ciezar.
TEST(Obciazenie, AssistedNamesAndLoadlessHistories) {
    struct Przypadek {
        const char* nazwa;
        double najwiekszy;
        Obciazenie oczekiwane;
    };
    for (const Przypadek& c : {
             Przypadek{"Assisted Pull Up", 30, Obciazenie::Pomoc},
             Przypadek{"Chin Up (Assisted)", 0, Obciazenie::Pomoc},
             Przypadek{"ASSISTED DIP", 25, Obciazenie::Pomoc},
             Przypadek{"Podciąganie wspomagane", 20, Obciazenie::Pomoc},
             Przypadek{"Podciąganie z gumą", 0, Obciazenie::Pomoc},
             Przypadek{"Pompki z asystą", 0, Obciazenie::Pomoc},
             Przypadek{"Pompki", 0, Obciazenie::Bez},
             Przypadek{"Plank", 0, Obciazenie::Bez},
             Przypadek{"Pull Up", 10, Obciazenie::Ciezar},
             Przypadek{"Przysiad", 0.5, Obciazenie::Ciezar},
         }) {
        EXPECT_EQ(obciazenie(c.nazwa, c.najwiekszy), c.oczekiwane) << c.nazwa;
    }
}

// The last days of ala's exercises all differ, so the expected order rests on the date and not on
// the tie-break by name. Ola's entries, one of them of a shared exercise, must not reach ala's
// list.
class Wszystkie : public Trening {
protected:
    void SetUp() override {
        Trening::SetUp();
        if (IsSkipped()) return;
        ola = t->createUser("ola");
        przysiad = t->addExercise("Przysiad", 1, "nogi");
        pompki = t->addExercise("Pompki", 1, "klatka");
        podciaganie = t->addExercise("Assisted Pull Up", ala, "plecy");
        wioslo = t->addExercise("Wiosłowanie", 1, "plecy");
        cudze = t->addExercise("Martwy ciąg olki", ola, "plecy");
        doPlanu(przysiad, ala, 10, 60, 3);
        doPlanu(wioslo, ala, 8, 40, 4);  // planned, never done: not listed
        treningi(przysiad, ala, 3);      // 2019-01-01..03
        // The later workout has fewer repetitions, so the last day (1 April) and the best (25)
        // must come from different rows.
        wpis(pompki, ala, 20, 0, "2019-04-01");
        wpis(pompki, ala, 25, 0, "2019-03-01");
        wpis(podciaganie, ala, 8, 30, "2019-02-01");
        wpis(podciaganie, ala, 6, 20, "2019-02-08");
        wpis(wioslo, ola, 8, 50, "2019-04-30");
        wpis(cudze, ola, 5, 120, "2019-04-30");
    }
    // The INSERT names no columns, so the values must follow the table's order; the fixed 3 is the
    // number of sets.
    void wpis(std::int64_t cwiczenie, std::int64_t user, int powt, int ciezar, const char* data) {
        sql("INSERT INTO baza.trening_rzeczywisty VALUES (?, ?, ?, ?, 3, ?)",
            {db::integer(cwiczenie), db::integer(user), db::integer(powt), db::integer(ciezar), db::text(data)});
    }
    std::int64_t ola = 0, przysiad = 0, pompki = 0, podciaganie = 0, wioslo = 0, cudze = 0;
};

// "name-in-the-link what-it-holds [w planie]" per line.
std::vector<std::string> lista(const std::string& body) {
    // Group 1 is the name as encoded in the link, group 2 the text, group 3 the plan mark; the
    // last is optional so that an unplanned exercise still matches.
    static const std::regex re(
        R"re(<li><a href="/historia/\?Nazwa=([^"]*)">[^<]*</a>\s*<span class="o-cwiczeniu">([^<]*)(?:<span class="w-planie">(w planie)</span>)?)re");
    return wszystkie(body, re);
}

TEST_F(Wszystkie, EveryExerciseWithAHistoryTheLatestFirst) {
    Reply r = get("/wszystkie/");
    ASSERT_FALSE(r.abandoned) << r.error;
    // For the assisted exercise 20 kg beats 30 kg, since less help is better. Wiosłowanie is
    // missing: ala has it only in the plan, and its workout belongs to ola.
    EXPECT_EQ(lista(r.body), (std::vector<std::string>{
                                 "Pompki 2 treningi · ostatnio 01.04.2019 · najlepszy: 25 powtórzeń ",
                                 "Assisted%20Pull%20Up 2 treningi · ostatnio 08.02.2019 · najlepszy: pomoc 20 kg ",
                                 "Przysiad 3 treningi · ostatnio 03.01.2019 · najlepszy: 60 kg ·  w planie",
                             }));
    EXPECT_EQ(r.lines, Lines{});
}

TEST_F(Wszystkie, NoHistoryAndNoSession) {
    // Ola's entries and ala's plan stay, so the empty list shows that neither counts as ala's
    // history.
    sql("DELETE FROM baza.trening_rzeczywisty WHERE id_uzytkownik=?", {db::integer(ala)});
    Reply r = get("/wszystkie/");
    EXPECT_TRUE(contains(r.body, "Nie masz jeszcze zapisanych treningów"));
    EXPECT_EQ(lista(r.body), std::vector<std::string>{});
    // Without a cookie the handler stops at the access check, before the query.
    Reply obcy = t->call("GET", "/wszystkie/", {}, "");
    EXPECT_EQ(strony(obcy.body), (std::vector<std::string>{"brakdostepu"}));
}

}  // namespace
}  // namespace sztanga::test
