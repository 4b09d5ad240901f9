// The import and export pages against the test database: the preview writes
// nothing, the mapping decides where rows go, the commit is all or nothing,
// a second import adds nothing, bounds and broken files are refused, and a
// backup restores the same rows into another account.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "base/abandon.h"
#include "tests/support/handler_test.h"
#include "tests/support/www.h"

namespace sztanga::test {
namespace {

std::string przyklad(const std::string& nazwa) {
    return readFile(std::string(SZTANGA_SOURCE_DIR) + "/wymiana/przyklady/" + nazwa);
}

class Import : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        if (IsSkipped()) return;
        for (const char* n : {"Wyciskanie sztangi leżąc", "Przysiad ze sztangą", "Martwy ciąg", "Wyciskanie żołnierskie"})
            t->addExercise(n, admin, "nogi");
    }

    // The upload form's post: the file as a multipart part "Plik".
    // `nazwa` empty: the form sent with no file chosen.
    Reply wczytaj(const std::string& plik, const std::string& kto = "", const std::string& nazwa = "plik.csv") {
        const std::string body =
            "--GraniCa\r\nContent-Disposition: form-data; name=\"Akcja\"\r\n\r\nwczytaj\r\n"
            "--GraniCa\r\nContent-Disposition: form-data; name=\"Plik\"; filename=\"" + nazwa + "\"\r\n"
            "Content-Type: text/csv\r\n\r\n" +
            plik + "\r\n--GraniCa--\r\n";
        http::Request req = http::makeRequest(
            "POST", "/import/",
            {{"Content-Type", "multipart/form-data; boundary=GraniCa"}, {"Cookie", kto.empty() ? cookie : kto}}, body);
        http::Response res;
        Reply out;
        try {
            t->router.dispatch(res, req);
        } catch (const base::Abandoned& e) {
            out.abandoned = true;
            out.error = e.what();
        }
        out.lines = t->console.take();
        out.body = std::move(res.body);
        return out;
    }
    static std::string token(const std::string& body) {
        static const std::regex r(R"re(name="Podglad" value="([0-9a-f]+)")re");
        std::smatch m;
        return std::regex_search(body, m, r) ? m[1].str() : "";
    }
    static std::string pole(const std::string& body, const std::string& id) {
        const std::regex r("id=\"" + id + "\">([^<]*)<");
        std::smatch m;
        return std::regex_search(body, m, r) ? m[1].str() : "?";
    }
    std::string zapisy(std::int64_t kto) {
        std::string out;
        for (const auto& row : sql("SELECT c.nazwa, t.data_t, t.ciezar, t.powtorzenia, t.serie FROM trening_rzeczywisty t "
                                   "JOIN cwiczenie c ON c.id_cwiczenie=t.id_cwiczenia WHERE t.id_uzytkownik=? "
                                   "ORDER BY t.data_t, c.nazwa",
                                   {db::integer(kto)}))
            out += row[0] + " " + row[1] + " " + row[2] + " " + row[3] + " " + row[4] + "\n";
        return out;
    }
    std::string licz(const char* tabela) { return sqlValue(std::string("SELECT COUNT(*) FROM ") + tabela); }
};

