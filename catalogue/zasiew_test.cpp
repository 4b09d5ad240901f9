// The shared catalogue that the run command seeds (db/seed_cwiczenia.sql)
// and its pictures under static/cwiczenia/.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "catalogue/katalog_fixture.h"
#include "tests/support/www.h"

namespace sztanga::test {
namespace {

// Prefixed with the source directory, while the picture test below opens static/ relative to the
// working directory; the two locations are found in different ways.
const std::string kPlikZasiewu = std::string(SZTANGA_SOURCE_DIR) + "/db/seed_cwiczenia.sql";
// Both the allowed and the required kinds: an exercise of another kind fails the first test, and
// so does a kind listed here that no exercise has.
const std::set<std::string> kRodzaje{"nogi", "plecy", "klatka", "barki", "ramiona", "brzuch"};

// Runs the seed file with the mariadb client, as the run command does.
void zasiej() {
    // ::setenv changes the test process itself, so the variable stays set after this call; the
    // shell and the client started below inherit it.
    const db::Settings s = testSettings();
    ::setenv("MYSQL_PWD", s.password.c_str(), 1);  // kept off the command line
    // --no-defaults has to be the client's first option to be honoured. The line goes through a
    // shell, which does the "<" redirection; the user and the path stand in single quotes, so
    // neither may hold a quote of its own.
    const std::string cmd = "mariadb --no-defaults --batch -h" + s.host + " -P" + std::to_string(s.port) + " -u'" +
                            s.user + "' baza < '" + kPlikZasiewu + "'";
    // A failed ASSERT leaves this helper, not the test that called it, so the test goes on with
    // whatever the catalogue then holds. The client stops at the first SQL error and exits
    // non-zero, so a half-run seed is reported here.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// nazwa -> {rodzaj, opis, zdjecie} of the shared catalogue.
struct Wspolne {
    // The order of the fields matters: wspolne() fills them by position from the columns after
    // nazwa.
    std::string rodzaj, opis, zdjecie;
};
// Keyed by name, so two shared rows with one name collapse into the later one. The first test
// compares this map's size with COUNT(*) to notice that.
std::map<std::string, Wspolne> wspolne() {
    std::map<std::string, Wspolne> out;
    for (auto& r : sql("SELECT nazwa, rodzaj, opis, zdjecie FROM baza.cwiczenie WHERE uzytkownik=1")) {
        out[r[0]] = {r[1], r[2], r[3]};
    }
    return out;
}

// Counts sentence ends: a full stop, exclamation or question mark followed by a space or by the
// end of the text. "Weź 2.5 kg. Wstań!" gives 2, since the point in 2.5 is followed by a digit. An
// abbreviation followed by a space counts as a sentence too.
int zdania(const std::string& s) {
    int n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((s[i] == '.' || s[i] == '!' || s[i] == '?') && (i + 1 == s.size() || s[i + 1] == ' ')) ++n;
    }
    return n;
}

using Zasiew = Katalog;

TEST_F(Zasiew, SeedGivesAtLeastThirtyDescribedSharedExercisesOfEveryKind) {
    zasiej();
    const auto w = wspolne();
    // The map has one entry for each name, so a row count above its size means a repeated name.
    EXPECT_EQ(sqlValue("SELECT COUNT(*) FROM baza.cwiczenie WHERE uzytkownik=1"), std::to_string(w.size()))
        << "a name appears twice";
    EXPECT_EQ(sqlValue("SELECT COUNT(*) FROM baza.cwiczenie WHERE uzytkownik<>1"), "0");
    EXPECT_GE(w.size(), 30u);
    std::map<std::string, int> ileRodzaju;
    // Read once as raw bytes; the loop looks up what the database returned in it.
    const std::string tekstPliku = readFile(kPlikZasiewu);
    for (const auto& [nazwa, c] : w) {
        SCOPED_TRACE(nazwa);
        ++ileRodzaju[c.rodzaj];
        EXPECT_TRUE(kRodzaje.count(c.rodzaj)) << c.rodzaj;
        EXPECT_GE(zdania(c.opis), 2) << c.opis;
        EXPECT_LE(zdania(c.opis), 4) << c.opis;
        EXPECT_TRUE(c.opis.ends_with(".")) << c.opis;
        // Stored as written: the Polish letters survive the client and the connection.
        EXPECT_NE(tekstPliku.find("'" + nazwa + "'"), std::string::npos);
        // The text is sought between single quotes, exactly as an SQL literal. A description with
        // an escaped apostrophe would fail here although it was stored correctly.
        EXPECT_NE(tekstPliku.find("'" + c.opis + "'"), std::string::npos);
    }
    // operator[] gives 0 for a kind that was not seen, so a missing kind fails with its name
    // instead of being passed over.
    for (const auto& k : kRodzaje) EXPECT_GE(ileRodzaju[k], 1) << k;
    EXPECT_GE(ileRodzaju["brzuch"], 6);
    EXPECT_TRUE(w.count("Przysiad ze sztangą"));
    EXPECT_TRUE(w.count("Wyciskanie żołnierskie"));
}

TEST_F(Zasiew, EveryPictureIsAServedSvgOfItsExerciseAndEveryFileIsUsed) {
    zasiej();
    // regex_match needs the whole path to fit: lower-case letters, digits and hyphens, with no
    // subdirectory and no "..".
    static const std::regex sciezka(R"re(^/static/cwiczenia/[a-z0-9-]+\.svg$)re");
    std::set<std::string> uzyte;
    for (const auto& [nazwa, c] : wspolne()) {
        SCOPED_TRACE(nazwa + " " + c.zdjecie);
        // An ASSERT, because the lines below cut up the path and open the file it names.
        ASSERT_TRUE(std::regex_match(c.zdjecie, sciezka));
        EXPECT_TRUE(uzyte.insert(c.zdjecie).second) << "picture shared by two exercises";
        // substr(1) drops the leading slash: "/static/cwiczenia/przysiad.svg" becomes
        // "static/cwiczenia/przysiad.svg".
        const std::string plik = readFile(c.zdjecie.substr(1));  // the working directory holds static/
        ASSERT_FALSE(plik.empty());
        EXPECT_TRUE(plik.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 120 120\""));
        // The name is compared unescaped, so one with "&" or "<" could not pass with a well-formed
        // SVG.
        EXPECT_NE(plik.find("<title>" + nazwa + "</title>"), std::string::npos);
        EXPECT_TRUE(plik.ends_with("</svg>\n"));
        EXPECT_LT(plik.size(), 4096u);

        Reply r = t->call("GET", c.zdjecie);
        ASSERT_FALSE(r.abandoned) << r.error;
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.contentType, "image/svg+xml");
        EXPECT_EQ(r.body, plik);
    }
    EXPECT_GE(uzyte.size(), 30u);
    // The opposite direction: the loop above showed that every row has its file, this one that
    // every file has its row. A new picture therefore has to come with a seed row.
    for (const auto& f : std::filesystem::directory_iterator("static/cwiczenia")) {
        if (f.path().extension() == ".gz") continue;  // the setup's compressed copies
        EXPECT_TRUE(uzyte.count("/static/cwiczenia/" + f.path().filename().string())) << f.path() << " is unused";
    }
}

