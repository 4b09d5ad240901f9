// The set log: "/seria/dodaj", "/seria/popraw", "/seria/usun", "/seria/notatka",
// the day page "/dzien/" and the day's record kept as the summary of its sets.
#include <regex>

#include "training/historia_fixture.h"
#include "training/seria.h"

namespace sztanga::test {
namespace {

// Weights are held as whole hundredths of a kilogram and RPE as whole halves, so the tests can
// compare integers exactly. An empty optional is the refusal, kept apart from a valid 0.
TEST(SeriaTekst, WeightsRpeAndEstimate) {
    struct Case {
        const char* in;
        std::optional<std::int64_t> setne;
    };
    // Comma and dot both separate decimals and outer spaces are dropped. The upper limit is
    // inclusive: 2000 gives 200000, while 2000,01 is one hundredth too much. A third decimal is
    // refused, not rounded, so "1,255" never becomes a weight the lifter did not enter.
    for (const Case& c : std::vector<Case>{{"105", 10500},
                                           {" 102,5 ", 10250},
                                           {"102.25", 10225},
                                           {"0", 0},
                                           {"2000", 200000},
                                           {"2000,01", std::nullopt},
                                           {"1,255", std::nullopt},
                                           {"1,2,5", std::nullopt},
                                           {"-5", std::nullopt},
                                           {"", std::nullopt},
                                           {",", std::nullopt},
                                           {"1e2", std::nullopt}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(setneKg(c.in), c.setne);
    }
    // Trailing zeros go, but a zero between the comma and the last digit must stay: 10205 is
    // "102,05", and losing that zero would show 102,5. kgLiczba writes the same kind of value with
    // a dot.
    EXPECT_EQ(kgPolskie(10250), "102,5");
    EXPECT_EQ(kgPolskie(10205), "102,05");
    EXPECT_EQ(kgPolskie(10000), "100");
    EXPECT_EQ(kgLiczba(10225), "102.25");
    // Empty input is accepted as 0, the same value kKolumnySerii reads for a NULL RPE. Otherwise
    // the number must lie on the half-point grid from 1 to 10: "8,5" gives 17, "8.3" is off the
    // grid, and "0,5" is on it but below the range.
    for (auto [in, polowki] : std::vector<std::pair<const char*, std::optional<int>>>{
             {"", 0}, {"8", 16}, {"8,5", 17}, {"10", 20}, {"1", 2}, {"8.3", std::nullopt}, {"0,5", std::nullopt},
             {"10,5", std::nullopt}, {"x", std::nullopt}}) {
        SCOPED_TRACE(in);
        EXPECT_EQ(rpePolowki(in), polowki);
    }
    EXPECT_EQ(rpePolskie(17), "8,5");
    // The estimate is rounded to the nearest half kilogram. One repetition is no special case, so
    // 100 kg × 1 gives 103.5 and not 100; with no repetitions the formula leaves the weight as it
    // is.
    EXPECT_EQ(szacowanyMaks(10500, 5), 12250);  // 105 × (1 + 5/30) = 122.5
    EXPECT_EQ(szacowanyMaks(10000, 1), 10350);  // 103.33 -> 103.5
    EXPECT_EQ(szacowanyMaks(6000, 0), 6000);
}

// The tests run on the fixture's fixed day, 2019-05-01, which is what a request with an empty date
// gets. They count on ala's three older form records of Przysiad: 5 × 90 kg × 5, 8 × 85 kg × 3 and
// 8 × 80 kg × 3.
class Serie : public Historie {
protected:
    // The optional fields are sent even when empty, so these calls also cover the defaults: an
    // empty kind is stored as robocza, an empty date as today and an empty RPE as NULL.
    Reply dodaj(const std::string& ciezar, const std::string& powt, const std::string& rodzaj = "",
                const std::string& data = "", const std::string& rpe = "") {
        return post("/seria/dodaj", {{"Nazwa", "Przysiad"}, {"Ciezar", ciezar}, {"Powtorzenia", powt},
                                     {"Rodzaj", rodzaj}, {"Data", data}, {"RPE", rpe}});
    }
    // ala's sets as "day order weight reps kind rpe".
    Rows serie() {
        // A NULL RPE is read as "-", so a set without one can be told from any number. There is no
        // filter by exercise: a test that adds sets of several exercises for ala would get them
        // mixed here.
        return sql("SELECT data_t, kolejnosc, ciezar, powtorzenia, rodzaj, IFNULL(rpe, '-') FROM baza.serie "
                   "WHERE id_uzytkownik=? ORDER BY data_t, kolejnosc",
                   {db::integer(ala)});
    }
    Rows dzis() {
        // No row means the day has no record, which the tests write as an empty Rows. A record
        // with zero sets would be a different result and would fail the comparison.
        return sql("SELECT powtorzenia, ciezar, serie FROM baza.trening_rzeczywisty WHERE id_uzytkownik=? AND "
                   "data_t='2019-05-01'",
                   {db::integer(ala)});
    }
    // Ids come from the database, so tests name a set by its order within today. Deleting a set
    // does not renumber the others, so an order stays good for later steps.
    std::string idSerii(int kolejnosc) {
        // The checked access throws when today has no set of that order, so a wrong order stops
        // the test here and no request is sent with a made-up id.
        return sql("SELECT id_serii FROM baza.serie WHERE id_uzytkownik=? AND data_t='2019-05-01' AND kolejnosc=?",
                   {db::integer(ala), db::integer(kolejnosc)})
            .at(0)
            .at(0);
    }
    // Gives the headline of the new-record box, or an empty string when the page has no such box.
    // Comparing with "" therefore asserts that no record was announced.
    static std::string rekord(const std::string& body) {
        static const std::regex re(R"re(<div class="komunikat sukces nowy-rekord"[^>]*><p><strong>([^<]*)</strong>)re");
        std::smatch m;
        return std::regex_search(body, m, re) ? m[1].str() : "";
    }
};

TEST_F(Serie, TheDaysRecordFollowsEverySet) {
    // Each step is a function and not a ready reply, because idSerii can find a set only after the
    // earlier steps have stored it. The steps build on one another and cannot be reordered.
    struct Krok {
        const char* co;
        std::function<Reply()> zrob;
        Rows rekord;  // today's record of ala
        // Left empty, the message is not checked for that step; the record is compared in each
        // one.
        std::string komunikat;
    };
    // The four adds get orders 1 (the 60 kg warm-up), 2 (100 × 5), 3 (97,5 × 6) and 4 (100 × 6).
    // The summary shows the repetitions and weight of the heaviest working set and the number of
    // working sets, so after them it is 6, 100, 3 with the warm-up left out.
    std::vector<Krok> kroki{
        {"a warm-up alone makes no record", [&] { return dodaj("60", "8", "rozgrzewka"); }, {},
         "sukces Zapisano serię: 60 kg × 8 (rozgrzewka)."},
        {"the first working set", [&] { return dodaj("100", "5"); }, {{"5", "100", "1"}},
         "sukces Zapisano serię: 100 kg × 5."},
        {"a lighter set counts, the heaviest stays", [&] { return dodaj("97,5", "6"); }, {{"5", "100", "2"}}, ""},
        {"the same weight with more repetitions wins the tie", [&] { return dodaj("100", "6", "upadek"); },
         {{"6", "100", "3"}}, ""},
        {"a correction to a heavier weight (exact in the record)",
         [&] {
             // Order 3 is the 97,5 kg set, until now not the heaviest. Raised to 102,5 kg it takes
             // over the summary from order 4, while the count stays 3 because a drop set is a
             // working set too.
             return post("/seria/popraw", {{"Seria", idSerii(3)}, {"Ciezar", "102,5"}, {"Powtorzenia", "6"},
                                           {"Rodzaj", "drop"}, {"RPE", "9,5"}});
         },
         {{"6", "102.5", "3"}}, "sukces Poprawiono serię: teraz 102,5 kg × 6 (drop set)."},
        {"deleting the heaviest", [&] { return post("/seria/usun", {{"Seria", idSerii(3)}}); }, {{"6", "100", "2"}},
         "sukces Usunięto serię: 102,5 kg × 6."},
        {"a working set corrected into a warm-up",
         [&] { return post("/seria/popraw", {{"Seria", idSerii(4)}, {"Ciezar", "100"}, {"Powtorzenia", "6"}, {"Rodzaj", "rozgrzewka"}}); },
         {{"5", "100", "1"}}, ""},
        {"the last working set deleted removes the record", [&] { return post("/seria/usun", {{"Seria", idSerii(2)}}); },
         {}, ""},
    };
    for (Krok& k : kroki) {
        SCOPED_TRACE(k.co);
        Reply r = k.zrob();
        EXPECT_EQ(r.status, 200);
        // Adding, correcting and deleting are all answered with the day page of the set's day, so
        // the lifter sees the result at once.
        EXPECT_NE(r.body.find("<h1 data-url=\"/dzien/?Data=2019-05-01\">Trening z 01.05.2019</h1>"), std::string::npos);
        if (!k.komunikat.empty()) EXPECT_EQ(komunikatStrony(r.body), k.komunikat);
        // Read from the table and not from the page, so a record left behind after its last
        // working set would show up here as an extra row.
        EXPECT_EQ(dzis(), k.rekord);
    }
    // What is left: the two warm-ups, in their order.
    EXPECT_EQ(serie(), (Rows{{"2019-05-01", "1", "60", "8", "rozgrzewka", "-"},
                             {"2019-05-01", "4", "100", "6", "rozgrzewka", "-"}}));
    // The progression counts day records only: ala's three older ones.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM baza.trening_rzeczywisty WHERE id_uzytkownik=?", {db::integer(ala)}),
              (Rows{{"3"}}));
}

TEST_F(Serie, AFormRecordKeepsItsSetsWhenTheFirstSetIsAdded) {
    // The log form's record of 2019-04-29 (5 × 90 kg × 5) becomes five sets.
    Reply r = dodaj("60", "10", "rozgrzewka", "29.04.2019");
    EXPECT_EQ(komunikatStrony(r.body), "sukces Zapisano serię: 60 kg × 10 (rozgrzewka).");
    // The warm-up that triggered the takeover does not touch the summary: the five sets made from
    // the record give back its own numbers.
    EXPECT_EQ(sql("SELECT powtorzenia, ciezar, serie FROM baza.trening_rzeczywisty WHERE id_uzytkownik=? AND "
                  "data_t='2019-04-29'",
                  {db::integer(ala)}),
              (Rows{{"5", "90", "5"}}));
    Rows s = serie();
    // Five sets from the record and the new one. This has to stop the test on failure, since the
    // lines below index up to s[5].
    ASSERT_EQ(s.size(), 6u);
    // The sets taken over come first, with orders 1 to 5, as working sets without an RPE; the new
    // one follows them as 6.
    EXPECT_EQ(s[0], (std::vector<std::string>{"2019-04-29", "1", "90", "5", "robocza", "-"}));
    EXPECT_EQ(s[5], (std::vector<std::string>{"2019-04-29", "6", "60", "10", "rozgrzewka", "-"}));
    // Weight decides before repetitions, so 92,5 × 3 replaces 90 × 5 in the summary. The count
    // becomes 6 and not 7, as the warm-up is not counted. The date is given in the other accepted
    // format this time.
    dodaj("92,5", "3", "", "2019-04-29");
    EXPECT_EQ(sql("SELECT powtorzenia, ciezar, serie FROM baza.trening_rzeczywisty WHERE id_uzytkownik=? AND "
                  "data_t='2019-04-29'",
                  {db::integer(ala)}),
              (Rows{{"3", "92.5", "6"}}));
    // The log form refuses a second record of a day that has sets.
    Reply f = post("/wypisz/", {{"Akcja", "zatwierdz"}, {"Nazwa", "Przysiad"}, {"Ciezar", "50"},
                                {"Powtorzenia", "5"}, {"Serie", "1"}});
    // Today has no sets yet, so the form goes through to the "dziennik" page. The same form sent
    // after the next add is stopped with a "komunikat" page.
    EXPECT_EQ(strony(f.body).at(0), "dziennik");
    dodaj("50", "5");
    Reply g = post("/wypisz/", {{"Akcja", "zatwierdz"}, {"Nazwa", "Przysiad"}, {"Ciezar", "50"},
                                {"Powtorzenia", "5"}, {"Serie", "1"}});
    EXPECT_EQ(strony(g.body).at(0), "komunikat");
}

TEST_F(Serie, RefusesBadInputAndChangesNothing) {
    // A case gives just the field under test; the loop fills in the rest with good values.
    struct Case {
        http::Pairs form;
        const char* komunikat;
    };
    // komunikatStrony puts the kind of the message before its text, so this prefix also checks
    // that the page shows an error and not a success.
    const char* nic = "blad ";
    // The date is the first day after today, and the note is one character over its limit. Another
    // user's private exercise gets the same answer as a name that does not exist, so its existence
    // is not given away, and "%" must not match as a wildcard.
    for (const Case& c : std::vector<Case>{
             {{{"Powtorzenia", "0"}}, "Powtórzenia muszą być liczbą całkowitą od 1 do 1000 — nic nie zapisano."},
             {{{"Powtorzenia", "5,5"}}, "Powtórzenia muszą być liczbą całkowitą od 1 do 1000 — nic nie zapisano."},
             {{{"Ciezar", "2000,5"}},
              "Ciężar musi być liczbą od 0 do 2000 kg, najwyżej z dwoma miejscami po przecinku — nic nie zapisano."},
             {{{"Ciezar", "abc"}},
              "Ciężar musi być liczbą od 0 do 2000 kg, najwyżej z dwoma miejscami po przecinku — nic nie zapisano."},
             {{{"Rodzaj", "W"}}, "Nieznany rodzaj serii — nic nie zapisano."},
             {{{"RPE", "11"}}, "RPE musi być liczbą od 1 do 10, co pół (np. 8,5) — nic nie zapisano."},
             {{{"Czas", "-1"}}, "Czas serii musi być liczbą sekund od 0 do 86400 — nic nie zapisano."},
             {{{"Data", "2019-05-02"}}, "Data nie może być z przyszłości — nic nie zapisano."},
             {{{"Data", "31.02.2019"}}, "Data musi być prawdziwym dniem, np. 22.12.2026 — nic nie zapisano."},
             {{{"Nazwa", "Tajne Oli"}}, "Nie ma w katalogu ćwiczenia o takiej nazwie — nic nie zapisano."},
             {{{"Nazwa", "%"}}, "Nie ma w katalogu ćwiczenia o takiej nazwie — nic nie zapisano."},
             {{{"Notatka", std::string(1001, 'a')}}, "Notatka może mieć najwyżej 1000 znaków — nic nie zapisano."},
         }) {
        http::Pairs form = c.form;
        for (auto [k, v] : http::Pairs{{"Nazwa", "Przysiad"}, {"Ciezar", "100"}, {"Powtorzenia", "5"}}) {
            bool jest = false;
            for (auto& p : form) jest = jest || p.first == k;
            // A default is added just when the case lacks the field. Without it a second field
            // would be missing as well, and the refusal could come from the wrong check.
            if (!jest) form.emplace_back(k, v);
        }
        SCOPED_TRACE(c.komunikat);
        Reply r = post("/seria/dodaj", form);
        // A refused form is still a normal page: the error is told by its message, not by the HTTP
        // status.
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(komunikatStrony(r.body), std::string(nic) + c.komunikat);
    }
    // A note of exactly 1000 letters (two bytes each) is taken.
    std::string dluga;
    // The limit is in characters, so these 2000 bytes must pass. A check of the byte length would
    // refuse them.
    for (int i = 0; i < 1000; ++i) dluga += "ż";
    EXPECT_EQ(komunikatStrony(post("/seria/dodaj", {{"Nazwa", "Przysiad"}, {"Ciezar", "100"}, {"Powtorzenia", "5"},
                                                    {"Notatka", dluga}})
                                  .body),
              "sukces Zapisano serię: 100 kg × 5.");
    // The one set is the save with the long note, which shows that none of the refused forms
    // before it stored a set for ala.
    EXPECT_EQ(serie().size(), 1u);
    for (const char* path : {"/seria/popraw", "/seria/usun"}) {
        SCOPED_TRACE(path);
        Reply r = post(path, {{"Seria", "x"}, {"Ciezar", "1"}, {"Powtorzenia", "1"}});
        // An id that is not a number is answered like an id that is not found, with no message of
        // its own.
        EXPECT_EQ(komunikatStrony(r.body), "blad Nie ma takiej serii — nic nie zmieniono.");
    }
}

TEST_F(Serie, OnlyAPostOfTheOwnerChangesASet) {
    dodaj("100", "5");
    const std::string seria = idSerii(1);
    const std::string olaCookie = t->sessionFor(ola);
    for (const char* path : {"/seria/popraw", "/seria/usun"}) {
        SCOPED_TRACE(path);
        // The values are acceptable for a correction, so what stops the change is the owner, the
        // method or the session and not the input checks.
        const http::Pairs form{{"Seria", seria}, {"Ciezar", "1"}, {"Powtorzenia", "1"}};
        // Another user's set is reported as not existing, with the same words as an unknown id, so
        // the answer does not tell ola that the set is there.
        EXPECT_EQ(komunikatStrony(post(path, form, olaCookie).body), "blad Nie ma takiej serii — nic nie zmieniono.");
        // A GET with the owner's own cookie gives no message at all. Were it acted upon, following
        // a link could change the log.
        EXPECT_EQ(komunikatStrony(t->call("GET", path, form, cookie).body), "");
        // The cookie has a session's name but stands for nobody logged in, so the no-access page
        // comes back in place of the day page.
        Reply gosc = t->call("POST", path, form, "logowanie=" + std::string(64, 'a'));
        EXPECT_EQ(strony(gosc.body), (std::vector<std::string>{"brakdostepu"}));
    }
    EXPECT_EQ(strony(t->call("POST", "/seria/dodaj", {{"Nazwa", "Przysiad"}, {"Ciezar", "1"}, {"Powtorzenia", "1"}},
                             "logowanie=" + std::string(64, 'a'))
                         .body),
              (std::vector<std::string>{"brakdostepu"}));
    t->call("GET", "/seria/dodaj", {{"Nazwa", "Przysiad"}, {"Ciezar", "1"}, {"Powtorzenia", "1"}}, cookie);
    // Checked once after all the attempts: the set keeps its 100 × 5, where a correction that got
    // through would show 1 × 1 and an add would leave a second row.
    EXPECT_EQ(serie(), (Rows{{"2019-05-01", "1", "100", "5", "robocza", "-"}}));
    EXPECT_EQ(dzis(), (Rows{{"5", "100", "1"}}));
    // ola's day page shows none of ala's sets.
    EXPECT_EQ(t->call("GET", "/dzien/", {}, olaCookie).body.find("100 kg × 5"), std::string::npos);
}

TEST_F(Serie, ADayHoldsAtMostItsQuotaOfSets) {
    // This makes 99 sets, one below the quota. They go straight into the table, so the day has no
    // record yet.
    for (int i = 1; i < 100; ++i) {
        sql("INSERT INTO baza.serie (id_uzytkownik, id_cwiczenia, data_t, kolejnosc, powtorzenia, ciezar, rodzaj) "
            "VALUES (?, ?, '2019-05-01', ?, 5, 50, 'robocza')",
            {db::integer(ala), db::integer(przysiad), db::integer(i)});
    }
    // The hundredth set is still taken and the next is not, which pins both sides of the limit.
    EXPECT_EQ(komunikatStrony(dodaj("50", "5").body), "sukces Zapisano serię: 50 kg × 5.");
    EXPECT_EQ(komunikatStrony(dodaj("50", "5").body),
              "blad Nic nie zapisano — jedno ćwiczenie może mieć najwyżej 100 serii dziennie.");
    EXPECT_EQ(sql("SELECT COUNT(*), MAX(kolejnosc) FROM baza.serie"), (Rows{{"100", "100"}}));
    // The count is 100 although just one set came through the handler: the record is computed from
    // the day's stored sets, not counted up by one with each add.
    EXPECT_EQ(dzis(), (Rows{{"5", "50", "100"}}));
}

TEST_F(Serie, NamesANewRecordOnSave) {
    // ala's best so far: 5 × 90 kg (e1RM 105), 8 × 85 kg (e1RM 107,5), day volume 2250.
    struct Case {
        const char* ciezar;
        const char* powt;
        const char* rodzaj;
        std::string rekord;
    };
    // The 60 × 20 warm-up would be a record if it counted, as its 1200 kg is more than the best
    // set volume so far, 8 × 85 = 680. Then 62,5 × 30 is lighter than 105 kg but wins on the
    // estimate, 62.5 × (1 + 30/30) = 125 against 122.5.
    for (const Case& c : std::vector<Case>{
             {"80", "3", "", ""},
             {"60", "20", "rozgrzewka", ""},
             {"105", "5", "", "Nowy rekord: 105 kg × 5 — szacowany maks. 122,5 kg"},
             {"100", "5", "", ""},
             {"62,5", "30", "", "Nowy rekord: 62,5 kg × 30 — szacowany maks. 125 kg"},
         }) {
        SCOPED_TRACE(std::string(c.ciezar) + " × " + c.powt);
        EXPECT_EQ(rekord(dodaj(c.ciezar, c.powt, c.rodzaj).body), c.rekord);
    }
    // The day's volume passes 2250 with its fourth working set.
    Reply r = dodaj("20", "5");
    // The working sets before this one add up to 240 + 525 + 500 + 1875 = 3140 kg, and this one
    // makes it 3240. Neither its weight nor its estimate is a best, but the headline still
    // describes the set just added; what was beaten is named separately.
    EXPECT_EQ(rekord(r.body), "Nowy rekord: 20 kg × 5 — szacowany maks. 23,5 kg");
    EXPECT_NE(r.body.find("Pobite: objętość dnia"), std::string::npos);
    // The first set of an exercise with no history beats nothing.
    EXPECT_EQ(rekord(post("/seria/dodaj", {{"Nazwa", "Wiosło Ali"}, {"Ciezar", "50"}, {"Powtorzenia", "10"}}).body), "");
}

// The account's number of sets, the days' working volumes and the exercises'
// bests are kept beside the sets: after every kind of write they still
// agree with the sets, and a new record is named against the sets as they are.
TEST_F(Serie, TheKeptSummariesFollowEveryWriteOfTheSets) {
    // No rows means that the kept numbers agree with the sets.
    const auto rozbiezne = [] { return setSummaryMismatches(); };
    // The row can be absent, which means that no bests are kept at the moment, not that they are
    // zero.
    auto najlepsze = [&] {
        return sql("SELECT ile, ciezar FROM baza.najlepsze_serie WHERE id_uzytkownik=? AND id_cwiczenia=?",
                   {db::integer(ala), db::integer(przysiad)});
    };
    const std::string p = std::to_string(przysiad);
    auto bezOdpowiedzi = [] {
        Reply r;
        r.status = 200;
        return r;
    };
    // ala's records so far (days without sets): 5 × 90 kg at most.
    struct Krok {
        const char* co;
        std::function<Reply()> zrob;
        std::string rekord;  // "-": not a set added, nothing to name
    };
    // The bests must go down as well as up. After 100 kg is corrected to 92,5 the heaviest set is
    // 95, so 97,5 is a record; once that is deleted, 96 is one again. Bests that could only grow
    // would keep 100 and name neither.
    std::vector<Krok> kroki{
        {"the first working set beats the records", [&] { return dodaj("100", "5"); },
         "Nowy rekord: 100 kg × 5 — szacowany maks. 116,5 kg"},
        {"a lighter one beats nothing", [&] { return dodaj("95", "5"); }, ""},
        {"a warm-up", [&] { return dodaj("60", "10", "rozgrzewka"); }, ""},
        {"the heaviest corrected down to 92,5",
         [&] { return post("/seria/popraw", {{"Seria", idSerii(1)}, {"Ciezar", "92,5"}, {"Powtorzenia", "5"}}); }, "-"},
        {"97,5 beats what is left", [&] { return dodaj("97,5", "5"); },
         "Nowy rekord: 97,5 kg × 5 — szacowany maks. 114 kg"},
        {"the heaviest deleted", [&] { return post("/seria/usun", {{"Seria", idSerii(4)}}); }, "-"},
        {"96 beats what is left", [&] { return dodaj("96", "5"); }, "Nowy rekord: 96 kg × 5 — szacowany maks. 112 kg"},
        {"a warm-up corrected into a working set",
         [&] {
             // Order 3 is the 60 × 10 warm-up. As a drop set it joins the working volume, adding
             // 600 kg, and raises the day's count of working sets to 4.
             return post("/seria/popraw",
                         {{"Seria", idSerii(3)}, {"Ciezar", "60"}, {"Powtorzenia", "10"}, {"Rodzaj", "drop"}});
         },
         "-"},
        {"the entry moved to another day",
         [&] {
             // The form repeats the day's summary, 5 × 96 kg × 4, and changes the date alone.
             // Other numbers would be refused, because they belong to the sets.
             Reply r = post("/wpis/", {{"Akcja", "popraw"}, {"Nazwa", "Przysiad"}, {"Cwiczenie", p},
                                       {"Data", "2019-05-01"}, {"NowaData", "2019-04-30"}, {"Powtorzenia", "5"},
                                       {"Ciezar", "96"}, {"Serie", "4"}});
             EXPECT_EQ(komunikatStrony(r.body).substr(0, 6), "sukces");
             return r;
         },
         "-"},
        {"sets written straight in, as an import does",
         [&] {
             // This write passes by the handlers, so the summaries have to follow without their
             // help. Its 98 × 3 matters for the next step: 98 × 1 equals that weight, and an equal
             // does not beat. Its estimate of 101.5 is also below the 112 of 96 × 5.
             sql("INSERT INTO baza.serie (id_uzytkownik, id_cwiczenia, data_t, kolejnosc, powtorzenia, ciezar, rodzaj) "
                 "VALUES (?, ?, '2019-04-20', 1, 5, 40, 'rozgrzewka'), (?, ?, '2019-04-20', 2, 3, 98, 'robocza')",
                 {db::integer(ala), db::integer(przysiad), db::integer(ala), db::integer(przysiad)});
             return bezOdpowiedzi();
         },
         "-"},
        {"98 no longer beats anything", [&] { return dodaj("98", "1"); }, ""},
        {"the sets moved to another exercise, as a merge does",
         [&] {
             sql("UPDATE baza.serie SET id_cwiczenia=? WHERE id_uzytkownik=? AND id_cwiczenia=?",
                 {db::integer(wlasneAli), db::integer(ala), db::integer(przysiad)});
             return bezOdpowiedzi();
         },
         "-"},
        {"and back, then one more", [&] {
             // The sets return with their 98 kg, so 98,5 × 1 is a record by weight alone: its
             // estimate, 102, stays below 112.
             sql("UPDATE baza.serie SET id_cwiczenia=? WHERE id_uzytkownik=? AND id_cwiczenia=?",
                 {db::integer(przysiad), db::integer(ala), db::integer(wlasneAli)});
             return dodaj("98,5", "1");
         },
         "Nowy rekord: 98,5 kg × 1 — szacowany maks. 102 kg"},
        {"the entry of a day deleted",
         [&] { return post("/wpis/", {{"Akcja", "usun"}, {"Nazwa", "Przysiad"}, {"Cwiczenie", p}, {"Data", "2019-04-30"}}); },
         "-"},
        {"the exercise removed from the plan", [&] { return post("/wypisz/", {{"Akcja", "usun"}, {"Nazwa", "Przysiad"}}); },
         "-"},
    };
    for (Krok& k : kroki) {
        SCOPED_TRACE(k.co);
        Reply r = k.zrob();
        EXPECT_EQ(r.status, 200);
        // An empty string is still compared, since it says that an added set must not be announced
        // as a record.
        if (k.rekord != "-") {
            EXPECT_EQ(rekord(r.body), k.rekord);
        }
        // Run after each step, so the trace names the write after which the summaries went wrong.
        EXPECT_EQ(rozbiezne(), Rows{});
    }
    // The account's row stays with a count of zero; it is not removed with the last set.
    EXPECT_EQ(sql("SELECT ile FROM baza.serie_konta WHERE id_uzytkownik=?", {db::integer(ala)}), (Rows{{"0"}}));
    // An add keeps the bests it made; a correction drops them to be made again.
    dodaj("100", "5");
    dodaj("90", "5");
    EXPECT_EQ(najlepsze(), (Rows{{"2", "100"}}));
    // A correction can lower the heaviest set, and the kept maximum alone cannot tell what comes
    // next. The row is therefore dropped, and the next add makes it again from the sets.
    post("/seria/popraw", {{"Seria", idSerii(1)}, {"Ciezar", "80"}, {"Powtorzenia", "5"}});
    EXPECT_EQ(najlepsze(), Rows{});
    // Against 90 and 80 now, not the 100 kept before: only the day's volume is new.
    Reply r = dodaj("85", "5");
    // The estimate of 99 is below the 105 of 90 × 5, and 85 is below 90. The day's volume rises
    // from 400 + 450 = 850 to 1275 kg, which is the record.
    EXPECT_EQ(rekord(r.body), "Nowy rekord: 85 kg × 5 — szacowany maks. 99 kg");
    // The "<" right after the text makes sure that the list ends there and nothing else is named
    // as beaten.
    EXPECT_NE(r.body.find("Pobite: objętość dnia<"), std::string::npos);
    // Made again from 80, 90 and 85: three sets, the heaviest 90.
    EXPECT_EQ(najlepsze(), (Rows{{"3", "90"}}));
    EXPECT_EQ(rozbiezne(), Rows{});
}

TEST_F(Serie, TheDayPageShowsSetsNotesAndWorkingVolume) {
    dodaj("60", "8", "rozgrzewka", "", "");
    dodaj("100", "5", "", "", "8");
    dodaj("100", "4", "", "", "9,5");
    post("/seria/notatka", {{"Nazwa", "Przysiad"}, {"Notatka", "lewy bark"}});
    Reply r = get("/dzien/");
    EXPECT_NE(r.body.find("Trening z 01.05.2019"), std::string::npos);
    // Of two sets at 100 kg the one with more repetitions stands for the day. The volume is 500 +
    // 400 = 900; the warm-up's 480 kg is left out of it and of the count.
    EXPECT_NE(r.body.find("<strong class=\"wpis-dnia\">5 × 100 kg × 2</strong> · objętość <span class=\"objetosc\">900</span> kg"),
              std::string::npos)
        << r.body;
    EXPECT_NE(r.body.find("<li class=\"seria rozgrzewka\""), std::string::npos);
    EXPECT_NE(r.body.find("<span class=\"rpe\">RPE 9,5</span>"), std::string::npos);
    EXPECT_NE(r.body.find("Notatka: <span>lewy bark</span>"), std::string::npos);
    // The link leads to the nearest earlier day with an entry, skipping the empty 30 April.
    EXPECT_NE(r.body.find("href=\"/dzien/?Data=2019-04-29\" rel=\"prev\""), std::string::npos);
    // A day with a form record only shows it as one line, no sets.
    Reply stary = get("/dzien/", {{"Data", "28.04.2019"}});
    // Without sets the volume comes from the record itself: 8 × 85 × 3 = 2040.
    EXPECT_NE(stary.body.find("<strong class=\"wpis-dnia\">8 × 85 kg × 3</strong> · objętość <span class=\"objetosc\">2040</span>"),
              std::string::npos);
    EXPECT_EQ(stary.body.find("<ol class=\"serie-dnia\">"), std::string::npos);
    // An empty note removes it.
    post("/seria/notatka", {{"Nazwa", "Przysiad"}, {"Notatka", ""}});
    EXPECT_EQ(sql("SELECT COUNT(*) FROM baza.notatki_dnia"), (Rows{{"0"}}));
}

TEST_F(Serie, TheEntryOfADayWithSetsGoesWithThem) {
    dodaj("100", "5", "", "2019-04-30");
    dodaj("60", "5", "rozgrzewka", "2019-04-30");
    post("/seria/notatka", {{"Nazwa", "Przysiad"}, {"Data", "2019-04-30"}, {"Notatka", "lewy bark"}});
    const std::string p = std::to_string(przysiad);
    // Weight and number of sets are fixed at what the day's summary holds, 100 kg and one working
    // set, so the repetitions and the new date are all that a call can change.
    auto popraw = [&](const std::string& data, const std::string& nowa, const std::string& powt) {
        return post("/wpis/", {{"Akcja", "popraw"}, {"Nazwa", "Przysiad"}, {"Cwiczenie", p}, {"Data", data},
                               {"NowaData", nowa}, {"Powtorzenia", powt}, {"Ciezar", "100"}, {"Serie", "1"}});
    };
    // Its numbers are its sets': refused.
    EXPECT_EQ(komunikatStrony(popraw("2019-04-30", "2019-04-30", "6").body),
              "blad Ten wpis jest podsumowaniem zapisanych serii — popraw serie w widoku dnia 30.04.2019; tutaj "
              "zmienisz tylko datę. Nic nie zmieniono.");
    // A new day takes the sets and the note along.
    EXPECT_EQ(komunikatStrony(popraw("2019-04-30", "2019-04-27", "5").body).substr(0, 6), "sukces");
    // A single distinct day shows that the warm-up moved along with the working set, although the
    // entry does not count it.
    EXPECT_EQ(sql("SELECT DISTINCT data_t FROM baza.serie"), (Rows{{"2019-04-27"}}));
    EXPECT_EQ(sql("SELECT data_t FROM baza.notatki_dnia"), (Rows{{"2019-04-27"}}));
    // Deleting the entry deletes its sets and note.
    post("/wpis/", {{"Akcja", "usun"}, {"Nazwa", "Przysiad"}, {"Cwiczenie", p}, {"Data", "2019-04-27"}});
    EXPECT_EQ(sql("SELECT (SELECT COUNT(*) FROM baza.serie) + (SELECT COUNT(*) FROM baza.notatki_dnia)"), (Rows{{"0"}}));
    // Removing the exercise from the plan takes every set of it; ola's stay.
    dodaj("100", "5");
    post("/seria/dodaj", {{"Nazwa", "Przysiad"}, {"Ciezar", "1"}, {"Powtorzenia", "1"}}, t->sessionFor(ola));
    post("/wypisz/", {{"Akcja", "usun"}, {"Nazwa", "Przysiad"}});
    // The one row left is ola's, for the same exercise: the removal is limited to the user who
    // asked for it.
    EXPECT_EQ(sql("SELECT id_uzytkownik FROM baza.serie"), (Rows{{std::to_string(ola)}}));
}

TEST_F(Serie, TheHistoryShowsEachDaysSetsAndCountsWorkingSetsAsDone) {
    dodaj("60", "8", "rozgrzewka");
    dodaj("100", "5", "", "", "8");
    dodaj("100", "3", "", "", "9,5");
    post("/seria/notatka", {{"Nazwa", "Przysiad"}, {"Notatka", "lewy bark"}});
    Reply r = get("/historia/", {{"Nazwa", "Przysiad"}});
    // The list of sets and the note are optional groups, so a row of a day without them still
    // matches. Both then come out empty, which is why the older days below have three spaces
    // before their volume.
    static const std::regex re(
        R"re(<th scope="row">([^<]*)</th>\s*<td class="opis-wpisu">([^<]*)(<ol class="serie-wpisu">.*?</ol>)?(?:<p class="notatka-dnia">([^<]*)</p>)?</td>\s*<td class="liczba">([^<]*)</td>\s*<td class="liczba">([^<]*)</td>)re");
    // The first row's volume is 500 + 300 = 800, without the warm-up, and its estimate is that of
    // the better set, 100 × 5.
    EXPECT_EQ(wszystkie(r.body, re),
              (std::vector<std::string>{
                  "01.05.2019 5 × 100 kg × 2 <ol class=\"serie-wpisu\"><li class=\"rozgrzewka\">60 kg × 8 <span "
                  "class=\"rodzaj-serii\">rozgrzewka</span></li><li>100 kg × 5 <span class=\"rpe\">RPE 8</span></li>"
                  "<li>100 kg × 3 <span class=\"rpe\">RPE 9,5</span></li></ol> lewy bark 800 116,5",
                  "29.04.2019 5 × 90 kg × 5   2250 105",
                  "28.04.2019 8 × 85 kg × 3   2040 107,5",
                  "26.04.2019 8 × 80 kg × 3   1920 101,5",
              }));
    // The three records come from different days: today has the best weight and estimate, but its
    // 800 kg does not reach the 2250 kg of 29 April.
    EXPECT_EQ(rekordy(r.body),
              (std::vector<std::string>{"100 kg 01.05.2019", "116,5 kg 01.05.2019", "2250 kg 29.04.2019"}));
    EXPECT_NE(r.body.find("href=\"/dzien/?Data=2019-05-01\">Trening dnia"), std::string::npos);
}

TEST_F(Serie, TheExportCarriesEverySetAndNote) {
    dodaj("60", "8", "rozgrzewka");
    // The note holds a comma and quotation marks on purpose: the CSV must quote the field and
    // double the marks, and the JSON must escape them.
    post("/seria/dodaj", {{"Nazwa", "Przysiad"}, {"Ciezar", "102,25"}, {"Powtorzenia", "5"}, {"RPE", "8,5"},
                          {"Czas", "40"}, {"Notatka", "lewy bark, \"ciężko\""}});
    // The private exercise is ola's, so her set must not turn up in the files that ala downloads.
    post("/seria/dodaj", {{"Nazwa", "Tajne Oli"}, {"Ciezar", "1"}, {"Powtorzenia", "1"}}, t->sessionFor(ola));
    // A note belongs to the exercise and day, not to a set. It is written once, on the first row
    // of the day, even though it was sent with the second set. Weights and RPE use a dot here, so
    // they cannot be confused with the column separator.
    EXPECT_EQ(get("/eksport/serie.csv").body,
              "data,cwiczenie,kolejnosc,powtorzenia,ciezar,rodzaj,rpe,czas,notatka\r\n"
              "2019-05-01,Przysiad,1,8,60,rozgrzewka,,,\"lewy bark, \"\"ciężko\"\"\"\r\n"
              "2019-05-01,Przysiad,2,5,102.25,robocza,8.5,40,\r\n");
    const std::string kopia = get("/eksport/kopia.json").body;
    // Each set is a plain array of repetitions, weight, kind, RPE and seconds. A value not entered
    // is null, which keeps the positions fixed.
    EXPECT_TRUE(contains(kopia, "\"serie\": [\n[\"2019-05-01\", \"Przysiad\", [[8, 60, \"rozgrzewka\", null, null], "
                                "[5, 102.25, \"robocza\", 8.5, 40]]]\n]"))
        << kopia;
    EXPECT_TRUE(contains(kopia, "\"notatki\": [\n[\"2019-05-01\", \"Przysiad\", \"lewy bark, \\\"ciężko\\\"\"]\n]")) << kopia;
}

TEST_F(Serie, ASaveSentAgainWithItsKeyIsAddedOnce) {
    const http::Pairs form{{"Nazwa", "Przysiad"}, {"Ciezar", "100"}, {"Powtorzenia", "5"},
                           {"Klucz", "c0ffee00-1111-2222-3333-444455556666"}};
    EXPECT_EQ(komunikatStrony(post("/seria/dodaj", form).body), "sukces Zapisano serię: 100 kg × 5.");
    // The repeated save is answered as a success: the set is in the log, which is what the sender
    // needs to know.
    EXPECT_EQ(komunikatStrony(post("/seria/dodaj", form).body), "sukces Ta seria była już zapisana — nic nie dodano.");
    http::Pairs zly = form;
    // The key is the last pair of the form, so this replaces just the key; a field added after it
    // would be changed instead.
    zly.back().second = "a b";
    EXPECT_EQ(komunikatStrony(post("/seria/dodaj", zly).body),
              "blad Klucz zapisu jest nieprawidłowy — nic nie zapisano.");
    // Three sends leave one set, and the summary counts it once.
    EXPECT_EQ(dzis(), (Rows{{"5", "100", "1"}}));
}

TEST_F(Serie, AnswersJsonToAScript) {
    const std::string body = "Nazwa=Przysiad&Ciezar=105&Powtorzenia=5&RPE=8%2C5";
    // The request is built by hand because the Accept header is what asks for JSON in place of the
    // page.
    http::Request req = http::makeRequest("POST", "/seria/dodaj",
                                          {{"Content-Type", "application/x-www-form-urlencoded"},
                                           {"Accept", "application/json"},
                                           {"Cookie", cookie}},
                                          body);
    http::Response res;
    t->router.dispatch(res, req);
    EXPECT_EQ(res.contentType, "application/json; charset=utf-8");
    EXPECT_NE(res.body.find("\"zapisano\":true,\"komunikat\":\"Zapisano serię: 105 kg × 5.\",\"rekord\":\"Nowy rekord: "
                            "105 kg × 5 — szacowany maks. 122,5 kg\""),
              std::string::npos)
        << res.body;
    // The weight comes twice, in plain and in Polish notation, which look the same for a whole
    // number. The RPE entered as "8,5" is returned with a dot.
    EXPECT_NE(res.body.find("\"numer\":1,\"powtorzenia\":5,\"ciezar\":\"105\",\"ciezarPolski\":\"105\",\"rodzaj\":"
                            "\"robocza\",\"rodzajOpis\":\"robocza\",\"rpe\":\"8.5\""),
              std::string::npos)
        << res.body;
    EXPECT_NE(res.body.find("\"podsumowanie\":\"5 × 105 kg × 1\"}"), std::string::npos) << res.body;
    Reply dane = get("/dane/serie");
    EXPECT_NE(dane.body.find("{\"dzien\":\"2019-05-01\",\"cwiczenia\":[{\"nazwa\":\"Przysiad\",\"serie\":[{\"id\":"),
              std::string::npos)
        << dane.body;
    EXPECT_NE(dane.body.find("\"ostatnia\":{\"powtorzenia\":5,\"ciezar\":\"105\"}"), std::string::npos) << dane.body;
}

// A refused set gives its key back: sent again corrected, it is added.
TEST_F(Serie, ARefusedSetWithAKeyCanBeSentAgain) {
    // The date is a parameter, so the steps below put their sets on 30 April and not on the
    // default day.
    auto zKluczem = [this](const std::string& ciezar, const std::string& data, const std::string& klucz) {
        return post("/seria/dodaj", {{"Nazwa", "Przysiad"}, {"Ciezar", ciezar}, {"Powtorzenia", "5"},
                                     {"Data", data}, {"Klucz", klucz}});
    };
    const Rows jedna{{"2019-04-30", "1", "100", "5", "robocza", "-"}};
    // The steps share one log, and "serie" is the whole of it after the step, so a refusal is
    // proved by the same rows as before.
    struct Krok {
        const char* opis;
        std::string ciezar, data, klucz;
        const char* komunikat;
        Rows serie;
    } kroki[] = {
        {"first", "100", "2019-04-30", "klucz-serii-1", "Zapisano serię: 100 kg × 5.", jedna},
        {"again", "100", "2019-04-30", "klucz-serii-1", "Ta seria była już zapisana", jedna},
        {"refused: its key is not used up", "abc", "2019-04-30", "klucz-serii-2", "Ciężar", jedna},
        {"the same key, now good", "100", "2019-04-30", "klucz-serii-2", "Zapisano serię",
         {{"2019-04-30", "1", "100", "5", "robocza", "-"}, {"2019-04-30", "2", "100", "5", "robocza", "-"}}},
        {"a bad key", "100", "2019-04-30", "zły klucz!", "Klucz zapisu jest nieprawidłowy",
         {{"2019-04-30", "1", "100", "5", "robocza", "-"}, {"2019-04-30", "2", "100", "5", "robocza", "-"}}},
    };
    for (const auto& k : kroki) {
        Reply r = zKluczem(k.ciezar, k.data, k.klucz);
        // A request that was abandoned has no page to compare, so the test stops here and shows
        // the error.
        ASSERT_FALSE(r.abandoned) << k.opis << r.error;
        // The messages are matched as parts of the page, so a case may give just the words that
        // tell its outcome from the others.
        EXPECT_TRUE(contains(r.body, k.komunikat)) << k.opis << r.body.substr(0, 3000);
        EXPECT_EQ(serie(), k.serie) << k.opis;
    }
}

}  // namespace
}  // namespace sztanga::test