// Hevy: "Bench Press (Barbell)" is the table's "Wyciskanie sztangi leżąc",
// "Przysiad ze sztangą" is known as it is, "Triceps Dip" and "Kettlebell
// Swing" are not in the catalogue.
TEST_F(Import, PreviewMappingCommitAndReimport) {
    Reply p = wczytaj(przyklad("hevy.csv"));
    ASSERT_FALSE(p.abandoned) << p.error;
    EXPECT_TRUE(contains(p.body, "Podgląd — nic jeszcze nie zapisano")) << p.body;
    EXPECT_EQ(pole(p.body, "podglad-dni"), "2 (15.09.2025 – 16.09.2025)");
    EXPECT_EQ(pole(p.body, "podglad-dodac"), "4");
    EXPECT_EQ(pole(p.body, "podglad-niezrozumiane"), "1");
    EXPECT_TRUE(contains(p.body, "Wiersz 11: nieznany rodzaj serii „stretch”"));
    EXPECT_TRUE(contains(p.body, "<option value=\"Wyciskanie sztangi leżąc\" selected>"));  // the table's match
    EXPECT_TRUE(contains(p.body, "name=\"Cwiczenie_1\""));                                   // Triceps Dip
    EXPECT_TRUE(contains(p.body, "name=\"Cwiczenie_3\""));                                   // Kettlebell Swing
    EXPECT_FALSE(contains(p.body, "name=\"Cwiczenie_2\""));                                  // known
    EXPECT_EQ(licz("trening_rzeczywisty"), "0");
    EXPECT_EQ(licz("cwiczenie"), "4");

    const std::string tk = token(p.body);
    ASSERT_FALSE(tk.empty());
    const http::Pairs wybor = {{"Podglad", tk},
                               {"Cwiczenie_0", "Wyciskanie sztangi leżąc"},
                               {"Cwiczenie_1", "+"},
                               {"Rodzaj_1", "ramiona"},
                               {"Cwiczenie_3", "Martwy ciąg"}};
    // A choice the user does not see is refused, nothing stored.
    http::Pairs zly = wybor;
    zly.push_back({"Akcja", "zapisz"});
    zly[4].second = "Ćwiczenie Oli";
    t->addExercise("Ćwiczenie Oli", t->createUser("ola"));
    Reply odm = post("/import/", zly);
    EXPECT_TRUE(contains(odm.body, "„Kettlebell Swing”: nie masz ćwiczenia „Ćwiczenie Oli”.")) << odm.body;
    EXPECT_EQ(licz("trening_rzeczywisty"), "0");

    http::Pairs sprawdz = wybor;
    sprawdz.push_back({"Akcja", "sprawdz"});
    Reply s = post("/import/", sprawdz);
    EXPECT_EQ(pole(s.body, "podglad-dodac"), "4");
    EXPECT_EQ(licz("trening_rzeczywisty"), "0");

    http::Pairs zapisz = wybor;
    zapisz.push_back({"Akcja", "zapisz"});
    Reply z = post("/import/", zapisz);
    EXPECT_TRUE(contains(z.body, "Import zapisany.")) << z.body;
    EXPECT_EQ(z.lines, (Lines{"import " + std::to_string(ala) + " 4 0 0 1"}));
    EXPECT_EQ(zapisy(ala),
              "Triceps Dip 2025-09-15 0 12 1\n"
              "Wyciskanie sztangi leżąc 2025-09-15 80 9 3\n"
              "Martwy ciąg 2025-09-16 24 15 1\n"
              "Przysiad ze sztangą 2025-09-16 100 5 1\n");
    EXPECT_EQ(sqlValue("SELECT rodzaj FROM cwiczenie WHERE nazwa='Triceps Dip' AND uzytkownik=?", {db::integer(ala)}),
              "ramiona");
    // The preview is committed once: posted again, it says so and adds nothing.
    Reply znowu = post("/import/", zapisz);
    EXPECT_TRUE(contains(znowu.body, "Nic nie dodano: ten import jest już zapisany.")) << znowu.body;
    EXPECT_TRUE(znowu.lines.empty());

    // The same file again: the earlier choices are proposed, everything is there already.
    Reply p2 = wczytaj(przyklad("hevy.csv"));
    EXPECT_EQ(pole(p2.body, "podglad-dodac"), "0");
    EXPECT_EQ(pole(p2.body, "podglad-juz"), "4");
    EXPECT_FALSE(contains(p2.body, "name=\"Cwiczenie_1\""));  // Triceps Dip is the user's own now
    EXPECT_TRUE(contains(p2.body, "<option value=\"Martwy ciąg\" selected>"));  // Kettlebell Swing as before
    Reply z2 = post("/import/", {{"Podglad", token(p2.body)}, {"Akcja", "zapisz"}});
    EXPECT_TRUE(contains(z2.body, "Dodano 0 zapisów treningów")) << z2.body;
    EXPECT_EQ(licz("trening_rzeczywisty"), "4");
    EXPECT_EQ(licz("cwiczenie"), "6");
    EXPECT_EQ(sqlValue("SELECT GROUP_CONCAT(nazwa_z_pliku, '>', id_cwiczenie ORDER BY nazwa_z_pliku) FROM przypisania_importu"),
              "Bench Press (Barbell)>1,Kettlebell Swing>3");
}

// A file that does not name its unit: the preview asks, kilograms first, and
// shows one row both ways; the commit stores the chosen one.
TEST_F(Import, UnitAskedWhenTheFileDoesNotSay) {
    const std::string plik =
        "Date,Workout Name,Duration,Exercise Name,Set Order,Weight,Reps,Distance,Seconds,RPE\n"
        "2025-09-16 18:00:00,A,35m,Deadlift (Barbell),1,315,3,0,0,\n";
    Reply p = wczytaj(plik);
    EXPECT_TRUE(contains(p.body, "W jakiej jednostce są ciężary w pliku?")) << p.body;
    EXPECT_TRUE(contains(p.body, "name=\"Jednostka\" value=\"kg\" checked"));
    EXPECT_TRUE(contains(p.body, "wiersz 2, Deadlift (Barbell): 315 × 3"));
    EXPECT_TRUE(contains(p.body, "kilogramy — zapis 315 kg × 3"));
    EXPECT_TRUE(contains(p.body, "funty — zapis 142,88 kg × 3"));
    Reply s = post("/import/", {{"Podglad", token(p.body)}, {"Jednostka", "lb"}, {"Akcja", "sprawdz"}});
    EXPECT_TRUE(contains(s.body, "name=\"Jednostka\" value=\"lb\" checked")) << s.body;
    Reply z = post("/import/", {{"Podglad", token(p.body)}, {"Jednostka", "lb"}, {"Akcja", "zapisz"}});
    EXPECT_TRUE(contains(z.body, "Import zapisany.")) << z.body;
    EXPECT_EQ(zapisy(ala), "Martwy ciąg 2025-09-16 142.88 3 1\n");  // 315 lb, to hundredths of a kilogram
    // A file that names its unit is not asked about.
    EXPECT_FALSE(contains(wczytaj(przyklad("strong.csv")).body, "name=\"Jednostka\""));
}

TEST_F(Import, SkippingANameAndDaysThatHaveARecord) {
    const std::string strong = przyklad("strong.csv");
    // 2025-09-15 already has a squat record: the file's one is left out.
    sql("INSERT INTO trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar, serie, data_t) "
        "SELECT id_cwiczenie, ?, 1, 1, 1, '2025-09-15' FROM cwiczenie WHERE nazwa='Przysiad ze sztangą'",
        {db::integer(ala)});
    Reply p = wczytaj(strong);
    EXPECT_EQ(pole(p.body, "podglad-juz"), "1");
    EXPECT_EQ(pole(p.body, "podglad-dodac"), "3");
    Reply z = post("/import/", {{"Podglad", token(p.body)}, {"Cwiczenie_2", "-"}, {"Akcja", "zapisz"}});
    EXPECT_TRUE(contains(z.body, "Dodano 2 zapisów treningów")) << z.body;
    EXPECT_EQ(zapisy(ala),
              "Przysiad ze sztangą 2025-09-15 1 1 1\n"
              "Wyciskanie sztangi leżąc 2025-09-15 12.9 10 1\n"
              "Wyciskanie żołnierskie 2025-09-17 40 8 1\n");
}

