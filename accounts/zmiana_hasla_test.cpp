// Changing the password: the current one and the new one twice; a refusal
// stores nothing; a change ends the account's other sessions only.
#include <gtest/gtest.h>

#include <string>

#include "accounts/haslo.h"
#include "accounts/konta_fixture.h"

namespace sztanga::test {
namespace {

// Two accounts: ala, whose password the tests try to change, and ola, a bystander whose session
// and hash must come through untouched.
class ZmianaHasla : public Konta {
protected:
    void SetUp() override {
        Konta::SetUp();
        // A skip inside Konta::SetUp only returns from that function, so this one has to stop by
        // itself before it registers anybody.
        if (IsSkipped()) return;
        ASSERT_FALSE(zarejestruj("ala", "stare hasło").abandoned);
        ASSERT_FALSE(zarejestruj("ola", "hasło oli").abandoned);
        ala = sqlValue("SELECT id_uzytkownik FROM uzytkownicy WHERE login='ala'");
        ola = sqlValue("SELECT id_uzytkownik FROM uzytkownicy WHERE login='ola'");
    }
    // Logs in through the real handler and returns the session token from its cookie. A failed
    // login is reported and gives "", so the caller's later checks fail without reading an empty
    // list; ASSERT cannot be used in a function that returns a value.
    std::string sesjaZ(const std::string& login, const std::string& haslo) {
        Reply r = zaloguj(login, haslo);
        EXPECT_EQ(r.cookiesNamed("logowanie").size(), 1u);
        return r.cookiesNamed("logowanie").empty() ? "" : token(r.cookiesNamed("logowanie")[0]).value_or("");
    }
    // The salt is new for each hash, so even storing the same password again would change this
    // text: an equal value means nothing was written.
    std::string skrotAli() { return sqlValue("SELECT haslo FROM uzytkownicy WHERE login='ala'"); }
    std::string ala, ola;
};

TEST_F(ZmianaHasla, RefusalsSayWhyAndStoreNothing) {
    const std::string tok = sesjaZ("ala", "stare hasło");
    // A second session of the same account, which each refusal must leave alive.
    const std::string inna = sesjaZ("ala", "stare hasło");
    const std::string przed = skrotAli();
    struct Case {
        const char* method;
        http::Pairs form;
        const char* message;  // nullptr: the form alone
    };
    // The new password is examined before the current one: empty first, then different from its
    // repeat, where one trailing blank is enough. Two empty fields are equal, so only the first
    // check stops them. The last three rows are valid changes sent with a method other than "POST"
    // and get the bare form.
    const Case cases[] = {
        {"POST", {{"Obecne", "złe"}, {"Nowe", "nowe"}, {"Powtorzone", "nowe"}}, "Obecne hasło się nie zgadza"},
        {"POST", {{"Obecne", ""}, {"Nowe", "nowe"}, {"Powtorzone", "nowe"}}, "Obecne hasło się nie zgadza"},
        {"POST", {{"Obecne", "stare hasło"}, {"Nowe", "nowe"}, {"Powtorzone", "nowe "}}, "się różnią"},
        {"POST", {{"Obecne", "stare hasło"}, {"Nowe", ""}, {"Powtorzone", ""}}, "nie może być puste"},
        {"POST", {{"Obecne", "stare hasło"}}, "nie może być puste"},
        {"GET", {{"Obecne", "stare hasło"}, {"Nowe", "nowe"}, {"Powtorzone", "nowe"}}, nullptr},
        {"post", {{"Obecne", "stare hasło"}, {"Nowe", "nowe"}, {"Powtorzone", "nowe"}}, nullptr},
        {"PUT", {{"Obecne", "stare hasło"}, {"Nowe", "nowe"}, {"Powtorzone", "nowe"}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + (c.message ? c.message : "(form)"));
        Reply r = t->call(c.method, "/haslo/", c.form, "logowanie=" + tok);
        ASSERT_FALSE(r.abandoned) << r.error;
        EXPECT_TRUE(contains(r.body, "action=\"/haslo/\""));
        if (c.message) EXPECT_TRUE(contains(r.body, c.message)) << r.body;
        EXPECT_FALSE(contains(r.body, "Hasło zmienione"));
        // Most rows send the right current password, so echoing the field would be caught here.
        EXPECT_FALSE(contains(r.body, "stare hasło"));  // no password ever reaches the page
        EXPECT_EQ(skrotAli(), przed);
        EXPECT_EQ(sesja(inna), ala);
        EXPECT_TRUE(r.lines.empty());
    }
    // With no session cookie the access page is the answer, before any field is read.
    EXPECT_TRUE(contains(t->call("POST", "/haslo/", {{"Obecne", "stare hasło"}}).body, kBrakDostepu));
}

TEST_F(ZmianaHasla, NewArgon2idHashAndEveryOtherSessionOfTheAccountEnds) {
    // The change is made from `tu`; `telefon` and `tablet` are the account's other sessions.
    const std::string tu = sesjaZ("ala", "stare hasło");
    const std::string telefon = sesjaZ("ala", "stare hasło");
    const std::string tablet = sesjaZ("ala", "stare hasło");
    const std::string olaTok = sesjaZ("ola", "hasło oli");

    Reply r = t->call("POST", "/haslo/", {{"Obecne", "stare hasło"}, {"Nowe", "nowe hasło"}, {"Powtorzone", "nowe hasło"}},
                     "logowanie=" + tu);
    ASSERT_FALSE(r.abandoned) << r.error;
    EXPECT_TRUE(contains(r.body, "Hasło zmienione")) << r.body;
    // Two ended: `telefon` and `tablet`. The session making the change and ola's are not counted.
    EXPECT_TRUE(contains(r.body, "zostały zakończone (2)")) << r.body;
    EXPECT_TRUE(r.setCookies.empty());  // this browser keeps its session
    EXPECT_TRUE(r.lines.empty());

    const std::string hash = skrotAli();
    EXPECT_TRUE(hash.starts_with("$argon2id$")) << hash;
    // Checked against the stored text directly, apart from the login page and its limits.
    EXPECT_TRUE(sprawdzHaslo(hash, "nowe hasło"));
    EXPECT_FALSE(sprawdzHaslo(hash, "stare hasło"));

    // `sesja` gives the account's id for a live token and "" for an ended one.
    EXPECT_EQ(sesja(tu), ala);
    EXPECT_EQ(sesja(telefon), "");
    EXPECT_EQ(sesja(tablet), "");
    EXPECT_EQ(sesja(olaTok), ola);
    // The ended session is refused by an ordinary page too, not just gone from the store.
    EXPECT_TRUE(contains(t->call("GET", "/planer/", {}, "logowanie=" + telefon).body, kBrakDostepu));

    // The old password no longer logs in; the new one does.
    EXPECT_TRUE(zaloguj("ala", "stare hasło").cookiesNamed("logowanie").empty());
    EXPECT_EQ(zaloguj("ala", "nowe hasło").cookiesNamed("logowanie").size(), 1u);
    // The update reached one account's row only.
    EXPECT_TRUE(sprawdzHaslo(sqlValue("SELECT haslo FROM uzytkownicy WHERE login='ola'"), "hasło oli"));
}

// Guessing the current password with a session taken elsewhere spends the
// account's login attempts: past them even the right one is refused, and
// nothing changes.  (The address that logged in is spared, as at the login.)
TEST_F(ZmianaHasla, GuessingTheCurrentPasswordIsLimitedAsAtTheLogin) {
    using namespace std::chrono_literals;
    // Three failures instead of the default ten keep the test short.
    t->accounts.nieudaneNaKonto.setRate(3, 15min);
    // Logging in makes this address a known one for the account, and known addresses are spared
    // the account's limit.
    t->clientAddress = "10.0.0.1";
    const std::string tok = sesjaZ("ala", "stare hasło");
    // The guesses therefore come from another address, with the same session token, so that the
    // limit applies to them.
    t->clientAddress = "203.0.113.9";
    const std::string przed = skrotAli();
    // The new password and its repeat are always valid and equal, so the answer depends on the
    // current password alone.
    auto zmien = [&](const char* obecne) {
        return t->call("POST", "/haslo/", {{"Obecne", obecne}, {"Nowe", "nowe"}, {"Powtorzone", "nowe"}}, "logowanie=" + tok);
    };
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(contains(zmien("zgaduję").body, "Obecne hasło się nie zgadza"));
    // The fourth attempt is right but the three failures are spent. It gets the same words as a
    // wrong password, so the unchanged hash below is what confirms the refusal.
    EXPECT_TRUE(contains(zmien("stare hasło").body, "Obecne hasło się nie zgadza"));
    EXPECT_EQ(skrotAli(), przed);
}

}  // namespace
}  // namespace sztanga::test