TEST_F(Zasiew, SeedingAgainAddsNoDuplicatesAndKeepsWhatUsersStored) {
    zasiej();
    const auto pierwszy = wspolne();
    // Users change the catalogue: an own exercise of a shared name (stored
    // before the own-exercise page refused such names), a new shared one, an
    // edited and a deleted shared one.
    t->addExercise("Przysiad ze sztangą", ala, "nogi", "Mój.");
    const std::string adminCookie = t->sessionFor(admin);
    t->call("POST", "/dodajcwiczenie/", {{"Nazwa", "Nowe wspólne"}, {"Rodzaj", "brzuch"}}, adminCookie);
    sql("UPDATE baza.cwiczenie SET opis='Poprawiony opis.' WHERE nazwa='Deska' AND uzytkownik=1");
    // Taken after the edits, so the comparisons below show that seeding again neither restores the
    // description of "Deska" nor adds or drops a row.
    const Rows przed = katalog();

    zasiej();
    EXPECT_EQ(katalog(), przed);
    zasiej();
    EXPECT_EQ(katalog(), przed);
    // Limited to account 1, because the own exercise added above shares its name with a seeded one
    // on purpose.
    EXPECT_EQ(sql("SELECT nazwa FROM baza.cwiczenie WHERE uzytkownik=1 GROUP BY nazwa HAVING COUNT(*) > 1"), Rows{});
    // The one extra exercise is "Nowe wspólne", which the administrator's request stored as
    // shared.
    EXPECT_EQ(wspolne().size(), pierwszy.size() + 1);
    EXPECT_EQ(nazwyWlasne(ala), Lines{"Przysiad ze sztangą"});

    // A shared exercise that account 1 deleted comes back with the next seeding.
    t->call("POST", "/usuncwiczenie/", {{"NazwaUsun", "Brzuszki"}}, adminCookie);
    EXPECT_FALSE(wspolne().count("Brzuszki"));
    zasiej();
    EXPECT_TRUE(wspolne().count("Brzuszki"));
}

TEST_F(Zasiew, SeededExercisesShowTheirPictureAndFillTheAbdominalPlanner) {
    zasiej();
    Reply r = get("/cwiczenie/", {{"Nazwa", "Przysiad ze sztangą"}});
    auto pokazane = opisy(r.body);
    // An ASSERT, since the next lines index element 0.
    ASSERT_EQ(pokazane.size(), 1u);
    EXPECT_EQ(pokazane[0].zdjecie, "/static/cwiczenia/przysiad.svg");
    EXPECT_EQ(pokazane[0].alt, "Ilustracja: Przysiad ze sztangą");
    EXPECT_EQ(pokazane[0].rodzaj, "nogi");

    // The plan kind is set straight in the settings table; with "ASB" the planner is expected to
    // list the shared exercises of kind "brzuch" and none of the others.
    sql("UPDATE baza.zmiany SET rodzaj_treningu='ASB' WHERE id_uzytkownik=?", {db::integer(ala)});
    const std::string planer = get("/planer/").body;
    int brzuch = 0;
    for (const auto& [nazwa, c] : wspolne()) {
        // The brackets make it match the whole text of an element: ">Deska<" is not found in
        // ">Deska boczna<".
        const bool jest = planer.find(">" + nazwa + "<") != std::string::npos;
        EXPECT_EQ(jest, c.rodzaj == "brzuch") << nazwa;
        brzuch += jest;
    }
    EXPECT_GE(brzuch, 6);
}

}  // namespace
}  // namespace sztanga::test
