// Adding an own exercise "/dodajcwiczenie/" and the own-exercise page.
#include <latch>
#include <thread>

#include "catalogue/katalog_fixture.h"
#include "server/odmowa.h"

namespace sztanga::test {
namespace {

// Sends requests to "/dodajcwiczenie/" through the handler against a real database and compares
// three results: the console lines, the rows of the catalogue and the page that comes back. The
// tests start from three exercises, one shared (owner 1), one of ala's and one of ola's, so a leak
// between owners shows up in a list. Plain post() and get() act as ala; other users pass their own
// session cookie. Snapshots from katalog(), taken before and after a request, show whether
// anything was stored.
class Dodawanie : public Katalog {
protected:
    void SetUp() override {
        Katalog::SetUp();
        // A skip inside Katalog::SetUp() returns only from that function, so it has to be checked
        // again here before the rows are added.
        if (IsSkipped()) return;
        t->addExercise("Przysiad", 1, "nogi", "wspólny", "/static/cwiczenia/przysiad.svg");
        t->addExercise("Stare", ala, "plecy", "moje", "");
        t->addExercise("Jej", ola, "barki", "jej", "");
    }
    // The highest id belongs to the newest row only while nobody else inserts, so this is read
    // right after a single post.
    static std::string ostatnieId() { return sqlValue("SELECT MAX(id_cwiczenie) FROM baza.cwiczenie"); }
};

TEST_F(Dodawanie, PostInsertsTheRowAsSentAndListsItInTheSameRequest) {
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
        {"another user's name", {{"Nazwa", "Jej"}, {"Opis", "też moje"}}, {{"Jej", "też moje", "", ""}}},
        {"a name that only contains a shared one", {{"Nazwa", "Przysiad bułgarski"}},
         {{"Przysiad bułgarski", "", "", ""}}},
        {"kind outside the list, free text", {{"Nazwa", "Farmer"}, {"Rodzaj", "całe ciało"}},
         {{"Farmer", "", "całe ciało", ""}}},
    };
    // The cases share one database and their rows pile up: with "Stare", ala owns six names after
    // the five cases, which the sorted list after the loop expects.
    for (const auto& c : przypadki) {
        SCOPED_TRACE(c.opis);
        const Rows przed = katalog();
        Reply r = post("/dodajcwiczenie/", c.form);
        ASSERT_FALSE(r.abandoned) << r.error;
        const std::string id = ostatnieId();
        // An accepted insert prints its record, one row and the new id, and then "<nil>" for no
        // error.
        EXPECT_EQ(r.lines, (Lines{"{1 " + id + "}", "<nil>"}));
        Rows po = katalog();
        ASSERT_EQ(po.size(), przed.size() + 1);
        // katalog() orders by id, so the new row comes last and everything before it must equal
        // the earlier snapshot.
        EXPECT_EQ(Rows(po.begin(), po.end() - 1), przed);
        Rows nowy = c.row;
        // The case lists only the four form fields; the owner is the fifth column of katalog() and
        // must come from the session.
        nowy[0].push_back(std::to_string(ala));
        EXPECT_EQ(Rows{po.back()}, nowy);
        EXPECT_EQ(sqlValue("SELECT uzytkownik FROM baza.cwiczenie WHERE id_cwiczenie=?", {db::text(id)}),
                  std::to_string(ala));
        EXPECT_TRUE(jestStronaWlasnych(r.body));
        // Both sides are compared in database order, without sorting, because nazwyWlasne() is
        // meant to return names in the order of the page.
        EXPECT_EQ(wlasne(r.body), nazwyWlasne(ala));
        EXPECT_FALSE(bezWlasnych(r.body));
    }
    // The user's list holds every own row, an empty name included, and
    // nothing of anybody else.
    EXPECT_EQ(posortowane(wlasne(get("/dodajcwiczenie/").body)),
              (Lines{"", "Farmer", "Jej", "Przysiad bułgarski", "Stare", "Wykroki bułgarskie"}));
    // Ala has stored a "Jej" too by now; a single entry here shows that her row does not appear on
    // ola's page.
    EXPECT_EQ(wlasne(t->call("GET", "/dodajcwiczenie/", {}, t->sessionFor(ola)).body), Lines{"Jej"});
}

const std::string kNazwaZajeta =
    "Nie dodano ćwiczenia — masz już ćwiczenie o tej nazwie (własne albo wspólne). Wielkość liter i spacje na końcu "
    "nie odróżniają nazw; wybierz inną nazwę.";

// The refusal message page, as the handler writes it before the own-exercise page.
std::string odmowaNazwy() {
    // The expected text is produced by odmowa() itself on an empty response, so a change of its
    // markup needs no change here.
    http::Response w;
    odmowa(w, kNazwaZajeta);
    return w.body;
}

// A name equal under the database's comparison to one the user sees (own or
// shared) is refused: nothing stored, the refusal on the console and the page.
TEST_F(Dodawanie, ANameTheUserAlreadySeesIsRefused) {
    struct Przypadek {
        const char* opis;
        std::string nazwa;
        std::int64_t user;
    };
    // The variants differ from stored names only in letter case and trailing blanks, which the
    // database's comparison ignores: "STARE  " equals "Stare".
    const std::vector<Przypadek> przypadki{
        {"own name", "Stare", ala},
        {"own name in other letter case with trailing blanks", "STARE  ", ala},
        {"shared name", "Przysiad", ala},
        {"shared name as a look-alike", "przysiad ", ala},
        {"shared name, another user", "PRZYSIAD", ola},
        {"her own name", "jej", ola},
    };
    for (const auto& c : przypadki) {
        SCOPED_TRACE(c.opis);
        const Rows przed = katalog();
        Reply r = post("/dodajcwiczenie/", {{"Nazwa", c.nazwa}, {"Rodzaj", "nogi"}, {"Opis", "drugi"}},
                       t->sessionFor(c.user));
        ASSERT_FALSE(r.abandoned) << r.error;
        // No insert runs for a name that is already taken, so the record line is "<nil>" and the
        // refusal takes the error line.
        EXPECT_EQ(r.lines, (Lines{"<nil>", kNazwaZajeta}));
        EXPECT_EQ(katalog(), przed);
        // The handler writes the refusal before it renders the list, so the body starts with the
        // refusal and the whole page follows.
        EXPECT_TRUE(r.body.starts_with(odmowaNazwy()));
        EXPECT_TRUE(jestStronaWlasnych(r.body));
        EXPECT_EQ(wlasne(r.body), nazwyWlasne(c.user));
    }
    // Another user's name is no obstacle, and the owner of the shared
    // catalogue is refused a name it holds already.
    EXPECT_EQ(post("/dodajcwiczenie/", {{"Nazwa", "JEJ"}}).lines[1], "<nil>");
    // For user 1 the own and the shared exercises are the same rows, so the same name check covers
    // both.
    Reply r = post("/dodajcwiczenie/", {{"Nazwa", "Przysiad"}}, t->sessionFor(admin));
    EXPECT_EQ(r.lines, (Lines{"<nil>", kNazwaZajeta}));
    EXPECT_EQ(sqlValue("SELECT COUNT(*) FROM baza.cwiczenie WHERE nazwa='Przysiad'"), "1");
}

// Simultaneous adds of one name by one owner store one row: the unique key
// refuses the others, which get the same refusal as a name found first.
TEST_F(Dodawanie, SimultaneousAddsOfOneNameStoreOneRow) {
    const int n = 16;
    std::vector<Reply> replies(n);
    // The latch holds each thread until all 16 have arrived, so the requests overlap and several
    // can pass the name check before the first insert lands.
    std::latch start(n);
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i) {
        // The index is captured by value because the loop goes on changing i; each thread writes
        // only its own element of the presized vector, so no lock is needed.
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            // Odd threads send "Naraz" and even ones "NARAZ ", so the unique key must treat both
            // spellings as one name.
            replies[i] = post("/dodajcwiczenie/", {{"Nazwa", i % 2 ? "Naraz" : "NARAZ "}});
        });
    }
    for (auto& th : threads) th.join();
    int added = 0, refused = 0;
    for (const auto& r : replies) {
        ASSERT_FALSE(r.abandoned) << r.error;
        EXPECT_TRUE(jestStronaWlasnych(r.body));
        // The conditional picks the counter to increment. A late request is refused either by the
        // name check or by the duplicate-key error, and both give the same message.
        ++(r.body.starts_with(odmowaNazwy()) ? refused : added);
    }
    EXPECT_EQ(added, 1);
    EXPECT_EQ(refused, n - 1);
    EXPECT_EQ(sqlValue("SELECT COUNT(*) FROM baza.cwiczenie WHERE nazwa='naraz' AND uzytkownik=?", {db::integer(ala)}),
              "1");
    // The schema itself refuses a second row of the name for that owner.
    EXPECT_THROW(t->addExercise("Naraz", ala), base::Abandoned);
    // The key covers owner and name together, so another owner may hold the same name.
    EXPECT_NO_THROW(t->addExercise("Naraz", ola));
}

