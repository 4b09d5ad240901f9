#include "http/connections.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace http {
namespace {

TEST(ConnectionKey, IPv6CountsByItsSlash64) {
    EXPECT_EQ(Connections::key("192.0.2.1"), "192.0.2.1");
    EXPECT_EQ(Connections::key("2001:db8:1:2:aaaa::1"), "2001:db8:1:2::/64");
    EXPECT_EQ(Connections::key("2001:db8:1:2:bbbb::9"), "2001:db8:1:2::/64");
    EXPECT_NE(Connections::key("2001:db8:1:3::1"), Connections::key("2001:db8:1:2::1"));
}

TEST(ConnectionsTable, CapPerAddressExemptProxyAndMoves) {
    Connections c(100, 2, "127.0.0.1");
    auto a1 = c.admit(-1, "192.0.2.1");
    auto a2 = c.admit(-1, "192.0.2.1");
    ASSERT_TRUE(a1 && a2);
    EXPECT_FALSE(c.admit(-1, "192.0.2.1"));
    EXPECT_TRUE(c.admit(-1, "192.0.2.2"));
    auto v1 = c.admit(-1, "2001:db8::1");
    auto v2 = c.admit(-1, "2001:db8::2");
    EXPECT_FALSE(c.admit(-1, "2001:db8::3")) << "a /64 is one client";
    std::vector<std::unique_ptr<Connections::Slot>> proxy;
    for (int i = 0; i < 5; ++i) proxy.push_back(c.admit(-1, "127.0.0.1"));
    for (const auto& p : proxy) EXPECT_TRUE(p);
    // A proxy connection counted under its client's address once known.
    EXPECT_FALSE(proxy[0]->moveTo("192.0.2.1"));
    EXPECT_TRUE(proxy[0]->moveTo("192.0.2.9"));
    EXPECT_TRUE(proxy[0]->moveTo("192.0.2.9"));  // again: no second count
    EXPECT_TRUE(proxy[1]->moveTo("192.0.2.9"));
    EXPECT_FALSE(proxy[2]->moveTo("192.0.2.9"));
    // Given back, the slot is free again.
    a1.reset();
    EXPECT_TRUE(c.admit(-1, "192.0.2.1"));
    proxy[0].reset();
    EXPECT_TRUE(proxy[2]->moveTo("192.0.2.9"));
    // Carrying the proxy's own requests again, it counts for nobody.
    EXPECT_TRUE(proxy[1]->moveTo("127.0.0.1"));
    EXPECT_TRUE(proxy[3]->moveTo("192.0.2.9"));
}

// At an address's cap its own connection idle longest is closed for the
// newcomer; another address's idle one is never touched.
TEST(ConnectionsTable, AnAddressAtItsCapGivesUpItsOwnIdle) {
    Connections c(100, 2);
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    auto other = c.admit(-1, "192.0.2.7");
    ASSERT_TRUE(other->setIdle(true));
    auto idle = c.admit(fds[0], "192.0.2.1");
    auto busy = c.admit(-1, "192.0.2.1");
    ASSERT_TRUE(idle->setIdle(true));
    auto third = c.admit(-1, "192.0.2.1");
    ASSERT_TRUE(third);
    char b;
    EXPECT_EQ(::recv(fds[1], &b, 1, MSG_DONTWAIT), 0);  // shut down
    EXPECT_FALSE(idle->setIdle(false));
    EXPECT_TRUE(other->setIdle(false));
    EXPECT_FALSE(c.admit(-1, "192.0.2.1"));  // both busy now
    idle.reset();                             // counted out already
    EXPECT_FALSE(c.admit(-1, "192.0.2.1"));
    ::close(fds[0]);
    ::close(fds[1]);
}

// Near the cap, each arrival closes the connection idle longest: its socket
// is shut down (the peer of a socket pair reads the end), busy ones never.
TEST(ConnectionsTable, RoomMadeByClosingTheLongestIdle) {
    Connections c(8, 8);
    struct Pair {
        int fd[2];
        Pair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0); }
        ~Pair() {
            ::close(fd[0]);
            ::close(fd[1]);
        }
        bool shut() const {
            char b;
            return ::recv(fd[1], &b, 1, MSG_DONTWAIT) == 0;
        }
    };
    std::vector<Pair> pairs(7);
    std::vector<std::unique_ptr<Connections::Slot>> slots;
    for (auto& p : pairs) slots.push_back(c.admit(p.fd[0], "192.0.2.1"));
    ASSERT_TRUE(slots[1]->setIdle(true));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(slots[4]->setIdle(true));
    ASSERT_TRUE(slots[5]->setIdle(true));
    ASSERT_TRUE(slots[5]->setIdle(false));  // busy again

    c.waitForRoom();  // 7 of 8 open: past seven eighths
    EXPECT_TRUE(pairs[1].shut());
    EXPECT_FALSE(slots[1]->setIdle(false));  // it must end now
    for (int i : {0, 2, 3, 4, 5, 6}) EXPECT_FALSE(pairs[static_cast<std::size_t>(i)].shut()) << i;
    c.waitForRoom();
    EXPECT_TRUE(pairs[4].shut());
    c.waitForRoom();  // nobody idle: nothing closed, and room is left
    EXPECT_FALSE(pairs[5].shut());
    EXPECT_EQ(c.open(), 7u);

    // At the cap the wait lasts until a connection leaves.
    slots.push_back(c.admit(-1, "192.0.2.2"));
    std::thread leave([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        slots[0].reset();
    });
    c.waitForRoom();
    EXPECT_EQ(c.open(), 7u);
    leave.join();

    // Or until one turns idle: that one is closed for the arrival.
    slots.push_back(c.admit(-1, "192.0.2.2"));
    std::thread idle([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(slots[6]->setIdle(true));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        slots[6].reset();  // its thread ends it
    });
    c.waitForRoom();
    idle.join();
    EXPECT_TRUE(pairs[6].shut());
    EXPECT_FALSE(pairs[2].shut());
}

