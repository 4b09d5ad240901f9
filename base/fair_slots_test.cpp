#include "base/fair_slots.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace base {
namespace {

using namespace std::chrono_literals;

// Waits for `n` waiters; fails the test instead of spinning for ever.
void waitUntil(FairSlots& s, std::size_t n) {
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (s.waiting() != n && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(s.waiting(), n);
}

// Waiters are served in the order they came, not in whatever order the
// scheduler wakes them.
TEST(FairSlots, ServesWaitersInArrivalOrder) {
    FairSlots s(1);
    ASSERT_TRUE(s.acquireFor(0ms));
    std::mutex m;
    std::vector<int> order;
    std::vector<std::thread> ts;
    for (int i = 0; i < 6; ++i) {
        ts.emplace_back([&, i] {
            ASSERT_TRUE(s.acquireFor(10s));
            {
                std::lock_guard l(m);
                order.push_back(i);
            }
            s.release();
        });
        waitUntil(s, static_cast<std::size_t>(i) + 1);
    }
    s.release();
    for (auto& t : ts) t.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

// A waiter that gives up leaves the queue and takes no slot with it; a new
// arrival does not overtake those already waiting.
TEST(FairSlots, GivingUpLeavesTheQueue) {
    FairSlots s(1);
    ASSERT_TRUE(s.acquireFor(0ms));
    EXPECT_FALSE(s.acquireFor(20ms));
    EXPECT_EQ(s.waiting(), 0u);
    std::atomic<bool> got{false};
    std::thread waiter([&] {
        got = s.acquireFor(10s);
    });
    waitUntil(s, 1);
    EXPECT_FALSE(s.acquireFor(0ms));  // the queue is not empty: no overtaking
    s.release();
    waiter.join();
    EXPECT_TRUE(got);
    s.release();
    EXPECT_TRUE(s.acquireFor(0ms));  // the slot came back
}

// A bounded queue refuses the arrival past its bound at once, and has room
// again as soon as a waiter is served or gives up.
TEST(FairSlots, BoundedQueueRefusesAtOnce) {
    FairSlots s(1, 2);
    ASSERT_TRUE(s.acquireFor(0ms));
    std::atomic<int> served{0};
    std::vector<std::thread> ts;
    for (int i = 0; i < 2; ++i) {
        ts.emplace_back([&] {
            if (s.acquireFor(10s)) {
                ++served;
                s.release();
            }
        });
        waitUntil(s, static_cast<std::size_t>(i) + 1);
    }
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(s.acquireFor(10s));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);  // refused, not timed out
    EXPECT_EQ(s.waiting(), 2u);

    std::atomic<bool> third{false};
    s.release();  // the first waiter is served: room for one more
    // (It may already have handed its slot on to the second: then none waits.)
    for (auto until = std::chrono::steady_clock::now() + 5s;
         s.waiting() > 1 && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(1ms);
    ASSERT_LE(s.waiting(), 1u);
    std::thread late([&] { third = s.acquireFor(10s); });
    for (auto& t : ts) t.join();
    late.join();
    EXPECT_EQ(served, 2);
    EXPECT_TRUE(third);
    s.release();
    EXPECT_TRUE(s.acquireFor(0ms));
}

}  // namespace
}  // namespace base
