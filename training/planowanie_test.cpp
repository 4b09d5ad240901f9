// The planner "/planer/": settings, new plan rows, the list of names.
#include <algorithm>
#include <sstream>

#include "training/trening_fixture.h"

namespace sztanga::test {
namespace {

// What the planner prints for the duplicate count's result: COUNT(*) gives one column, and the
// result is still open while its row is read.
const std::string kOpisWyniku = "{1 true}";

// Catalogue and users for the planner tests. User 1 owns the shared exercises, ala and ola one or
// more of their own, so each list and duplicate count can be checked against rows that belong to
// someone else.
class Planer : public Trening {
protected:
    void SetUp() override {
        Trening::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be tested here
        // before t is used.
        if (IsSkipped()) return;
        ola = t->createUser("ola");
        // The order of these calls matters: the expected plans below name exercises by literal id,
        // Przysiad 1, the two Wiosłowanie rows 5 and 6, a_c 7. A new exercise belongs at the end.
        przysiad = t->addExercise("Przysiad", 1, "nogi");
        brzuszki = t->addExercise("Brzuszki", 1, "brzuch");
        moje = t->addExercise("Moje", ala, "brzuch");
        obce = t->addExercise("Obce", ola, "brzuch");
        wioslo1 = t->addExercise("Wiosłowanie", 1, "plecy");
        wioslo2 = t->addExercise("Wiosłowanie", ala, "plecy");
        // This name and the next differ only where the first has an underscore. If names were
        // matched as LIKE patterns, planning "a_c" would pick up "abc" too.
        t->addExercise("a_c", 1, "nogi");
        t->addExercise("abc", 1, "nogi");
    }

