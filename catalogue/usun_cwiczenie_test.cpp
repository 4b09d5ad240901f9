// Deleting own exercises "/usuncwiczenie/": only the user's own rows of the
// name go, silently; a refusal by the database abandons the request.
#include "catalogue/katalog_fixture.h"
#include "catalogue/stary_duplikat_fixture.h"

namespace sztanga::test {
namespace {

// Seeds the catalogue with seven rows: two owned by user 1, three by ala (two of them named
// "Przysiad") and two by ola. The name "Przysiad" thus exists under three owners, which lets a
// test tell a deletion by name and owner from one by name alone. The ids kept in the members
// identify single rows where names repeat.
class Usuwanie : public Katalog {
protected:
    void SetUp() override {
        Katalog::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so this one has to
        // stop by itself before it uses t.
        if (IsSkipped()) return;
        wspolny = t->addExercise("Przysiad", 1, "nogi");
        t->addExercise("Brzuszki", 1, "brzuch");
        mojPrzysiad1 = t->addExercise("Przysiad", ala, "nogi");
        t->addExercise("Wiosłowanie", ala, "plecy");
        staryDuplikat(*t, "Przysiad", ala, "nogi");  // stored before names were one per owner
        jejPrzysiad = t->addExercise("Przysiad", ola, "nogi");
        t->addExercise("Jej", ola, "barki");
    }
    std::int64_t wspolny = 0, mojPrzysiad1 = 0, jejPrzysiad = 0;
};

// Rows of one name across all owners, as id and owner. The order by id makes the result comparable
// with a literal list in which earlier inserts come first.
Rows idsOf(const std::string& nazwa) {
    return sql("SELECT id_cwiczenie, uzytkownik FROM baza.cwiczenie WHERE nazwa=? ORDER BY id_cwiczenie",
               {db::text(nazwa)});
}

// Ala has two rows named "Przysiad" and both must go in one request, since the delete matches name
// and owner and sets no limit on the count.
TEST_F(Usuwanie, DeletesEveryOwnRowOfTheNameAndNothingElse) {
    Reply r = post("/usuncwiczenie/", {{"NazwaUsun", "Przysiad"}});
    ASSERT_FALSE(r.abandoned) << r.error;
    EXPECT_EQ(r.lines, Lines{});
    EXPECT_TRUE(jestStronaWlasnych(r.body));
    EXPECT_EQ(wlasne(r.body), Lines{"Wiosłowanie"});
    // The shared row and ola's row survive; wspolny was inserted first, so it has the lower id and
    // comes first.
    EXPECT_EQ(idsOf("Przysiad"),
              (Rows{{std::to_string(wspolny), "1"}, {std::to_string(jejPrzysiad), std::to_string(ola)}}));
    EXPECT_EQ(nazwyWlasne(ala), Lines{"Wiosłowanie"});
    // Seven seeded rows less ala's two.
    EXPECT_EQ(sqlValue("SELECT COUNT(*) FROM baza.cwiczenie"), "5");
}

TEST_F(Usuwanie, NameTheUserDoesNotOwnDeletesNothingSilently) {
    const Rows przed = katalog();
    // Two names owned by others, one unknown, and three with pattern characters. The handler
    // compares with "=", so "%" is an ordinary character here; under LIKE it would match every row
    // ala owns.
    for (const std::string nazwa : {"Brzuszki", "Jej", "Nieznane", "Przysiad%", "%", "Wiosłowanie_"}) {
        SCOPED_TRACE(nazwa);
        Reply r = post("/usuncwiczenie/", {{"NazwaUsun", nazwa}});
        ASSERT_FALSE(r.abandoned) << r.error;
        EXPECT_EQ(r.lines, Lines{});
        // The page is compared with the names read from the database, so it has to show the state
        // after the request even when nothing was deleted.
        EXPECT_EQ(wlasne(r.body), nazwyWlasne(ala));
        EXPECT_EQ(katalog(), przed);
    }
    // Another user's "Przysiad" is out of reach, and so is the shared one, for everybody but the owner.
    Reply r = t->call("POST", "/usuncwiczenie/", {{"NazwaUsun", "Jej"}}, cookie);
    EXPECT_EQ(katalog(), przed);
    // The same rule from the other side: ola cannot delete a row of user 1 either.
    r = t->call("POST", "/usuncwiczenie/", {{"NazwaUsun", "Brzuszki"}}, t->sessionFor(ola));
    EXPECT_EQ(katalog(), przed);
    // Sorted before comparing, so the order in which the page lists the names does not matter
    // here.
    EXPECT_EQ(posortowane(wlasne(r.body)), (Lines{"Jej", "Przysiad"}));
}

// A missing field ends up as an empty name and takes the same path as an empty one: the delete
// still runs, limited to the sender's rows.
TEST_F(Usuwanie, EmptyOrMissingNameDeletesTheOwnRowsWithAnEmptyName) {
    // Added once, outside the loop, because no pass may remove it; its count must still be 1 after
    // each.
    t->addExercise("", ola, "nogi");
    // The third form carries a field, but under another name, so it counts as missing too.
    for (const http::Pairs& form : {http::Pairs{{"NazwaUsun", ""}}, http::Pairs{}, http::Pairs{{"Nazwa", "Przysiad"}}}) {
        // An empty form has no first pair, so it must be tested before form[0] is read.
        SCOPED_TRACE(form.empty() ? "no field" : form[0].first);
        // Both rows are added anew on each pass, since the pass before deleted its own. The second
        // one shows that more than one row with an empty name goes at once.
        t->addExercise("", ala, "nogi");
        staryDuplikat(*t, "", ala, "plecy");
        Reply r = post("/usuncwiczenie/", form);
        ASSERT_FALSE(r.abandoned) << r.error;
        EXPECT_EQ(wlasne(r.body), nazwyWlasne(ala));
        EXPECT_EQ(sqlValue("SELECT COUNT(*) FROM baza.cwiczenie WHERE nazwa='' AND uzytkownik=?", {db::integer(ala)}), "0");
        EXPECT_EQ(sqlValue("SELECT COUNT(*) FROM baza.cwiczenie WHERE nazwa='' AND uzytkownik=?", {db::integer(ola)}), "1");
    }
}

// The handler compares the method with "POST" exactly, so lower-case "post" falls through to the
// page like GET does.
TEST_F(Usuwanie, OtherMethodsDeleteNothing) {
    const Rows przed = katalog();
    for (const char* method : {"GET", "post", "PUT", "DELETE"}) {
        SCOPED_TRACE(method);
        Reply r = t->call(method, "/usuncwiczenie/", {{"NazwaUsun", "Przysiad"}}, cookie);
        ASSERT_FALSE(r.abandoned) << r.error;
        EXPECT_EQ(r.lines, Lines{});
        EXPECT_EQ(wlasne(r.body), nazwyWlasne(ala));
    }
    // The name in the query string of a GET must not trigger the deletion either.
    EXPECT_EQ(get("/usuncwiczenie/?NazwaUsun=Przysiad").lines, Lines{});
    EXPECT_EQ(katalog(), przed);
}

// The handler deletes from baza.cwiczenie alone, so plan and log rows keep an exercise id that no
// longer has a catalogue row. Code that joins these tables has to expect that.
TEST_F(Usuwanie, PlanAndLogRowsOfADeletedExerciseStay) {
    sql("INSERT INTO baza.trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie) VALUES (?, ?, 10, 60, 3)",
        {db::integer(mojPrzysiad1), db::integer(ala)});
    // The exercise column is id_cwiczenia in this table, but id_cwiczenie in trening_cel.
    sql("INSERT INTO baza.trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar, serie, data_t) "
        "VALUES (?, ?, 10, 60, 3, '2019-04-30')",
        {db::integer(mojPrzysiad1), db::integer(ala)});
    Reply r = post("/usuncwiczenie/", {{"NazwaUsun", "Przysiad"}});
    ASSERT_FALSE(r.abandoned) << r.error;
    EXPECT_EQ(sqlValue("SELECT COUNT(*) FROM baza.cwiczenie WHERE id_cwiczenie=?", {db::integer(mojPrzysiad1)}), "0");
    EXPECT_EQ(sql("SELECT id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie FROM baza.trening_cel"),
              (Rows{{std::to_string(mojPrzysiad1), std::to_string(ala), "10", "60", "3"}}));
    EXPECT_EQ(sql("SELECT id_cwiczenia, id_uzytkownik, data_t FROM baza.trening_rzeczywisty"),
              (Rows{{std::to_string(mojPrzysiad1), std::to_string(ala), "2019-04-30"}}));
}

// A trigger that refuses to delete rows of one name, dropped again on every path.
class Blokada {
public:
    // The trigger signals this text, and the test expects the same text as the error of the
    // abandoned request.
    static constexpr const char* kBlad = "usuwanie zablokowane przez test";
    // Drops a trigger left behind by an interrupted run first, as CREATE TRIGGER would fail on an
    // existing name. The name becomes part of a quoted literal in the trigger's body, so pass one
    // without an apostrophe.
    explicit Blokada(const std::string& nazwa) {
        usun();
        sql("CREATE TRIGGER baza.test_blokada_usuwania BEFORE DELETE ON baza.cwiczenie FOR EACH ROW "
            "IF OLD.nazwa = '" + nazwa + "' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '" + kBlad + "'; END IF");
    }
    ~Blokada() { usun(); }
    // A copy would drop the trigger in its destructor while the first object still relies on it.
    Blokada(const Blokada&) = delete;
    Blokada& operator=(const Blokada&) = delete;

private:
    // IF EXISTS lets the constructor call this when there is no trigger to drop.
    static void usun() { sql("DROP TRIGGER IF EXISTS baza.test_blokada_usuwania"); }
};

TEST_F(Usuwanie, DeletionTheDatabaseRefusesAbandonsTheRequest) {
    const Rows przed = katalog();
    {
        // Lives in its own block, so that the trigger is gone before the last request of the test.
        Blokada blokada("Przysiad");
        Reply r = post("/usuncwiczenie/", {{"NazwaUsun", "Przysiad"}});
        EXPECT_TRUE(r.abandoned);
        EXPECT_EQ(r.error, Blokada::kBlad);
        // The delete throws before the page is rendered, so nothing has been written to the
        // response.
        EXPECT_EQ(r.body, "");
        EXPECT_EQ(r.lines, Lines{});
        EXPECT_EQ(katalog(), przed);
        // Other names still go.
        r = post("/usuncwiczenie/", {{"NazwaUsun", "Wiosłowanie"}});
        EXPECT_FALSE(r.abandoned) << r.error;
        // The blocked name still has both of ala's rows, the plain one and the old duplicate.
        EXPECT_EQ(wlasne(r.body), (Lines{"Przysiad", "Przysiad"}));
    }
    // The request that was refused above now succeeds, so the refusal left nothing behind that
    // blocks a later deletion.
    Reply r = post("/usuncwiczenie/", {{"NazwaUsun", "Przysiad"}});
    EXPECT_FALSE(r.abandoned) << r.error;
    EXPECT_EQ(wlasne(r.body), Lines{});
    EXPECT_TRUE(bezWlasnych(r.body));
}

}  // namespace
}  // namespace sztanga::test
