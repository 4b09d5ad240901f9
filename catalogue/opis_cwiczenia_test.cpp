// The description page "/cwiczenie/": every catalogue row of the requested
// name that the user sees (shared or own), shown under the name as requested.
#include "catalogue/katalog_fixture.h"

namespace sztanga::test {
namespace {

class StronaOpisu : public Katalog {
protected:
    void SetUp() override {
        Katalog::SetUp();
        if (IsSkipped()) return;
        t->addExercise("Przysiad", ala, "nogi", "Mój wariant.", "/moje/przysiad.png");
        t->addExercise("Inne", 1, "plecy", "Nie to.", "/static/cwiczenia/inne.svg");
        t->addExercise("Przysiad", 1, "nogi", "Wspólny opis.", "/static/cwiczenia/przysiad.svg");
        t->addExercise("Przysiad", ola, "barki", "Jej opis.", "");
    }

    // What the page must show `user` for `requested`: the shared rows and the
    // user's own, in the order the database returns them, each under the
    // requested name.
    std::vector<Pokazane> oczekiwane(const std::string& requested, std::int64_t user = 0) const {
        std::vector<Pokazane> out;
        for (auto& row : sql("SELECT opis, rodzaj, zdjecie FROM baza.cwiczenie where nazwa=? and (uzytkownik=? or "
                             "uzytkownik=1)",
                             {db::text(requested), db::integer(user ? user : ala)})) {
            const std::string alt = row[2].empty() ? "" : "Ilustracja: " + requested;
            out.push_back({requested, row[1], row[2], alt, row[0]});
        }
        return out;
    }
};

TEST_F(StronaOpisu, ListsTheSharedAndTheOwnRowsOfTheNameUnderTheRequestedName) {
    ASSERT_EQ(oczekiwane("Przysiad").size(), 2u);
    // Stored "Przysiad"; the collation matches other letter case and trailing spaces.
    for (const std::string nazwa : {"Przysiad", "przysiad", "PRZYSIAD", "Przysiad "}) {
        SCOPED_TRACE("'" + nazwa + "'");
        Reply r = get("/cwiczenie/", {{"Nazwa", nazwa}});
        ASSERT_FALSE(r.abandoned) << r.error;
        EXPECT_TRUE(jestOpisem(r.body));
        EXPECT_EQ(opisy(r.body), oczekiwane(nazwa));
        EXPECT_FALSE(bezCwiczenia(r.body));
        EXPECT_EQ(r.lines, Lines{});
    }
    // Another user's session sees the shared row and her own, never ala's.
    Reply r = t->call("GET", "/cwiczenie/?Nazwa=Przysiad", {}, t->sessionFor(ola));
    EXPECT_EQ(opisy(r.body), oczekiwane("Przysiad", ola));
    EXPECT_EQ(opisy(r.body).size(), 2u);
    const std::int64_t bob = t->createUser("bob");
    r = t->call("GET", "/cwiczenie/?Nazwa=Przysiad", {}, t->sessionFor(bob));
    EXPECT_EQ(opisy(r.body), (std::vector<Pokazane>{{"Przysiad", "nogi", "/static/cwiczenia/przysiad.svg",
                                                      "Ilustracja: Przysiad", "Wspólny opis."}}));
}

TEST_F(StronaOpisu, NameFromTheQueryOrTheBodyGivesTheSamePageAndTheBodyWins) {
    const std::string zQuery = get("/cwiczenie/?Nazwa=Przysiad").body;
    EXPECT_EQ(opisy(zQuery).size(), 2u);
    EXPECT_EQ(post("/cwiczenie/", {{"Nazwa", "Przysiad"}}).body, zQuery);
    EXPECT_EQ(post("/cwiczenie/?Nazwa=Inne", {{"Nazwa", "Przysiad"}}).body, zQuery);
    EXPECT_EQ(opisy(post("/cwiczenie/?Nazwa=Inne", {}).body), oczekiwane("Inne"));
    EXPECT_EQ(opisy(get("/cwiczenie/dowolna/podstrona?Nazwa=Inne").body), oczekiwane("Inne"));
}

TEST_F(StronaOpisu, NameWithoutRowsGivesThePageWithTheEmptyListMessage) {
    struct Przypadek {
        std::string target;
        http::Pairs form;
    };
    for (const auto& c : std::vector<Przypadek>{{"/cwiczenie/", {}},
                                                {"/cwiczenie/", {{"Nazwa", ""}}},
                                                {"/cwiczenie/", {{"Nazwa", "Nieznane"}}},
                                                {"/cwiczenie/", {{"Nazwa", "Przysiad%"}}},
                                                {"/cwiczenie/", {{"Inna", "Przysiad"}}}}) {
        SCOPED_TRACE(c.form.empty() ? "no fields" : c.form[0].first + "=" + c.form[0].second);
        Reply r = get(c.target, c.form);
        ASSERT_FALSE(r.abandoned) << r.error;
        EXPECT_TRUE(jestOpisem(r.body));
        EXPECT_TRUE(bezCwiczenia(r.body));
        EXPECT_EQ(opisy(r.body), std::vector<Pokazane>{});
        EXPECT_EQ(r.lines, Lines{});
    }
    // An absent name is the empty name: a row stored with an empty name is
    // found by its owner, and by nobody else.
    t->addExercise("", ala, "brzuch", "Bez nazwy.", "");
    EXPECT_EQ(opisy(get("/cwiczenie/").body), (std::vector<Pokazane>{{"", "brzuch", "", "", "Bez nazwy."}}));
    EXPECT_TRUE(bezCwiczenia(t->call("GET", "/cwiczenie/", {}, t->sessionFor(ola)).body));
}

}  // namespace
}  // namespace sztanga::test
