// Reading each format the import takes, and folding its sets into one record
// per exercise and day; the files of wymiana/przyklady/ hold the awkward cases.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "wymiana/csv.h"
#include "wymiana/nazwy.h"
#include "wymiana/pola.h"
#include "wymiana/wczytaj.h"
#include "tests/support/www.h"

namespace sztanga::wymiana {
namespace {

// The path is built from the source directory compiled in as SZTANGA_SOURCE_DIR, so the tests find
// their example files whatever directory they are run from.
std::string przyklad(const std::string& nazwa) {
    return test::readFile(std::string(SZTANGA_SOURCE_DIR) + "/wymiana/przyklady/" + nazwa);
}

// A record as "name day kg reps sets", the weight as the export writes it.
std::vector<std::string> rekordy(const Wczytany& w) {
    // The records keep the order the reader gave them, so comparing this list with an expected one
    // checks their order as well as their values.
    std::vector<std::string> out;
    for (const auto& r : w.rekordy)
        out.push_back(w.nazwy[r.cwiczenie] + " " + r.dzien + " " + zKropka(r.ciezar) + " " +
                      std::to_string(r.powtorzenia) + " " + std::to_string(r.serie));
    return out;
}

// Every set kept as "name day order kg×100 reps kind rpe×2 seconds", and the notes.
std::vector<std::string> serie(const Wczytany& w) {
    std::vector<std::string> out;
    for (const auto& x : w.serie)
        out.push_back(w.nazwy[x.cwiczenie] + " " + x.dzien + " " + std::to_string(x.kolejnosc) + " " +
                      std::to_string(x.setne) + " " + std::to_string(x.powtorzenia) + " " + x.rodzaj + " " +
                      std::to_string(x.rpe) + " " + std::to_string(x.czas));
    // Notes are appended after all the sets, which is why every expected list that has notes ends
    // with them, whatever rows of the file they came from.
    for (const auto& n : w.notatki) out.push_back(w.nazwy[n.cwiczenie] + " " + n.dzien + ": " + n.tresc);
    return out;
}

// The rows the reader passed over, as "line: reason". Wczytany holds at most the first
// kPokazNiezrozumiane of them, so a test with more bad rows than that has to look at
// wszystkichNiezrozumianych instead.
std::vector<std::string> niezrozumiane(const Wczytany& w) {
    std::vector<std::string> out;
    for (const auto& n : w.niezrozumiane) out.push_back(std::to_string(n.linia) + ": " + n.powod);
    return out;
}

// One example file and what reading it must give. The two counters are the warm-ups and the sets
// without repetitions, both left out of the records but still counted.
struct Przypadek {
    const char* plik;
    const char* format;
    std::vector<std::string> rekordy;
    std::size_t rozgrzewek, bezPowtorzen;
    std::vector<std::string> niezrozumiane;
};

// The heaviest working set makes the record, and at equal weight the one with more repetitions.
// The squats of strong.csv are 100 kg for 5, 102.5 for 3 and 102.5 for 4, which gives "102.5 4 3":
// weight, repetitions of the chosen set, and all three working sets. Pounds are converted and
// rounded to hundredths: 315 × 0.45359237 = 142.8816, kept as 142.88.
TEST(Wczytaj, FormatsFoldIntoDailyRecords) {
    const Przypadek przypadki[] = {
        {"strong.csv", "Strong",
         {"Squat (Barbell) 2025-09-15 102.5 4 3",  // 102.5 twice: the set with more repetitions; the warm-up left out
          "Bench Press (Barbell) 2025-09-15 12.9 10 1",  // float noise rounded to hundredths, the empty set not counted
          "Pull Up 2025-09-17 0 8 1",                  // body weight
          "Wyciskanie żołnierskie 2025-09-17 40 8 1"},
         1, 1, {"12: ciężar nie jest liczbą"}},
        {"strong_stary.csv", "Strong",
         {"Deadlift (Barbell) 2019-05-01 142.88 3 2",  // 315 lbs
          "Squat (Barbell) 2019-05-03 100 5 2"},
         0, 1, {"7: nieznana jednostka ciężaru „stone”"}},
        {"hevy.csv", "Hevy",
         {"Bench Press (Barbell) 2025-09-15 80 9 3",  // normal, failure and drop set count; the warm-up does not
          "Triceps Dip 2025-09-15 0 12 1", "Przysiad ze sztangą 2025-09-16 100 5 1",
          "Kettlebell Swing 2025-09-16 24 15 1"},
         1, 1, {"11: nieznany rodzaj serii „stretch”"}},
        {"hevy_lbs.csv", "Hevy", {"Squat (Barbell) 2025-10-01 102.06 5 2"}, 1, 0, {}},  // 225 lbs
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.plik);
        auto v = wczytaj(przyklad(p.plik));
        // A failed ASSERT leaves the test, so the std::get below cannot throw. The message after
        // it is evaluated only on failure, when the variant does hold a BladPliku.
        ASSERT_TRUE(std::holds_alternative<Wczytany>(v)) << std::get<BladPliku>(v).tekst;
        const Wczytany& w = std::get<Wczytany>(v);
        EXPECT_EQ(w.format, p.format);
        EXPECT_EQ(rekordy(w), p.rekordy);
        EXPECT_EQ(w.rozgrzewek, p.rozgrzewek);
        EXPECT_EQ(w.bezPowtorzen, p.bezPowtorzen);
        // Bad rows do not stop the reading: the records above are expected from the same file that
        // lists these.
        EXPECT_EQ(niezrozumiane(w), p.niezrozumiane);
        EXPECT_TRUE(w.pomiary.empty());
    }
}

// Other apps' exports come in many variants: each is recognised by the
// columns it needs, in any order, with either separator, quoted or not.
TEST(Wczytaj, RecognisedByTheirColumns) {
    // jednostkaNieznana is expected only where neither a header such as "Weight (lbs)" or
    // weight_kg nor a "Weight Unit" column tells the unit. In the first case the set marked W is
    // left out and the one marked F counts, so 100 for 5 and 100 for 6 fold into "100 6 2". In the
    // second, D counts as a working set too, and Plank, with 0 repetitions, gives no record at
    // all.
    const struct {
        const char* opis;
        std::string plik;
        const char* format;
        std::vector<std::string> rekordy;
        bool jednostkaNieznana;
    } przypadki[] = {
        {"Strong, every text quoted, no unit",
         "\"Date\",\"Workout Name\",\"Duration\",\"Exercise Name\",\"Set Order\",\"Weight\",\"Reps\",\"Distance\","
         "\"Seconds\",\"RPE\"\n"
         "\"2025-09-15 07:48:00\",\"Poranny, krótki\",\"35m\",\"Squat (Barbell)\",\"W\",60,5,0,0,\n"
         "\"2025-09-15 07:48:00\",\"Poranny, krótki\",\"35m\",\"Squat (Barbell)\",\"1\",100,5,0,0,8\n"
         "\"2025-09-15 07:48:00\",\"Poranny, krótki\",\"35m\",\"Squat (Barbell)\",\"F\",100,6,0,0,\n",
         "Strong", {"Squat (Barbell) 2025-09-15 100 6 2"}, true},
        {"Strong, nothing quoted, no unit",
         "Date,Workout Name,Duration,Exercise Name,Set Order,Weight,Reps,Distance,Seconds,RPE\n"
         "2025-09-16 18:00:00,Wieczór,1h 5m,Deadlift (Barbell),1,140,3,0,0,\n"
         "2025-09-16 18:00:00,Wieczór,1h 5m,Deadlift (Barbell),D,120,5,0,0,\n"
         "2025-09-16 18:00:00,Wieczór,1h 5m,Plank,1,0,0,0,60,\n",
         "Strong", {"Deadlift (Barbell) 2025-09-16 140 3 2"}, true},
        {"Strong with a unit column, comma and BOM",
         "\xEF\xBB\xBFWorkout #,Date,Workout Name,Duration,Exercise Name,Set Order,Weight,Weight Unit,Reps,Distance,"
         "Distance Unit,Seconds,Notes,Workout Notes\n"
         "3,2025-09-17 07:00:00,A,40m,Bench Press (Barbell),1,185,lbs,5,,,,\"ok, lekko\",\n",
         "Strong", {"Bench Press (Barbell) 2025-09-17 83.91 5 1"}, false},
        {"Strong in pounds, semicolons, columns reordered",
         "Exercise Name;Reps;Weight (lbs);Set Order;Date;Duration (sec);Distance (meters);Notes\n"
         "Squat (Barbell);5;225;1;2025-09-18 07:00:00;2400;;\n",
         "Strong", {"Squat (Barbell) 2025-09-18 102.06 5 1"}, false},
        {"Hevy in another order, pounds",
         "exercise_title,set_type,reps,weight_lbs,start_time,title\n"
         "Deadlift (Barbell),normal,5,315,\"20 Sep 2025, 06:00\",Nogi\n"
         "Deadlift (Barbell),warmup,5,135,\"20 Sep 2025, 06:00\",Nogi\n",
         "Hevy", {"Deadlift (Barbell) 2025-09-20 142.88 5 1"}, false},
        {"Hevy with semicolons and upper-case names",
         "Title;Start_Time;Exercise_Title;Set_Type;Weight_Kg;Reps\nA;2025-09-21 06:00;Pull Up;normal;;8\n",
         "Hevy", {"Pull Up 2025-09-21 0 8 1"}, false},
        {"Sztanga's log with semicolons and its columns reordered",
         "serie;ciezar;powtorzenia;cwiczenie;data\n3;100;5;Martwy ciąg;2026-01-02\n",
         "Sztanga: dziennik treningów (CSV)", {"Martwy ciąg 2026-01-02 100 5 3"}, false},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.opis);
        auto v = wczytaj(p.plik);
        ASSERT_TRUE(std::holds_alternative<Wczytany>(v)) << std::get<BladPliku>(v).tekst;
        const Wczytany& w = std::get<Wczytany>(v);
        EXPECT_EQ(w.format, p.format);
        EXPECT_EQ(rekordy(w), p.rekordy);
        EXPECT_EQ(w.jednostkaNieznana, p.jednostkaNieznana);
        // The first reason is fetched only when the count is not zero, so the index is not used on
        // an empty list when the test passes.
        EXPECT_EQ(w.wszystkichNiezrozumianych, 0u) << niezrozumiane(w)[0];
    }
}

