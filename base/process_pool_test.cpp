#include "base/process_pool.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace base {
namespace {

using namespace std::chrono_literals;

std::string reversed(std::string_view s) {
    if (s == "pid") return std::to_string(::getpid());
    if (s == "sleep") {
        ::sleep(5);
        return "late";
    }
    if (s == "die") ::_exit(3);
    return std::string(s.rbegin(), s.rend());
}

// Answers come from the children (not the caller's process), whole, also for
// large and empty requests and from several threads at once.
TEST(ProcessPool, ChildrenAnswerRequests) {
    ProcessPool pool(2, reversed);
    EXPECT_EQ(pool.live(), 2u);
    EXPECT_EQ(pool.call("abc", 5s), "cba");
    EXPECT_EQ(pool.call("", 5s), "");
    std::string big(3 << 20, 'x');
    big[0] = 'y';
    auto back = pool.call(big, 5s);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), big.size());
    EXPECT_EQ(back->back(), 'y');
    EXPECT_NE(pool.call("pid", 5s), std::to_string(::getpid()));

    std::atomic<int> answered{0}, busy{0};
    std::vector<std::thread> ts;
    for (int i = 0; i < 8; ++i) {
        ts.emplace_back([&] {
            for (int k = 0; k < 50; ++k) {
                auto a = pool.call("12345", 5s);
                if (!a) {
                    ++busy;  // both children were taken at that moment
                } else if (*a == "54321") {
                    ++answered;
                }
            }
        });
    }
    for (auto& t : ts) t.join();
    EXPECT_EQ(answered + busy, 400);
    EXPECT_GT(answered, 0);
    EXPECT_EQ(pool.live(), 2u);
}

// A child that dies or overstays is ended; the caller hears nullopt and does
// the work itself until the place has a fresh child, after a back-off that
// doubles with every failure in a row and starts over after an answer.
TEST(ProcessPool, FailedChildIsReplacedAfterABackOff) {
    ProcessPool pool(1, reversed, 0, 400ms);
    const auto first = pool.call("pid", 5s);
    ASSERT_TRUE(first);
    EXPECT_EQ(pool.call("die", 5s), std::nullopt);
    EXPECT_EQ(pool.live(), 0u);
    EXPECT_EQ(pool.call("abc", 5s), std::nullopt);  // backing off
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(pool.call("abc", 5s), "cba");
    EXPECT_EQ(pool.live(), 1u);
    const auto second = pool.call("pid", 5s);
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *first);

    // Two failures in a row (the fresh child dies at once too): 800 ms.
    EXPECT_EQ(pool.call("die", 5s), std::nullopt);
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(pool.call("die", 5s), std::nullopt);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(pool.call("abc", 5s), std::nullopt);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(pool.call("abc", 5s), "cba");

    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(pool.call("sleep", 200ms), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 3s);
    EXPECT_EQ(pool.live(), 0u);
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(pool.call("abc", 5s), "cba");  // the answer reset the back-off
    EXPECT_EQ(pool.replaced(), 4u);
}

// A child killed from outside, idle, is found out by the next call.
TEST(ProcessPool, KilledChildIsReplacedToo) {
    ProcessPool pool(1, reversed, 0, 50ms);
    const auto pid = pool.call("pid", 5s);
    ASSERT_TRUE(pid);
    ASSERT_EQ(::kill(std::stoi(*pid), SIGKILL), 0);
    std::this_thread::sleep_for(50ms);  // gone before the next call
    EXPECT_EQ(pool.call("abc", 5s), std::nullopt);
    EXPECT_EQ(pool.live(), 0u);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(pool.call("abc", 5s), "cba");
    EXPECT_EQ(pool.live(), 1u);
}

}  // namespace
}  // namespace base
