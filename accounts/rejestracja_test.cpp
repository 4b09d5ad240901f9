// Registration: accounts, settings rows, taken logins and the race for one login.
#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "accounts/konta_fixture.h"

namespace sztanga::test {
namespace {

class Rejestracja : public Konta {};

// Counts come back as text and include the operator's own account, so a database with no
// registrations answers "1".
std::string ileKont() { return sqlValue("SELECT COUNT(*) FROM uzytkownicy"); }
// The operator has no settings row, so this equals the number of accounts made through the form:
// "0" before the first one.
std::string ileUstawien() { return sqlValue("SELECT COUNT(*) FROM zmiany"); }

TEST_F(Rejestracja, OtherMethodsShowTheFormAndTouchNothing) {
    // The lower-case "post" is there because the method is compared with its case: only "POST"
    // registers.
    for (const char* m : {"GET", "PUT", "post", "DELETE"}) {
        // The second path carries a login in its query, which must not be acted on either.
        for (const char* path : {"/rejestracja/", "/rejestracja/dalej?Login=ola"}) {
            SCOPED_TRACE(std::string(m) + " " + path);
            // A complete form is sent each time, so nothing but the method keeps an account from
            // being made.
            Reply r = t->call(m, path, {{"Login", "ala"}, {"Haslo", "x"}});
            ASSERT_FALSE(r.abandoned) << r.error;
            EXPECT_TRUE(contains(r.body, kStronaRejestracji));
            EXPECT_TRUE(contains(r.body, "autocomplete=\"new-password\""));
            EXPECT_FALSE(contains(r.body, kZajety));
            EXPECT_TRUE(pelnaStrona(r.body));
            EXPECT_TRUE(r.lines.empty());
            EXPECT_TRUE(r.setCookies.empty());
        }
    }
    // After all eight calls the operator's row is still alone.
    EXPECT_EQ(ileKont(), "1");
}

TEST_F(Rejestracja, NewLoginCreatesAccountAndSettings) {
    Reply r = zarejestruj("ala", "tajne hasło");
    ASSERT_FALSE(r.abandoned) << r.error;
    // Id 1 is the operator's: the first ordinary account gets 2.
    EXPECT_EQ(r.lines, (Lines{"0", "ala", "nie ma loginu", "2"}));
    EXPECT_TRUE(contains(r.body, kStronaLogowania));
    EXPECT_TRUE(contains(r.body, kUtworzone));
    EXPECT_TRUE(pelnaStrona(r.body));
    EXPECT_TRUE(r.setCookies.empty());  // registering logs nobody in
    EXPECT_EQ(t->sesje.size(), 0u);

    EXPECT_EQ(sql("SELECT id_uzytkownik, login FROM uzytkownicy WHERE id_uzytkownik <> 1"), (Rows{{"2", "ala"}}));
    // With no WHERE clause this also shows that the new account's row is the only one in the
    // table.
    EXPECT_EQ(sql("SELECT id_uzytkownik, ciezar_dodaj, powtorzenie_dodaj, co_ile_ciezar, co_ile_powtorzenie, "
                  "rodzaj_treningu FROM zmiany"),
              (Rows{{"2", "0", "0", "0", "0", "FBW"}}));
    const std::string hash = sqlValue("SELECT haslo FROM uzytkownicy WHERE id_uzytkownik=2");
    EXPECT_TRUE(hash.starts_with("$argon2id$")) << hash;
    EXPECT_FALSE(contains(hash, "tajne"));
    // The console lines echo the login, so they are searched for the password too.
    for (const auto& l : r.lines) EXPECT_FALSE(contains(l, "tajne"));

    // The new account logs in.
    Reply login = zaloguj("ala", "tajne hasło");
    EXPECT_EQ(login.lines.size(), 8u);
    EXPECT_TRUE(contains(login.body, kStronaStartowa));
}

TEST_F(Rejestracja, TakenLoginWritesNothing) {
    ASSERT_FALSE(zarejestruj("ala", "pierwsze").abandoned);
    // Whole rows are kept, hashes included, so that an overwritten password would show up as well
    // as an added account.
    const Rows przed = sql("SELECT * FROM uzytkownicy");
    struct Case {
        std::string login, count;
    };
    // Equal under the column's collation: case and trailing blanks do not count.
    for (const Case& c : {Case{"ala", "1"}, Case{"ALA", "1"}, Case{"ala ", "1"}, Case{"admin", "1"}}) {
        SCOPED_TRACE("\"" + c.login + "\"");
        Reply r = zarejestruj(c.login, "drugie");
        ASSERT_FALSE(r.abandoned) << r.error;
        // The first line is the number of accounts found, the second the login as typed: "ALA"
        // gives {"1", "ALA"}. "nie ma loginu" is absent because the request ends before the
        // insert.
        EXPECT_EQ(r.lines, (Lines{c.count, c.login}));
        EXPECT_TRUE(contains(r.body, kStronaRejestracji));
        EXPECT_TRUE(contains(r.body, kZajety));
        EXPECT_TRUE(pelnaStrona(r.body));
    }
    EXPECT_EQ(sql("SELECT * FROM uzytkownicy"), przed);
    EXPECT_EQ(ileUstawien(), "1");
    // The first password still holds, the second never took.
    EXPECT_EQ(zaloguj("ala", "pierwsze").cookiesNamed("logowanie").size(), 1u);
    EXPECT_TRUE(zaloguj("ala", "drugie").cookiesNamed("logowanie").empty());
}

TEST_F(Rejestracja, EmptyFieldsMakeAnAccountOnce) {
    // No form is sent at all: absent fields read as empty strings and go through the same steps as
    // typed ones.
    Reply pierwsza = t->call("POST", "/rejestracja/");
    ASSERT_FALSE(pierwsza.abandoned) << pierwsza.error;
    EXPECT_EQ(pierwsza.lines, (Lines{"0", "", "nie ma loginu", "2"}));
    EXPECT_TRUE(contains(pierwsza.body, kUtworzone));

    // Explicitly empty fields now meet the account made above. An empty login is a value like the
    // rest, so it counts as taken.
    Reply druga = zarejestruj("", "");
    EXPECT_EQ(druga.lines, (Lines{"1", ""}));
    EXPECT_TRUE(contains(druga.body, kZajety));
    EXPECT_EQ(ileKont(), "2");
    EXPECT_EQ(ileUstawien(), "1");

    // The empty login logs in with the empty password only.
    EXPECT_EQ(zaloguj("", "").cookiesNamed("logowanie").size(), 1u);
    EXPECT_TRUE(zaloguj("", "x").cookiesNamed("logowanie").empty());
}

TEST_F(Rejestracja, SamePasswordStoresDifferentHashes) {
    ASSERT_FALSE(zarejestruj("ala", "wspólne").abandoned);
    ASSERT_FALSE(zarejestruj("ola", "wspólne").abandoned);
    const std::string a = sqlValue("SELECT haslo FROM uzytkownicy WHERE login='ala'");
    const std::string o = sqlValue("SELECT haslo FROM uzytkownicy WHERE login='ola'");
    EXPECT_TRUE(a.starts_with("$argon2id$")) << a;
    EXPECT_TRUE(o.starts_with("$argon2id$")) << o;
    // Each hash has its own random salt inside its text, so a password can be checked against a
    // hash but two hashes cannot be compared for equality.
    EXPECT_NE(a, o);
    EXPECT_EQ(zaloguj("ala", "wspólne").cookiesNamed("logowanie").size(), 1u);
    EXPECT_EQ(zaloguj("ola", "wspólne").cookiesNamed("logowanie").size(), 1u);
}

TEST_F(Rejestracja, LoginIsPrintedOnOneLine) {
    Reply r = zarejestruj("a\nb\r\x1b[2J", "x");
    ASSERT_FALSE(r.abandoned) << r.error;
    // Control bytes are printed as \x and two hex digits, which keeps the login a single entry
    // here; a raw newline would split it in two. The printable "[2J" after the escape byte stays
    // as it is.
    EXPECT_EQ(r.lines, (Lines{"0", "a\\x0ab\\x0d\\x1b[2J", "nie ma loginu", "2"}));
    // Only the printed copy is escaped; the table holds the bytes that were sent.
    EXPECT_EQ(sqlValue("SELECT login FROM uzytkownicy WHERE id_uzytkownik=2"), "a\nb\r\x1b[2J");
}

// The insert that loses a race, made certain: a trigger refuses the account
// insert the way the unique key does (or with another error).
class OdrzuconeKonto : public Rejestracja {
protected:
    // Makes each later insert of an account fail with error number `kod`. SQLSTATE and message are
    // the same for every `kod`, so two tests with different numbers show that the handler decides
    // by the number alone.
    void odrzucaj(int kod) {
        sql("CREATE TRIGGER baza.odrzuc_konto BEFORE INSERT ON baza.uzytkownicy FOR EACH ROW "
            "SIGNAL SQLSTATE '23000' SET MYSQL_ERRNO = " + std::to_string(kod) +
            ", MESSAGE_TEXT = 'Duplicate entry for key login'");
    }
    // The trigger lives in the database and would outlast the test, refusing accounts in those
    // that follow. IF EXISTS covers a test that stopped before creating it.
    void TearDown() override {
        if (haveDatabase()) sql("DROP TRIGGER IF EXISTS baza.odrzuc_konto");
    }
};

TEST_F(OdrzuconeKonto, DuplicateKeyAnswersLikeATakenLogin) {
    // 1062 is MySQL's number for a duplicate key.
    odrzucaj(1062);
    Reply r = zarejestruj("ala", "x");
    ASSERT_FALSE(r.abandoned) << r.error;
    // The lookup found no such login and said so; the refusal came only at the insert, so the
    // fourth line, the new id, is missing.
    EXPECT_EQ(r.lines, (Lines{"0", "ala", "nie ma loginu"}));
    EXPECT_TRUE(contains(r.body, kStronaRejestracji));
    EXPECT_TRUE(contains(r.body, kZajety));
    EXPECT_TRUE(pelnaStrona(r.body));
    EXPECT_EQ(ileKont(), "1");
    // No settings row may remain for an account that was never stored.
    EXPECT_EQ(ileUstawien(), "0");
}

TEST_F(OdrzuconeKonto, OtherInsertErrorsAbandon) {
    // 1644 is the number MySQL gives to a plain SIGNAL, so this is not a duplicate despite the
    // message text.
    odrzucaj(1644);
    Reply r = zarejestruj("ala", "x");
    EXPECT_TRUE(r.abandoned);
    // The database's own message is carried into the error of the abandoned request.
    EXPECT_TRUE(contains(r.error, "Duplicate entry for key login")) << r.error;
    EXPECT_EQ(r.lines, (Lines{"0", "ala", "nie ma loginu"}));
    EXPECT_EQ(ileUstawien(), "0");
}

// Many browsers race for one new login: the unique key lets one insert in and
// every loser gets the taken-login page, never an abandoned request.
TEST_F(Rejestracja, RaceForOneLoginMakesOneAccount) {
    constexpr int kN = 20;
    // Sized in advance: each thread writes only its own element, so no lock is needed and nothing
    // reallocates meanwhile.
    std::vector<Reply> replies(kN);
    // A starting gate: each thread adds itself and spins until all 20 have, so that the requests
    // set off as close together as possible.
    std::atomic<int> gotowe{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kN; ++i) {
        // `i` is captured by value because the loop goes on changing it; the rest is shared by
        // reference and lives until the joins.
        threads.emplace_back([&, i] {
            gotowe.fetch_add(1);
            while (gotowe.load() < kN) std::this_thread::yield();
            replies[i] = zarejestruj("wyscig", "haslo-" + std::to_string(i));
        });
    }
    for (auto& th : threads) th.join();

    EXPECT_EQ(sql("SELECT login FROM uzytkownicy WHERE id_uzytkownik <> 1"), (Rows{{"wyscig"}}));
    // The id is looked up and not assumed to be 2, so the test does not depend on whether refused
    // inserts use up numbers.
    const std::string id = sqlValue("SELECT id_uzytkownik FROM uzytkownicy WHERE login='wyscig'");
    EXPECT_EQ(sql("SELECT id_uzytkownik FROM zmiany"), (Rows{{id}}));

    int utworzone = 0, zajete = 0, wstawiajace = 0;
    for (const Reply& r : replies) {
        // Lines of concurrent requests land in whichever reply takes them;
        // their sum tells how many requests saw the login free.
        wstawiajace += static_cast<int>(std::count(r.lines.begin(), r.lines.end(), "nie ma loginu"));
        ASSERT_FALSE(r.abandoned) << r.error;
        EXPECT_EQ(r.status, 200);
        EXPECT_TRUE(pelnaStrona(r.body));
        if (contains(r.body, kUtworzone)) ++utworzone;
        if (contains(r.body, kZajety)) ++zajete;
    }
    EXPECT_EQ(utworzone, 1);
    // One page of success and 19 of refusal account for all 20 requests.
    EXPECT_EQ(zajete, kN - 1);
    // Timing decides how many requests pass the lookup before the winner's row appears, so only
    // the lower bound is certain. At 1, every loser was turned away by the lookup; above that,
    // some were turned away by the unique key.
    EXPECT_GE(wstawiajace, 1);
    // Kept in the test report, to tell whether a run really raced at the insert.
    RecordProperty("requests_that_saw_the_login_free", wstawiajace);
}

}  // namespace
}  // namespace sztanga::test
