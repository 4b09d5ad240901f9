// The session table: expiry, the per-account cap, and the first answer of a
// request kept for the rest of it.
#include "server/sesje.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace sztanga {
namespace {

using std::chrono::seconds;
using time_point = Sesje::time_point;

const time_point t0 = time_point{} + std::chrono::hours(24 * 365 * 50);

std::string tok(int i) {
    std::string s = std::to_string(i);
    return std::string(64 - s.size(), 'a') + s;
}

// Creating a session removes the entries that have expired by then and only
// those; an entry whose moment has come counts as expired.
TEST(Sesje, CreatingASessionRemovesWhatHasExpired) {
    struct Case {
        const char* name;
        std::vector<int> expiries;  // of the entries there, seconds after t0
        int insertAt;
        std::vector<bool> remain;
    };
    const Case cases[] = {
        {"nothing expired", {10, 20, 30}, 5, {true, true, true}},
        {"the oldest expired", {10, 20, 30}, 15, {false, true, true}},
        {"expiring at this very moment", {10, 20, 30}, 20, {false, false, true}},
        {"all expired", {10, 20, 30}, 31, {false, false, false}},
        {"a clock set back filed one early", {10, 30, 20, 40}, 25, {false, true, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sesje s;
        for (std::size_t i = 0; i < c.expiries.size(); ++i) {
            ASSERT_TRUE(s.insert(tok(static_cast<int>(i)), std::to_string(i + 2), t0 + seconds(c.expiries[i]), t0));
        }
        const time_point now = t0 + seconds(c.insertAt);
        ASSERT_TRUE(s.insert(tok(99), "99", now + seconds(7200), now));
        std::size_t left = 1;
        for (std::size_t i = 0; i < c.remain.size(); ++i) left += c.remain[i] ? 1 : 0;
        EXPECT_EQ(s.size(), left);  // removed, not merely refused
        for (std::size_t i = 0; i < c.remain.size(); ++i) {
            // Looked up just before they expire: the survivors are honoured.
            auto id = s.lookup(tok(static_cast<int>(i)), now);
            EXPECT_EQ(id.has_value(), c.remain[i]) << i;
        }
    }
}

TEST(Sesje, ATokenIsInsertedOnceAndRemovedOnce) {
    Sesje s;
    EXPECT_TRUE(s.insert(tok(1), "2", t0 + seconds(60), t0));
    EXPECT_FALSE(s.insert(tok(1), "3", t0 + seconds(60), t0));
    EXPECT_EQ(s.lookup(tok(1), t0), "2");
    s.remove(tok(1));
    s.remove(tok(1));
    EXPECT_EQ(s.lookup(tok(1), t0), std::nullopt);
    EXPECT_EQ(s.size(), 0u);
    // A token that was removed leaves nothing behind to expire later.
    EXPECT_TRUE(s.insert(tok(1), "4", t0 + seconds(120), t0 + seconds(61)));
    EXPECT_EQ(s.lookup(tok(1), t0 + seconds(62)), "4");
}

// An account holds at most so many sessions: a new one ends its oldest, and
// other accounts are not touched.  A session that ended otherwise (logout,
// expiry) frees its place.
TEST(Sesje, ANewSessionPastTheCapEndsTheAccountsOldest) {
    Sesje s(3);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(s.insert(tok(i), "2", t0 + seconds(100 + i), t0));
    ASSERT_TRUE(s.insert(tok(10), "3", t0 + seconds(100), t0));
    ASSERT_TRUE(s.insert(tok(3), "2", t0 + seconds(103), t0));
    EXPECT_EQ(s.lookup(tok(0), t0), std::nullopt);
    for (int i : {1, 2, 3}) EXPECT_EQ(s.lookup(tok(i), t0), "2") << i;
    EXPECT_EQ(s.lookup(tok(10), t0), "3");
    EXPECT_EQ(s.size(), 4u);

    s.remove(tok(2));  // a logout
    ASSERT_TRUE(s.insert(tok(4), "2", t0 + seconds(104), t0));
    for (int i : {1, 3, 4}) EXPECT_EQ(s.lookup(tok(i), t0), "2") << i;

    // Expired ones make room too, without ending a live one.
    const time_point later = t0 + seconds(102);
    ASSERT_TRUE(s.insert(tok(5), "2", later + seconds(100), later));
    for (int i : {3, 4, 5}) EXPECT_EQ(s.lookup(tok(i), later), "2") << i;

    Sesje one(1);
    ASSERT_TRUE(one.insert(tok(1), "2", t0 + seconds(10), t0));
    ASSERT_TRUE(one.insert(tok(2), "2", t0 + seconds(10), t0));
    EXPECT_EQ(one.lookup(tok(1), t0), std::nullopt);
    EXPECT_EQ(one.lookup(tok(2), t0), "2");
    EXPECT_EQ(one.size(), 1u);
}

// After a password change: the account's other sessions end, the kept one
// and other accounts' stay, and the cap and the queue go on as before.
TEST(Sesje, EndingAnAccountsOtherSessions) {
    Sesje s(3);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(s.insert(tok(i), "2", t0 + seconds(100 + i), t0));
    ASSERT_TRUE(s.insert(tok(10), "3", t0 + seconds(100), t0));
    EXPECT_EQ(s.removeUserExcept("2", tok(1)), 2u);
    EXPECT_EQ(s.lookup(tok(0), t0), std::nullopt);
    EXPECT_EQ(s.lookup(tok(1), t0), "2");
    EXPECT_EQ(s.lookup(tok(2), t0), std::nullopt);
    EXPECT_EQ(s.lookup(tok(10), t0), "3");
    EXPECT_EQ(s.size(), 2u);
    EXPECT_EQ(s.removeUserExcept("2", tok(1)), 0u);
    EXPECT_EQ(s.removeUserExcept("nikt", ""), 0u);

    // The account fills its cap again from one session; the oldest, the
    // kept one, goes first.
    for (int i = 3; i < 6; ++i) ASSERT_TRUE(s.insert(tok(i), "2", t0 + seconds(100 + i), t0));
    EXPECT_EQ(s.lookup(tok(1), t0), std::nullopt);
    for (int i : {3, 4, 5}) EXPECT_EQ(s.lookup(tok(i), t0), "2") << i;
    // A token that is not the account's keeps nothing of it.
    EXPECT_EQ(s.removeUserExcept("2", tok(10)), 3u);
    EXPECT_EQ(s.lookup(tok(10), t0), "3");
    EXPECT_EQ(s.size(), 1u);
    // Expiry still sweeps from the queue's front.
    ASSERT_TRUE(s.insert(tok(20), "2", t0 + seconds(500), t0 + seconds(200)));
    EXPECT_EQ(s.size(), 1u);
}

// A session that expires while its request runs keeps its user for the rest
// of that request; the next request is refused, and the entry goes.
TEST(Sesje, ASessionExpiringDuringItsRequestKeepsItsUser) {
    test::TestApp t;
    const std::string cookie = t.sessionFor(7);
    http::Request r = http::makeRequest("GET", "/wyniki/", {{"Cookie", cookie}}, "");
    http::Response w;
    EXPECT_EQ(getCookie(t.app, w, r), "7");
    t.now += t.app.sessionLifetime;
    EXPECT_EQ(getCookie(t.app, w, r), "7");
    EXPECT_FALSE(brakDostepu(t.app, w, r));
    EXPECT_TRUE(w.body.empty());

    http::Request next = http::makeRequest("GET", "/wyniki/", {{"Cookie", cookie}}, "");
    EXPECT_EQ(getCookie(t.app, w, next), "brak");
    EXPECT_EQ(t.sesje.size(), 0u);
}

}  // namespace
}  // namespace sztanga