// Without a unit the weights are read as written; the preview offers pounds.
TEST(Wczytaj, UnitChosenLater) {
    // Both sets are working sets, so the record takes 315 with its 3 repetitions and counts 2
    // sets. The second weight has a fraction to show that it is read as written too.
    auto v = wczytaj("Date,Workout Name,Duration,Exercise Name,Set Order,Weight,Reps,Distance,Seconds,RPE\n"
                     "2025-09-16 18:00:00,A,35m,Deadlift (Barbell),1,315,3,0,0,\n"
                     "2025-09-16 18:00:00,A,35m,Deadlift (Barbell),2,100.5,8,0,0,\n");
    ASSERT_TRUE(std::holds_alternative<Wczytany>(v));
    const Wczytany& w = std::get<Wczytany>(v);
    EXPECT_EQ(rekordy(w), (std::vector<std::string>{"Deadlift (Barbell) 2025-09-16 315 3 2"}));
    // wFuntach() returns a converted copy and leaves w alone, so the sample checked below still
    // shows the weight as the file wrote it. Here 315 becomes 142.88 and the repetitions and set
    // count stay.
    EXPECT_EQ(rekordy(wFuntach(w)), (std::vector<std::string>{"Deadlift (Barbell) 2025-09-16 142.88 3 2"}));
    ASSERT_TRUE(w.probka);
    EXPECT_EQ(w.probka->linia, 2u);
    EXPECT_EQ(w.probka->ciezar, 315);
}