TEST_F(Import, RefusalsStoreNothing) {
    // A broken file: the message names the line; nothing kept for a commit.
    Reply zly = wczytaj("Date;Workout Name;Exercise Name;Set Order;Weight;Weight Unit;Reps;RPE;Distance;Distance Unit;"
                        "Seconds;Notes;Workout Notes\n2019-05-01;A;Squat;1;100;kg;5;;;;;;\n2019-05-32;A;Squat;1;100;kg;5;;;;;;\n");
    EXPECT_TRUE(contains(zly.body, "Nie wczytano pliku. Wiersz 3: „2019-05-32” nie jest datą. Nic nie zapisano."))
        << zly.body;
    EXPECT_EQ(token(zly.body), "");
    EXPECT_TRUE(contains(wczytaj("").body, "Wybrany plik jest pusty (0 bajtów)"));
    EXPECT_TRUE(contains(wczytaj("", "", "").body, "Nie wybrano pliku: wybierz plik do importu."));

    // Own exercises at the bound: two new names would pass it.
    sql("INSERT INTO cwiczenie (nazwa, opis, rodzaj, zdjecie, uzytkownik) SELECT CONCAT('w', seq), '', 'nogi', '', ? "
        "FROM seq_1_to_499",
        {db::integer(ala)});
    Reply p = wczytaj(przyklad("hevy.csv"));
    EXPECT_TRUE(contains(p.body, "Import utworzyłby 2 nowych ćwiczeń, a możesz mieć najwyżej 500 własnych (masz 499)."))
        << p.body;
    Reply z = post("/import/", {{"Podglad", token(p.body)}, {"Akcja", "zapisz"}});
    EXPECT_TRUE(contains(z.body, "Tego importu nie można zapisać")) << z.body;
    EXPECT_EQ(licz("trening_rzeczywisty"), "0");
    EXPECT_EQ(sqlValue("SELECT COUNT(*) FROM cwiczenie WHERE uzytkownik=?", {db::integer(ala)}), "499");
    // Skipping one of them fits.
    Reply ok = post("/import/", {{"Podglad", token(p.body)}, {"Cwiczenie_3", "-"}, {"Akcja", "zapisz"}});
    EXPECT_TRUE(contains(ok.body, "Dodano 3 zapisów treningów")) << ok.body;

    // Another user cannot commit with this user's token, and a GET changes nothing.
    Reply p2 = wczytaj(przyklad("strong.csv"));
    const std::string ola = t->sessionFor(t->createUser("ola"));
    EXPECT_TRUE(contains(post("/import/", {{"Podglad", token(p2.body)}, {"Akcja", "zapisz"}}, ola).body, "wygasł"));
    get("/import/", {{"Podglad", token(p2.body)}, {"Akcja", "zapisz"}});
    EXPECT_EQ(licz("trening_rzeczywisty"), "3");
}

TEST_F(Import, TooManyUnknownNamesIsOneMessage) {
    std::string plik = "data,cwiczenie,powtorzenia,ciezar,serie\n";
    for (int i = 0; i < 101; ++i) plik += "2026-01-02,Nieznane " + std::to_string(i) + ",5,50,3\n";
    Reply p = wczytaj(plik);
    EXPECT_TRUE(contains(p.body, "Plik ma 101 nazw ćwiczeń, których nie ma w Twoim katalogu")) << p.body;
    EXPECT_FALSE(contains(p.body, "name=\"Cwiczenie_"));
    Reply z = post("/import/", {{"Podglad", token(p.body)}, {"Akcja", "zapisz"}});
    EXPECT_TRUE(contains(z.body, "Tego importu nie można zapisać"));
    EXPECT_EQ(licz("trening_rzeczywisty"), "0");
    EXPECT_EQ(licz("cwiczenie"), "4");
}