// A head still coming past the slow-head time goes first, before the
// connection idle longest; a young head only when nothing else is left; a
// busy connection never.  At an address's cap its own head goes too.
TEST(ConnectionsTable, SlowHeadsAreClosedFirst) {
    using namespace std::chrono_literals;
    Connections c(8, 3, "", 30ms);
    struct Pair {
        int fd[2];
        Pair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0); }
        ~Pair() {
            ::close(fd[0]);
            ::close(fd[1]);
        }
        bool shut() const {
            char b;
            return ::recv(fd[1], &b, 1, MSG_DONTWAIT) == 0;
        }
    };
    std::vector<Pair> pairs(7);
    std::vector<std::unique_ptr<Connections::Slot>> slots;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        slots.push_back(c.admit(pairs[i].fd[0], "192.0.2." + std::to_string(i / 3)));
    }
    ASSERT_TRUE(slots[0]->setIdle(true));  // idle longest
    ASSERT_TRUE(slots[1]->setInHead(true));
    std::this_thread::sleep_for(40ms);
    ASSERT_TRUE(slots[2]->setInHead(true));  // a young head
    ASSERT_TRUE(slots[3]->setInHead(true));
    ASSERT_TRUE(slots[3]->setInHead(false));  // its head came: busy

    const auto closedNow = [&] {
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < pairs.size(); ++i)
            if (pairs[i].shut()) out.push_back(i);
        return out;
    };
    c.waitForRoom();
    EXPECT_EQ(closedNow(), std::vector<std::size_t>{1});
    EXPECT_FALSE(slots[1]->setInHead(false));  // it must end now
    c.waitForRoom();
    EXPECT_EQ(closedNow(), (std::vector<std::size_t>{0, 1}));
    c.waitForRoom();
    EXPECT_EQ(closedNow(), (std::vector<std::size_t>{0, 1, 2}));
    c.waitForRoom();  // only busy ones left
    EXPECT_EQ(closedNow(), (std::vector<std::size_t>{0, 1, 2}));

    // Address 192.0.2.1 holds 3, 4 and 5, all busy: no room for a fourth,
    // until one of them is in a head.
    EXPECT_FALSE(c.admit(-1, "192.0.2.1"));
    ASSERT_TRUE(slots[4]->setInHead(true));
    EXPECT_TRUE(c.admit(-1, "192.0.2.1"));
    EXPECT_TRUE(pairs[4].shut());
}

}  // namespace
}  // namespace http