// Weights that are no plain number and names with control characters are
// not taken; each is listed with its line.
TEST(Wczytaj, BadNumbersAndControlCharactersNameTheLine) {
    std::string plik = "Date,Exercise Name,Set Order,Reps,Weight (kg)\n";
    const char* wiersze[] = {"2025-09-15,Squat,1,5,1e3",      "2025-09-15,Squat,1,5,NaN",
                             "2025-09-15,Squat,1,5,Infinity", "2025-09-15,Squat,1,5,-inf",
                             "2025-09-15,Squat,1,5,0x10",     "2025-09-15,Sq\x01uat,1,5,100",
                             "2025-09-15,Sq\x7Fuat,1,5,100",  "2025-09-15,Sq\xC2\x85uat,1,5,100",
                             "2025-09-15,Squat,1,5,100.5"};
    for (const char* w : wiersze) plik += std::string(w) + "\n";
    // The length is given because the text holds a NUL byte, at which a plain C string would end.
    // The 26 counts that byte and the newline; a change to the row must change it too.
    plik += std::string("2025-09-15,Sq\0uat,1,5,100\n", 26);
    auto v = wczytaj(plik);
    ASSERT_TRUE(std::holds_alternative<Wczytany>(v)) << std::get<BladPliku>(v).tekst;
    const Wczytany& w = std::get<Wczytany>(v);
    EXPECT_EQ(niezrozumiane(w), (std::vector<std::string>{
                                    "2: ciężar nie jest liczbą", "3: ciężar nie jest liczbą", "4: ciężar nie jest liczbą",
                                    "5: ciężar nie jest liczbą", "6: ciężar nie jest liczbą",
                                    "7: nazwa ćwiczenia zawiera znak sterujący U+0001",
                                    "8: nazwa ćwiczenia zawiera znak sterujący U+007F",
                                    "9: nazwa ćwiczenia zawiera znak sterujący U+0085",
                                    "11: nazwa ćwiczenia zawiera znak sterujący U+0000"}));
    EXPECT_EQ(rekordy(w), (std::vector<std::string>{"Squat 2025-09-15 100.5 5 1"}));

    auto kopia = wczytaj("{\"format\": \"sztanga\", \"dziennik\": [[\"2026-01-02\", \"A\\u0000B\", 5, 100, 3]]}");
    ASSERT_TRUE(std::holds_alternative<BladPliku>(kopia));
    EXPECT_EQ(std::get<BladPliku>(kopia).tekst,
              "Kopia JSON, dziennik, pozycja 1: nazwa ćwiczenia zawiera znak sterujący U+0000.");
}

