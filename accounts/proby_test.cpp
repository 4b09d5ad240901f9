// Floods of logins and registrations: the limits per address and per account,
// the bounded hashing queue, and no database connection held while a request
// waits for a hash.
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "accounts/konta_fixture.h"
#include "accounts/proby.h"
#include "accounts/znacznik.h"

namespace sztanga::test {
namespace {

using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

constexpr const char* kHaslo = "tajne hasło";
constexpr const char* kZaDuzoKont = "Z tego adresu założono ostatnio zbyt wiele kont.";
constexpr const char* kPrzeciazony = "Serwer jest w tej chwili zbyt obciążony, by założyć konto.";

TEST(KluczAdresu, IPv6CountsByItsNetwork) {
    const std::pair<std::string, std::string> cases[] = {
        {"192.0.2.7", "192.0.2.7"},
        {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
        {"2001:db8:1:2:ffff::1", "2001:db8:1:2::/64"},
        {"::ffff:192.0.2.7", "192.0.2.7"},
        {"::1", "::/64"},
        {"", ""},
        {"nie adres", "nie adres"},
    };
    for (const auto& [adres, klucz] : cases) EXPECT_EQ(kluczAdresu(adres), klucz) << adres;
}

// The paragraph that the login form's address (#zle-haslo) shows.
std::string akapitBledu(const std::string& body) {
    const std::size_t od = body.find('>', body.find("id=\"zle-haslo\""));
    return body.substr(od + 1, body.find("</p>", od) - od - 1);
}
constexpr const char* kZleHaslo =
    "<strong>Nieprawidłowy login lub hasło.</strong> Sprawdź oba pola (wielkość liter w haśle ma znaczenie) i "
    "spróbuj ponownie.";
constexpr const char* kOdmowaSieci = "<strong>Zbyt wiele prób logowania z tej sieci — spróbuj za 1 min</strong>";

class Proby : public Konta {
protected:
    void SetUp() override {
        Konta::SetUp();
        if (IsSkipped()) return;
        t->clientAddress = "10.0.0.100";
        t->accounts.opoznienieOdmowy = 0ms;
        ASSERT_TRUE(contains(zarejestruj("ala", kHaslo).body, kUtworzone));
    }
    bool wpuszczony(const Reply& r) { return !r.cookiesNamed("logowanie").empty() && contains(r.body, kStronaStartowa); }
};

// A scripted guessing run against one account from several addresses.  Each
// address may fail 3 times, the account 5 times, per 15 minutes (one attempt
// back every 5 and 3 minutes).  A refusal by the address's limit says so
// where a wrong password is reported; one by the account's looks like a wrong
// password.
TEST_F(Proby, GuessingIsSlowedPerAddressAndPerAccount) {
    t->accounts.nieudaneZAdresu.setRate(3, 15min);
    t->accounts.nieudaneNaKonto.setRate(5, 15min);
    struct Krok {
        const char* opis;
        int minuta;  // since the start
        const char* adres;
        const char* haslo;
        bool wpuszczony;
        bool zAdresu = false;  // refused by the address's limit
    };
    const Krok kroki[] = {
        {"the owner logs in from home", 0, "10.0.0.9", kHaslo, true},
        {"A guesses", 0, "10.0.0.1", "zle 1", false},
        {"A guesses", 0, "10.0.0.1", "zle 2", false},
        {"A guesses", 0, "10.0.0.1", "zle 3", false},
        {"A has no attempts left: even the right password is refused", 0, "10.0.0.1", kHaslo, false, true},
        {"another address is not slowed, and a success costs nothing", 0, "10.0.0.2", kHaslo, true},
        {"B guesses", 0, "10.0.0.3", "zle 4", false},
        {"B guesses: the account's fifth failure", 0, "10.0.0.3", "zle 5", false},
        {"the account has none left for a new address", 0, "10.0.0.4", kHaslo, false},
        {"nor for B, which has attempts of its own left", 0, "10.0.0.3", kHaslo, false},
        {"an address that logged in lately is spared the account's limit", 0, "10.0.0.9", kHaslo, true},
        {"and so is the one that logged in a moment ago", 0, "10.0.0.2", kHaslo, true},
        {"three minutes on, the account has one attempt again", 3, "10.0.0.4", kHaslo, true},
        {"A still has none", 3, "10.0.0.1", kHaslo, false, true},
        {"five minutes on, A has one again", 5, "10.0.0.1", kHaslo, true},
        {"guesses from one network", 21, "2001:db8::1", "zle 6", false},
        {"guesses from one network", 21, "2001:db8::2", "zle 7", false},
        {"guesses from one network", 21, "2001:db8::3", "zle 8", false},
        {"one /64 is one address: it has none left", 21, "2001:db8::4", kHaslo, false, true},
        {"the next /64 is another", 21, "2001:db8:0:1::1", kHaslo, true},
    };
    const auto start = t->now;
    for (const auto& k : kroki) {
        SCOPED_TRACE(std::string(k.opis) + " (" + k.adres + ")");
        t->now = start + std::chrono::minutes(k.minuta);
        t->clientAddress = k.adres;
        Reply r = zaloguj("ala", k.haslo);
        ASSERT_FALSE(r.abandoned) << r.error;
        EXPECT_EQ(wpuszczony(r), k.wpuszczony);
        if (!k.wpuszczony) {
            // The normal failed login: its statement, its lines and its page.
            EXPECT_EQ(r.lines, (Lines{"2", "2", "2", "POST"}));
            EXPECT_TRUE(contains(r.body, kStronaLogowania));
            EXPECT_TRUE(r.setCookies.empty());
            EXPECT_EQ(akapitBledu(r.body), k.zAdresu ? kOdmowaSieci : kZleHaslo);
        }
    }
}

// A refused attempt is answered after the delay.
TEST_F(Proby, RefusalsWaitBeforeTheirAnswer) {
    t->accounts.nieudaneZAdresu.setRate(1, 15min);
    t->accounts.opoznienieOdmowy = 300ms;
    auto czas = [&](const char* haslo) {
        auto t0 = std::chrono::steady_clock::now();
        Reply r = zaloguj("ala", haslo);
        EXPECT_EQ(r.lines, (Lines{"2", "2", "2", "POST"}));
        return std::chrono::steady_clock::now() - t0;
    };
    t->clientAddress = "10.0.0.1";
    czas("zle");                     // counted
    EXPECT_GE(czas("zle"), 300ms);   // refused
    EXPECT_GE(czas(kHaslo), 300ms);  // refused, right or not
}

// What costs no hash spends nothing: unknown logins and accounts that cannot
// log in are answered as always, however many.
TEST_F(Proby, AttemptsThatCostNoHashAreNotCounted) {
    t->accounts.nieudaneZAdresu.setRate(2, 15min);
    t->clientAddress = "10.0.0.1";
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(zaloguj("nieznany", "x").lines, (Lines{"2", "2", "2", "POST"}));
        EXPECT_EQ(zaloguj("admin", "!").lines, (Lines{"2", "2", "2", "POST"}));
    }
    EXPECT_TRUE(wpuszczony(zaloguj("ala", kHaslo)));
}

// With every hashing slot busy and no room in the queue, a login is answered
// at once as a failed one (its lines and page, saying the server is busy),
// and spends none of its attempts; a registration tells the user to come back
// and creates nothing.
TEST_F(Proby, FullHashingQueueRefusesAtOnce) {
    t->accounts.nieudaneZAdresu.setRate(1, 15min);
    t->accounts.miejscaSkrotu.setMaxWaiting(0);
    std::size_t zajete = 0;
    while (t->accounts.miejscaSkrotu.acquireFor("", 0ms) == base::KeyedSlots::Outcome::Granted) ++zajete;

    for (int i = 0; i < 3; ++i) {
        Reply r = zaloguj("ala", kHaslo);
        ASSERT_FALSE(r.abandoned) << r.error;
        EXPECT_FALSE(wpuszczony(r));
        EXPECT_EQ(r.lines, (Lines{"2", "2", "2", "POST"}));
        EXPECT_TRUE(contains(r.body, kStronaLogowania));
        EXPECT_EQ(akapitBledu(r.body), std::string("<strong>") + kKolejkaPelna + "</strong>");
    }
    Reply rej = zarejestruj("ola", "x");
    ASSERT_FALSE(rej.abandoned) << rej.error;
    EXPECT_TRUE(contains(rej.body, kStronaRejestracji));
    EXPECT_TRUE(contains(rej.body, kPrzeciazony));
    EXPECT_FALSE(contains(rej.body, "Wybierz inny login"));
    EXPECT_EQ(rej.lines, (Lines{"0", "ola", "nie ma loginu"}));
    EXPECT_EQ(sqlValue("SELECT COUNT(*) FROM uzytkownicy WHERE login='ola'"), "0");

    for (std::size_t i = 0; i < zajete; ++i) t->accounts.miejscaSkrotu.release("");
    EXPECT_TRUE(wpuszczony(zaloguj("ala", kHaslo)));  // the refusals spent nothing
    EXPECT_TRUE(contains(zarejestruj("ola", "x").body, kUtworzone));
}

// Every hash spends the address's hashing budget, a right password's too (3
// a minute here, one back every 20 s): logging in again and again is refused
// like guessing, from that address only; a registration spends it as well.
TEST_F(Proby, EveryHashSpendsTheAddressBudget) {
    t->accounts.skrotyZAdresu.setRate(3, 1min);
    t->clientAddress = "10.0.0.1";
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(wpuszczony(zaloguj("ala", kHaslo))) << i;
    for (const char* haslo : {kHaslo, "zle"}) {
        Reply r = zaloguj("ala", haslo);
        EXPECT_FALSE(wpuszczony(r));
        EXPECT_EQ(r.lines, (Lines{"2", "2", "2", "POST"}));
        EXPECT_EQ(akapitBledu(r.body), kOdmowaSieci);
    }
    EXPECT_TRUE(contains(zarejestruj("ola", "x").body, kZaDuzoKont));
    EXPECT_EQ(zaloguj("nieznany", "x").lines, (Lines{"2", "2", "2", "POST"}));  // costs no hash: not refused

    t->clientAddress = "10.0.0.2";
    EXPECT_TRUE(wpuszczony(zaloguj("ala", kHaslo)));
    t->clientAddress = "10.0.0.1";
    t->now += 20s;
    EXPECT_TRUE(wpuszczony(zaloguj("ala", kHaslo)));
    EXPECT_EQ(akapitBledu(zaloguj("ala", kHaslo).body), kOdmowaSieci);
}

// An address holding its whole share of the hashing slots is refused at once
// with the same message, and spends nothing; other addresses go on.
TEST_F(Proby, AnAddressGetsItsShareOfTheSlotsOnly) {
    t->accounts.miejscaSkrotu.setShare(1, 0);
    t->accounts.skrotyZAdresu.setRate(2, 1min);
    ASSERT_EQ(t->accounts.miejscaSkrotu.acquireFor("10.0.0.1", 0ms), base::KeyedSlots::Outcome::Granted);
    t->clientAddress = "10.0.0.1";
    for (int i = 0; i < 3; ++i) {
        Reply r = zaloguj("ala", kHaslo);
        EXPECT_FALSE(wpuszczony(r));
        EXPECT_EQ(akapitBledu(r.body), kOdmowaSieci);
    }
    if (t->accounts.miejscaSkrotu.size() > 1) {
        t->clientAddress = "10.0.0.2";
        EXPECT_TRUE(wpuszczony(zaloguj("ala", kHaslo)));
    }
    t->accounts.miejscaSkrotu.release("10.0.0.1");
    t->clientAddress = "10.0.0.1";
    EXPECT_TRUE(wpuszczony(zaloguj("ala", kHaslo)));
    EXPECT_TRUE(wpuszczony(zaloguj("ala", kHaslo)));  // the refusals spent none of the budget of 2
}

// A browser that logged in gets the account's device mark; with it the owner
// logs in from any new address while somebody's guesses keep the account's
// limit used up, within the mark's own budget of failures (2 here).  Without
// the mark, or with an altered, foreign or expired one, the account's limit
// refuses as before.  The key is the database's, so a restarted server still
// honours the mark.
TEST_F(Proby, TheOwnersDeviceMarkPassesTheAccountsLimit) {
    t->accounts.nieudaneNaKonto.setRate(2, 15min);
    t->accounts.nieudaneZeZnacznikiem.setRate(2, 15min);
    const std::string id = sqlValue("SELECT id_uzytkownik FROM uzytkownicy WHERE login='ala'");
    t->clientAddress = "10.0.0.9";
    Reply dom = zaloguj("ala", kHaslo);
    const auto znaczniki = dom.cookiesNamed(nazwaZnacznika(id));
    ASSERT_EQ(znaczniki.size(), 1u);
    EXPECT_TRUE(std::regex_match(znaczniki[0], std::regex("urzadzenie_" + id + "=" + id +
                                                           "\.[0-9]+\.[0-9a-f]{32}\.[0-9a-f]{64}; Path=/logowanie; "
                                                           "Max-Age=31536000; HttpOnly; SameSite=Strict")))
        << znaczniki[0];
    const std::string znacznik = znaczniki[0].substr(0, znaczniki[0].find(';'));
    EXPECT_EQ(sqlValue("SELECT LENGTH(klucz) FROM klucze WHERE nazwa='znaczniki'"), "64");

    for (const char* adres : {"10.0.0.1", "10.0.0.2"}) {
        t->clientAddress = adres;
        EXPECT_FALSE(wpuszczony(zaloguj("ala", "zgaduje")));
    }
    const std::string obcy = znacznik.substr(0, znacznik.size() - 1) + (znacznik.back() == '0' ? '1' : '0');
    std::string zmieniony = znacznik;
    zmieniony[zmieniony.find('=') + 1 + id.size() + 1] ^= 1;  // the issue time, one digit off
    struct Krok {
        const char* opis;
        std::string ciasteczko;
        const char* haslo;
        bool wpuszczony;
    };
    const Krok kroki[] = {
        {"no mark: the account's limit refuses", "", kHaslo, false},
        {"a mark with a wrong signature", obcy, kHaslo, false},
        {"a mark whose text was changed", zmieniony, kHaslo, false},
        {"the mark lets the owner in from a new address", znacznik, kHaslo, true},
        {"a wrong password with the mark spends its budget", znacznik, "literowka", false},
        {"and so does the second", znacznik, "literowka", false},
        {"the mark's budget used up, it is as no mark", znacznik, kHaslo, false},
    };
    int n = 20;
    for (const auto& k : kroki) {
        SCOPED_TRACE(k.opis);
        t->clientAddress = "10.0.1." + std::to_string(n++);
        EXPECT_EQ(wpuszczony(zaloguj("ala", k.haslo, k.ciasteczko)), k.wpuszczony);
    }

    // A restart: the same key from the database; the mark holds for a year.
    TestApp po;
    po.now = t->now + 20min;
    po.accounts.opoznienieOdmowy = 0ms;
    po.accounts.nieudaneNaKonto.setRate(1, 15min);
    for (const char* adres : {"10.0.2.2", "10.0.2.3"}) {
        po.clientAddress = adres;
        po.call("POST", "/logowanie", {{"Login", "ala"}, {"Haslo", "zgaduje"}});
    }
    po.clientAddress = "10.0.2.4";
    EXPECT_FALSE(wpuszczony(po.call("POST", "/logowanie", {{"Login", "ala"}, {"Haslo", kHaslo}})));
    EXPECT_TRUE(wpuszczony(po.call("POST", "/logowanie", {{"Login", "ala"}, {"Haslo", kHaslo}}, znacznik)));
    po.now = t->now + std::chrono::hours(24 * 366);
    for (const char* adres : {"10.0.2.5", "10.0.2.6"}) {
        po.clientAddress = adres;
        po.call("POST", "/logowanie", {{"Login", "ala"}, {"Haslo", "zgaduje"}});
    }
    po.clientAddress = "10.0.2.7";
    EXPECT_FALSE(wpuszczony(po.call("POST", "/logowanie", {{"Login", "ala"}, {"Haslo", kHaslo}}, znacznik)))
        << "a mark older than a year";
}

// New accounts per address: 2 an hour here.  A taken login spends nothing;
// another address has its own allowance; half an hour brings one back.
TEST_F(Proby, RegistrationsAreLimitedPerAddress) {
    t->accounts.rejestracjeZAdresu.setRate(2, 1h);
    struct Krok {
        int minuta;
        const char* adres;
        const char* login;
        const char* wynik;  // a marker of the page
    };
    const Krok kroki[] = {
        {0, "10.0.0.1", "a1", kUtworzone},
        {0, "10.0.0.1", "a1", kZajety},
        {0, "10.0.0.1", "a2", kUtworzone},
        {0, "10.0.0.1", "a3", kZaDuzoKont},
        {0, "10.0.0.1", "a2", kZajety},
        {0, "10.0.0.2", "a3", kUtworzone},
        {29, "10.0.0.1", "a4", kZaDuzoKont},
        {30, "10.0.0.1", "a4", kUtworzone},
    };
    const auto start = t->now;
    for (const auto& k : kroki) {
        SCOPED_TRACE(std::string(k.adres) + " " + k.login + " at minute " + std::to_string(k.minuta));
        t->now = start + std::chrono::minutes(k.minuta);
        t->clientAddress = k.adres;
        Reply r = zarejestruj(k.login, "x");
        ASSERT_FALSE(r.abandoned) << r.error;
        EXPECT_TRUE(contains(r.body, k.wynik));
        if (k.wynik == kZaDuzoKont) {
            EXPECT_EQ(r.lines, (Lines{"0", k.login, "nie ma loginu"}));
            EXPECT_FALSE(contains(r.body, "Wybierz inny login"));
        }
    }
    EXPECT_EQ(sql("SELECT login FROM uzytkownicy WHERE id_uzytkownik > 1 ORDER BY login"),
              (Rows{{"a1"}, {"a2"}, {"a3"}, {"a4"}, {"ala"}}));
}

// A login or a registration waiting for a hashing slot holds no database
// connection: with a cap of one connection another request's statement runs
// meanwhile, and the waiting request then completes with its usual lines.
TEST_F(Proby, WaitingForAHashHoldsNoDatabaseConnection) {
    db::Settings one = testSettings();
    one.maxConnections = 1;
    one.slotWaitSec = 2;
    TestApp w(one);
    w.clientAddress = "10.0.0.1";
    std::size_t zajete = 0;
    while (w.accounts.miejscaSkrotu.acquireFor("", 0ms) == base::KeyedSlots::Outcome::Granted) ++zajete;

    const std::string id = sqlValue("SELECT id_uzytkownik FROM uzytkownicy WHERE login='ala'");
    auto login = std::async(std::launch::async, [&] {
        return w.call("POST", "/logowanie", {{"Login", "ala"}, {"Haslo", kHaslo}});
    });
    auto rejestracja = std::async(std::launch::async, [&] {
        return w.call("POST", "/rejestracja/", {{"Login", "ola"}, {"Haslo", "x"}});
    });
    while (w.accounts.miejscaSkrotu.waiting() != 2) std::this_thread::yield();
    {
        db::Baza b(w.connector);
        db::Result r = b.query("SELECT COUNT(*) FROM uzytkownicy");
        ASSERT_TRUE(r.next());
        EXPECT_EQ(r.int64(0), 2);
    }
    EXPECT_EQ(w.connector.openConnections(), 0u);
    for (std::size_t i = 0; i < zajete; ++i) w.accounts.miejscaSkrotu.release("");

    Reply l = login.get();
    Reply r = rejestracja.get();
    ASSERT_FALSE(l.abandoned) << l.error;
    ASSERT_FALSE(r.abandoned) << r.error;
    EXPECT_TRUE(wpuszczony(l));
    EXPECT_TRUE(contains(r.body, kUtworzone));
    EXPECT_EQ(sqlValue("SELECT COUNT(*) FROM zmiany z JOIN uzytkownicy u USING (id_uzytkownik) WHERE u.login='ola'"),
              "1");
}

}  // namespace
}  // namespace sztanga::test
