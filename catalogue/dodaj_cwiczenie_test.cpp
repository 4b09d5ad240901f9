// Adding an own exercise "/dodajcwiczenie/" and the own-exercise page.
#include "catalogue/katalog_fixture.h"

namespace sztanga::test {
namespace {

class DodajTest : public KatalogTest {
protected:
    void SetUp() override {
        KatalogTest::SetUp();
        if (IsSkipped()) return;
        t->addExercise("Przysiad", 1, "nogi", "wspólny", "/static/cwiczenia/przysiad.svg");
        t->addExercise("Stare", ala, "plecy", "moje", "");
        t->addExercise("Jej", ola, "barki", "jej", "");
    }
    static std::string ostatnieId() { return sqlValue("SELECT MAX(id_cwiczenie) FROM baza.cwiczenie"); }
};

TEST_F(DodajTest, PostInsertsTheRowAsSentAndListsItInTheSameRequest) {
    struct Przypadek {
        const char* opis;
        http::Pairs form;
        Rows row;  // nazwa opis rodzaj zdjecie
    };
    const std::vector<Przypadek> przypadki{
        {"all four fields",
         {{"Nazwa", "Wykroki bułgarskie"}, {"Rodzaj", "nogi"}, {"Opis", "Tylna stopa na ławce.\nDwa zdania."},
          {"Zdjecie", "https://example.com/w.png"}},
         {{"Wykroki bułgarskie", "Tylna stopa na ławce.\nDwa zdania.", "nogi", "https://example.com/w.png"}}},
        {"no field at all", {}, {{"", "", "", ""}}},
        {"a name the user already owns", {{"Nazwa", "Stare"}, {"Rodzaj", "plecy"}}, {{"Stare", "", "plecy", ""}}},
        {"the name of a shared exercise", {{"Nazwa", "Przysiad"}, {"Rodzaj", "brzuch"}}, {{"Przysiad", "", "brzuch", ""}}},
        {"another user's name", {{"Nazwa", "Jej"}, {"Opis", "też moje"}}, {{"Jej", "też moje", "", ""}}},
        {"kind outside the list, free text", {{"Nazwa", "Farmer"}, {"Rodzaj", "całe ciało"}},
         {{"Farmer", "", "całe ciało", ""}}},
    };
    for (const auto& c : przypadki) {
        SCOPED_TRACE(c.opis);
        const Rows przed = katalog();
        Reply r = post("/dodajcwiczenie/", c.form);
        ASSERT_FALSE(r.abandoned) << r.error;
        const std::string id = ostatnieId();
        EXPECT_EQ(r.lines, (Lines{"{1 " + id + "}", "<nil>"}));
        Rows po = katalog();
        ASSERT_EQ(po.size(), przed.size() + 1);
        EXPECT_EQ(Rows(po.begin(), po.end() - 1), przed);
        Rows nowy = c.row;
        nowy[0].push_back(std::to_string(ala));
        EXPECT_EQ(Rows{po.back()}, nowy);
        EXPECT_EQ(sqlValue("SELECT uzytkownik FROM baza.cwiczenie WHERE id_cwiczenie=?", {db::text(id)}),
                  std::to_string(ala));
        EXPECT_TRUE(jestStronaWlasnych(r.body));
        EXPECT_EQ(wlasne(r.body), nazwyWlasne(ala));
        EXPECT_FALSE(bezWlasnych(r.body));
    }
    // The user's list holds every own row, an empty name and a repeated one included,
    // and nothing of anybody else.
    EXPECT_EQ(posortowane(wlasne(get("/dodajcwiczenie/").body)), (Lines{"", "Farmer", "Jej", "Przysiad", "Stare", "Stare", "Wykroki bułgarskie"}));
    EXPECT_EQ(wlasne(t->call("GET", "/dodajcwiczenie/", {}, t->sessionFor(ola)).body), Lines{"Jej"});
}

TEST_F(DodajTest, OtherMethodsOnlyShowTheListAndPrintNothing) {
    const Rows przed = katalog();
    const http::Pairs pola{{"Nazwa", "Nowe"}, {"Rodzaj", "nogi"}, {"Opis", "x"}, {"Zdjecie", "/x.svg"}};
    for (const char* method : {"GET", "post", "Post", "PUT", "DELETE"}) {
        SCOPED_TRACE(method);
        Reply r = t->call(method, "/dodajcwiczenie/", pola, cookie);
        ASSERT_FALSE(r.abandoned) << r.error;
        EXPECT_EQ(r.lines, Lines{});
        EXPECT_TRUE(jestStronaWlasnych(r.body));
        EXPECT_EQ(wlasne(r.body), Lines{"Stare"});
    }
    // The query string of a GET is no form either.
    EXPECT_EQ(get("/dodajcwiczenie/?Nazwa=Nowe&Rodzaj=nogi").lines, Lines{});
    EXPECT_EQ(katalog(), przed);
}

TEST_F(DodajTest, UserWithoutExercisesSeesAFriendlyHint) {
    const std::string bez = t->sessionFor(t->createUser("ewa"));
    Reply r = t->call("GET", "/dodajcwiczenie/", {}, bez);
    EXPECT_TRUE(jestStronaWlasnych(r.body));
    EXPECT_TRUE(bezWlasnych(r.body));
    EXPECT_EQ(wlasne(r.body), Lines{});
    EXPECT_EQ(r.body.find("<ul class=\"lista-cwiczen\">"), std::string::npos);

    r = t->call("POST", "/dodajcwiczenie/", {{"Nazwa", "Pierwsze"}}, bez);
    EXPECT_FALSE(bezWlasnych(r.body));
    EXPECT_EQ(wlasne(r.body), Lines{"Pierwsze"});
}

TEST_F(DodajTest, InsertTheDatabaseRefusesStillRendersThePage) {
    struct Przypadek {
        const char* opis;
        http::Pairs form;
        std::string blad;
    };
    const std::vector<Przypadek> przypadki{
        {"name over 255 characters", {{"Nazwa", std::string(256, 'a')}}, "Data too long for column 'nazwa' at row 1"},
        {"name of 256 Polish letters", {{"Nazwa", std::string(128, 'a') + [] {
                                             std::string s;
                                             for (int i = 0; i < 128; ++i) s += "ą";
                                             return s;
                                         }()}},
         "Data too long for column 'nazwa' at row 1"},
        {"picture reference over 2048 characters", {{"Nazwa", "Ok"}, {"Zdjecie", "/" + std::string(2048, 'z')}},
         "Data too long for column 'zdjecie' at row 1"},
        {"description that is not UTF-8", {{"Nazwa", "Ok"}, {"Opis", "z\xff\xfe"}},
         "Incorrect string value: '\\xFF\\xFE' for column `baza`.`cwiczenie`.`opis` at row 1"},
    };
    for (const auto& c : przypadki) {
        SCOPED_TRACE(c.opis);
        const Rows przed = katalog();
        Reply r = post("/dodajcwiczenie/", c.form);
        ASSERT_FALSE(r.abandoned) << r.error;
        EXPECT_EQ(r.lines, (Lines{"<nil>", c.blad}));
        EXPECT_EQ(katalog(), przed);
        EXPECT_TRUE(jestStronaWlasnych(r.body));
        EXPECT_EQ(wlasne(r.body), Lines{"Stare"});
    }
    // 255 characters, and 255 two-byte letters, fit.
    std::string polskie;
    for (int i = 0; i < 255; ++i) polskie += "ż";
    for (const std::string& nazwa : {std::string(255, 'a'), polskie}) {
        Reply r = post("/dodajcwiczenie/", {{"Nazwa", nazwa}});
        EXPECT_EQ(r.lines, (Lines{"{1 " + ostatnieId() + "}", "<nil>"}));
        EXPECT_EQ(wlasne(r.body), nazwyWlasne(ala));
        EXPECT_EQ(sqlValue("SELECT nazwa FROM baza.cwiczenie WHERE id_cwiczenie=?", {db::text(ostatnieId())}), nazwa);
    }
}

TEST_F(DodajTest, UserOneManagesTheSharedCatalogue) {
    const std::string adminCookie = t->sessionFor(admin);
    // For user 1 the own-exercise page is the shared catalogue.
    Reply r = t->call("GET", "/dodajcwiczenie/", {}, adminCookie);
    EXPECT_EQ(wlasne(r.body), Lines{"Przysiad"});

    // What user 1 adds, the planner offers to everybody; the others' own pages stay their own.
    r = t->call("POST", "/dodajcwiczenie/", {{"Nazwa", "Nowe wspólne"}, {"Rodzaj", "brzuch"}}, adminCookie);
    EXPECT_EQ(r.lines, (Lines{"{1 " + ostatnieId() + "}", "<nil>"}));
    EXPECT_EQ(wlasne(r.body), nazwyWlasne(admin));
    EXPECT_EQ(posortowane(wlasne(r.body)), (Lines{"Nowe wspólne", "Przysiad"}));
    for (std::int64_t user : {ala, ola}) {
        const std::string c = t->sessionFor(user);
        EXPECT_NE(t->call("GET", "/planer/", {}, c).body.find(">Nowe wspólne<"), std::string::npos) << user;
        EXPECT_EQ(wlasne(t->call("GET", "/dodajcwiczenie/", {}, c).body), nazwyWlasne(user));
    }

    // User 1 deletes a shared exercise: it leaves everybody's planner.
    r = t->call("POST", "/usuncwiczenie/", {{"NazwaUsun", "Przysiad"}}, adminCookie);
    ASSERT_FALSE(r.abandoned) << r.error;
    EXPECT_EQ(r.lines, Lines{});
    EXPECT_EQ(wlasne(r.body), Lines{"Nowe wspólne"});
    EXPECT_EQ(sqlValue("SELECT COUNT(*) FROM baza.cwiczenie WHERE nazwa='Przysiad'"), "0");
    EXPECT_EQ(get("/planer/").body.find(">Przysiad<"), std::string::npos);
}

}  // namespace
}  // namespace sztanga::test