// A header that fits no format is refused with the columns it lacks.
TEST(Wczytaj, RefusalNamesTheMissingColumns) {
    // Each blad is only a part of the message, the part that names the closest format and the
    // columns missing from it. Where either of two columns would do, as with the weight of Hevy,
    // both are offered with "albo".
    const struct {
        std::string plik, blad;
    } przypadki[] = {
        {"Date,Workout Name,Exercise Name,Weight,Reps\n2025-09-16,A,Squat,100,5\n",
         "Najbliżej mu do formatu „eksport Stronga”, ale brakuje kolumn: „Set Order”."},
        {"title;start_time;exercise_title;reps\n", "„eksport Hevy”, ale brakuje kolumn: „set_type”, „weight_kg” albo "
                                                   "„weight_lbs”."},
        {"data,cwiczenie,ciezar\n", "„dziennik Sztangi”, ale brakuje kolumn: „powtorzenia”, „serie”."},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.plik);
        auto v = wczytaj(p.plik);
        ASSERT_TRUE(std::holds_alternative<BladPliku>(v));
        EXPECT_NE(std::get<BladPliku>(v).tekst.find(p.blad), std::string::npos) << std::get<BladPliku>(v).tekst;
        // rfind with position 0 matches only at the very start, so this checks how the message
        // begins without fixing the rest of it.
        EXPECT_EQ(std::get<BladPliku>(v).tekst.rfind("Wiersz 1: nie rozpoznano formatu pliku.", 0), 0u);
    }
    // A header that shares no column with a known format gets no "closest" suggestion, which would
    // only mislead.
    auto obcy = wczytaj("a,b,c\n1,2,3\n");
    ASSERT_TRUE(std::holds_alternative<BladPliku>(obcy));
    EXPECT_EQ(std::get<BladPliku>(obcy).tekst.find("Najbliżej"), std::string::npos);
}

// A row of the own log is already a day's record, not a set, so rows are not folded: a second row
// for the same exercise and day is reported and the first one stands. The file also carries a BOM,
// \r\n line ends and a quoted name with a comma and doubled quotes, none of which may end up in
// the values.
TEST(Wczytaj, OwnCsvFiles) {
    auto d = wczytaj(
        "\xEF\xBB\xBF"
        "data,cwiczenie,powtorzenia,ciezar,serie\r\n2026-01-02,Martwy ciąg,5,140,3\r\n2026-01-02,\"Wiosłowanie, "
        "\"\"nowe\"\"\",8,60,4\r\n2026-01-02,Martwy ciąg,5,150,3\r\n2026-01-03,Martwy ciąg,5,12.555,3\r\n"
        "2026-01-04,Martwy ciąg,5,142.5,3\r\n2026-01-05,Martwy ciąg,5.5,140,3\r\n");
    ASSERT_TRUE(std::holds_alternative<Wczytany>(d)) << std::get<BladPliku>(d).tekst;
    EXPECT_EQ(rekordy(std::get<Wczytany>(d)),
              (std::vector<std::string>{"Martwy ciąg 2026-01-02 140 5 3", "Wiosłowanie, \"nowe\" 2026-01-02 60 8 4",
                                        "Martwy ciąg 2026-01-04 142.5 5 3"}));
    // 12.555 is refused rather than rounded, since the own export has to be exact to hundredths,
    // while the float noise in a Strong file is rounded. Repetitions of 5.5 are refused for not
    // being whole.
    EXPECT_EQ(niezrozumiane(std::get<Wczytany>(d)),
              (std::vector<std::string>{
                  "4: drugi zapis tego ćwiczenia tego dnia",
                  "5: ciężar musi być liczbą od 0 do 2000 z najwyżej dwoma miejscami po przecinku",
                  "7: powtórzenia, ciężar i serie muszą być liczbami całkowitymi w zakresie"}));

    auto m = wczytaj("data,nazwa,wymiar\n2026-01-02,waga,80.4\n2026-01-02,talia,90\n2026-01-02,szyja,40\n"
                     "2026-01-03,waga,80.444\n");
    ASSERT_TRUE(std::holds_alternative<Wczytany>(m));
    // Of four rows two are kept: "szyja" is not a measurement the import knows, and 80.444 has
    // three decimal places. Dziesietna holds hundredths, so 80.4 is 8040.
    ASSERT_EQ(std::get<Wczytany>(m).pomiary.size(), 2u);
    EXPECT_EQ(std::get<Wczytany>(m).pomiary[0].wymiar, (Dziesietna{8040}));
    EXPECT_EQ(std::get<Wczytany>(m).wszystkichNiezrozumianych, 2u);

    // The plan has the log's columns without "data", so the missing date column alone is what
    // tells the two apart.
    auto p = wczytaj("cwiczenie,powtorzenia,ciezar,serie\nMartwy ciąg,5,100,3\n");
    ASSERT_TRUE(std::holds_alternative<Wczytany>(p));
    ASSERT_EQ(std::get<Wczytany>(p).plan.size(), 1u);
    EXPECT_EQ(std::get<Wczytany>(p).plan[0].ciezar, Dziesietna::zCalych(100));
}