// Weights with fractions leave in the files with a dot and come back exact:
// the log, the plan, the step of the progression and the measurements.
TEST_F(Import, FractionsSurviveTheFilesExactly) {
    sql("UPDATE zmiany SET ciezar_dodaj=2.5, co_ile_ciezar=3 WHERE id_uzytkownik=?", {db::integer(ala)});
    sql("INSERT INTO trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar, serie, data_t) "
        "SELECT id_cwiczenie, ?, 5, 61.25, 3, '2026-01-04' FROM cwiczenie WHERE nazwa='Martwy ciąg'",
        {db::integer(ala)});
    sql("INSERT INTO trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie) "
        "SELECT id_cwiczenie, ?, 5, 67.5, 3 FROM cwiczenie WHERE nazwa='Martwy ciąg'",
        {db::integer(ala)});
    sql("INSERT INTO wymiary (id_uzytkownik, wymiar, nazwa, data) VALUES (?, 80.4, 'waga', '2026-01-04')",
        {db::integer(ala)});

    EXPECT_EQ(get("/eksport/dziennik.csv").body, "data,cwiczenie,powtorzenia,ciezar,serie\r\n2026-01-04,Martwy ciąg,5,61.25,3\r\n");
    EXPECT_EQ(get("/eksport/plan.csv").body, "cwiczenie,powtorzenia,ciezar,serie\r\nMartwy ciąg,5,67.5,3\r\n");
    EXPECT_EQ(get("/eksport/pomiary.csv").body, "data,nazwa,wymiar\r\n2026-01-04,waga,80.4\r\n");
    Reply kopia = get("/eksport/kopia.json");
    EXPECT_TRUE(contains(kopia.body, "\"ciezar_dodaj\": 2.5,")) << kopia.body;
    EXPECT_TRUE(contains(kopia.body, "\"ciezar\": 67.5,")) << kopia.body;
    EXPECT_TRUE(contains(kopia.body, "5, 61.25, 3]")) << kopia.body;
    EXPECT_TRUE(contains(kopia.body, "\"waga\", 80.4]")) << kopia.body;

    const std::int64_t ola = t->createUser("ola");
    const std::string olaCookie = t->sessionFor(ola);
    Reply p = wczytaj(kopia.body, olaCookie, "kopia.json");
    ASSERT_FALSE(token(p.body).empty()) << p.body;
    Reply z = post("/import/", {{"Podglad", token(p.body)}, {"Akcja", "zapisz"}}, olaCookie);
    EXPECT_TRUE(contains(z.body, "Import zapisany.")) << z.body;
    EXPECT_EQ(zapisy(ola), "Martwy ciąg 2026-01-04 61.25 5 3\n");
    EXPECT_EQ(sql("SELECT ciezar FROM trening_cel WHERE id_uzytkownik=?", {db::integer(ola)}), (Rows{{"67.5"}}));
    EXPECT_EQ(sql("SELECT ciezar_dodaj FROM zmiany WHERE id_uzytkownik=?", {db::integer(ola)}), (Rows{{"2.5"}}));
    EXPECT_EQ(sql("SELECT wymiar FROM wymiary WHERE id_uzytkownik=?", {db::integer(ola)}), (Rows{{"80.4"}}));

    // A weight of three places is no weight the backup writes: the file is refused.
    Reply zly = wczytaj("{\"format\": \"sztanga\", \"dziennik\": [[\"2026-01-02\", \"Martwy ciąg\", 5, 100.125, 3]]}",
                        olaCookie, "kopia.json");
    EXPECT_TRUE(contains(zly.body, "dwoma miejscami po przecinku")) << zly.body;
    EXPECT_TRUE(token(zly.body).empty());
}

TEST_F(Import, BackupRestoresTheSameRowsElsewhere) {
    const std::int64_t wlasne = t->addExercise("Wiosłowanie, \"moje\"", ala, "plecy", "Opis\nw dwóch liniach", "/static/x.svg");
    sql("UPDATE zmiany SET ciezar_dodaj=5, co_ile_ciezar=3, rodzaj_treningu='ASB' WHERE id_uzytkownik=?", {db::integer(ala)});
    sql("INSERT INTO trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar, serie, data_t) VALUES "
        "(?, ?, 8, 60, 4, '2026-01-02'), (?, ?, 8, 62, 4, '2026-01-04')",
        {db::integer(wlasne), db::integer(ala), db::integer(wlasne), db::integer(ala)});
    sql("INSERT INTO trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar, serie, data_t) "
        "SELECT id_cwiczenie, ?, 5, 140, 3, '2026-01-02' FROM cwiczenie WHERE nazwa='Martwy ciąg'",
        {db::integer(ala)});
    sql("INSERT INTO trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie) VALUES (?, ?, 8, 65, 4)",
        {db::integer(wlasne), db::integer(ala)});
    sql("INSERT INTO wymiary (id_uzytkownik, wymiar, nazwa, data) VALUES (?, 80, 'waga', '2026-01-02'), "
        "(?, 80, 'waga', '2026-01-02'), (?, 90, 'talia', '2026-01-02')",
        {db::integer(ala), db::integer(ala), db::integer(ala)});
    const std::int64_t ola = t->createUser("ola");
    const std::string olaCookie = t->sessionFor(ola);
    t->addExercise("Cudze", ola);
    sql("INSERT INTO wymiary (id_uzytkownik, wymiar, nazwa, data) VALUES (?, 55, 'waga', '2026-01-02')", {db::integer(ola)});

    Reply kopia = get("/eksport/kopia.json");
    ASSERT_FALSE(kopia.abandoned) << kopia.error;
    EXPECT_EQ(kopia.contentType, "application/json; charset=utf-8");
    EXPECT_FALSE(contains(kopia.body, "Cudze"));
    EXPECT_FALSE(contains(kopia.body, "55"));
    Reply csv = get("/eksport/dziennik.csv");
    EXPECT_EQ(csv.body,
              "data,cwiczenie,powtorzenia,ciezar,serie\r\n2026-01-02,Martwy ciąg,5,140,3\r\n"
              "2026-01-02,\"Wiosłowanie, \"\"moje\"\"\",8,60,4\r\n2026-01-04,\"Wiosłowanie, \"\"moje\"\"\",8,62,4\r\n");
    EXPECT_EQ(get("/eksport/pomiary.csv").body, "data,nazwa,wymiar\r\n2026-01-02,waga,80\r\n2026-01-02,waga,80\r\n2026-01-02,talia,90\r\n");

    // Into ola's account, twice: the second time adds nothing.
    for (int raz = 0; raz < 2; ++raz) {
        Reply p = wczytaj(kopia.body, olaCookie);
        ASSERT_FALSE(token(p.body).empty()) << p.body;
        EXPECT_FALSE(contains(p.body, "name=\"Cwiczenie_"));  // the backup's own exercises are created as they were
        Reply z = post("/import/", {{"Podglad", token(p.body)}, {"Akcja", "zapisz"}}, olaCookie);
        EXPECT_TRUE(contains(z.body, "Import zapisany.")) << z.body;
    }
    EXPECT_EQ(zapisy(ola), zapisy(ala));
    Reply olaKopia = t->call("GET", "/eksport/kopia.json", {}, olaCookie);
    // The same file but for ola's own other exercise and weight.
    EXPECT_EQ(sqlValue("SELECT COUNT(*) FROM wymiary WHERE id_uzytkownik=?", {db::integer(ola)}), "4");
    EXPECT_EQ(sql("SELECT ciezar_dodaj, co_ile_ciezar, rodzaj_treningu FROM zmiany WHERE id_uzytkownik=?",
                  {db::integer(ola)}),
              (Rows{{"5", "3", "ASB"}}));
    EXPECT_EQ(sqlValue("SELECT CONCAT(rodzaj, '|', opis, '|', zdjecie) FROM cwiczenie WHERE uzytkownik=? AND nazwa LIKE 'Wios%'",
                       {db::integer(ola)}),
              "plecy|Opis\nw dwóch liniach|/static/x.svg");
    EXPECT_EQ(t->call("GET", "/eksport/plan.csv", {}, olaCookie).body, get("/eksport/plan.csv").body);
    EXPECT_TRUE(contains(olaKopia.body, "\"rodzaj_treningu\": \"ASB\""));
}

