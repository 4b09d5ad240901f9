// "/cel/": a plan row's target changed in place.
#include "training/historia_fixture.h"

namespace sztanga::test {
namespace {

// Sends target changes to "/cel/" and compares the message, the pages and the stored rows with
// what a case expects. One table of cases feeds a parameterised test, whose fixture first prepares
// ala's plan; separate tests cover the filled form and the refusal of an empty cookie. Plans are
// compared as whole rows, ola's included, so a write to a wrong column or to another user's row
// fails.
http::Pairs cel(const std::string& nazwa, const std::string& powt, const std::string& ciezar, const std::string& serie) {
    return {{"Nazwa", nazwa}, {"Powtorzenia", powt}, {"Ciezar", ciezar}, {"Serie", serie}};
}

// The columns are exercise id, repetitions, weight, sets and ostatni_wzrost. The 2 in the first
// row and the whole second row come from Cele::SetUp, so tests on plain Historie see a different
// plan.
const Rows kPlanAli{{"1", "8", "80", "3", "2"}, {"3", "1", "1", "1", "0"}};
const Rows kPlanOli{{"1", "5", "100", "5", "0"}};

struct PrzypadekCelu {
    const char* nazwa;
    http::Pairs form;
    // Starts with "sukces" or "blad", then the text of the message; empty where the form is shown
    // instead.
    std::string komunikat;
    // Left out by the refused cases: the default says that the plan stays as SetUp made it.
    Rows plan = kPlanAli;
    const char* method = "POST";
};
// GoogleTest finds this by the argument's namespace and prints the case's name on a failure, as
// the generated test names carry only an index.
void PrintTo(const PrzypadekCelu& c, std::ostream* os) { *os << c.nazwa; }

std::vector<PrzypadekCelu> przypadkiCelu() {
    const std::string nic = " — cel się nie zmienił.";
    // Each refused value stands alone among good ones, because zmien reports just the first bad
    // field: repetitions, then weight, then sets. "Tajne Oli" has a plan row of ala's, yet is
    // refused because the catalogue row belongs to ola.
    return {
        {"change all three", cel("Przysiad", "6", "92.5", "4"),
         "sukces Nowy cel: Przysiad — 6 × 92,5 kg × 4. Historia ćwiczenia została bez zmian.", {{"1", "6", "92.5", "4", "2"}, kPlanAli[1]}},
        {"a weight with a comma and two places", cel("Przysiad", "6", "92,25", "4"),
         "sukces Nowy cel: Przysiad — 6 × 92,25 kg × 4. Historia ćwiczenia została bez zmian.", {{"1", "6", "92.25", "4", "2"}, kPlanAli[1]}},
        {"the name as the database compares it", cel("przysiad", "6", "92", "4"),
         "sukces Nowy cel: przysiad — 6 × 92 kg × 4. Historia ćwiczenia została bez zmian.", {{"1", "6", "92", "4", "2"}, kPlanAli[1]}},
        {"not in the plan", cel("Wiosło Ali", "6", "92", "4"),
         "blad Ćwiczenia „Wiosło Ali” nie ma w Twoim planie — nic nie zmieniono."},
        {"another user's own exercise", cel("Tajne Oli", "6", "92", "4"),
         "blad Ćwiczenia „Tajne Oli” nie ma w Twoim planie — nic nie zmieniono."},
        {"repetitions empty", cel("Przysiad", "", "92", "4"), "blad Powtórzenia muszą być liczbą całkowitą od 0 do 1000" + nic},
        {"repetitions too many", cel("Przysiad", "1001", "92", "4"),
         "blad Powtórzenia muszą być liczbą całkowitą od 0 do 1000" + nic},
        {"weight with letters", cel("Przysiad", "6", "92kg", "4"), "blad Ciężar musi być liczbą od 0 do 2000 kg z najwyżej dwoma miejscami po przecinku" + nic},
        {"weight negative", cel("Przysiad", "6", "-5", "4"), "blad Ciężar musi być liczbą od 0 do 2000 kg z najwyżej dwoma miejscami po przecinku" + nic},
        {"weight infinite", cel("Przysiad", "6", "inf", "4"), "blad Ciężar musi być liczbą od 0 do 2000 kg z najwyżej dwoma miejscami po przecinku" + nic},
        {"sets a fraction", cel("Przysiad", "6", "92", "3,5"), "blad Serie muszą być liczbą całkowitą od 0 do 1000" + nic},
        {"GET shows the form and changes nothing", cel("Przysiad", "6", "92", "4"), "", kPlanAli, "GET"},
        {"HEAD changes nothing", cel("Przysiad", "6", "92", "4"), "", kPlanAli, "HEAD"},
        {"a lower-case post changes nothing", cel("Przysiad", "6", "92", "4"), "", kPlanAli, "post"},
    };
}

class Cele : public Historie, public ::testing::WithParamInterface<PrzypadekCelu> {
protected:
    void SetUp() override {
        Historie::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // statements below would still run.
        if (IsSkipped()) return;
        // The count at which the row last rose must survive the change.
        sql("UPDATE baza.trening_cel SET ostatni_wzrost=2 WHERE id_uzytkownik=?", {db::integer(ala)});
        // A plan row of ala on ola's own exercise (stored before names were kept apart).
        sql("INSERT INTO baza.trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie) VALUES (?, ?, 1, 1, 1)",
            {db::integer(wlasneOli), db::integer(ala)});
    }
};

TEST_P(Cele, Post) {
    const PrzypadekCelu& c = GetParam();
    // Taken before the request, to prove afterwards that the workout history did not move.
    const Rows logAli = log(ala);
    Reply r = t->call(c.method, "/cel/", c.form, cookie);
    EXPECT_FALSE(r.abandoned) << r.error;
    EXPECT_EQ(komunikatStrony(r.body), c.komunikat);
    if (std::string(c.method) == "POST") {
        // The log page follows the message, with the plan as it is now.
        EXPECT_EQ(strony(r.body).back(), "dziennik");
        // Holds for accepted and refused changes alike: the page neither gains nor loses a plan
        // row.
        EXPECT_EQ(wierszePlanu(r.body).size(), 2u);
    } else {
        EXPECT_EQ(strony(r.body), std::vector<std::string>{"inna"});
        // The heading can be fixed because the cases with other methods all name Przysiad.
        EXPECT_NE(r.body.find("<h1>Zmiana celu: Przysiad</h1>"), std::string::npos);
    }
    EXPECT_EQ(plan(ala), c.plan);
    // ola plans the same exercise 1, so an UPDATE without its user condition would show here.
    EXPECT_EQ(plan(ola), kPlanOli);
    EXPECT_EQ(log(ala), logAli);
    EXPECT_EQ(r.lines, Lines{});  // no progression runs here
}

INSTANTIATE_TEST_SUITE_P(Przypadki, Cele, ::testing::ValuesIn(przypadkiCelu()));

TEST_F(Historie, TheTargetFormShowsTheCurrentTargetOfTheUsersOwnRowOnly) {
    Reply r = get("/cel/", {{"Nazwa", "Przysiad"}});
    EXPECT_NE(r.body.find("Teraz: 8 × 80 kg × 3."), std::string::npos);
    EXPECT_NE(r.body.find(R"(id="cel-ciezar" name="Ciezar" value="80")"), std::string::npos);
    // Another user's exercise, an own one outside the plan and an empty name end alike: no row is
    // found, so no input is offered.
    for (const char* nazwa : {"Tajne Oli", "Wiosło Ali", ""}) {
        SCOPED_TRACE(nazwa);
        Reply inny = get("/cel/", {{"Nazwa", nazwa}});
        EXPECT_NE(inny.body.find("Tego ćwiczenia nie ma w Twoim planie."), std::string::npos);
        EXPECT_EQ(inny.body.find("name=\"Ciezar\""), std::string::npos);
    }
    // ola's target of the same exercise is hers.
    Reply ola_ = t->call("GET", "/cel/", {{"Nazwa", "Przysiad"}}, t->sessionFor(ola));
    EXPECT_NE(ola_.body.find("Teraz: 5 × 100 kg × 5."), std::string::npos);
}

TEST_F(Historie, TargetRouteIsGated) {
    for (const char* method : {"GET", "POST"}) {
        // The values differ from the stored 8, 80 and 3, so a write that slipped past the gate
        // would be seen below.
        Reply r = t->call(method, "/cel/", cel("Przysiad", "1", "1", "1"), "");
        EXPECT_EQ(strony(r.body), (std::vector<std::string>{"brakdostepu"}));
    }
    EXPECT_EQ(plan(ala), (Rows{{"1", "8", "80", "3", "0"}}));
}

}  // namespace
}  // namespace sztanga::test
