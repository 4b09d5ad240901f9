// The hashing slots' fair share: per key bounds, the order of grants, a full
// queue making room for a key that waits less, and the empty key unbounded.
#include "base/keyed_slots.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace base {
namespace {

using namespace std::chrono_literals;
using Outcome = KeyedSlots::Outcome;

// A waiter on its own thread, returned once it is in the queue.
std::future<Outcome> waitIn(KeyedSlots& s, const std::string& key) {
    const std::uint64_t before = s.waits();
    auto f = std::async(std::launch::async, [&s, key] { return s.acquireFor(key, 10s); });
    while (s.waits() == before) std::this_thread::yield();
    return f;
}

TEST(KeyedSlots, AKeyHoldsAndWaitsForItsShareOnly) {
    KeyedSlots s(4, 10, 2, 1);
    EXPECT_EQ(s.acquireFor("a", 0ms), Outcome::Granted);
    EXPECT_EQ(s.acquireFor("a", 0ms), Outcome::Granted);
    // Two slots are free, but "a" holds its share: it may only wait, once.
    auto third = waitIn(s, "a");
    EXPECT_EQ(s.acquireFor("a", 0ms), Outcome::KeyFull);
    EXPECT_EQ(s.acquireFor("b", 0ms), Outcome::Granted);
    EXPECT_EQ(s.inUse(), 3u);
    s.release("a");
    EXPECT_EQ(third.get(), Outcome::Granted);  // its own freed slot
    EXPECT_EQ(s.inUse(), 3u);
    EXPECT_EQ(s.shareRefusals(), 1u);
    for (const char* k : {"a", "a", "b"}) s.release(k);
    EXPECT_EQ(s.inUse(), 0u);
    EXPECT_EQ(s.acquireFor("a", 0ms), Outcome::Granted);  // nothing of "a" is left over
}

TEST(KeyedSlots, AFreedSlotGoesToTheKeyHoldingFewest) {
    KeyedSlots s(2, 10, 2, 5);
    ASSERT_EQ(s.acquireFor("a", 0ms), Outcome::Granted);
    ASSERT_EQ(s.acquireFor("a", 0ms), Outcome::Granted);
    auto a1 = waitIn(s, "a");
    auto a2 = waitIn(s, "a");
    auto b = waitIn(s, "b");  // came last, holds none
    s.release("a");
    EXPECT_EQ(b.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(b.get(), Outcome::Granted);
    EXPECT_EQ(a1.wait_for(50ms), std::future_status::timeout);
    s.release("b");
    EXPECT_EQ(a1.get(), Outcome::Granted);  // then "a" in its order
    s.release("a");
    EXPECT_EQ(a2.get(), Outcome::Granted);
    s.release("a");
    s.release("a");
}

TEST(KeyedSlots, AFullQueueMakesRoomForAKeyThatWaitsLess) {
    KeyedSlots s(1, 3, 1, 3);
    ASSERT_EQ(s.acquireFor("a", 0ms), Outcome::Granted);
    std::vector<std::future<Outcome>> a;
    for (int i = 0; i < 3; ++i) a.push_back(waitIn(s, "a"));
    // "b" waits with none: "a"'s newest place goes to it.
    auto b = waitIn(s, "b");
    EXPECT_EQ(a[2].get(), Outcome::QueueFull);
    // "c" arrives when "a" waits with 2 and "b" with 1: one of "a"'s again.
    auto c = waitIn(s, "c");
    EXPECT_EQ(a[1].get(), Outcome::QueueFull);
    // Now all wait with one: nobody's place is taken.
    EXPECT_EQ(s.acquireFor("d", 0ms), Outcome::QueueFull);
    EXPECT_EQ(s.refusals(), 3u);
    s.release("a");
    EXPECT_EQ(a[0].get(), Outcome::Granted);  // none holds a slot: the oldest
    s.release("a");
    EXPECT_EQ(b.get(), Outcome::Granted);
    s.release("b");
    EXPECT_EQ(c.get(), Outcome::Granted);
    s.release("c");
    EXPECT_EQ(s.waiting(), 0u);
}

TEST(KeyedSlots, TheEmptyKeyHasNoShare) {
    KeyedSlots s(3, 0, 1, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.acquireFor("", 0ms), Outcome::Granted);
    EXPECT_EQ(s.acquireFor("", 0ms), Outcome::QueueFull);
    for (int i = 0; i < 3; ++i) s.release("");
    s.setShare(0, 0);  // no shares at all
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.acquireFor("a", 0ms), Outcome::Granted);
    EXPECT_EQ(s.acquireFor("a", 20ms), Outcome::QueueFull);
}

}  // namespace
}  // namespace base