TEST_F(Dodawanie, OtherMethodsOnlyShowTheListAndPrintNothing) {
    const Rows przed = katalog();
    const http::Pairs pola{{"Nazwa", "Nowe"}, {"Rodzaj", "nogi"}, {"Opis", "x"}, {"Zdjecie", "/x.svg"}};
    // The handler compares the method with "POST" exactly, so "post" and "Post" count as other
    // methods even though they carry a full form.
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

TEST_F(Dodawanie, UserWithoutExercisesSeesAFriendlyHint) {
    // The new user owns nothing, and the shared "Przysiad" must not count as hers.
    const std::string bez = t->sessionFor(t->createUser("ewa"));
    Reply r = t->call("GET", "/dodajcwiczenie/", {}, bez);
    EXPECT_TRUE(jestStronaWlasnych(r.body));
    EXPECT_TRUE(bezWlasnych(r.body));
    EXPECT_EQ(wlasne(r.body), Lines{});
    EXPECT_EQ(r.body.find("<ul class=\"lista-cwiczen\">"), std::string::npos);

    // The list is read after the insert, so the reply to the first add already shows the exercise
    // in place of the hint.
    r = t->call("POST", "/dodajcwiczenie/", {{"Nazwa", "Pierwsze"}}, bez);
    EXPECT_FALSE(bezWlasnych(r.body));
    EXPECT_EQ(wlasne(r.body), Lines{"Pierwsze"});
}

TEST_F(Dodawanie, InsertTheDatabaseRefusesStillRendersThePage) {
    struct Przypadek {
        const char* opis;
        http::Pairs form;
        std::string blad;
    };
    // Lengths are limited in characters, not bytes: 128 "a" and 128 "ą" make 256 characters (384
    // bytes), one too many. The picture reference is "/" plus 2048 letters, 2049 in all.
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
        // The database's own message reaches the console word for word; the page itself still
        // lists just the old exercise.
        EXPECT_EQ(r.lines, (Lines{"<nil>", c.blad}));
        EXPECT_EQ(katalog(), przed);
        EXPECT_TRUE(jestStronaWlasnych(r.body));
        EXPECT_EQ(wlasne(r.body), Lines{"Stare"});
    }
    // 255 characters, and 255 two-byte letters, fit.
    std::string polskie;
    // 255 letters of two bytes each take 510 bytes and must still fit.
    for (int i = 0; i < 255; ++i) polskie += "ż";
    for (const std::string& nazwa : {std::string(255, 'a'), polskie}) {
        Reply r = post("/dodajcwiczenie/", {{"Nazwa", nazwa}});
        EXPECT_EQ(r.lines, (Lines{"{1 " + ostatnieId() + "}", "<nil>"}));
        EXPECT_EQ(wlasne(r.body), nazwyWlasne(ala));
        // Reading the name back shows that it was stored whole, not cut at the limit.
        EXPECT_EQ(sqlValue("SELECT nazwa FROM baza.cwiczenie WHERE id_cwiczenie=?", {db::text(ostatnieId())}), nazwa);
    }
}

TEST_F(Dodawanie, UserOneManagesTheSharedCatalogue) {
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
        // The angle brackets make the search match a complete text node, so a longer name
        // containing these words would not satisfy it.
        EXPECT_NE(t->call("GET", "/planer/", {}, c).body.find(">Nowe wspólne<"), std::string::npos) << user;
        EXPECT_EQ(wlasne(t->call("GET", "/dodajcwiczenie/", {}, c).body), nazwyWlasne(user));
    }

    // User 1 deletes a shared exercise: it leaves everybody's planner.
    r = t->call("POST", "/usuncwiczenie/", {{"NazwaUsun", "Przysiad"}}, adminCookie);
    ASSERT_FALSE(r.abandoned) << r.error;
    // A successful deletion prints nothing on the console, unlike an add.
    EXPECT_EQ(r.lines, Lines{});
    EXPECT_EQ(wlasne(r.body), Lines{"Nowe wspólne"});
    EXPECT_EQ(sqlValue("SELECT COUNT(*) FROM baza.cwiczenie WHERE nazwa='Przysiad'"), "0");
    EXPECT_EQ(get("/planer/").body.find(">Przysiad<"), std::string::npos);
}

}  // namespace
}  // namespace sztanga::test