// Every set of the file is kept with its kind, RPE and note beside the day's
// records, which stay as they were folded; a second import adds no set; the
// export's serie.csv brings the same sets into another account.
TEST_F(Import, KeepsEverySetAndImportsItOnce) {
    const auto serie = [&](std::int64_t kto) {
        std::string out;
        for (const auto& row : sql("SELECT c.nazwa, s.data_t, s.kolejnosc, s.ciezar, s.powtorzenia, s.rodzaj, "
                                   "IFNULL(s.rpe, '-') FROM serie s JOIN cwiczenie c ON c.id_cwiczenie=s.id_cwiczenia "
                                   "WHERE s.id_uzytkownik=? ORDER BY s.data_t, c.nazwa, s.kolejnosc",
                                   {db::integer(kto)}))
            out += row[0] + " " + row[1] + " " + row[2] + " " + row[3] + " " + row[4] + " " + row[5] + " " + row[6] + "\n";
        return out;
    };
    const http::Pairs wybor = {{"Cwiczenie_0", "Wyciskanie sztangi leżąc"}, {"Cwiczenie_1", "+"},
                               {"Rodzaj_1", "ramiona"}, {"Cwiczenie_3", "Martwy ciąg"}, {"Akcja", "zapisz"}};
    for (int raz = 0; raz < 2; ++raz) {
        Reply p = wczytaj(przyklad("hevy.csv"));
        http::Pairs form = wybor;
        form.push_back({"Podglad", token(p.body)});
        Reply z = post("/import/", form);
        EXPECT_TRUE(contains(z.body, raz == 0 ? "Dodano 4 zapisów treningów, 1 nowych ćwiczeń własnych. Zachowane serie: 7, notatki dni: 1." : "Dodano 0 zapisów"))
            << z.body;
    }
    const std::string oczekiwane =
        "Triceps Dip 2025-09-15 1 0 12 robocza -\n"
        "Wyciskanie sztangi leżąc 2025-09-15 1 40 10 rozgrzewka -\n"
        "Wyciskanie sztangi leżąc 2025-09-15 2 80 8 robocza 8.0\n"
        "Wyciskanie sztangi leżąc 2025-09-15 3 80 9 upadek -\n"
        "Wyciskanie sztangi leżąc 2025-09-15 4 60 12 drop -\n"
        "Martwy ciąg 2025-09-16 1 24 15 robocza -\n"
        "Przysiad ze sztangą 2025-09-16 1 100 5 robocza -\n";
    EXPECT_EQ(serie(ala), oczekiwane);
    // Written in bulk, the sets' kept counts and day volumes agree with them.
    EXPECT_EQ(setSummaryMismatches(), Rows{});
    EXPECT_EQ(sqlValue("SELECT ile FROM serie_konta WHERE id_uzytkownik=?", {db::integer(ala)}), "7");
    EXPECT_EQ(sqlValue("SELECT tresc FROM notatki_dnia WHERE id_uzytkownik=?", {db::integer(ala)}),
              "Notatka z \"cudzysłowem\", przecinkiem\ni nową linią");
    // The records are those the folding made before.
    EXPECT_EQ(zapisy(ala),
              "Triceps Dip 2025-09-15 0 12 1\n"
              "Wyciskanie sztangi leżąc 2025-09-15 80 9 3\n"
              "Martwy ciąg 2025-09-16 24 15 1\n"
              "Przysiad ze sztangą 2025-09-16 100 5 1\n");

    // Exported and read into ola's account: the same sets, the same records.
    const std::int64_t ola = t->createUser("ola");
    const std::string olaCookie = t->sessionFor(ola);
    t->addExercise("Triceps Dip", ola, "ramiona");
    Reply p = wczytaj(get("/eksport/serie.csv").body, olaCookie);
    ASSERT_FALSE(token(p.body).empty()) << p.body;
    Reply z = post("/import/", {{"Podglad", token(p.body)}, {"Akcja", "zapisz"}}, olaCookie);
    EXPECT_TRUE(contains(z.body, "Import zapisany.")) << z.body;
    EXPECT_EQ(serie(ola), oczekiwane);
    EXPECT_EQ(setSummaryMismatches(), Rows{});
    EXPECT_EQ(zapisy(ola), zapisy(ala));
}

