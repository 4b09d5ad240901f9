// "/historia/" and "/wpis/": the history of one exercise, and correcting or
// deleting one entry of it.
#include "training/historia_fixture.h"

namespace sztanga::test {
namespace {

// Each row is the day, the entry, the volume and the estimate. For the first, 5 × 90 × 5 = 2250
// and 90 × (1 + 5/30) = 105. The estimates are shown to the nearest half kilogram: 85 × (1 + 8/30)
// = 107.67 gives 107,5 and 80 × (1 + 8/30) = 101.33 gives 101,5.
const std::vector<std::string> kHistoriaAli{
    "29.04.2019 5 × 90 kg × 5 2250 105",
    "28.04.2019 8 × 85 kg × 3 2040 107,5",
    "26.04.2019 8 × 80 kg × 3 1920 101,5",
};
// The columns are catalogue id, repetitions, weight, sets and day, oldest day first, the reverse
// of the page. The ids 1 and 3 follow from the order of the addExercise calls in Historie::SetUp,
// so an exercise added earlier there would shift them.
const Rows kLogAli{{"1", "8", "80", "3", "2019-04-26"}, {"1", "8", "85", "3", "2019-04-28"}, {"1", "5", "90", "5", "2019-04-29"}};
const Rows kLogOli{{"1", "5", "100", "5", "2019-04-27"}, {"3", "1", "1", "1", "2019-04-27"}};

// The route only reads, so each method must give the same page, even DELETE, and the log is
// compared once more after the loop. The extra "x" in the path shows that addresses below
// "/historia/" are served too.
TEST_F(Historie, ShowsTheUsersWorkoutsNewestFirstWithRecords) {
    for (const char* method : {"GET", "POST", "DELETE"}) {
        SCOPED_TRACE(method);
        Reply r = t->call(method, "/historia/x", {{"Nazwa", "Przysiad"}}, cookie);
        EXPECT_EQ(r.status, 200);
        EXPECT_NE(r.body.find(R"(<h1 data-url="/historia/?Nazwa=Przysiad">Historia: Przysiad</h1>)"), std::string::npos);
        EXPECT_EQ(wierszeHistorii(r.body), kHistoriaAli);
        // The records need not share a day: 85 kg for 8 repetitions gives a higher estimate
        // (107,5) than the heavier 90 kg for 5 (105).
        EXPECT_EQ(rekordy(r.body),
                  (std::vector<std::string>{"90 kg 29.04.2019", "107,5 kg 28.04.2019", "2250 kg 29.04.2019"}));
        EXPECT_NE(r.body.find(R"(data-data="2019-04-28" data-ciezar="85" data-maks="107.5")"), std::string::npos);
        EXPECT_EQ(r.lines, Lines{});
    }
    EXPECT_EQ(log(ala), kLogAli);
}

// A weight with a fraction: as typed in the row, the volume and the
// estimate; the records and the correction form's best know it exactly.
TEST_F(Historie, AFractionalWeightIsShownAsTyped) {
    // Inserted directly because the helper wpis() takes the weight as an int.
    sql("INSERT INTO baza.trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar, serie, data_t) "
        "VALUES (?, ?, 8, 92.5, 3, '2019-04-30')",
        {db::integer(przysiad), db::integer(ala)});
    Reply r = get("/historia/", {{"Nazwa", "Przysiad"}});
    EXPECT_EQ(wierszeHistorii(r.body).at(0), "30.04.2019 8 × 92,5 kg × 3 2220 117");  // 92.5 × (1 + 8/30) = 117.17
    // The chart's attributes carry a decimal point, while the table, the records and the form
    // carry a comma.
    EXPECT_NE(r.body.find(R"(data-data="2019-04-30" data-ciezar="92.5" data-maks="117")"), std::string::npos);
    EXPECT_EQ(rekordy(r.body).at(0), "92,5 kg 30.04.2019");
    EXPECT_NE(r.body.find(R"(<form method="post" action="/wpis/" data-rekord="92,5">)"), std::string::npos);
    EXPECT_NE(r.body.find(R"(name="Ciezar" value="92,5")"), std::string::npos);
}

TEST_F(Historie, ARecordTiedLaterKeepsTheDayItWasFirstReached) {
    // Repeats the values of the 29th one day later. The page reads the 30th first, and the equal
    // entry of the 29th must then take all three records back.
    wpis(przysiad, ala, "2019-04-30", 5, 90, 5);
    Reply r = get("/historia/", {{"Nazwa", "Przysiad"}});
    EXPECT_EQ(rekordy(r.body),
              (std::vector<std::string>{"90 kg 29.04.2019", "107,5 kg 28.04.2019", "2250 kg 29.04.2019"}));
}

// The page has two different empty states: a name that is not in the user's catalogue, and a known
// exercise without entries. Another user's own exercise must look exactly like a name that does
// not exist.
TEST_F(Historie, NeverShowsAnotherUsersRows) {
    struct Case {
        const char* nazwa;
        std::string name;
        std::vector<std::string> rows;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{
             {"ola's own exercise is unknown to ala", "Tajne Oli", {}, "Nie ma w katalogu ćwiczenia o takiej nazwie."},
             {"ala's own exercise without entries", "Wiosło Ali", {}, "Brak zapisanych treningów tego ćwiczenia."},
             {"no name", "", {}, "Nie ma w katalogu ćwiczenia o takiej nazwie."},
             {"a percent sign is no wildcard", "%", {}, "Nie ma w katalogu"},
         }) {
        SCOPED_TRACE(c.nazwa);
        Reply r = get("/historia/", {{"Nazwa", c.name}});
        EXPECT_EQ(wierszeHistorii(r.body), c.rows);
        EXPECT_NE(r.body.find(c.text), std::string::npos);
    }
    // ola sees only her own history of the shared exercise.
    Reply r = t->call("GET", "/historia/", {{"Nazwa", "Przysiad"}}, t->sessionFor(ola));
    // Only ola's single entry appears, although ala has three of the same shared exercise. 5 × 100
    // × 5 = 2500, and 100 × (1 + 5/30) = 116.67 is shown as 116,5.
    EXPECT_EQ(wierszeHistorii(r.body), (std::vector<std::string>{"27.04.2019 5 × 100 kg × 5 2500 116,5"}));
}

TEST_F(Historie, UnknownVisitorGetsOnlyTheAccessDeniedPage) {
    for (const char* path : {"/historia/", "/wpis/"}) {
        for (const char* method : {"GET", "POST"}) {
            SCOPED_TRACE(std::string(method) + " " + path);
            // The form names an existing entry of ala and asks for its deletion, so if "/wpis/"
            // acted before checking access, the log comparison at the end would fail. The history
            // route gets the same form.
            Reply r = t->call(method, path,
                              {{"Nazwa", "Przysiad"}, {"Akcja", "usun"}, {"Cwiczenie", "1"}, {"Data", "2019-04-26"}},
                              "logowanie=" + std::string(64, 'a'));
            // Exactly one page may be written; a history page after the refusal would add a second
            // name to the list.
            EXPECT_EQ(strony(r.body), (std::vector<std::string>{"brakdostepu"}));
        }
    }
    EXPECT_EQ(log(ala), kLogAli);
}

// Builds the form of a correction: `cwiczenie` and `data` find the entry, `nowa` and the rest are
// its new day and values. All are strings so that the cases can send malformed input. The name is
// fixed, so the answer shows the history of Przysiad whichever id is sent.
http::Pairs popraw(const std::string& cwiczenie, const std::string& data, const std::string& nowa,
                   const std::string& powt, const std::string& ciezar, const std::string& serie) {
    return {{"Akcja", "popraw"}, {"Nazwa", "Przysiad"}, {"Cwiczenie", cwiczenie}, {"Data", data},
            {"NowaData", nowa},  {"Powtorzenia", powt}, {"Ciezar", ciezar},       {"Serie", serie}};
}
http::Pairs usun(const std::string& cwiczenie, const std::string& data) {
    return {{"Akcja", "usun"}, {"Nazwa", "Przysiad"}, {"Cwiczenie", cwiczenie}, {"Data", data}};
}

// The defaults describe a refused POST: a case that leaves out `log` claims that ala's entries are
// unchanged. Only cases that succeed, or that use another method, have to fill in more.
struct PrzypadekWpisu {
    const char* nazwa;
    http::Pairs form;
    std::string komunikat;  // "sukces ..." or "blad ..."
    Rows log = kLogAli;     // ala's log afterwards
    const char* method = "POST";
};
// GoogleTest finds this by its name and prints the case's name when a test fails, instead of the
// raw bytes of the struct.
void PrintTo(const PrzypadekWpisu& c, std::ostream* os) { *os << c.nazwa; }

// Several inputs sit just beside a limit. The fixture's today is accepted as a new day and the day
// after it refused; 2019 has no 29 February; 2000.5 is just over the allowed weight. "1e3" would
// be 1000 and in range, but is refused for its form, and so is a day written the Polish way
// although such a day exists.
std::vector<PrzypadekWpisu> przypadkiWpisu() {
    // The common ending of most refusals. The refusal for an occupied day spells its text out,
    // because more advice follows these words.
    const std::string nic = " — nic nie zmieniono.";
    // An entry of another user gets the same answer as one that does not exist. Methods other than
    // an exact "POST" produce no message at all, not even an error, so their expected text is
    // empty.
    return {
        {"correct values and day", popraw("1", "2019-04-28", "2019-04-27", "10", "87", "4"),
         "sukces Poprawiono wpis z 28.04.2019: teraz 27.04.2019, 10 × 87 kg × 4. Rekordy i wykres są przeliczone.",
         {kLogAli[0], {"1", "10", "87", "4", "2019-04-27"}, kLogAli[2]}},
        {"correct the values only", popraw("1", "2019-04-29", "2019-04-29", "5", "60", "5"),
         "sukces Poprawiono wpis z 29.04.2019: teraz 29.04.2019, 5 × 60 kg × 5. Rekordy i wykres są przeliczone.",
         {kLogAli[0], kLogAli[1], {"1", "5", "60", "5", "2019-04-29"}}},
        {"a weight with a comma is kept as typed", popraw("1", "2019-04-29", "2019-04-29", "5", "62,5", "5"),
         "sukces Poprawiono wpis z 29.04.2019: teraz 29.04.2019, 5 × 62,5 kg × 5. Rekordy i wykres są przeliczone.",
         {kLogAli[0], kLogAli[1], {"1", "5", "62.5", "5", "2019-04-29"}}},
        {"two places with a dot", popraw("1", "2019-04-29", "2019-04-29", "5", " 61.25 ", "5"),
         "sukces Poprawiono wpis z 29.04.2019: teraz 29.04.2019, 5 × 61,25 kg × 5. Rekordy i wykres są przeliczone.",
         {kLogAli[0], kLogAli[1], {"1", "5", "61.25", "5", "2019-04-29"}}},
        {"three places are refused", popraw("1", "2019-04-28", "2019-04-28", "8", "61,125", "3"),
         "blad Ciężar musi być liczbą od 0 do 2000 kg z najwyżej dwoma miejscami po przecinku" + nic},
        {"today is allowed", popraw("1", "2019-04-29", "2019-05-01", "5", "90", "5"),
         "sukces Poprawiono wpis z 29.04.2019: teraz 01.05.2019, 5 × 90 kg × 5. Rekordy i wykres są przeliczone.",
         {kLogAli[0], kLogAli[1], {"1", "5", "90", "5", "2019-05-01"}}},
        {"delete", usun("1", "2019-04-28"),
         "sukces Usunięto wpis z 28.04.2019 (8 × 85 kg × 3). Rekordy i wykres są przeliczone; cel w planie się nie "
         "zmienia.",
         {kLogAli[0], kLogAli[2]}},
        {"a day that has an entry", popraw("1", "2019-04-28", "2019-04-26", "8", "85", "3"),
         "blad W dniu 26.04.2019 jest już wpis tego ćwiczenia — nic nie zmieniono. Popraw albo usuń tamten wpis."},
        {"a day of the future", popraw("1", "2019-04-28", "2019-05-02", "8", "85", "3"), "blad Data nie może być z przyszłości" + nic},
        {"no such day", popraw("1", "2019-04-28", "2019-02-29", "8", "85", "3"),
         "blad Data musi być prawdziwym dniem, np. 22.12.2026" + nic},
        {"a day in another form", popraw("1", "2019-04-28", "28.04.2019", "8", "85", "3"),
         "blad Data musi być prawdziwym dniem, np. 22.12.2026" + nic},
        {"repetitions not a number", popraw("1", "2019-04-28", "2019-04-28", "osiem", "85", "3"),
         "blad Powtórzenia muszą być liczbą całkowitą od 0 do 1000" + nic},
        {"repetitions negative", popraw("1", "2019-04-28", "2019-04-28", "-1", "85", "3"),
         "blad Powtórzenia muszą być liczbą całkowitą od 0 do 1000" + nic},
        {"repetitions a fraction", popraw("1", "2019-04-28", "2019-04-28", "8.5", "85", "3"),
         "blad Powtórzenia muszą być liczbą całkowitą od 0 do 1000" + nic},
        {"weight empty", popraw("1", "2019-04-28", "2019-04-28", "8", "", "3"),
         "blad Ciężar musi być liczbą od 0 do 2000 kg z najwyżej dwoma miejscami po przecinku" + nic},
        {"weight too large", popraw("1", "2019-04-28", "2019-04-28", "8", "2000.5", "3"),
         "blad Ciężar musi być liczbą od 0 do 2000 kg z najwyżej dwoma miejscami po przecinku" + nic},
        {"weight in exponent form", popraw("1", "2019-04-28", "2019-04-28", "8", "1e3", "3"),
         "blad Ciężar musi być liczbą od 0 do 2000 kg z najwyżej dwoma miejscami po przecinku" + nic},
        {"sets beyond the column", popraw("1", "2019-04-28", "2019-04-28", "8", "85", "99999999999"),
         "blad Serie muszą być liczbą całkowitą od 0 do 1000" + nic},
        {"another user's entry by a hand-made day", usun("1", "2019-04-27"), "blad Nie ma takiego wpisu" + nic},
        {"another user's own exercise by a hand-made id", usun("3", "2019-04-27"), "blad Nie ma takiego wpisu" + nic},
        {"another user's entry corrected by hand", popraw("3", "2019-04-27", "2019-04-27", "9", "9", "9"),
         "blad Nie ma takiego wpisu" + nic},
        {"an id that is no number", usun("1 OR 1=1", "2019-04-28"), "blad Nie ma takiego wpisu" + nic},
        {"an unknown action", {{"Akcja", "wyczysc"}, {"Nazwa", "Przysiad"}, {"Cwiczenie", "1"}, {"Data", "2019-04-28"}},
         "blad Nieznane polecenie" + nic},
        {"GET changes nothing", usun("1", "2019-04-28"), "", kLogAli, "GET"},
        {"a lower-case post changes nothing", popraw("1", "2019-04-28", "2019-04-27", "1", "1", "1"), "", kLogAli, "post"},
        {"PUT changes nothing", usun("1", "2019-04-28"), "", kLogAli, "PUT"},
    };
}

// Joins the database fixture with the case parameter; SetUp runs for each case, so no case sees
// the changes of another.
class Wpisy : public Historie, public ::testing::WithParamInterface<PrzypadekWpisu> {};

TEST_P(Wpisy, Post) {
    const PrzypadekWpisu& c = GetParam();
    Reply r = t->call(c.method, "/wpis/", c.form, cookie);
    EXPECT_FALSE(r.abandoned) << r.error;
    // For the methods that must be ignored this compares with "", which is what komunikatStrony
    // returns when the page has no message.
    EXPECT_EQ(komunikatStrony(r.body), c.komunikat);
    // The history is shown after success, refusal and an ignored method alike.
    EXPECT_NE(r.body.find(R"(<h1 data-url="/historia/?Nazwa=Przysiad">Historia: Przysiad</h1>)"), std::string::npos);
    EXPECT_EQ(log(ala), c.log);
    // Whatever the form says, ola's log and ala's plan must stay as SetUp left them: a correction
    // or deletion touches only the log of the user who sends it.
    EXPECT_EQ(log(ola), kLogOli);
    EXPECT_EQ(plan(ala), (Rows{{"1", "8", "80", "3", "0"}}));
    EXPECT_EQ(r.lines, Lines{});
}

INSTANTIATE_TEST_SUITE_P(Przypadki, Wpisy, ::testing::ValuesIn(przypadkiWpisu()));

// ola has entries of the shared exercise on ala's days too: ala's
// corrections and deletions, and a move onto a day ola has recorded, leave
// ola's entries as they were.
TEST_F(Historie, ACorrectionOrDeletionLeavesAnotherUsersEntryOfTheDay) {
    wpis(przysiad, ola, "2019-04-28", 5, 100, 5);
    wpis(przysiad, ola, "2019-04-29", 6, 101, 6);
    // Taken after the two extra entries, so it holds all of ola's rows, and compared after each
    // step rather than once at the end, which shows the step that broke it.
    const Rows oli = log(ola);
    const std::string id = std::to_string(przysiad);
    // The steps share one log and run in order, so `ali` is ala's whole log after this step and
    // all those before it. Moving or adding a step changes the expected rows of the later ones.
    struct Krok {
        const char* co;
        http::Pairs form;
        Rows ali;
    } kroki[] = {
        {"values of a shared day", popraw(id, "2019-04-29", "2019-04-29", "1", "1", "1"),
         {{id, "8", "80", "3", "2019-04-26"}, {id, "8", "85", "3", "2019-04-28"}, {id, "1", "1", "1", "2019-04-29"}}},
        {"a shared day moved", popraw(id, "2019-04-28", "2019-04-30", "3", "70", "2"),
         {{id, "8", "80", "3", "2019-04-26"}, {id, "1", "1", "1", "2019-04-29"}, {id, "3", "70", "2", "2019-04-30"}}},
        {"onto a day only ola has", popraw(id, "2019-04-26", "2019-04-27", "8", "80", "3"),
         {{id, "8", "80", "3", "2019-04-27"}, {id, "1", "1", "1", "2019-04-29"}, {id, "3", "70", "2", "2019-04-30"}}},
        {"a shared day deleted", usun(id, "2019-04-29"),
         {{id, "8", "80", "3", "2019-04-27"}, {id, "3", "70", "2", "2019-04-30"}}},
    };
    for (const Krok& k : kroki) {
        Reply r = post("/wpis/", k.form);
        // "sukces" has six letters. A page without a message gives an empty string and fails too,
        // and the full message is then printed.
        EXPECT_EQ(komunikatStrony(r.body).substr(0, 6), "sukces") << k.co << ": " << komunikatStrony(r.body);
        EXPECT_EQ(log(ala), k.ali) << k.co;
        EXPECT_EQ(log(ola), oli) << k.co;
    }
}

TEST_F(Historie, TheHistoryFollowsACorrection) {
    Reply r = post("/wpis/", popraw("1", "2019-04-29", "2019-04-30", "3", "100", "2"));
    // The corrected entry gives 3 × 100 × 2 = 600 and 100 × (1 + 3/30) = 110. The answer to the
    // POST itself must already show it.
    EXPECT_EQ(wierszeHistorii(r.body), (std::vector<std::string>{"30.04.2019 3 × 100 kg × 2 600 110", kHistoriaAli[1],
                                                                 kHistoriaAli[2]}));
    // The old volume record of 2250 went with the corrected values, so that record falls back to
    // 2040 on the 28th, while the weight and the estimate move to the new day.
    EXPECT_EQ(rekordy(r.body),
              (std::vector<std::string>{"100 kg 30.04.2019", "110 kg 30.04.2019", "2040 kg 28.04.2019"}));
}

TEST_F(Historie, ADayHeldByAnotherCatalogueRowOfTheNameIsRefusedToo) {
    // The user's own exercise named like the shared one: one exercise to the user.
    const std::int64_t drugi = t->addExercise("Przysiad", ala, "nogi");
    // The occupied day belongs to the second catalogue row, not to id 1, so a check by id alone
    // would let the move through. The history joins by name and would then list two entries for
    // one day.
    wpis(drugi, ala, "2019-04-30", 1, 1, 1);
    Reply r = post("/wpis/", popraw("1", "2019-04-29", "2019-04-30", "5", "90", "5"));
    EXPECT_EQ(komunikatStrony(r.body),
              "blad W dniu 30.04.2019 jest już wpis tego ćwiczenia — nic nie zmieniono. Popraw albo usuń tamten wpis.");
    // Three entries from SetUp and the one added here: the refusal neither removed nor merged any.
    EXPECT_EQ(log(ala).size(), 4u);
}

TEST_F(Historie, DeletingAndRecordingAgainNeverRaisesTwice) {
    // With these settings the target weight goes up by 5 after every third workout, as the plans
    // below show: 80, then 85 at three workouts and 90 at six.
    ustawienia(ala, 5, 0, 3, 0);
    Reply first = get("/wypisz/");  // three workouts: the target rises once
    // The last column moves from 0 to 3 together with the rise. It is what must stop a second rise
    // at the same count, so it is compared along with the weight.
    EXPECT_EQ(plan(ala), (Rows{{"1", "8", "85", "3", "3"}}));
    get("/wypisz/");
    EXPECT_EQ(plan(ala), (Rows{{"1", "8", "85", "3", "3"}}));

    post("/wpis/", usun("1", "2019-04-29"));
    post("/wypisz/", {{"Akcja", "zatwierdz"}, {"Nazwa", "Przysiad"}, {"Powtorzenia", "8"}, {"Ciezar", "85"}, {"Serie", "3"}});
    // The deletion left two entries, and the confirmation records one for today, so the count is
    // three again. The target already rose at three and must stay at 85.
    EXPECT_EQ(log(ala).size(), 3u);
    EXPECT_EQ(plan(ala), (Rows{{"1", "8", "85", "3", "3"}}));

    // A correction changes no count: still no second rise.
    post("/wpis/", popraw("1", "2019-05-01", "2019-04-30", "8", "85", "3"));
    get("/wypisz/");
    EXPECT_EQ(plan(ala), (Rows{{"1", "8", "85", "3", "3"}}));

    // The next multiple raises again.
    for (const char* d : {"2019-05-02", "2019-05-03", "2019-05-04"}) {
        // The tenth character is the last digit of the day, enough here because the days are below
        // 10: "2019-05-02" gives 2.
        const int day = d[9] - '0';
        // The clock moves on before each confirmation, so each one is recorded on a day of its
        // own.
        dzien(2019, 5, day);
        post("/wypisz/", {{"Akcja", "zatwierdz"}, {"Nazwa", "Przysiad"}, {"Powtorzenia", "8"}, {"Ciezar", "85"}, {"Serie", "3"}});
    }
    // Three entries and three more make six, the next multiple of three: the weight rises once,
    // from 85 to 90, and the last column becomes 6.
    EXPECT_EQ(plan(ala), (Rows{{"1", "8", "90", "3", "6"}}));
}

}  // namespace
}  // namespace sztanga::test