// Here the whole file is refused, not one row. Faults in the text itself (encoding, quoting, JSON
// syntax), dates that do not exist and short rows of the own export all end the reading, and the
// message must lead the user to the place.
TEST(Wczytaj, MalformedFilesNameTheLine) {
    const std::string hevy = "title,start_time,end_time,description,exercise_title,superset_id,exercise_notes,"
                             "set_index,set_type,weight_kg,reps,distance_km,duration_seconds,rpe\n";
    const std::string wiersz = "\"A\",\"15 Sep 2025, 07:48\",\"\",\"\",\"Squat\",,\"\",0,\"normal\",100,5,,,\n";
    const struct {
        std::string plik, blad;
    } przypadki[] = {
        {"", "Plik jest pusty."},
        {"a,b,c\n1,2,3\n", "Wiersz 1: nie rozpoznano formatu pliku"},
        {hevy + wiersz + "\"A\",\"15 Sep 2025, 07:48\",\"\",\"\",\"Sq\xff\",,\"\",0,\"normal\",100,5,,,\n",
         "Wiersz 3: plik nie jest zapisany w UTF-8"},
        {hevy + wiersz + "\"A\",\"31 Sep 2025, 07:48\",\"\",\"\",\"Squat\",,\"\",0,\"normal\",100,5,,,\n",
         "Wiersz 3: „31 Sep 2025, 07:48” nie jest datą."},
        {hevy + wiersz + "\"A\",\"15 Sep 2025, 07:48\",\"\",\"\",\"Squat\",,\"notatka\n\nbez końca,0,normal,1,1,,,\n",
         "Cudzysłów otwarty w wierszu 3 nie został zamknięty."},
        {hevy + "\"A\"x,\"15 Sep 2025, 07:48\",\"\",\"\",\"Squat\",,\"\",0,\"normal\",100,5,,,\n",
         "Wiersz 2: po zamykającym cudzysłowie"},
        {"data,nazwa,wymiar\n2026-13-01,waga,80\n", "Wiersz 2: „2026-13-01” nie jest datą."},
        // A row of Sztanga's own export cut short: the file is damaged.
        {"data,cwiczenie,powtorzenia,ciezar,serie\n2026-01-02,Martwy ciąg,5,100,3\n2026-01-03,Martwy ciąg,5\n",
         "Wiersz 3: za mało pól (3 z 5); plik eksportu Sztangi jest uszkodzony albo obcięty."},
        {"cwiczenie,powtorzenia,ciezar,serie\nMartwy ciąg,5,100\n", "Wiersz 2: za mało pól (3 z 4)"},
        // Nothing but separators.
        {std::string(100000, ','), "Wiersz 1: ponad 256 pól w jednym wierszu"},
        {hevy + std::string(5000, ',') + "\n", "Wiersz 2: ponad 256 pól"},
        {"{\"format\": \"sztanga\",\n \"dziennik\": [\n [\"2026-01-02\", \"A\", 5, 100, 3],,\n]}",
         "Wiersz 3: plik JSON jest uszkodzony"},
        {"{\"format\": \"inny\"}", "to nie jest kopia zapasowa Sztangi"},
        {"{\"format\": \"sztanga\", \"dziennik\": [[\"2026-02-30\", \"A\", 5, 100, 3]]}",
         "Kopia JSON, dziennik, pozycja 1: „2026-02-30” nie jest datą."},
        {"{\"format\": \"sztanga\", \"inne\": {\"dziennik\": 1}, \"dziennik\": [[\"2026-01-02\", \"A\", 5, 100, 3], 7]}",
         "Kopia JSON, dziennik, pozycja 2: oczekiwano listy pięciu wartości."},
        {"{\"format\": \"sztanga\", \"plan\": {\"cwiczenie\": \"A\"}}", "Kopia JSON, „plan”: oczekiwano listy."},
        {"{\"format\": \"sztanga\", \"pomiary\": \"waga\"}", "Kopia JSON, „pomiary”: oczekiwano listy."},
        {"{\"format\": \"sztanga\", \"ustawienia\": [1]}", "Kopia JSON, ustawienia: oczekiwano obiektu."},
        {"{\"format\": \"sztanga\", \"ustawienia\": {\"ciezar_dodaj\": 1}}", "Kopia JSON, ustawienia: brak pola „powtorzenie_dodaj”."},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.plik);
        auto v = wczytaj(p.plik);
        ASSERT_TRUE(std::holds_alternative<BladPliku>(v));
        // Only a part is compared, because the messages go on with details or advice that may be
        // reworded.
        EXPECT_NE(std::get<BladPliku>(v).tekst.find(p.blad), std::string::npos) << std::get<BladPliku>(v).tekst;
    }
}

// A file whose reading would hold many times its size (a record for every
// short row) is refused instead of read.
TEST(Wczytaj, MemoryOfTheReadingIsBounded) {
    // Each row is only 19 bytes, yet it falls on a day of its own, so no two rows fold together
    // and every one costs a full record beside its set.
    std::string plik = "Date,Exercise Name,Set Order,Reps,Weight\n";
    // The size is checked once a year of dates, not per row, so the file ends a little above
    // 300000 bytes: 70 years of 228 rows. Days 10 to 28 exist in every month and need no leading
    // zero.
    for (int r = 2000; plik.size() < 300000; ++r)
        for (int m = 1; m <= 12; ++m)
            for (int d = 10; d <= 28; ++d)
                plik += std::to_string(r) + "-" + (m < 10 ? "0" : "") + std::to_string(m) + "-" + std::to_string(d) +
                        ",a,1,1,1\n";
    auto v = wczytaj(plik);
    ASSERT_TRUE(std::holds_alternative<BladPliku>(v));
    EXPECT_NE(std::get<BladPliku>(v).tekst.find("wczytanie pliku zajęłoby ponad 1 MiB pamięci"), std::string::npos)
        << std::get<BladPliku>(v).tekst;
}

