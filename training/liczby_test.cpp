// Which texts the database stores in a number column and which it refuses
// (strict sql_mode): a refusal abandons the request, nothing is stored.  A
// number outside the field's range never reaches the database: the page
// refuses it with a message.
#include <algorithm>

#include "training/trening_fixture.h"

namespace sztanga::test {
namespace {

// One catalogue exercise is enough for the number tests. It is the first row added, so the
// expected plan and log rows name it by id "1".
class Liczby : public Trening {
protected:
    void SetUp() override {
        Trening::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be tested here
        // again before t is used.
        if (IsSkipped()) return;
        przysiad = t->addExercise("Przysiad", 1, "nogi");
    }
    std::int64_t przysiad = 0;
};

// One table serves three tests with two different ranges, hence a flag for each range. A set flag
// takes precedence over stored: "-5" has a stored value, yet the planner refuses it as repetitions
// and keeps it as a progression number.
struct Case {
    const char* text;
    const char* stored;  // nullptr: refused
    bool ponadPowtorzenia = false;  // a number outside 0..1000 (repetitions)
    bool ponadProgresje = false;    // a number outside -1000..1000 (progression)
};
// The range is tested on the number as typed, before the column rounds it: "10.5" is stored as 11,
// but "1000.4" is refused although it would round to 1000. "abc" is no number, so it passes the
// range test and fails in the database.
const Case kCases[] = {
    {"10", "10"},   {"+10", "10"},      {" 10", "10"},        {"10 ", "10"},      {"1e1", "10"},
    {"10.4", "10"}, {"10.5", "11"},     {"-5", "-5", true},   {"", nullptr},      {"abc", nullptr},
    {"12abc", nullptr}, {"0x10", nullptr}, {"1,5", nullptr},  {"99999999999", nullptr, true, true},
    {"1000", "1000"}, {"1000.4", nullptr, true, true}, {"-1000", "-1000", true}, {"inf", nullptr, true, true},
};
const std::string kPozaZakresemPlanu = "ciężar musi mieścić się w zakresie od 0 do 2000 kg, a powtórzenia i serie od 0 do 1000.";
const std::string kPozaZakresemProgresji = "musi mieścić się w zakresie od -1000 do 1000.";

TEST_F(Liczby, PlanInsertRepetitions) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        // Without this a case that stored its row would make the next one a duplicate, which ends
        // before "jjjjj" and the insert.
        sql("DELETE FROM baza.trening_cel");
        Reply r = post("/planer/", {{"Nazwa", "Przysiad"}, {"Powtorzenia", c.text}, {"Ciezar", "60"}, {"Serie", "3"}});
        if (c.ponadPowtorzenia) {
            EXPECT_FALSE(r.abandoned) << r.error;
            EXPECT_NE(r.body.find(kPozaZakresemPlanu), std::string::npos);
            EXPECT_EQ(r.lines.back(), c.text);  // the form's values, then nothing
            EXPECT_EQ(plan(ala), Rows{});
            continue;
        }
        EXPECT_EQ(r.abandoned, c.stored == nullptr) << r.error;
        // The line is written before the insert runs, so it is last whether the database takes the
        // text or refuses it.
        EXPECT_EQ(r.lines.back(), "jjjjj");
        if (c.stored) {
            EXPECT_EQ(plan(ala), (Rows{{"1", c.stored, "60", "3", "0"}}));
        } else {
            EXPECT_EQ(plan(ala), Rows{});
            EXPECT_FALSE(r.error.empty());
        }
    }
}

TEST_F(Liczby, LogInsertRepetitions) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        sql("DELETE FROM baza.trening_rzeczywisty");
        Reply r = post("/wypisz/", {{"Akcja", "zatwierdz"}, {"Nazwa", "Przysiad"}, {"Powtorzenia", c.text},
                                    {"Ciezar", "80"}, {"Serie", "3"}});
        if (c.ponadPowtorzenia) {
            EXPECT_FALSE(r.abandoned) << r.error;
            EXPECT_NE(r.body.find("Nic nie zapisano — " + kPozaZakresemPlanu), std::string::npos);
            // The log page refuses the range before its first console line, unlike the planner,
            // which has printed the form by then.
            EXPECT_EQ(r.lines, Lines{});
            EXPECT_EQ(log(ala), Rows{});
            continue;
        }
        EXPECT_EQ(r.abandoned, c.stored == nullptr) << r.error;
        EXPECT_EQ(r.lines, Lines{"klik zat"});  // no plan rows: no progression lines
        if (c.stored) {
            EXPECT_EQ(log(ala), (Rows{{"1", c.stored, "80", "3", "2019-05-01"}}));
        } else {
            EXPECT_EQ(log(ala), Rows{});
        }
    }
}

TEST_F(Liczby, SettingsUpdate) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        // Zeros in all four numbers make a refused update visible, since the values sent for the
        // other three are 5, 1 and 7.
        ustawienia(ala, 0, 0, 0, 0);
        Reply r = post("/planer/", {{"co_ile_ciezar", c.text}, {"ciezar_dodaj", "5"}, {"powtorzenie_dodaj", "1"},
                                    {"co_ile_powtorzenie", "7"}, {"rodzaj_treningu", "FBW"}});
        if (c.ponadProgresje) {
            EXPECT_FALSE(r.abandoned) << r.error;
            EXPECT_NE(r.body.find(kPozaZakresemProgresji), std::string::npos);
            // The plan part still runs after the refusal and prints more lines, so the test counts
            // "pred" instead of looking at the last line.
            EXPECT_EQ(std::count(r.lines.begin(), r.lines.end(), "pred"), 0);
            EXPECT_EQ(zmiany(ala), (Rows{{"0", "0", "0", "0", "FBW"}}));
            continue;
        }
        // The settings update runs whenever any of the four is non-empty.
        EXPECT_EQ(r.abandoned, c.stored == nullptr) << r.error;
        // The update is all or nothing. "10.5" gives 5, 1, 11, 7, while "abc" leaves 0, 0, 0, 0,
        // although the other three numbers were valid.
        EXPECT_EQ(zmiany(ala), (Rows{{c.stored ? "5" : "0", c.stored ? "1" : "0", c.stored ? c.stored : "0",
                                      c.stored ? "7" : "0", "FBW"}}));
    }
}

}  // namespace
}  // namespace sztanga::test