// The backup carries the sets and the day notes, and a restore into another
// account reproduces them exactly (a day of warm-ups alone too); restoring
// twice adds nothing.
TEST_F(Import, BackupRestoresSetsAndNotes) {
    t->setToday(2026, 1, 10);
    cookie = t->sessionFor(ala);
    for (const http::Pairs& f : std::vector<http::Pairs>{
             {{"Data", "2026-01-02"}, {"Ciezar", "60"}, {"Powtorzenia", "8"}, {"Rodzaj", "rozgrzewka"}},
             {{"Data", "2026-01-02"}, {"Ciezar", "102,25"}, {"Powtorzenia", "5"}, {"RPE", "8,5"}, {"Czas", "40"},
              {"Notatka", "lewy bark"}},
             {{"Data", "2026-01-02"}, {"Ciezar", "105"}, {"Powtorzenia", "6"}, {"Rodzaj", "upadek"}},
             {{"Data", "2026-01-05"}, {"Ciezar", "40"}, {"Powtorzenia", "10"}, {"Rodzaj", "rozgrzewka"},
              {"Notatka", "tylko rozgrzewka"}},
         }) {
        http::Pairs form = f;
        form.push_back({"Nazwa", "Przysiad ze sztangą"});
        ASSERT_TRUE(contains(post("/seria/dodaj", form).body, "Zapisano serię")) << form[0].second;
    }
    const auto stan = [&](std::int64_t kto) {
        std::string out;
        for (const auto& row : sql("SELECT s.data_t, s.kolejnosc, s.ciezar, s.powtorzenia, s.rodzaj, IFNULL(s.rpe, '-'), "
                                   "IFNULL(s.czas, '-') FROM serie s WHERE s.id_uzytkownik=? ORDER BY s.data_t, s.kolejnosc",
                                   {db::integer(kto)}))
            for (const auto& v : row) out += v + (&v == &row.back() ? "\n" : " ");
        for (const auto& row : sql("SELECT data_t, tresc FROM notatki_dnia WHERE id_uzytkownik=? ORDER BY data_t",
                                   {db::integer(kto)}))
            out += row[0] + ": " + row[1] + "\n";
        return out;
    };
    EXPECT_EQ(stan(ala),
              "2026-01-02 1 60 8 rozgrzewka - -\n2026-01-02 2 102.25 5 robocza 8.5 40\n"
              "2026-01-02 3 105 6 upadek - -\n2026-01-05 1 40 10 rozgrzewka - -\n"
              "2026-01-02: lewy bark\n2026-01-05: tylko rozgrzewka\n");
    const std::string kopia = get("/eksport/kopia.json").body;
    const std::int64_t ola = t->createUser("ola");
    const std::string olaCookie = t->sessionFor(ola);
    for (int raz = 0; raz < 2; ++raz) {
        Reply p = wczytaj(kopia, olaCookie);
        ASSERT_FALSE(token(p.body).empty()) << p.body;
        EXPECT_TRUE(contains(post("/import/", {{"Podglad", token(p.body)}, {"Akcja", "zapisz"}}, olaCookie).body,
                             "Import zapisany."));
        EXPECT_EQ(stan(ola), stan(ala));
        EXPECT_EQ(zapisy(ola), zapisy(ala));
    }
}

// The progression raises a target when the workout count reaches a multiple
// of the interval; history brought in by an import, or by a restore, has been
// counted already and raises nothing on the next visit of the log.
TEST_F(Import, ImportAndRestoreRaiseNoTarget) {
    const auto ustaw = [&](std::int64_t kto) {
        sql("UPDATE zmiany SET ciezar_dodaj=5, co_ile_ciezar=3 WHERE id_uzytkownik=?", {db::integer(kto)});
    };
    const auto cel = [&](std::int64_t kto) {
        const Rows r = sql("SELECT n.ciezar, n.ostatni_wzrost FROM trening_cel n JOIN cwiczenie c "
                           "ON c.id_cwiczenie=n.id_cwiczenie WHERE n.id_uzytkownik=? AND c.nazwa='Martwy ciąg'",
                           {db::integer(kto)});
        return r.size() == 1 ? r[0][0] + " " + r[0][1] : "rows: " + std::to_string(r.size());
    };
    const auto dopisz = [&](std::int64_t kto, const char* dzien) {
        sql("INSERT INTO trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar, serie, data_t) "
            "SELECT id_cwiczenie, ?, 5, 100, 3, ? FROM cwiczenie WHERE nazwa='Martwy ciąg'",
            {db::integer(kto), db::text(dzien)});
    };
    ustaw(ala);
    sql("INSERT INTO trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie) "
        "SELECT id_cwiczenie, ?, 5, 100, 3 FROM cwiczenie WHERE nazwa='Martwy ciąg'",
        {db::integer(ala)});

    // Three workouts of history: a multiple of the interval.
    Reply p = wczytaj("data,cwiczenie,powtorzenia,ciezar,serie\n2026-01-02,Martwy ciąg,5,100,3\n"
                      "2026-01-04,Martwy ciąg,5,100,3\n2026-01-06,Martwy ciąg,5,100,3\n");
    ASSERT_TRUE(contains(post("/import/", {{"Podglad", token(p.body)}, {"Akcja", "zapisz"}}).body, "Import zapisany."));
    EXPECT_EQ(cel(ala), "100 3");
    get("/wypisz/");
    EXPECT_EQ(cel(ala), "100 3");
    // Workouts recorded afterwards count as before: three more raise it once.
    for (const char* d : {"2026-02-01", "2026-02-02", "2026-02-03"}) dopisz(ala, d);
    get("/wypisz/");
    get("/wypisz/");
    EXPECT_EQ(cel(ala), "105 6");
    // A deleted workout leaves the mark above the count; the backup keeps it.
    sql("DELETE FROM trening_rzeczywisty WHERE id_uzytkownik=? AND data_t='2026-02-03'", {db::integer(ala)});
    const std::string kopia = get("/eksport/kopia.json").body;
    EXPECT_TRUE(contains(kopia, "\"ostatni_wzrost\": 6")) << kopia;

    const std::int64_t ola = t->createUser("ola");
    const std::string olaCookie = t->sessionFor(ola);
    Reply r = wczytaj(kopia, olaCookie);
    ASSERT_TRUE(contains(post("/import/", {{"Podglad", token(r.body)}, {"Akcja", "zapisz"}}, olaCookie).body,
                         "Import zapisany."));
    EXPECT_EQ(cel(ola), "105 6");
    t->call("GET", "/wypisz/", {}, olaCookie);
    EXPECT_EQ(cel(ola), "105 6");
    // The sixth workout again: counted at the last raise already, as in ala's account.
    dopisz(ola, "2026-02-04");
    t->call("GET", "/wypisz/", {}, olaCookie);
    EXPECT_EQ(cel(ola), "105 6");
}

