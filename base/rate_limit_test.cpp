#include "base/rate_limit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace base {
namespace {

using std::chrono::seconds;
using time_point = RateLimiter::time_point;

const time_point t0 = time_point{} + std::chrono::hours(24 * 365 * 50);

// A run of attempts of one key at given offsets: which were granted.
TEST(RateLimiter, BurstThenOnePerStep) {
    struct Case {
        const char* name;
        unsigned burst;
        std::vector<int> at;  // seconds after t0
        std::vector<bool> granted;
    };
    const Case cases[] = {
        {"a burst at once", 3, {0, 0, 0, 0, 0}, {true, true, true, false, false}},
        {"one back per step", 3, {0, 0, 0, 0, 9, 10, 10, 19, 20}, {true, true, true, false, false, true, false, false, true}},
        {"whole again after a period", 3, {0, 0, 0, 0, 30, 30, 30, 30}, {true, true, true, false, true, true, true, false}},
        {"refusals cost nothing", 2, {0, 0, 0, 0, 0, 0, 15}, {true, true, false, false, false, false, true}},
        {"a long pause does not bank more than a burst", 2, {0, 1000, 1000, 1000}, {true, true, true, false}},
        {"no limit", 0, {0, 0, 0, 0, 0, 0}, {true, true, true, true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RateLimiter r(c.burst, seconds(30), 100);
        std::vector<bool> got;
        for (int s : c.at) got.push_back(r.take("10.0.0.1", t0 + seconds(s)));
        EXPECT_EQ(got, c.granted);
    }
}

TEST(RateLimiter, KeysAreIndependentAndGivenBackAttemptsCountAgain) {
    RateLimiter r(2, seconds(60), 100);
    EXPECT_TRUE(r.take("a", t0));
    EXPECT_TRUE(r.take("a", t0));
    EXPECT_FALSE(r.take("a", t0));
    EXPECT_TRUE(r.take("b", t0));  // another key has its own allowance

    r.giveBack("a", t0);
    EXPECT_TRUE(r.take("a", t0));
    EXPECT_FALSE(r.take("a", t0));

    r.giveBack("b", t0);  // whole again: nothing is left to remember
    EXPECT_EQ(r.size(), 1u);
    r.giveBack("nobody", t0);  // a key never seen: nothing happens
    EXPECT_EQ(r.size(), 1u);
}

// The table stays within its bound: whole keys go first as the table is used,
// and a full table makes room by forgetting the key touched longest ago.
TEST(RateLimiter, MemoryStaysBounded) {
    RateLimiter r(1, seconds(60), 3);
    EXPECT_TRUE(r.take("a", t0));
    EXPECT_TRUE(r.take("b", t0));
    EXPECT_TRUE(r.take("c", t0));
    EXPECT_FALSE(r.take("a", t0));  // touches "a": "b" is now the oldest
    EXPECT_TRUE(r.take("d", t0));   // "b" goes to make room
    EXPECT_EQ(r.size(), 3u);
    EXPECT_TRUE(r.take("b", t0));   // forgotten, so whole again; "c" went
    EXPECT_FALSE(r.take("a", t0));  // still remembered
    EXPECT_FALSE(r.take("d", t0));

    // A period later every key is whole: each call drops some of them.
    RateLimiter big(1, seconds(60), 1000);
    for (int i = 0; i < 1000; ++i) big.take("k" + std::to_string(i), t0);
    for (int i = 0; i < 600; ++i) big.take("k" + std::to_string(i % 5), t0 + seconds(61));
    EXPECT_LE(big.size(), 10u);
}

TEST(RecentKeys, KeysCountForTheirLifetimeWithinABound) {
    RecentKeys k(seconds(100), 2);
    EXPECT_FALSE(k.contains("a", t0));
    k.add("a", t0);
    k.add("b", t0 + seconds(10));
    EXPECT_TRUE(k.contains("a", t0 + seconds(99)));
    EXPECT_FALSE(k.contains("a", t0 + seconds(100)));  // expired, and gone
    EXPECT_EQ(k.size(), 1u);
    k.add("b", t0 + seconds(50));  // added again: counts from now
    EXPECT_TRUE(k.contains("b", t0 + seconds(140)));
    k.add("c", t0 + seconds(140));
    k.add("d", t0 + seconds(140));  // past the bound: "b", added longest ago, goes
    EXPECT_EQ(k.size(), 2u);
    EXPECT_FALSE(k.contains("b", t0 + seconds(140)));
    EXPECT_TRUE(k.contains("c", t0 + seconds(140)));
}

}  // namespace
}  // namespace base
