// The history of an exercise done without load or with a machine's help:
// the records that mean something for it instead of 0 kg.
#include "training/historia_fixture.h"

namespace sztanga::test {
namespace {

// Adds an exercise logged with weight 0 and one whose weight is help to the Przysiad entries of
// Historie, so one test can compare all three kinds.
class HistorieBezCiezaru : public Historie {
protected:
    void SetUp() override {
        Historie::SetUp();
        if (IsSkipped()) return;
        pompki = t->addExercise("Pompki", 1, "klatka");
        wspomagane = t->addExercise("Assisted Pull Up", ala, "plecy");
        // The most repetitions (25) and the best product (3 × 22 = 66, against 60 and 50) fall on
        // different days, so mixing up the two records would show.
        wpis(pompki, ala, "2019-04-01", 20, 0, 3);
        wpis(pompki, ala, "2019-04-03", 25, 0, 2);
        wpis(pompki, ala, "2019-04-05", 22, 0, 3);
        // The least help is 20 kg. The 8 repetitions are tied and go to the older day, and 5 × 6 =
        // 30 beats 3 × 8 = 24.
        wpis(wspomagane, ala, "2019-04-02", 8, 30, 3);
        wpis(wspomagane, ala, "2019-04-04", 8, 20, 3);
        wpis(wspomagane, ala, "2019-04-06", 6, 25, 5);
    }
    std::int64_t pompki = 0, wspomagane = 0;
};

TEST_F(HistorieBezCiezaru, RecordsOfRepetitionsAndOfTheLeastHelp) {
    struct Przypadek {
        const char* nazwa;
        std::vector<std::string> rekordy;
        const char* wykres;  // the chart's attribute of the kind, or none
    };
    for (const Przypadek& c : {
             Przypadek{"Pompki", {"25 03.04.2019", "3 × 22 05.04.2019"}, R"( data-obciazenie="bez")"},
             Przypadek{"Assisted Pull Up", {"20 kg 04.04.2019", "8 02.04.2019", "5 × 6 06.04.2019"},
                       R"( data-obciazenie="pomoc")"},
             Przypadek{"Przysiad", {"90 kg 29.04.2019", "107,5 kg 28.04.2019", "2250 kg 29.04.2019"}, nullptr},
         }) {
        Reply r = get("/historia/", {{"Nazwa", c.nazwa}});
        EXPECT_EQ(rekordy(r.body), c.rekordy) << c.nazwa;
        // A null `wykres` means the attribute must be absent altogether, not merely hold another
        // value.
        if (c.wykres) {
            EXPECT_TRUE(contains(r.body, c.wykres)) << c.nazwa;
        } else {
            EXPECT_FALSE(contains(r.body, "data-obciazenie")) << c.nazwa;
        }
    }
}

TEST_F(HistorieBezCiezaru, EachEntryCanBeReachedByItsDay) {
    Reply r = get("/historia/", {{"Nazwa", "Przysiad"}});
    EXPECT_TRUE(contains(r.body, R"(<tr id="dzien-2019-04-28" data-data="2019-04-28")"));
    // The day is the one Historie::SetUp sets with dzien().
    EXPECT_TRUE(contains(r.body, R"(data-dzisiaj="2019-05-01")"));
}

}  // namespace
}  // namespace sztanga::test