// A backup as the export writes it stays within the bound of its reading;
// one of tiny records does not.
TEST(Wczytaj, BackupWithinItsBound) {
    // Names of ordinary length matter here: they make each row longer while the record built from
    // it stays the same size, which is what keeps a real backup within the bound.
    const char* nazwy[] = {"Wyciskanie sztangi leżąc", "Przysiad ze sztangą", "Martwy ciąg", "Wiosłowanie sztangą",
                           "Podciąganie na drążku", "Wyciskanie żołnierskie"};
    std::string kopia = "{\n\"format\": \"sztanga\",\n\"wersja\": 1,\n\"dziennik\": [";
    // Counts the rows written and also picks the separator, since only the first row has no comma
    // before it. It ends at 10 × 12 × 19 × 6 = 13680.
    int n = 0;
    for (int r = 2000; r < 2010; ++r)
        for (int m = 1; m <= 12; ++m)
            for (int d = 10; d <= 28; ++d)
                for (const char* x : nazwy)
                    kopia += std::string(n++ ? ",\n" : "\n") + "[\"" + std::to_string(r) + "-" + (m < 10 ? "0" : "") +
                             std::to_string(m) + "-" + std::to_string(d) + "\", \"" + x + "\", 5, 100, 3]";
    kopia += "\n]}\n";
    auto v = wczytaj(kopia);
    ASSERT_TRUE(std::holds_alternative<Wczytany>(v)) << std::get<BladPliku>(v).tekst;
    // Every pair of exercise and day is unique, so one record must come out for each row written;
    // a smaller number would mean rows lost without an error.
    EXPECT_EQ(std::get<Wczytany>(v).rekordy.size(), static_cast<std::size_t>(n));

    // Tiny records, one a day: the records alone would hold more than 4 times the file.
    std::string drobne = "{\"format\": \"sztanga\", \"dziennik\": [";
    // Starting from the year 1000 leaves room for the 293 years needed to pass 2000000 bytes while
    // every year keeps four digits. The text ends in '[' only before the first row, so that alone
    // goes without a comma.
    for (int r = 1000; drobne.size() < 2000000; ++r)
        for (int m = 1; m <= 12; ++m)
            for (int d = 10; d <= 28; ++d)
                drobne += std::string(drobne.back() == '[' ? "" : ",\n") + "[\"" + std::to_string(r) + "-" +
                          (m < 10 ? "0" : "") + std::to_string(m) + "-" + std::to_string(d) + "\", \"a\", 1, 1, 1]";
    drobne += "]}";
    auto z = wczytaj(drobne);
    ASSERT_TRUE(std::holds_alternative<BladPliku>(z));
    // The message is compared whole. It expects 8 MiB where the CSV of about 300 kB above expects
    // 1 MiB, so the bound is not one number for every file.
    EXPECT_EQ(std::get<BladPliku>(z).tekst, "Kopia JSON: wczytanie pliku zajęłoby ponad 8 MiB pamięci. Podziel plik na mniejsze części.");
}

// A header that names a column twice: rows are held to the header's length.
TEST(Wczytaj, RepeatedHeaderName) {
    // The row holds a value for every column the format needs, and is still reported because it
    // has 5 fields under 6 names. For Strong a short row is only skipped; in Sztanga's own export
    // it refuses the file.
    auto v = wczytaj("Date;Exercise Name;Set Order;Reps;Weight (kg);Set Order\n2025-09-15;Squat;1;5;100\n");
    ASSERT_TRUE(std::holds_alternative<Wczytany>(v));
    EXPECT_EQ(niezrozumiane(std::get<Wczytany>(v)), (std::vector<std::string>{"2: za mało pól (5 z 6)"}));
}

// An empty string in dzien marks a text that must be refused. The calendar is checked (29 February
// exists in 2024, not in 2023), and so is the time, though only the day is kept: 25:00 spoils a
// good date.
TEST(Pola, DaysAndNumbers) {
    const struct {
        const char* tekst;
        const char* dzien;
    } dni[] = {{"2025-09-15", "2025-09-15"},         {"2025-09-15 07:48:00", "2025-09-15"},
               {"2025-09-15T07:48", "2025-09-15"},   {"15 Sep 2025, 07:48", "2025-09-15"},
               {"5 Jan 2024, 23:59", "2024-01-05"},  {"29 Feb 2024, 10:00", "2024-02-29"},
               {"29 Feb 2023, 10:00", ""},           {"2025-02-29", ""},
               {"15 Sept 2025, 07:48", ""},          {"2025-09-15 25:00", ""},
               {"15.09.2025", ""},                   {"", ""}};
    for (const auto& d : dni) EXPECT_EQ(dzien(d.tekst).value_or(""), d.dzien) << d.tekst;
    EXPECT_DOUBLE_EQ(liczba("12,5").wartosc, 12.5);
    // An empty field and a bad one are told apart: a blank weight can mean body weight, while
    // "12kg" has to be reported.
    EXPECT_TRUE(liczba(" ").pusta);
    EXPECT_TRUE(liczba("12kg").zla);
    EXPECT_TRUE(liczba("inf").zla);
}

