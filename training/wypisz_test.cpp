// The workout log "/wypisz/": recording, removing, deleting the settings, the page.
#include "training/trening_fixture.h"

namespace sztanga::test {
namespace {

// The four progression lines of one plan row.
Lines prog(int count, const std::string& coIleCiezar = "0", const std::string& coIlePowtorzenie = "0") {
    // `count` is the number of recorded workouts of the row's exercise. SetUp stores one, so a
    // request that records nothing gives prog(1) and one that records Przysiad gives prog(2), as
    // the progression runs after the insert.
    return {"co_ile_powtorzenie", std::to_string(count), coIleCiezar, coIlePowtorzenie};
}
// `a` is taken by value, so it can be extended and returned while the caller's list stays as it
// was.
Lines plus(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Catalogue ids follow the order of creation: Przysiad 1, Brzuszki 2, the shared Wiosłowanie 3 and
// ala's own 4. The expected rows below spell these ids out, so a new exercise must be added after
// them.
class Dziennik : public Trening {
protected:
    void SetUp() override {
        Trening::SetUp();
        if (IsSkipped()) return;
        ola = t->createUser("ola");
        przysiad = t->addExercise("Przysiad", 1, "nogi");
        brzuszki = t->addExercise("Brzuszki", 1, "brzuch");
        wioslo1 = t->addExercise("Wiosłowanie", 1, "plecy");
        wioslo2 = t->addExercise("Wiosłowanie", ala, "plecy");
        doPlanu(przysiad, ala, 10, 60, 3);
        // Yesterday's workout of ala, and today's of ola.
        sql("INSERT INTO baza.trening_rzeczywisty VALUES (?, ?, 10, 55, 3, '2019-04-30')",
            {db::integer(przysiad), db::integer(ala)});
        // Ola has already trained the shared exercise today. If the day's count ignored the user,
        // ala's first record of the day would be refused.
        sql("INSERT INTO baza.trening_rzeczywisty VALUES (?, ?, 5, 100, 5, '2019-05-01')",
            {db::integer(przysiad), db::integer(ola)});
    }

    std::int64_t ola = 0, przysiad = 0, brzuszki = 0, wioslo1 = 0, wioslo2 = 0;
};

const Rows kWczoraj{{"1", "10", "55", "3", "2019-04-30"}};
const Rows kPlan{{"1", "10", "60", "3", "0"}};
const Rows kOla{{"1", "5", "100", "5", "2019-05-01"}};
// The numbers are, by the planner test below, the weight step first and its interval third. All
// zeros mean that no target rises, so the plan stays at 60 kg however many workouts are recorded.
const Rows kZmiany{{"0", "0", "0", "0", "FBW"}};

// No cookie, a word, an empty value and a well-formed but unknown value all end at the access
// check. The empty console shows that neither the action nor the progression ran.
TEST_F(Dziennik, UnknownVisitorGetsOnlyTheAccessDeniedPage) {
    const http::Pairs form{{"Akcja", "zatwierdz"}, {"Nazwa", "Przysiad"}, {"Ciezar", "80"}};
    for (const std::string& c : std::vector<std::string>{"", "logowanie=brak", "logowanie=", "logowanie=" + std::string(64, 'f')}) {
        for (const char* method : {"GET", "POST"}) {
            SCOPED_TRACE(std::string(method) + " with cookie '" + c + "'");
            Reply r = t->call(method, "/wypisz/", form, c);
            EXPECT_EQ(strony(r.body), (std::vector<std::string>{"brakdostepu"}));
            EXPECT_EQ(r.lines, Lines{});
        }
    }
    EXPECT_EQ(log(ala), kWczoraj);
}

TEST_F(Dziennik, OtherMethodsRunTheProgressionAndShowThePlan) {
    // The method is compared exactly, so lower-case "post" does not record although the form is
    // complete. The longer path shows that whatever follows "/wypisz/" still reaches the same
    // handler.
    for (const char* method : {"GET", "post", "HEAD"}) {
        SCOPED_TRACE(method);
        Reply r = t->call(method, "/wypisz/a/b",
                          {{"Akcja", "zatwierdz"}, {"Nazwa", "Przysiad"}, {"Ciezar", "80"}, {"Powtorzenia", "10"},
                           {"Serie", "3"}},
                          cookie);
        EXPECT_EQ(r.lines, prog(1));
        EXPECT_EQ(strony(r.body), (std::vector<std::string>{"dziennik"}));
        EXPECT_EQ(rodzajeTreningu(r.body), (std::vector<std::string>{"FBW"}));
        EXPECT_EQ(wierszePlanu(r.body), (std::vector<std::string>{"Przysiad 10 60 3"}));
    }
    EXPECT_EQ(log(ala), kWczoraj);
}

// One form and the state expected after it. The defaults describe a request that changes nothing,
// so a case names tables only where they differ from SetUp's.
struct PostCase {
    const char* nazwa;
    http::Pairs form;
    Lines lines;
    std::vector<std::string> pages;  // empty when abandoned
    bool abandoned = false;
    Rows log = kWczoraj;  // ala's log afterwards
    Rows plan = kPlan;
    Rows zmiany = kZmiany;
};
// Found by GoogleTest through the argument's type; a failing case is then shown by its name
// instead of its raw bytes.
void PrintTo(const PostCase& c, std::ostream* os) { *os << c.nazwa; }

http::Pairs zapis(const std::string& nazwa, const std::string& powt, const std::string& ciezar, const std::string& serie,
                  const std::string& akcja = "zatwierdz") {
    return {{"Akcja", akcja}, {"Nazwa", nazwa}, {"Powtorzenia", powt}, {"Ciezar", ciezar}, {"Serie", serie}};
}

std::vector<PostCase> postCases() {
    // The log page comes last in each expected list, because the handler renders it after the
    // action has written its own page.
    const std::vector<std::string> log{"dziennik"};
    const std::vector<std::string> kom{"komunikat", "dziennik"};
    // For a form in which none of the three fields is a number; one numeric field is enough to get
    // the refusal page instead.
    const std::vector<std::string> kom3{"komunikat3", "dziennik"};
    const Rows zapisany = {kWczoraj[0], {"1", "10", "80", "3", "2019-05-01"}};
    const std::vector<std::string> odm{"odmowa", "dziennik"};
    // The weight is given as the database returns it, with a dot: "62,5" in the form becomes
    // "62.5" here.
    const auto zapisanyZ = [&](const char* ciezar) { return Rows{kWczoraj[0], {"1", "10", ciezar, "3", "2019-05-01"}}; };
    // A name without a catalogue row never enters the handler's loop, so there is no message, just
    // the log. With a known name, any action that neither removes nor records ends in "klik
    // kkkat"; deleting the settings does too when a name is sent, but not with an empty one.
    // Removing the only planned exercise, or deleting the settings, leaves the progression no
    // lines to print.
    return {
        {"record today", zapis("Przysiad", "10", "80", "3"), plus({"klik zat"}, prog(2)), log, false, zapisany},
        {"a fraction is stored as typed", zapis("Przysiad", "10", "80.4", "3"), plus({"klik zat"}, prog(2)), log,
         false, zapisanyZ("80.4")},
        {"a decimal comma is stored as typed", zapis("Przysiad", "10", "62,5", "3"), plus({"klik zat"}, prog(2)), log,
         false, zapisanyZ("62.5")},
        {"two places are kept", zapis("Przysiad", "10", "61,25", "3"), plus({"klik zat"}, prog(2)), log, false,
         zapisanyZ("61.25")},
        // A weight that cannot be stored is refused with a message before the insert.
        {"empty weight beside a number is refused", zapis("Przysiad", "abc", "", "3"), prog(1), odm},
        {"letters as the weight are refused", zapis("Przysiad", "10", "abc", "3"), prog(1), odm},
        {"an exponent is refused", zapis("Przysiad", "10", "1e2", "3"), prog(1), odm},
        {"NaN is refused", zapis("Przysiad", "10", "NaN", "3"), prog(1), odm},
        {"three places are refused", zapis("Przysiad", "10", "80,125", "3"), prog(1), odm},
        {"over 2000 kg is refused", zapis("Przysiad", "10", "2000,5", "3"), prog(1), odm},
        {"no number at all", zapis("Przysiad", "", "", ""), plus({"kl"}, prog(1)), kom3},
        {"no number, letters", zapis("Przysiad", "x", "1,5x", " 3"), plus({"kl"}, prog(1)), kom3},
        {"a name of no catalogue row", zapis("Nieznane", "10", "80", "3"), prog(1), log},
        {"a percent sign is no wildcard", zapis("%", "10", "80", "3"), prog(1), log},
        {"an underscore is no wildcard", zapis("Przysia_", "10", "80", "3", "usun"), prog(1), log},
        {"unknown action", zapis("Przysiad", "10", "80", "3", "zapisz"), plus({"klik kkkat"}, prog(1)), kom},
        {"empty action", zapis("Przysiad", "10", "80", "3", ""), plus({"klik kkkat"}, prog(1)), kom},
        {"actions are case-sensitive", zapis("Przysiad", "10", "80", "3", "Zatwierdz"), plus({"klik kkkat"}, prog(1)),
         kom},
        {"remove an exercise of no catalogue row", zapis("Nieznane", "", "", "", "usun"), prog(1), log},
        {"remove", zapis("Przysiad", "", "", "", "usun"), {}, log, false, {}, {}},
        {"delete the settings", zapis("", "", "", "", "usuntrening"), {}, log, false, kWczoraj, kPlan, {}},
        {"delete the settings with a name", zapis("Przysiad", "", "", "", "usuntrening"), {"klik kkkat"}, kom, false,
         kWczoraj, kPlan, {}},
    };
}

// SetUp runs anew for each case, so the cases may stand in any order and none sees what another
// stored.
class DziennikFormularze : public Dziennik, public ::testing::WithParamInterface<PostCase> {};

TEST_P(DziennikFormularze, Post) {
    const PostCase& c = GetParam();
    Reply r = post("/wypisz/", c.form);
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_EQ(r.abandoned, c.abandoned) << r.error;
    if (!c.abandoned) EXPECT_EQ(strony(r.body), c.pages);
    EXPECT_EQ(log(ala), c.log);
    EXPECT_EQ(plan(ala), c.plan);
    EXPECT_EQ(zmiany(ala), c.zmiany);
    // Ola's workout is of the same shared exercise, so a deletion that forgot the user would show
    // here.
    EXPECT_EQ(log(ola), kOla);
    if (!c.abandoned && c.zmiany.empty()) EXPECT_EQ(rodzajeTreningu(r.body), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, DziennikFormularze, ::testing::ValuesIn(postCases()));

// The limit is per exercise and day: the second Przysiad is refused, Brzuszki the same day and
// Przysiad the next day are not.
TEST_F(Dziennik, OneRecordPerExerciseAndDay) {
    Reply first = post("/wypisz/", zapis("Przysiad", "10", "80", "3"));
    EXPECT_EQ(first.lines, plus({"klik zat"}, prog(2)));

    Reply again = post("/wypisz/", zapis("Przysiad", "12", "85", "3"));
    // The count stays at 2 because the refused 12 × 85 is not stored, and the first entry is not
    // overwritten either.
    EXPECT_EQ(again.lines, plus({"klik kkkat"}, prog(2)));
    EXPECT_EQ(strony(again.body), (std::vector<std::string>{"komunikat", "dziennik"}));

    // Another exercise the same day, planned or not, is recorded.
    Reply other = post("/wypisz/", zapis("Brzuszki", "20", "0", "2"));
    // Brzuszki is recorded but not planned, so the four lines are still those of Przysiad alone,
    // with its count unchanged.
    EXPECT_EQ(other.lines, plus({"klik zat"}, prog(2)));

    // Moves the application's today, which the handler uses both for the day's count and for the
    // stored date.
    dzien(2019, 5, 2);
    Reply tomorrow = post("/wypisz/", zapis("Przysiad", "12", "85", "3"));
    EXPECT_EQ(tomorrow.lines, plus({"klik zat"}, prog(3)));
    EXPECT_EQ(log(ala), (Rows{kWczoraj[0],
                              {"1", "10", "80", "3", "2019-05-01"},
                              {"2", "20", "0", "2", "2019-05-01"},
                              {"1", "12", "85", "3", "2019-05-02"}}));
}

// The name stands for the shared row 3 and ala's own row 4, and the handler's loop acts once for
// each of them.
TEST_F(Dziennik, ANameOfTwoCatalogueRowsActsOnBoth) {
    // With Przysiad out of the plan, the progression lines below come from the two Wiosłowanie
    // rows alone.
    sql("DELETE FROM baza.trening_cel");
    doPlanu(wioslo1, ala, 8, 40, 4);
    doPlanu(wioslo2, ala, 8, 40, 4);
    doPlanu(wioslo1, ola, 8, 40, 4);
    treningi(wioslo1, ola, 2);

    Reply r = post("/wypisz/", zapis("Wiosłowanie", "8", "42", "4"));
    // Both rows are recorded because the day's count is read once, before the loop. Were it read
    // again for row 4, the entry just made for row 3 would block it.
    EXPECT_EQ(r.lines, plus({"klik zat", "klik zat"}, plus(prog(2), prog(2))));
    EXPECT_EQ(log(ala), (Rows{kWczoraj[0], {"3", "8", "42", "4", "2019-05-01"}, {"4", "8", "42", "4", "2019-05-01"}}));

    Reply again = post("/wypisz/", zapis("Wiosłowanie", "8", "42", "4"));
    EXPECT_EQ(again.lines, plus({"klik kkkat", "klik kkkat"}, plus(prog(2), prog(2))));
    // One message page per catalogue row of the name, then the log once.
    EXPECT_EQ(strony(again.body), (std::vector<std::string>{"komunikat", "komunikat", "dziennik"}));

    Reply removed = post("/wypisz/", zapis("Wiosłowanie", "", "", "", "usun"));
    EXPECT_EQ(removed.lines, Lines{});
    EXPECT_EQ(plan(ala), Rows{});
    EXPECT_EQ(log(ala), kWczoraj);
    EXPECT_EQ(plan(ola).size(), 1u);
    // SetUp's workout of today and the two added above: removing a shared exercise from ala's plan
    // leaves ola's history alone.
    EXPECT_EQ(log(ola).size(), 3u);
}

TEST_F(Dziennik, AfterTheSettingsAreDeletedEveryVisitIsEmpty) {
    post("/wypisz/", zapis("", "", "", "", "usuntrening"));
    // The second visit shows that the first one did not create the settings again.
    for (int i = 0; i < 2; ++i) {
        Reply r = get("/wypisz/");
        EXPECT_EQ(r.lines, Lines{});
        EXPECT_EQ(strony(r.body), (std::vector<std::string>{"dziennik"}));
        EXPECT_EQ(wierszePlanu(r.body), std::vector<std::string>{});
        EXPECT_NE(r.body.find("Nie masz zapisanych ustawień"), std::string::npos);
    }
    // Deleting the settings hides the plan but deletes none of it, which is what lets it come back
    // once settings are saved.
    EXPECT_EQ(plan(ala), kPlan);
    EXPECT_EQ(log(ala), kWczoraj);
}

// Removing an exercise takes its plan rows and their history together: when
// the database refuses to delete the history, the plan row stays as well.
TEST_F(Dziennik, RemovingAnExerciseIsAllOrNothing) {
    doPlanu(wioslo1, ala, 8, 40, 4);
    doPlanu(wioslo2, ala, 8, 40, 4);
    // Only the second row gets a history, so the trigger below fires after the first row's plan
    // entry has already been deleted.
    treningi(wioslo2, ala, 2);
    const Rows plan0 = plan(ala), log0 = log(ala);
    // Fails the deletion for one id only. The id is joined into the text as part of the trigger's
    // body, not bound as a value.
    sql("CREATE TRIGGER baza.test_blokada_historii BEFORE DELETE ON baza.trening_rzeczywisty FOR EACH ROW "
        "IF OLD.id_cwiczenia = " + std::to_string(wioslo2) +
        " THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'historia zablokowana'; END IF");
    Reply r = post("/wypisz/", zapis("Wiosłowanie", "", "", "", "usun"));
    // Dropped before the checks, so that the repeated request below can succeed.
    sql("DROP TRIGGER baza.test_blokada_historii");
    // The error leaves the loop before the commit, so the deletions already made in the
    // transaction are undone.
    EXPECT_TRUE(r.abandoned);
    EXPECT_EQ(r.error, "historia zablokowana");
    EXPECT_EQ(plan(ala), plan0);  // the first id's plan row and history came back too
    EXPECT_EQ(log(ala), log0);

    // The same request now goes through, which shows that the trigger alone had stopped it and
    // that the failure left nothing behind.
    r = post("/wypisz/", zapis("Wiosłowanie", "", "", "", "usun"));
    EXPECT_FALSE(r.abandoned) << r.error;
    EXPECT_EQ(plan(ala), kPlan);
    EXPECT_EQ(log(ala), kWczoraj);
}

// The settings lost and restored: the empty log page sends the user to the
// planner, whose save creates the row again, and the log shows the plan with
// the progression once more.
TEST_F(Dziennik, SettingsDeletedAndSavedAgainBringThePlanBack) {
    post("/wypisz/", zapis("", "", "", "", "usuntrening"));
    Reply r = get("/wypisz/");
    EXPECT_EQ(wierszePlanu(r.body), std::vector<std::string>{});
    EXPECT_NE(r.body.find(R"(<a href="/planer/">Ustaw trening ponownie w planerze</a>)"), std::string::npos);

    Reply planer = get("/planer/");
    EXPECT_NE(planer.body.find(R"(name="co_ile_ciezar")"), std::string::npos);
    // Add 5 kg after each workout and leave the repetitions alone.
    Reply zapisane = post("/planer/", {{"co_ile_ciezar", "1"}, {"ciezar_dodaj", "5"}, {"powtorzenie_dodaj", "0"},
                                       {"co_ile_powtorzenie", "0"}, {"rodzaj_treningu", "ASB"}});
    ASSERT_FALSE(zapisane.abandoned) << zapisane.error;
    EXPECT_EQ(zmiany(ala), (Rows{{"5", "0", "1", "0", "ASB"}}));

    r = get("/wypisz/");
    // A mere visit applies the progression: one workout is recorded and the interval is 1, so the
    // target rises from 60 to 60 + 5 = 65 kg and the raise adds its own line.
    EXPECT_EQ(r.lines, plus(prog(1, "1", "0"), {"{1 0}"}));
    EXPECT_EQ(rodzajeTreningu(r.body), (std::vector<std::string>{"ASB"}));
    EXPECT_EQ(wierszePlanu(r.body), (std::vector<std::string>{"Przysiad 10 65 3"}));
}

TEST_F(Dziennik, ThePageOffersTheFormsOfEveryRowAndAHintWhenEmpty) {
    Reply r = get("/wypisz/");
    // The hidden fields carry the exact action words and names the handler compares, so a change
    // in the template that broke a form would show here.
    for (const char* part : {R"(<input type="hidden" name="Akcja" value="zatwierdz">)",
                             R"(<input type="hidden" name="Nazwa" value="Przysiad">)", R"(name="Powtorzenia" value="10")",
                             R"(name="Ciezar" value="60")", R"(name="Serie" value="3")",
                             R"(<input type="hidden" name="Akcja" value="usun">)",
                             R"(<input type="hidden" name="Akcja" value="usuntrening">)", "data-potwierdz=\"",
                             R"(action="/wypisz/")", R"(method="post")"}) {
        EXPECT_NE(r.body.find(part), std::string::npos) << part;
    }

    // The settings stay this time, so the page must give the hint for an empty plan and not the
    // one for lost settings.
    sql("DELETE FROM baza.trening_cel");
    Reply empty = get("/wypisz/");
    // The progression writes its lines per plan row, so without rows the console stays empty
    // although the settings exist.
    EXPECT_EQ(empty.lines, Lines{});
    EXPECT_EQ(empty.body.find("<table"), std::string::npos);
    EXPECT_NE(empty.body.find("Twój plan jest jeszcze pusty"), std::string::npos);
    EXPECT_NE(empty.body.find(R"(href="/planer/")"), std::string::npos);
}

}  // namespace
}  // namespace sztanga::test
