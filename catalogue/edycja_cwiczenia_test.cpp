// "/edytujcwiczenie/": fixing an own exercise and merging it into another;
// "/dane/wlasne": the workouts each own exercise holds.
#include "training/trening_fixture.h"

namespace sztanga::test {
namespace {

// Each test starts from the same small catalogue: two shared exercises, two owned by ala, one
// owned by ola. The tests send a form through the handler, then compare the reply with the tables
// read back by SQL, so a message that claims a change is checked against the rows. The catalogue
// is read in id order and the tests index into it, so the order of the inserts in SetUp matters:
// the squat row is at index 2 and the wioslo row at index 3.
class Edycja : public Trening {
protected:
    void SetUp() override {
        Trening::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // inserts below would still run.
        if (IsSkipped()) return;
        ola = t->createUser("ola");
        // Owner 1 marks the shared catalogue: the handler's queries show its rows to any user but
        // edit only rows whose owner is the user.
        przysiad = t->addExercise("Przysiad", 1, "nogi");
        pompki = t->addExercise("Pompki", 1, "klatka");
        squat = t->addExercise("Squat (Barbell)", ala, "ramiona", "z importu", "");
        wioslo = t->addExercise("Wiosło", ala, "nogi");
        tajne = t->addExercise("Tajne Oli", ola, "plecy");
        doPlanu(squat, ala, 5, 100, 5);
        // The squat has workouts on three days and the shared exercise on two, with 2019-04-03 in
        // both. A merge therefore moves 3, folds 1 and leaves 3 + 2 - 1 = 4 days.
        wpis(squat, "2019-04-01", 5, 100, 5);
        wpis(squat, "2019-04-03", 5, 105, 3);
        wpis(squat, "2019-04-05", 5, 110, 5);
        wpis(przysiad, "2019-04-03", 8, 90, 2);
        wpis(przysiad, "2019-04-07", 8, 95, 3);
        sql("INSERT INTO baza.przypisania_importu VALUES (?, 'Squat (Barbell)', ?)", {db::integer(ala), db::integer(squat)});
    }
    // Repetitions, weight and sets come in that order, as in the table's columns. A kto of 0
    // stands for ala, whose id is known only at run time.
    void wpis(std::int64_t cwiczenie, const char* data, int powt, int ciezar, int serie, std::int64_t kto = 0) {
        sql("INSERT INTO baza.trening_rzeczywisty VALUES (?, ?, ?, ?, ?, ?)",
            {db::integer(cwiczenie), db::integer(kto ? kto : ala), db::integer(powt), db::integer(ciezar),
             db::integer(serie), db::text(data)});
    }
    Rows cwiczenia() {
        return sql("SELECT id_cwiczenie, nazwa, rodzaj, opis, zdjecie, uzytkownik FROM baza.cwiczenie ORDER BY id_cwiczenie");
    }
    // The handler overwrites kind, description and picture together with the name, so the defaults
    // are written too: a rename that leaves them out sets the kind to "nogi" and empties the other
    // two.
    http::Pairs zmiana(std::int64_t id, const std::string& nazwa, const std::string& rodzaj = "nogi",
                       const std::string& opis = "", const std::string& zdjecie = "") {
        return {{"Akcja", "zapisz"}, {"Cwiczenie", std::to_string(id)}, {"NowaNazwa", nazwa},
                {"Rodzaj", rodzaj},  {"Opis", opis},                     {"Zdjecie", zdjecie}};
    }
    // The source goes by id and the target by name, because the page offers its merge targets as a
    // list of names.
    http::Pairs polaczenie(std::int64_t id, const std::string& cel) {
        return {{"Akcja", "polacz"}, {"Cwiczenie", std::to_string(id)}, {"Cel", cel}};
    }
    std::int64_t ola = 0, przysiad = 0, pompki = 0, squat = 0, wioslo = 0, tajne = 0;
};

// The message of an edit page, "sukces ..." or "blad ...".
std::string komunikat(const std::string& body) {
    // The pattern itself contains a parenthesis followed by a quote, which would end a plain raw
    // string, hence the "re" delimiter. The text is taken up to the next tag and stays as escaped
    // in the page; a page without a message gives an empty string.
    static const std::regex re(R"re(<div class="komunikat (blad|sukces)"[^>]*><p>([^<]*)</p>)re");
    std::smatch m;
    return std::regex_search(body, m, re) ? m[1].str() + " " + m[2].str() : "";
}

// The rename changes one catalogue row and keeps its id. Plan, history and import choice hold that
// id, so they show the new name without being updated themselves.
TEST_F(Edycja, RenamedTheHistoryPlanAndImportChoicesFollow) {
    Reply r = post("/edytujcwiczenie/", zmiana(squat, "Przysiad bułgarski", "nogi", "Opis & <b>", "/static/x.svg"));
    ASSERT_FALSE(r.abandoned) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(komunikat(r.body),
              "sukces Zapisano zmiany: „Squat (Barbell)” nazywa się teraz „Przysiad bułgarski”. Historia, plan i "
              "wyniki idą za nim.");
    EXPECT_TRUE(contains(r.body, R"(value="Przysiad bułgarski")"));
    // The table keeps the text as typed; escaping belongs to rendering, so "&" and "<b>" must come
    // back unchanged here.
    EXPECT_EQ(cwiczenia()[2], (std::vector<std::string>{std::to_string(squat), "Przysiad bułgarski", "nogi",
                                                        "Opis & <b>", "/static/x.svg", std::to_string(ala)}));
    EXPECT_EQ(wierszePlanu(get("/wypisz/").body), (std::vector<std::string>{"Przysiad bułgarski 5 100 5"}));
    Reply h = get("/historia/", {{"Nazwa", "Przysiad bułgarski"}});
    EXPECT_TRUE(contains(h.body, "05.04.2019"));
    EXPECT_EQ(sql("SELECT id_cwiczenie FROM baza.przypisania_importu"), (Rows{{std::to_string(squat)}}));
    EXPECT_EQ(r.lines, Lines{});
}

// The cases stop at different steps. A foreign, shared, zero or malformed id fails before the
// action is looked at: "3x" parses as 3 but leaves the "x" unread, so it counts as 0. Names and
// lengths are checked next, and an unknown action is reached only with a valid own id.
TEST_F(Edycja, ANameTheUserSeesAndBadInputAreRefused) {
    struct Przypadek {
        const char* opis;
        http::Pairs form;
        const char* komunikat;
    };
    const Rows przedtem = cwiczenia();
    for (const Przypadek& c : std::vector<Przypadek>{
             {"a shared name", zmiana(squat, "Przysiad"), "masz już ćwiczenie o tej nazwie"},
             {"a shared name in capitals with a blank", zmiana(squat, "PRZYSIAD "), "masz już ćwiczenie o tej nazwie"},
             {"another own name", zmiana(squat, "wiosło"), "masz już ćwiczenie o tej nazwie"},
             {"an empty name", zmiana(squat, "  "), "nazwa nie może być pusta"},
             {"a name too long", zmiana(squat, std::string(256, 'x')), "najwyżej 255 znaków"},
             {"a shared exercise", zmiana(przysiad, "Mój przysiad"), "Nie ma takiego własnego ćwiczenia"},
             {"another user's exercise", zmiana(tajne, "Moje"), "Nie ma takiego własnego ćwiczenia"},
             {"no id", zmiana(0, "Moje"), "Nie ma takiego własnego ćwiczenia"},
             {"an id that is no number", {{"Akcja", "zapisz"}, {"Cwiczenie", "3x"}, {"NowaNazwa", "Moje"}},
              "Nie ma takiego własnego ćwiczenia"},
             {"an unknown action", {{"Akcja", "zmien"}, {"Cwiczenie", std::to_string(squat)}}, "Nieznane polecenie"},
         }) {
        Reply r = post("/edytujcwiczenie/", c.form);
        ASSERT_FALSE(r.abandoned) << c.opis << ": " << r.error;
        EXPECT_EQ(r.status, 400) << c.opis;
        EXPECT_TRUE(contains(komunikat(r.body), c.komunikat)) << c.opis << ": " << komunikat(r.body);
    }
    // Compared once after the whole loop, so a refused case that still wrote something shows up
    // here.
    EXPECT_EQ(cwiczenia(), przedtem);
    // Its own name in another case is no clash.
    Reply r = post("/edytujcwiczenie/", zmiana(wioslo, "WIOSŁO"));
    EXPECT_EQ(r.status, 200);
    // The clash query leaves out the row being edited; otherwise saving an exercise under its own
    // name would be refused.
    EXPECT_EQ(cwiczenia()[3][1], "WIOSŁO");
}

TEST_F(Edycja, ThePageOfAnOwnExerciseOnly) {
    // Names are compared without regard to case, and the page then shows the stored spelling.
    Reply r = get("/edytujcwiczenie/", {{"Nazwa", "squat (barbell)"}});
    EXPECT_TRUE(contains(r.body, R"(<h1 data-url="/edytujcwiczenie/?Nazwa=Squat%20%28Barbell%29">Edycja: Squat (Barbell)</h1>)"))
        << r.body.substr(0, 3000);
    EXPECT_TRUE(contains(r.body, "„Squat (Barbell)” ma 3 zapisane treningi."));
    EXPECT_TRUE(contains(r.body, R"(<option value="Przysiad">Przysiad</option>)"));
    // The exercise being edited must not be offered as its own merge target.
    EXPECT_FALSE(contains(r.body, R"re(<option value="Squat (Barbell)">)re"));
    EXPECT_FALSE(contains(r.body, "Tajne Oli"));
    // A shared name, another user's name and an empty one give the same answer, so the page
    // doesn't tell whether a foreign exercise exists.
    for (const char* nazwa : {"Przysiad", "Tajne Oli", ""}) {
        Reply obca = get("/edytujcwiczenie/", {{"Nazwa", nazwa}});
        EXPECT_TRUE(contains(obca.body, "Nie masz własnego ćwiczenia o takiej nazwie.")) << nazwa;
    }
    for (const char* method : {"GET", "POST"}) {
        // The empty cookie stops at the access gate, which comes before the method is looked at,
        // so a POST changes nothing either.
        Reply obcy = t->call(method, "/edytujcwiczenie/", zmiana(squat, "X"), "");
        EXPECT_EQ(strony(obcy.body), (std::vector<std::string>{"brakdostepu"})) << method;
    }
    EXPECT_EQ(cwiczenia()[2][1], "Squat (Barbell)");
}

TEST_F(Edycja, AMergeMovesEverythingAndFoldsTheDaysBothHave) {
    // Sets and notes of the day both have.
    const auto seria = [&](std::int64_t cw, int kolejnosc, int powt, int kg) {
        sql("INSERT INTO baza.serie (id_uzytkownik, id_cwiczenia, data_t, kolejnosc, powtorzenia, ciezar, rodzaj) "
            "VALUES (?, ?, '2019-04-03', ?, ?, ?, 'robocza')",
            {db::integer(ala), db::integer(cw), db::integer(kolejnosc), db::integer(powt), db::integer(kg)});
    };
    // Both exercises have a set numbered 1 on the common day, so the merge has to renumber: the
    // target's sets stay 1 and 2 and the squat's becomes 3.
    seria(przysiad, 1, 8, 90);
    seria(przysiad, 2, 8, 90);
    seria(squat, 1, 5, 105);
    sql("INSERT INTO baza.notatki_dnia VALUES (?, ?, '2019-04-03', 'lekko'), (?, ?, '2019-04-03', 'z pasem'), "
        "(?, ?, '2019-04-05', 'nowe buty')",
        {db::integer(ala), db::integer(przysiad), db::integer(ala), db::integer(squat), db::integer(ala),
         db::integer(squat)});
    wpis(squat, "2019-04-02", 1, 1, 1, ola);  // not ala's: stays as it is

    Reply r = post("/edytujcwiczenie/", polaczenie(squat, "Przysiad"));
    ASSERT_FALSE(r.abandoned) << r.error;
    EXPECT_EQ(r.status, 200);
    // The count is 3 and not 4 because ola's workout on the same exercise is left out of it.
    EXPECT_TRUE(contains(r.body, "Połączono „Squat (Barbell)” z „Przysiad”: przeniesiono 3 zapisane treningi, z "
                                 "czego 1 dzień miało już wpis „Przysiad” i złożono je w jeden wpis; plan wskazuje "
                                 "teraz „Przysiad”. „Squat (Barbell)” usunięto."))
        << r.body.substr(0, 2000);
    EXPECT_TRUE(contains(r.body, "<h1>Moje ćwiczenia</h1>"));
    const std::string p = std::to_string(przysiad);
    // On the common day 5 x 105 wins over 8 x 90, and the sets add up to 3 + 2 = 5.
    EXPECT_EQ(log(ala), (Rows{{p, "5", "100", "5", "2019-04-01"},
                              {p, "5", "105", "5", "2019-04-03"},  // the heavier record, the sets of both
                              {p, "5", "110", "5", "2019-04-05"},
                              {p, "8", "95", "3", "2019-04-07"}}));
    EXPECT_EQ(log(ola).size(), 1u);
    EXPECT_EQ(sql("SELECT id_cwiczenia, kolejnosc, powtorzenia FROM baza.serie ORDER BY kolejnosc"),
              (Rows{{p, "1", "8"}, {p, "2", "8"}, {p, "3", "5"}}));
    // The target's note comes first in the joined text; a day with one note keeps it unchanged.
    EXPECT_EQ(sql("SELECT id_cwiczenia, data_t, tresc FROM baza.notatki_dnia ORDER BY data_t"),
              (Rows{{p, "2019-04-03", "lekko · z pasem"}, {p, "2019-04-05", "nowe buty"}}));
    // The plan row follows, marked at the count it has now: no raise at once.
    EXPECT_EQ(plan(ala), (Rows{{p, "5", "100", "5", "4"}}));
    EXPECT_EQ(sql("SELECT id_cwiczenie FROM baza.przypisania_importu"), (Rows{{p}}));
    EXPECT_EQ(sql("SELECT COUNT(*) FROM baza.cwiczenie WHERE id_cwiczenie=?", {db::integer(squat)}), (Rows{{"0"}}));
    // The export follows too.
    Reply eksport = get("/eksport/dziennik.csv");
    EXPECT_FALSE(contains(eksport.body, "Squat")) << eksport.body;
    EXPECT_TRUE(contains(eksport.body, "2019-04-03,Przysiad,5,105,5")) << eksport.body;
}

// With a plan row on each side the squat's 5/100/5 is dropped and the target's 8/90/3 stays,
// marked with the 4 days that the merged history holds.
TEST_F(Edycja, APlanRowOfBothKeepsTheTargets) {
    doPlanu(przysiad, ala, 8, 90, 3);
    post("/edytujcwiczenie/", polaczenie(squat, "Przysiad"));
    EXPECT_EQ(plan(ala), (Rows{{std::to_string(przysiad), "8", "90", "3", "4"}}));
}

// An empty name, the exercise itself, another user's and an unknown one all find no target row.
// The last request fails earlier, since a shared exercise can't be the source.
TEST_F(Edycja, AMergeIsRefusedWithoutATargetTheUserSees) {
    const Rows przedtem = cwiczenia(), logPrzedtem = log(ala);
    for (const char* cel : {"", "Squat (Barbell)", "Tajne Oli", "Nieznane"}) {
        Reply r = post("/edytujcwiczenie/", polaczenie(squat, cel));
        EXPECT_EQ(r.status, 400) << cel;
        EXPECT_TRUE(contains(komunikat(r.body), "Wybierz z listy ćwiczenie")) << cel;
    }
    Reply r = post("/edytujcwiczenie/", polaczenie(przysiad, "Pompki"));
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(cwiczenia(), przedtem);
    EXPECT_EQ(log(ala), logPrzedtem);
}

// One transaction: a refusal at the last step leaves everything as it was.
TEST_F(Edycja, AMergeIsAllOrNothing) {
    const Rows przedtem = cwiczenia(), logPrzedtem = log(ala), planPrzedtem = plan(ala);
    // The trigger refuses the removal of the merged exercise, so whatever the merge wrote before
    // it has to be rolled back.
    sql("CREATE TRIGGER baza.test_blokada BEFORE DELETE ON baza.cwiczenie FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'zablokowane'");
    Reply r = post("/edytujcwiczenie/", polaczenie(squat, "Przysiad"));
    // Dropped before the checks, because the trigger belongs to the schema and would go on
    // refusing deletes from the table.
    sql("DROP TRIGGER baza.test_blokada");
    EXPECT_TRUE(r.abandoned);
    EXPECT_EQ(cwiczenia(), przedtem);
    EXPECT_EQ(log(ala), logPrzedtem);
    EXPECT_EQ(plan(ala), planPrzedtem);
}

TEST_F(Edycja, TheOwnExercisesWithTheirWorkouts) {
    Reply r = get("/dane/wlasne");
    EXPECT_EQ(r.contentType, "application/json; charset=utf-8");
    // An own exercise without workouts is listed with 0 rather than left out, while shared ones
    // and ola's don't appear.
    EXPECT_EQ(r.body, R"json({"cwiczenia":[{"nazwa":"Squat (Barbell)","treningi":3},{"nazwa":"Wiosło","treningi":0}]})json");
    Reply lista = get("/dodajcwiczenie/");
    EXPECT_TRUE(contains(lista.body, R"(href="/edytujcwiczenie/?Nazwa=Squat%20%28Barbell%29")")) << lista.body;
    EXPECT_TRUE(contains(lista.body, R"(<script src="/static/wlasne.js" defer></script>)"));
}

}  // namespace
}  // namespace sztanga::test