TEST(Csv, WritesWhatItReads) {
    std::string out;
    dopiszWiersz(out, {"zwykłe", "z, przecinkiem", "z \"cudzysłowem\"", "dwie\nlinie", ""});
    // Only fields with a separator, a quote or a line break are quoted, and quotes inside are
    // doubled. The last field is empty, so the row ends in a comma before \r\n, and reading must
    // give five fields back, not four.
    EXPECT_EQ(out, "zwykłe,\"z, przecinkiem\",\"z \"\"cudzysłowem\"\"\",\"dwie\nlinie\",\r\n");
    CzytnikCsv r(out, ',');
    std::vector<std::string> pola;
    std::string blad;
    ASSERT_TRUE(r.nastepny(pola, blad));
    EXPECT_EQ(pola, (std::vector<std::string>{"zwykłe", "z, przecinkiem", "z \"cudzysłowem\"", "dwie\nlinie", ""}));
    // The call returns false with blad still empty, which means the end of the text and not an
    // error. The final \r\n must not open one more, empty row.
    EXPECT_FALSE(r.nastepny(pola, blad));
    EXPECT_TRUE(blad.empty());
}

// A cell a spreadsheet would run as a formula is written as text, and read
// back as it was, whatever apostrophes it began with.
TEST(Csv, FormulasKeptAsText) {
    // The pair must undo each other for every cell. "'=b" gains a second apostrophe, since
    // otherwise reading would strip the one it came with and give "=b". "'x" is left as it is both
    // ways, because no formula sign follows its apostrophe.
    const struct {
        const char* komorka;
        const char* zapis;
    } przypadki[] = {{"=SUM(A1:A9)", "'=SUM(A1:A9)"}, {"+48 600", "'+48 600"}, {"-x", "'-x"},
                     {"@cmd", "'@cmd"},               {"\tx", "'\tx"},         {"\rx", "'\rx"},
                     {"'=b", "''=b"},                 {"'x", "'x"},             {"'", "'"},
                     {"a=b", "a=b"},                  {"", ""},                 {"Martwy ciąg", "Martwy ciąg"}};
    for (const auto& p : przypadki) {
        EXPECT_EQ(oslonaFormuly(p.komorka), p.zapis) << p.komorka;
        EXPECT_EQ(bezOslony(p.zapis), p.komorka) << p.zapis;
    }
}

}  // namespace
}  // namespace sztanga::wymiana