// Two names of one file that are one exercise: the day's sets of both fold
// into its one record, the heavier set and all the sets counted.
TEST_F(Import, TwoNamesOfOneExerciseFoldTogether) {
    Reply p = wczytaj("exercise_title,set_type,reps,weight_kg,start_time\n"
                      "Bench Press (Barbell),normal,8,80,\"15 Sep 2025, 07:00\"\n"
                      "Bench Press (Barbell),normal,8,80,\"15 Sep 2025, 07:00\"\n"
                      "Wyciskanie sztangi leżąc,normal,3,100,\"15 Sep 2025, 07:00\"\n"
                      "Wyciskanie sztangi leżąc,normal,5,90,\"16 Sep 2025, 07:00\"\n");
    EXPECT_EQ(pole(p.body, "podglad-dodac"), "2");
    Reply z = post("/import/", {{"Podglad", token(p.body)}, {"Akcja", "zapisz"}});
    EXPECT_TRUE(contains(z.body, "Dodano 2 zapisów treningów")) << z.body;
    EXPECT_EQ(zapisy(ala), "Wyciskanie sztangi leżąc 2025-09-15 100 3 3\nWyciskanie sztangi leżąc 2025-09-16 90 5 1\n");
}

// At equal weight the set with more repetitions is the day's record, in
// whichever order the sets come.
TEST_F(Import, AtEqualWeightMoreRepetitionsWin) {
    Reply p = wczytaj("exercise_title,set_type,reps,weight_kg,start_time\n"
                      "Martwy ciąg,normal,5,100,\"15 Sep 2025, 07:00\"\n"
                      "Martwy ciąg,normal,3,100,\"15 Sep 2025, 07:00\"\n"
                      "Martwy ciąg,normal,3,100,\"16 Sep 2025, 07:00\"\n"
                      "Martwy ciąg,normal,5,100,\"16 Sep 2025, 07:00\"\n"
                      "Martwy ciąg,normal,8,100,\"16 Sep 2025, 07:00\"\n");
    Reply z = post("/import/", {{"Podglad", token(p.body)}, {"Akcja", "zapisz"}});
    EXPECT_TRUE(contains(z.body, "Import zapisany.")) << z.body;
    EXPECT_EQ(zapisy(ala), "Martwy ciąg 2025-09-15 100 5 2\nMartwy ciąg 2025-09-16 100 8 3\n");
}

