// Finding exercises: by part of a name whatever the case and Polish letters,
// by kind, among the shared and the user's own exercises only.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "catalogue/katalog_fixture.h"
#include "catalogue/szukaj.h"

namespace sztanga::test {
namespace {

// Polish letters lose their marks, while É only changes case: "Ćwiczenie Été" gives "cwiczenie
// été".
TEST(DoSzukania, FoldsCaseAndPolishLetters) {
    const std::pair<const char*, const char*> cases[] = {
        {"Przysiad ze sztangą", "przysiad ze sztanga"},
        {"ĄĆĘŁŃÓŚŹŻ ąćęłńóśźż", "acelnoszz acelnoszz"},
        {"WIOSŁOWANIE", "wioslowanie"},
        {"Ćwiczenie Été", "cwiczenie été"},
        {"", ""},
        {"x\xC4", "x\xC4"},  // a cut sequence stays
        {"<b>&", "<b>&"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(doSzukania(in), out) << in;
}

// The catalogue mixes admin's exercises, expected to show as shared, with ala's and ola's own. The
// searches that expect ala's "Przysiad bułgarski" run as her.
class Szukaj : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked again
        // before t is used.
        if (IsSkipped()) return;
        ola = t->createUser("ola");
        t->addExercise("Przysiad ze sztangą", admin, "nogi");
        t->addExercise("Przysiad przedni", admin, "nogi");
        t->addExercise("Wiosłowanie sztangą", admin, "plecy");
        t->addExercise("Brzuszki", admin, "brzuch");
        // The capital in "Nogi" is deliberate input: it must merge with admin's "nogi" into one
        // kind.
        t->addExercise("Przysiad bułgarski", ala, "Nogi");
        t->addExercise("Tajne ćwiczenie oli", ola, "sekret");
        // Shares its word and kind with visible rows, so a leak would show in the "przysiad" and
        // "nogi" searches too.
        t->addExercise("Przysiad oli", ola, "nogi");
    }
    // The names listed as results, in page order, and the kinds offered.
    struct Strona {
        std::vector<std::string> wyniki;
        std::vector<std::string> rodzaje;
    };
    // Reads the results back from the HTML, so the tests cover the template as well as the
    // handler.
    Strona szukaj(const http::Pairs& form) {
        Reply r = get("/szukaj/", form);
        EXPECT_FALSE(r.abandoned) << r.error;
        EXPECT_TRUE(r.lines.empty());
        Strona s;
        // Only a link directly after <li> counts as a result; other links to the description page
        // are ignored.
        static const std::regex wynik(R"re(<li><a href="(/cwiczenie/\?Nazwa=[^"]*)">)re");
        for (std::sregex_iterator it(r.body.begin(), r.body.end(), wynik), end; it != end; ++it)
            s.wyniki.push_back(nazwaZLinku((*it)[1]));
        // The + requires a value, so a link with an empty Rodzaj is not taken for a kind.
        static const std::regex rodzaj(R"re(href="/szukaj/\?Rodzaj=([^"]+)")re");
        for (std::sregex_iterator it(r.body.begin(), r.body.end(), rodzaj), end; it != end; ++it)
            s.rodzaje.push_back(odHtml((*it)[1]));
        return s;
    }
    std::int64_t ola = 0;
};

// Expected names stand in folded order, so "bulgarski" comes before "przedni" and "ze". The
// comparison checks that order too.
TEST_F(Szukaj, PartOfANameWhateverCaseAndPolishLetters) {
    using V = std::vector<std::string>;
    const std::pair<const char*, V> cases[] = {
        {"przysiad", {"Przysiad bułgarski", "Przysiad przedni", "Przysiad ze sztangą"}},
        {"PRZYSIAD ZE SZ", {"Przysiad ze sztangą"}},
        {"sztanga", {"Przysiad ze sztangą", "Wiosłowanie sztangą"}},
        {"wioslowanie", {"Wiosłowanie sztangą"}},
        {"bulgar", {"Przysiad bułgarski"}},
        {"przedni przysiad", {"Przysiad przedni"}},  // every word, in any order
        {"oli", {}},                                  // another user's own exercises never show
        {"xyz", {}},
    };
    for (const auto& [fraza, want] : cases) EXPECT_EQ(szukaj({{"Fraza", fraza}}).wyniki, want) << fraza;
}

TEST_F(Szukaj, BrowseByKindAndTheKindsOnOffer) {
    Strona s = szukaj({});
    EXPECT_TRUE(s.wyniki.empty());  // nothing asked, nothing listed
    // "sekret" is the kind of ola's exercise alone, so it must not be offered; "Nogi" adds no
    // second entry.
    EXPECT_EQ(s.rodzaje, (std::vector<std::string>{"brzuch", "nogi", "plecy"}));
    EXPECT_EQ(szukaj({{"Rodzaj", "nogi"}}).wyniki,
              (std::vector<std::string>{"Przysiad bułgarski", "Przysiad przedni", "Przysiad ze sztangą"}));
    // Phrase and kind must both hold: "Wiosłowanie sztangą" has the word but is of the kind
    // "plecy".
    EXPECT_EQ(szukaj({{"Rodzaj", "NOGI"}, {"Fraza", "sztanga"}}).wyniki, (std::vector<std::string>{"Przysiad ze sztangą"}));
    EXPECT_TRUE(szukaj({{"Rodzaj", "sekret"}}).wyniki.empty());
    EXPECT_EQ(szukaj({{"Rodzaj", "brzuch"}}).wyniki, (std::vector<std::string>{"Brzuszki"}));
}

TEST_F(Szukaj, VisitorsGetTheGateAndNothingChanges) {
    // Called without a session cookie, unlike the get and post helpers used for the logged-in
    // user.
    Reply r = t->call("GET", "/szukaj/", {{"Fraza", "przysiad"}});
    EXPECT_TRUE(r.body.find("id=\"brak-dostepu-tytul\"") != std::string::npos);
    const std::string przed = sqlValue("SELECT COUNT(*) FROM cwiczenie");
    post("/szukaj/", {{"Fraza", "przysiad"}, {"Nazwa", "x"}});
    EXPECT_EQ(sqlValue("SELECT COUNT(*) FROM cwiczenie"), przed);
}

}  // namespace
}  // namespace sztanga::test