namespace sztanga::wymiana {
namespace {

// Every Polish name of the table is a shared exercise of the seed.
TEST(TablicaNazw, NamesOfTheSharedCatalogue) {
    // The seed script is searched as text for the name as the first value of a row, opening
    // bracket and quotes included, so a name that is only part of a longer one does not pass.
    const std::string zasiew = test::readFile(std::string(SZTANGA_SOURCE_DIR) + "/db/seed_cwiczenia.sql");
    for (const auto& [en, pl] : tablicaNazw()) EXPECT_NE(zasiew.find(std::string("('") + pl + "',"), std::string::npos) << en;
    EXPECT_EQ(polskaNazwa("squat (barbell)").value_or(""), "Przysiad ze sztangą");
    // Letter case is ignored, but a bare "Squat" is not guessed to be the barbell one.
    EXPECT_FALSE(polskaNazwa("Squat"));
    // Common spellings of the same names.
    const std::pair<const char*, const char*> odmiany[] = {
        {"Triceps Pressdown", "Prostowanie ramion na wyciągu górnym"},
        {"Tricep Pushdown (Cable)", "Prostowanie ramion na wyciągu górnym"},
        {"Barbell Bench Press", "Wyciskanie sztangi leżąc"},
        {"bench press - barbell", "Wyciskanie sztangi leżąc"},
        {"Pull-up", "Podciąganie na drążku"},
        {"Pullup", "Podciąganie na drążku"},
        {"Dumbbell Lateral Raise", "Unoszenie hantli bokiem"},
        {"Biceps Curl (Barbell)", "Uginanie ramion ze sztangą"},
        {"Overhead Press", "Wyciskanie żołnierskie"},
    };
    for (const auto& [en, pl] : odmiany) EXPECT_EQ(polskaNazwa(en).value_or(""), pl) << en;
    // Equipment that the table does not pair with the exercise gives no match; dropping "(Cable)"
    // would file the sets under the barbell press.
    EXPECT_FALSE(polskaNazwa("Bench Press (Cable)"));
    // The name contains "Leg" and still has to come out as "brzuch", so that word alone must not
    // decide the group.
    EXPECT_EQ(zgadnijRodzaj("Hanging Leg Raise"), "brzuch");
    EXPECT_EQ(zgadnijRodzaj("Seated Calf Raise"), "nogi");
    EXPECT_EQ(zgadnijRodzaj("Lat Pulldown (Cable)"), "plecy");
}

// Beside the records, every set with repetitions is kept with its kind, RPE,
// seconds and the exercise's note; the records stay as they were folded.
TEST(Wczytaj, KeepsEverySetBesideTheRecords) {
    // Each expected text follows serie(): "2 10225 5 r 17 40" is the second set of the day, 102.25
    // kg for 5, a working set, RPE 8.5 in halves, 40 seconds. A missing RPE reads 0 and a missing
    // time -1. Warm-ups, left out of the records, are kept here and take a number in the order.
    struct Case {
        const char* co;
        std::string plik;
        std::vector<std::string> serie;
    };
    for (const Case& c : std::vector<Case>{
             {"Strong: W, numbers, RPE, notes; a set without repetitions is not kept", przyklad("strong.csv"),
              {"Squat (Barbell) 2025-09-15 1 6000 5 w 0 -1", "Squat (Barbell) 2025-09-15 2 10000 5 r 16 -1",
               "Squat (Barbell) 2025-09-15 3 10250 3 r 0 -1", "Squat (Barbell) 2025-09-15 4 10250 4 r 0 -1",
               "Bench Press (Barbell) 2025-09-15 1 1290 10 r 0 -1", "Pull Up 2025-09-17 1 0 8 r 0 -1",
               "Wyciskanie żołnierskie 2025-09-17 1 4000 8 r 0 -1", "Squat (Barbell) 2025-09-15: ciężko; ale dobrze",
               "Bench Press (Barbell) 2025-09-15: notatka \"w cudzysłowie\"\r\ndruga linia; z separatorem"}},
             {"Hevy: warmup, failure, dropset, rpe, duration, exercise notes once per day",
              "exercise_title,start_time,set_type,weight_kg,reps,rpe,duration_seconds,exercise_notes\n"
              "Bench,\"15 Sep 2025, 07:48\",warmup,40,10,,,lewy bark\n"
              "Bench,\"15 Sep 2025, 07:48\",normal,80,8,8.5,,lewy bark\n"
              "Bench,\"15 Sep 2025, 07:48\",failure,80,6,10,,lewy bark\n"
              "Bench,\"15 Sep 2025, 07:48\",dropset,60,12,11,45,lewy bark\n",
              {"Bench 2025-09-15 1 4000 10 w 0 -1", "Bench 2025-09-15 2 8000 8 r 17 -1",
               "Bench 2025-09-15 3 8000 6 f 20 -1", "Bench 2025-09-15 4 6000 12 d 0 45",
               "Bench 2025-09-15: lewy bark"}},
             {"Sztanga's own serie.csv",
              "data,cwiczenie,kolejnosc,powtorzenia,ciezar,rodzaj,rpe,czas,notatka\r\n"
              "2019-05-01,Przysiad,1,8,60,rozgrzewka,,,\"lewy bark\"\r\n"
              "2019-05-01,Przysiad,2,5,102.25,robocza,8.5,40,\r\n"
              "2019-05-01,Przysiad,3,5,100,upadek,,,\r\n",
              {"Przysiad 2019-05-01 1 6000 8 w 0 -1", "Przysiad 2019-05-01 2 10225 5 r 17 40",
               "Przysiad 2019-05-01 3 10000 5 f 0 -1", "Przysiad 2019-05-01: lewy bark"}},
         }) {
        SCOPED_TRACE(c.co);
        auto v = wczytaj(c.plik);
        ASSERT_TRUE(std::holds_alternative<Wczytany>(v)) << std::get<BladPliku>(v).tekst;
        // In the Hevy case the RPE of 11 is dropped to 0 while its set stays, and a note repeated
        // on four rows comes out once.
        EXPECT_EQ(serie(std::get<Wczytany>(v)), c.serie);
    }
    // serie.csv folds into the day's record as the other logs do.
    auto v = wczytaj("data,cwiczenie,kolejnosc,powtorzenia,ciezar,rodzaj\n2019-05-01,Przysiad,1,8,60,rozgrzewka\n"
                     "2019-05-01,Przysiad,2,5,102.25,robocza\n2019-05-01,Przysiad,3,6,102.25,upadek\n");
    // The warm-up is left out and "upadek" counts as a working set, so two sets remain at 102.25,
    // and the one with 6 repetitions beats the one with 5.
    EXPECT_EQ(rekordy(std::get<Wczytany>(v)), (std::vector<std::string>{"Przysiad 2019-05-01 102.25 6 2"}));
}

}  // namespace
}  // namespace sztanga::wymiana