// The choices for a name the catalogue lacks are the user's own exercises
// and the shared ones, never another user's own, even one of the same name
// as the file's.
TEST_F(Import, TheChoicesNeverOfferAnotherUsersExercise) {
    t->addExercise("Tajne Oli", t->createUser("ola"));
    t->addExercise("Moje Ali", ala);
    Reply p = wczytaj("exercise_title,set_type,reps,weight_kg,start_time\n"
                      "Tajne Oli,normal,5,50,\"15 Sep 2025, 07:00\"\n");
    static const std::regex opcja(R"re(<option value="([^"]*)"[^>]*>)re");
    std::vector<std::string> oferowane;
    for (auto it = std::sregex_iterator(p.body.begin(), p.body.end(), opcja); it != std::sregex_iterator(); ++it)
        oferowane.push_back((*it)[1].str());
    EXPECT_NE(std::find(oferowane.begin(), oferowane.end(), "Moje Ali"), oferowane.end()) << p.body;
    EXPECT_NE(std::find(oferowane.begin(), oferowane.end(), "Martwy ciąg"), oferowane.end());
    EXPECT_EQ(std::find(oferowane.begin(), oferowane.end(), "Tajne Oli"), oferowane.end());
    // Committed as it is offered, the name becomes ala's own exercise.
    Reply z = post("/import/", {{"Podglad", token(p.body)}, {"Akcja", "zapisz"}});
    EXPECT_TRUE(contains(z.body, "Import zapisany.")) << z.body;
    EXPECT_EQ(sqlValue("SELECT COUNT(*) FROM cwiczenie WHERE nazwa='Tajne Oli'"), "2");
    EXPECT_EQ(zapisy(ala), "Tajne Oli 2025-09-15 50 5 1\n");
}

// Simultaneous posts of one preview (a double click, two tabs): one commit,
// the others told that it is stored; the measurements are stored once.
TEST_F(Import, PreviewCommittedOnceAtATime) {
    std::string plik = "data,nazwa,wymiar\n";
    for (int i = 0; i < 1000; ++i) plik += "2025-01-01,talia," + std::to_string(60 + i) + "\n";
    Reply p = wczytaj(plik);
    const http::Pairs zapisz = {{"Podglad", token(p.body)}, {"Akcja", "zapisz"}};
    std::vector<std::string> strony(12);
    std::vector<std::thread> watki;
    for (auto& s : strony) watki.emplace_back([&, out = &s] { *out = post("/import/", zapisz).body; });
    for (auto& w : watki) w.join();
    int zapisane = 0, juz = 0;
    for (const auto& s : strony) {
        zapisane += contains(s, "Import zapisany.");
        juz += contains(s, "ten import jest już zapisany");
    }
    EXPECT_EQ(zapisane, 1);
    EXPECT_EQ(juz, 11);
    EXPECT_EQ(licz("wymiary"), "1000");
}

// A commit the database refuses halfway stores nothing, says so in Polish,
// and the same preview can be committed once the database takes it.
TEST_F(Import, FailedCommitSaysNothingWasStored) {
    sql("CREATE TRIGGER odmowa_importu BEFORE INSERT ON wymiary FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'odmowa'");
    Reply p = wczytaj("{\"format\": \"sztanga\", \"dziennik\": [[\"2026-01-02\", \"Martwy ciąg\", 5, 100, 3]], "
                      "\"pomiary\": [[\"2026-01-02\", \"waga\", 80]]}");
    const http::Pairs zapisz = {{"Podglad", token(p.body)}, {"Akcja", "zapisz"}};
    Reply z = post("/import/", zapisz);
    EXPECT_FALSE(z.abandoned) << z.error;
    EXPECT_TRUE(contains(z.body, "Nie zapisano importu: baza danych odmówiła zapisu")) << z.body;
    EXPECT_TRUE(z.lines.empty());
    EXPECT_EQ(licz("trening_rzeczywisty"), "0");
    sql("DROP TRIGGER odmowa_importu");
    EXPECT_TRUE(contains(post("/import/", zapisz).body, "Import zapisany."));
    EXPECT_EQ(licz("trening_rzeczywisty"), "1");
    EXPECT_EQ(licz("wymiary"), "1");
}

// Names a spreadsheet would run as formulas go out as text and come back,
// through the import of the same files, exactly as they were.
TEST_F(Import, ExportedFormulasAreTextAndComeBackUnchanged) {
    const char* nazwy[] = {"=HYPERLINK(\"x\")", "+1 Wiosłowanie", "-Wznosy", "@Skłony", "'=Podciąganie"};
    int dzien = 1;
    for (const char* n : nazwy) {
        const std::int64_t c = t->addExercise(n, ala, "plecy");
        sql("INSERT INTO trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar, serie, data_t) "
            "VALUES (?, ?, 5, 50, 3, ?)",
            {db::integer(c), db::integer(ala), db::text("2026-01-0" + std::to_string(dzien++))});
        sql("INSERT INTO trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie) VALUES (?, ?, 5, 50, 3)",
            {db::integer(c), db::integer(ala)});
    }
    const std::string dziennik = get("/eksport/dziennik.csv").body;
    EXPECT_TRUE(contains(dziennik, "\r\n2026-01-01,\"'=HYPERLINK(\"\"x\"\")\",5,50,3\r\n")) << dziennik;
    EXPECT_TRUE(contains(dziennik, "\r\n2026-01-02,'+1 Wiosłowanie,")) << dziennik;
    EXPECT_TRUE(contains(dziennik, "\r\n2026-01-05,''=Podciąganie,")) << dziennik;
    const std::string plan = get("/eksport/plan.csv").body;
    EXPECT_TRUE(contains(plan, "\r\n'-Wznosy,5,50,3\r\n")) << plan;

    const std::int64_t ola = t->createUser("ola");
    const std::string olaCookie = t->sessionFor(ola);
    for (const std::string& plik : {dziennik, plan}) {
        Reply p = wczytaj(plik, olaCookie);
        Reply z = post("/import/", {{"Podglad", token(p.body)}, {"Akcja", "zapisz"}}, olaCookie);
        ASSERT_TRUE(contains(z.body, "Import zapisany.")) << z.body;
    }
    EXPECT_EQ(zapisy(ola), zapisy(ala));
    EXPECT_EQ(t->call("GET", "/eksport/plan.csv", {}, olaCookie).body, plan);
}

TEST_F(Import, GatedPages) {
    for (const char* p : {"/eksport/", "/eksport/kopia.json", "/import/"}) {
        Reply r = t->call("GET", p);
        EXPECT_EQ(r.body, deniedPage()) << p;
        EXPECT_TRUE(r.lines.empty());
    }
    EXPECT_TRUE(contains(get("/eksport/").body, "href=\"/eksport/dziennik.csv\""));
    EXPECT_TRUE(contains(get("/import/").body, "enctype=\"multipart/form-data\""));
}

}  // namespace
}  // namespace sztanga::test