    // Both sides of a list comparison go through this, because the planner's name queries have no
    // ORDER BY.
    static std::vector<std::string> posortowane(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    // What ala is offered in the full list: shared rows and her own. Wiosłowanie stands twice,
    // once for each catalogue row, and ola's Obce is left out.
    const std::vector<std::string> wszystkieAli =
        posortowane({"Przysiad", "Brzuszki", "Moje", "Wiosłowanie", "Wiosłowanie", "a_c", "abc"});

    std::int64_t ola = 0, przysiad = 0, brzuszki = 0, moje = 0, obce = 0, wioslo1 = 0, wioslo2 = 0;
};

// The console lines of a POST up to the weight test.
Lines poczatek(const http::Pairs& form, bool ustawienia) {
    // Gives the first value of a field, or empty text when the form lacks it; an absent field
    // still prints an empty line, so the number of lines stays fixed.
    auto v = [&](const char* k) {
        for (const auto& [n, x] : form)
            if (n == k) return x;
        return std::string();
    };
    // The order is that of the planner's output, not of the form: five settings lines, two more
    // when the update ran, then the four plan fields. That makes 11 lines with an update and 9
    // without.
    Lines l{v("co_ile_ciezar"), v("ciezar_dodaj"), v("powtorzenie_dodaj"), v("co_ile_powtorzenie"), v("rodzaj_treningu")};
    if (ustawienia) l.insert(l.end(), {"pred", "poo"});
    l.insert(l.end(), {v("Nazwa"), v("Serie"), v("Ciezar"), v("Powtorzenia")});
    return l;
}
Lines plus(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The form is complete, so a request that got past the access check would change both the settings
// and the plan. The empty console and the unchanged rows after the loop show that neither half of
// the POST ran.
TEST_F(Planer, UnknownVisitorGetsOnlyTheAccessDeniedPage) {
    const http::Pairs form{{"co_ile_ciezar", "3"}, {"ciezar_dodaj", "5"}, {"powtorzenie_dodaj", "1"},
                           {"co_ile_powtorzenie", "7"}, {"rodzaj_treningu", "ASB"}, {"Nazwa", "Przysiad"},
                           {"Powtorzenia", "10"}, {"Ciezar", "60"}, {"Serie", "3"}};
    for (const std::string& c : std::vector<std::string>{"", "logowanie=brak", "logowanie=5", "logowanie=",
                                "logowanie=" + std::string(64, 'a')}) {
        for (const char* method : {"GET", "POST"}) {
            SCOPED_TRACE(std::string(method) + " with cookie '" + c + "'");
            Reply r = t->call(method, "/planer/", form, c);
            EXPECT_FALSE(r.abandoned) << r.error;
            EXPECT_EQ(strony(r.body), (std::vector<std::string>{"brakdostepu"}));
            EXPECT_EQ(r.lines, Lines{});
        }
    }
    EXPECT_EQ(zmiany(ala), (Rows{{"0", "0", "0", "0", "FBW"}}));
    EXPECT_EQ(plan(ala), Rows{});
}

// The method is compared exactly with "POST", so even lowercase "post" only reads. The longer path
// reaches the same page.
TEST_F(Planer, OtherMethodsOnlyShowThePage) {
    const http::Pairs form{{"co_ile_ciezar", "3"}, {"ciezar_dodaj", "5"}, {"powtorzenie_dodaj", "1"},
                           {"co_ile_powtorzenie", "7"}, {"Nazwa", "Przysiad"}, {"Ciezar", "60"}};
    for (const char* method : {"GET", "post", "PUT"}) {
        SCOPED_TRACE(method);
        Reply r = t->call(method, "/planer/cokolwiek", form, cookie);
        EXPECT_EQ(strony(r.body), (std::vector<std::string>{"planer"}));
        EXPECT_EQ(r.lines, Lines{});
        EXPECT_EQ(posortowane(oferowane(r.body)), wszystkieAli);
    }
    EXPECT_EQ(zmiany(ala), (Rows{{"0", "0", "0", "0", "FBW"}}));
    EXPECT_EQ(plan(ala), Rows{});
}

// One form and everything it must lead to. The settings rows list the weight step first, then the
// repetition step, the two intervals and the type, which differs from the order on the console.
struct PostCase {
    const char* nazwa;
    http::Pairs form;
    Lines lines;                      // expected console lines
    std::vector<std::string> pages;   // expected pages in order (empty when abandoned)
    bool abandoned = false;
    Rows zmiany;                      // ala's settings afterwards
    Rows plan;                        // ala's plan afterwards (ids of the fixture: 1 Przysiad, 5 and 6 Wiosłowanie, 7 a_c)
};

// Googletest finds this by the argument's type, so it has to stay in the namespace of PostCase;
// without it a failure would not show the case's name.
void PrintTo(const PostCase& c, std::ostream* os) { *os << c.nazwa; }

// Ala's settings as the fixture leaves them. A case that expects these rows says that its form
// stored no settings.
const Rows kDomyslne{{"0", "0", "0", "0", "FBW"}};

// Every POST runs the settings half and then the plan half, unless the first is abandoned. Each
// case therefore states the outcome of both, even when its form fills in only one.
std::vector<PostCase> postCases() {
    std::vector<PostCase> c;
    const http::Pairs settings{{"co_ile_ciezar", "3"}, {"ciezar_dodaj", "5"}, {"powtorzenie_dodaj", "1"},
                               {"co_ile_powtorzenie", "7"}, {"rodzaj_treningu", "ASB"}};
    // The interval 3 is sent first but stored third: the row reads 5, 1, 3, 7. With no weight in
    // the form, the plan half ends in the "not a number" message, though the settings are already
    // saved.
    c.push_back({"settings alone", settings, plus(poczatek(settings, true), {"to ssss już dodałeś"}),
                 {"komunikat3", "planer"}, false, {{"5", "1", "3", "7", "ASB"}}, {}});
    // "0" is not empty text, so it counts as a given number and the update runs. -3 lies within
    // -1000..1000, and the type is free text that no check looks at.
    const http::Pairs negative{{"co_ile_ciezar", "-3"}, {"ciezar_dodaj", "0"}, {"powtorzenie_dodaj", "0"},
                               {"co_ile_powtorzenie", "0"}, {"rodzaj_treningu", "Mój trening"}};
    c.push_back({"settings with negative and zero numbers", negative,
                 plus(poczatek(negative, true), {"to ssss już dodałeś"}), {"komunikat3", "planer"}, false,
                 {{"0", "0", "-3", "0", "Mój trening"}}, {}});
    // The update depends on at least one of the four numbers being given. The type is not among
    // them, so "pred" and "poo" are both missing.
    const http::Pairs typeOnly{{"rodzaj_treningu", "ASB"}};
    c.push_back({"type alone is not stored", typeOnly, plus(poczatek(typeOnly, false), {"to ssss już dodałeś"}),
                 {"komunikat3", "planer"}, false, kDomyslne, {}});
    // One number of the four given: the update writes the other three as
    // empty text, which the database refuses; "pred" without "poo".
    for (const char* pole : {"co_ile_ciezar", "ciezar_dodaj", "powtorzenie_dodaj", "co_ile_powtorzenie"}) {
        const http::Pairs oneNumber{{pole, "3"}, {"rodzaj_treningu", "ASB"}};
        Lines doPred = poczatek(oneNumber, true);
        // Keeps the five settings values and "pred". The refused statement throws before "poo",
        // and the exception also skips the plan half, so its four fields are never printed.
        doPred.resize(6);
        c.push_back({"one number: the others are empty text and refused", oneNumber, doPred, {}, true, kDomyslne, {}});
    }
    // A number outside -1000..1000 is refused with a message before any update.
    for (const char* pole : {"co_ile_ciezar", "ciezar_dodaj", "powtorzenie_dodaj", "co_ile_powtorzenie"}) {
        // Built anew in each round, so that exactly one field is out of range and each of the four
        // range checks is tried alone.
        http::Pairs big{{"co_ile_ciezar", "3"}, {"ciezar_dodaj", "5"}, {"powtorzenie_dodaj", "1"},
                        {"co_ile_powtorzenie", "7"}, {"rodzaj_treningu", "ASB"}};
        for (auto& [k, v] : big)
            if (k == pole) v = "2000000000";
        // A refusal writes its message but does not stop the request: the plan half still runs and
        // complains of the missing weight, and the page follows. That gives three pages in this
        // order.
        c.push_back({"a progression number out of range is refused", big,
                     plus(poczatek(big, false), {"to ssss już dodałeś"}), {"odmowa", "komunikat3", "planer"}, false,
                     kDomyslne, {}});
    }
    const http::Pairs add{{"Nazwa", "Przysiad"}, {"Powtorzenia", "10"}, {"Ciezar", "60"}, {"Serie", "3"}};
    // The name appears twice on the console, once among the fields and once after the checks of
    // weight and ranges have passed. Then come the duplicate count 0, its result's description,
    // and one "jjjjj" for the one row inserted.
    c.push_back({"add", add, plus(poczatek(add, false), {"Przysiad", "0", kOpisWyniku, "jeszcze nie", "jjjjj"}),
                 {"planer"}, false, kDomyslne, {{"1", "10", "60", "3", "0"}}});
    http::Pairs both = settings;
    both.insert(both.end(), add.begin(), add.end());
    // Both halves succeed in one request, so neither leaves a message and the planner is the only
    // page.
    c.push_back({"settings and add together", both,
                 plus(poczatek(both, true), {"Przysiad", "0", kOpisWyniku, "jeszcze nie", "jjjjj"}), {"planer"}, false,
                 {{"5", "1", "3", "7", "ASB"}}, {{"1", "10", "60", "3", "0"}}});
    // A weight with a dot or a comma is stored as typed; the console shows what was sent.
    for (auto [typed, stored] : std::vector<std::pair<const char*, const char*>>{
             {"12.5", "12.5"}, {"12,5", "12.5"}, {"62,25", "62.25"}, {"0,05", "0.05"}, {"2000,00", "2000"}}) {
        // "12,5" stays as sent on the console but reaches the table as 12.5. "2000,00" is exactly
        // the upper bound, which is allowed, and comes back without its zeros.
        const http::Pairs f{{"Nazwa", "Przysiad"}, {"Powtorzenia", "10"}, {"Ciezar", typed}, {"Serie", "3"}};
        c.push_back({"a decimal weight is stored as typed", f,
                     plus(poczatek(f, false), {"Przysiad", "0", kOpisWyniku, "jeszcze nie", "jjjjj"}), {"planer"},
                     false, kDomyslne, {{"1", "10", stored, "3", "0"}}});
    }
    // These are neither a weight nor a number to IsNumeric, so they get the old message page.
    // Spaces are not trimmed, and 1e400 counts as no number, unlike 1e3 in the next group.
    for (const char* bad : {" 12", "12 ", "", "abc", "0x10", "1e400", "12,5,0"}) {
        const http::Pairs f{{"Nazwa", "Przysiad"}, {"Powtorzenia", "10"}, {"Ciezar", bad}, {"Serie", "3"}};
        c.push_back({"weight not a number", f, plus(poczatek(f, false), {"to ssss już dodałeś"}),
                     {"komunikat3", "planer"}, false, kDomyslne, {}});
    }
    // A number that is no weight to store is refused with a message, nothing added.
    for (const char* bad : {"1e3", "NaN", "Infinity", "12.555", "2000.01", "-0.5"}) {
        const http::Pairs f{{"Nazwa", "Przysiad"}, {"Powtorzenia", "10"}, {"Ciezar", bad}, {"Serie", "3"}};
        // IsNumeric accepts these but the weight reader does not: 12.555 has three decimal places,
        // 2000.01 is over the top and -0.5 below zero. This branch prints nothing, so the console
        // ends with the four fields.
        c.push_back({"a number that is no weight is refused", f, poczatek(f, false), {"odmowa", "planer"}, false,
                     kDomyslne, {}});
    }
    // The weight step as typed, with a comma or a dot; one that is no such
    // decimal is refused before the update ("pred" is not printed).
    for (auto [typed, stored] : std::vector<std::pair<const char*, const char*>>{
             {"2,5", "2.5"}, {"2.5", "2.5"}, {"-1,25", "-1.25"}, {"1000", "1000"}, {"1e1", nullptr}, {"2,555", nullptr},
             {"abc", nullptr}, {"1000,5", nullptr}}) {
        const http::Pairs f{{"co_ile_ciezar", "3"}, {"ciezar_dodaj", typed}, {"powtorzenie_dodaj", "1"},
                            {"co_ile_powtorzenie", "7"}, {"rodzaj_treningu", "FBW"}};
        // A null stored value marks a step that must be refused. 1e1 is among them although it
        // equals ten, since only plain decimals with at most two places are taken.
        if (stored) {
            c.push_back({"a decimal weight step is stored as typed", f,
                         plus(poczatek(f, true), {"to ssss już dodałeś"}), {"komunikat3", "planer"}, false,
                         {{stored, "1", "3", "7", "FBW"}}, {}});
        } else {
            // The settings half has two refusal texts, one for the range and one for the form of
            // the step. Both show as the page "odmowa", so this case does not tell which was
            // given.
            c.push_back({"a weight step that is no decimal is refused", f,
                         plus(poczatek(f, false), {"to ssss już dodałeś"}), {"odmowa", "komunikat3", "planer"}, false,
                         kDomyslne, {}});
        }
    }
    // The range check lets text that is no number through, so the database has the last word.
    // "jjjjj" is printed before the insert and so appears even though no row is kept.
    const http::Pairs letters{{"Nazwa", "Przysiad"}, {"Powtorzenia", "abc"}, {"Ciezar", "60"}, {"Serie", "3"}};
    c.push_back({"repetitions reach the insert untested and are refused", letters,
                 plus(poczatek(letters, false), {"Przysiad", "0", kOpisWyniku, "jeszcze nie", "jjjjj"}), {}, true,
                 kDomyslne, {}});
    const http::Pairs noSets{{"Nazwa", "Przysiad"}, {"Powtorzenia", "10"}, {"Ciezar", "60"}};
    c.push_back({"sets absent: empty text refused", noSets,
                 plus(poczatek(noSets, false), {"Przysiad", "0", kOpisWyniku, "jeszcze nie", "jjjjj"}), {}, true,
                 kDomyslne, {}});
    // The duplicate count is taken once for the name, then each catalogue row found gets its own
    // insert and its own "jjjjj". Ids 5 and 6 are the shared row and ala's own.
    const http::Pairs twice{{"Nazwa", "Wiosłowanie"}, {"Powtorzenia", "8"}, {"Ciezar", "40"}, {"Serie", "4"}};
    c.push_back({"a name of two catalogue rows adds both", twice,
                 plus(poczatek(twice, false), {"Wiosłowanie", "0", kOpisWyniku, "jeszcze nie", "jjjjj", "jjjjj"}),
                 {"planer"}, false, kDomyslne, {{"5", "8", "40", "4", "0"}, {"6", "8", "40", "4", "0"}}});
    // As LIKE patterns, "%" would match every name and "a__" both a_c and abc. With plain equality
    // there is nothing to insert, and the user sees the page without any message.
    for (const char* none : {"Nieznane", "%", "a%", "Przysiad%", "_", "a__"}) {
        const http::Pairs f{{"Nazwa", none}, {"Powtorzenia", "10"}, {"Ciezar", "60"}, {"Serie", "3"}};
        c.push_back({"a name that matches no row, wildcards included", f,
                     plus(poczatek(f, false), {none, "0", kOpisWyniku, "jeszcze nie"}), {"planer"}, false, kDomyslne,
                     {}});
    }
    const http::Pairs underscore{{"Nazwa", "a_c"}, {"Powtorzenia", "10"}, {"Ciezar", "60"}, {"Serie", "3"}};
    // Just one "jjjjj" and the single id 7: abc, which the same pattern would match, stays out of
    // the plan.
    c.push_back({"an underscore matches itself only", underscore,
                 plus(poczatek(underscore, false), {"a_c", "0", kOpisWyniku, "jeszcze nie", "jjjjj"}), {"planer"}, false,
                 kDomyslne, {{"7", "10", "60", "3", "0"}}});
    return c;
}

// A class of its own, because googletest does not allow TEST_F and TEST_P on the same fixture
// class.
class PlanerFormularze : public Planer, public ::testing::WithParamInterface<PostCase> {};

TEST_P(PlanerFormularze, Post) {
    const PostCase& c = GetParam();
    Reply r = post("/planer/", c.form);
    // The console is compared for abandoned requests too, since it shows how far the request came
    // before the exception.
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_EQ(r.abandoned, c.abandoned) << r.error;
    if (!c.abandoned) EXPECT_EQ(strony(r.body), c.pages);
    EXPECT_EQ(zmiany(ala), c.zmiany);
    EXPECT_EQ(plan(ala), c.plan);
    // No form here may touch another user's plan.
    EXPECT_EQ(plan(ola), Rows{});
}

// Several cases share a name because loops create them, so googletest's index, not the name,
// identifies a single case.
INSTANTIATE_TEST_SUITE_P(Cases, PlanerFormularze, ::testing::ValuesIn(postCases()));

// The duplicate check goes by name and user before any insert. A second request with other numbers
// is turned away and leaves the first row as it was: 10 repetitions at 60, not 12 at 70.
TEST_F(Planer, AnExerciseAlreadyPlannedIsNotAddedAgain) {
    doPlanu(przysiad, ola, 5, 100, 5);  // another user's plan does not count
    const http::Pairs add{{"Nazwa", "Przysiad"}, {"Powtorzenia", "10"}, {"Ciezar", "60"}, {"Serie", "3"}};
    Reply first = post("/planer/", add);
    EXPECT_EQ(strony(first.body), (std::vector<std::string>{"planer"}));

    const http::Pairs again{{"Nazwa", "Przysiad"}, {"Powtorzenia", "12"}, {"Ciezar", "70"}, {"Serie", "4"}};
    Reply r = post("/planer/", again);
    EXPECT_EQ(r.lines, plus(poczatek(again, false), {"Przysiad", "1", kOpisWyniku, "to ćwiczenie już dodałeś"}));
    EXPECT_EQ(strony(r.body), (std::vector<std::string>{"komunikat", "planer"}));
    EXPECT_EQ(plan(ala), (Rows{{"1", "10", "60", "3", "0"}}));

    // One of two rows of a name planned: the count covers the name.
    doPlanu(wioslo2, ala, 8, 40, 4);
    // Only ala's own Wiosłowanie is planned, yet the count of 1 also blocks the shared row of that
    // name. Her plan stays at two rows, Przysiad and this one.
    const http::Pairs w{{"Nazwa", "Wiosłowanie"}, {"Powtorzenia", "8"}, {"Ciezar", "40"}, {"Serie", "4"}};
    r = post("/planer/", w);
    EXPECT_EQ(r.lines, plus(poczatek(w, false), {"Wiosłowanie", "1", kOpisWyniku, "to ćwiczenie już dodałeś"}));
    EXPECT_EQ(plan(ala).size(), 2u);
}

// Only the exact text "ASB" narrows the list to exercises of the kind "brzuch". Lowercase "asb",
// an unknown type and empty text all lead to the full list.
TEST_F(Planer, TheStoredTypeChoosesTheList) {
    struct Case {
        const char* rodzaj;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases{
        {"ASB", {"Brzuszki", "Moje"}},  // kind "brzuch" of ala or the shared catalogue, not ola's
        {"asb", wszystkieAli},
        {"FWB", wszystkieAli},
        {"FBW", wszystkieAli},
        {"", wszystkieAli},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("type '") + c.rodzaj + "'");
        // The type is set directly, without a POST, so the GET alone is under test.
        ustawienia(ala, 0, 0, 0, 0, c.rodzaj);
        Reply r = get("/planer/");
        EXPECT_EQ(strony(r.body), (std::vector<std::string>{"planer"}));
        EXPECT_EQ(posortowane(oferowane(r.body)), c.names);
    }
}

// One name is written in three places that need different escaping: the link's query, the link's
// text and an option's value.
TEST_F(Planer, ThePageLinksEveryNameToItsDescription) {
    t->addExercise("Wyciskanie & <hantle>", 1, "klatka");
    Reply r = get("/planer/");
    EXPECT_NE(r.body.find(R"(<a href="/cwiczenie/?Nazwa=Przysiad">Przysiad</a>)"), std::string::npos);
    // In the query "&" has to become %26, or it would end the Nazwa parameter after "Wyciskanie ".
    // In the text the same character becomes &amp;. The hex digits are compared in lowercase, as
    // in %3c.
    EXPECT_NE(r.body.find(R"(<a href="/cwiczenie/?Nazwa=Wyciskanie%20%26%20%3chantle%3e">Wyciskanie &amp; &lt;hantle&gt;</a>)"),
              std::string::npos)
        << r.body;
    EXPECT_NE(r.body.find(R"(<option value="Wyciskanie &amp; &lt;hantle&gt;">)"), std::string::npos);
}

// A user whose settings row was removed (in the log) still gets the planner
// page, with the full list, and the next save creates the row.
TEST_F(Planer, ALostSettingsRowIsCreatedByTheNextSave) {
    sql("DELETE FROM baza.zmiany WHERE id_uzytkownik=?", {db::integer(ala)});
    // With no row to read a type from, the page is built once with an empty type, which is what
    // selects the full list.
    Reply none = get("/planer/");
    EXPECT_EQ(strony(none.body), (std::vector<std::string>{"planer"}));
    EXPECT_EQ(posortowane(oferowane(none.body)), wszystkieAli);
    EXPECT_EQ(none.lines, Lines{});

    const http::Pairs add{{"co_ile_ciezar", "3"}, {"ciezar_dodaj", "5"}, {"powtorzenie_dodaj", "1"},
                          {"co_ile_powtorzenie", "7"}, {"rodzaj_treningu", "ASB"},
                          {"Nazwa", "Przysiad"}, {"Powtorzenia", "10"}, {"Ciezar", "60"}, {"Serie", "3"}};
    // The update matches no row and the insert follows, but both run between one "pred" and one
    // "poo". The console therefore looks the same as for a user who had a row.
    Reply r = post("/planer/", add);
    EXPECT_EQ(r.lines, plus(poczatek(add, true), {"Przysiad", "0", kOpisWyniku, "jeszcze nie", "jjjjj"}));
    EXPECT_EQ(strony(r.body), (std::vector<std::string>{"planer"}));
    EXPECT_EQ(posortowane(oferowane(r.body)), (std::vector<std::string>{"Brzuszki", "Moje"}));  // ASB, just stored
    EXPECT_EQ(zmiany(ala), (Rows{{"5", "1", "3", "7", "ASB"}}));
    EXPECT_EQ(plan(ala), (Rows{{"1", "10", "60", "3", "0"}}));

    // The same values again change no row: still one row, nothing abandoned.
    const http::Pairs same{{"co_ile_ciezar", "3"}, {"ciezar_dodaj", "5"}, {"powtorzenie_dodaj", "1"},
                           {"co_ile_powtorzenie", "7"}, {"rodzaj_treningu", "ASB"}};
    // Only the outcome is visible here: a needless insert would meet the duplicate key and be
    // followed by a second update, with the same row at the end. The next test counts the
    // statements instead.
    r = post("/planer/", same);
    EXPECT_FALSE(r.abandoned) << r.error;
    EXPECT_EQ(zmiany(ala), (Rows{{"5", "1", "3", "7", "ASB"}}));
    // A settings save with an empty number still goes to the database as text
    // and is refused there, creating nothing.
    sql("DELETE FROM baza.zmiany WHERE id_uzytkownik=?", {db::integer(ala)});
    r = post("/planer/", {{"co_ile_ciezar", "3"}});
    // An abandoned request must leave no half-filled settings row behind.
    EXPECT_TRUE(r.abandoned);
    EXPECT_EQ(zmiany(ala), Rows{});
    // One row per user: the schema refuses a second (ola has hers).
    EXPECT_THROW(sql("INSERT INTO baza.zmiany (id_uzytkownik, ciezar_dodaj, powtorzenie_dodaj, co_ile_ciezar, "
                     "co_ile_powtorzenie, rodzaj_treningu) VALUES (?, 0, 0, 0, 0, 'FBW')",
                     {db::integer(ola)}),
                 base::Abandoned);
}

// A settings save runs the one update; only a user without a settings row
// (removed in the log) gets the insert that creates it.  Saving the stored
// values again changes no row but matches one: still the update alone.
TEST_F(Planer, ASettingsSaveRunsTheOneUpdate) {
    // No plan fields are sent, so the plan half stops at the missing weight and adds no statement
    // to those recorded.
    const http::Pairs zapis{{"co_ile_ciezar", "3"}, {"ciezar_dodaj", "5"}, {"powtorzenie_dodaj", "1"},
                            {"co_ile_powtorzenie", "7"}, {"rodzaj_treningu", "FBW"}};
    // Every statement but the reads, as its verb and table: "UPDATE baza.zmiany".
    std::vector<std::string> zmieniajace;
    // The hook holds a reference to the local list above, so it has to be removed before this test
    // ends.
    t->connector.statementSeen = [&](std::string_view q) {
        std::istringstream slowa{std::string(q)};
        std::string czasownik, tabela;
        slowa >> czasownik >> tabela;
        // For "INSERT INTO baza.zmiany" the second word is INTO, so the table is the third; the
        // entry becomes "INSERT baza.zmiany".
        if (tabela == "INTO") slowa >> tabela;
        // Both spellings are needed, because the planner's own queries start with SELECT in some
        // places and select in others.
        if (czasownik != "SELECT" && czasownik != "select") zmieniajace.push_back(czasownik + " " + tabela);
    };
    struct Krok {
        const char* co;
        bool bezWiersza;
        std::vector<std::string> zapytania;
    } kroki[] = {
        {"new values", false, {"UPDATE baza.zmiany"}},
        {"the same values again", false, {"UPDATE baza.zmiany"}},
        {"no settings row", true, {"UPDATE baza.zmiany", "INSERT baza.zmiany"}},
        {"the created row's values again", false, {"UPDATE baza.zmiany"}},
    };
    // The order counts: each step starts from the row the one before left. The second repeats the
    // first's values, and the fourth those of the row that the third had created.
    for (const Krok& k : kroki) {
        if (k.bezWiersza) sql("DELETE FROM baza.zmiany WHERE id_uzytkownik=?", {db::integer(ala)});
        // Emptied after the DELETE, so that only the POST's own statements are compared.
        zmieniajace.clear();
        Reply r = post("/planer/", zapis);
        EXPECT_FALSE(r.abandoned) << k.co << ": " << r.error;
        EXPECT_EQ(zmieniajace, k.zapytania) << k.co;
        EXPECT_EQ(zmiany(ala), (Rows{{"5", "1", "3", "7", "FBW"}})) << k.co;
    }
    t->connector.statementSeen = nullptr;
}

}  // namespace
}  // namespace sztanga::test
