// Connections of the handle: made lazily, capped, released on every path.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "db/baza.h"
#include "tests/support/database.h"

namespace db {
namespace {

namespace test = ::sztanga::test;

using base::Abandoned;

// A local TCP port that refuses connections.
unsigned closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

TEST(Connections, OpeningConnectsToNothingAndAFailedConnectSticks) {
    Settings s;
    s.user = "nobody";
    s.password = "x";
    s.port = closedPort();
    Connector c(s);
    Baza b(c);
    EXPECT_EQ(c.openConnections(), 0u);
    Error err;
    Result r = b.tryQuery("SELECT 1", {}, err);
    EXPECT_TRUE(err.code == 2002 || err.code == 2003) << err.code << " " << err.text;
    EXPECT_NE(err.text.find("127.0.0.1"), std::string::npos) << err.text;
    // Later statements of the handle fail at once with the same text.
    try {
        b.query("SELECT 1");
        ADD_FAILURE() << "no error";
    } catch (const Abandoned& e) {
        EXPECT_EQ(std::string(e.what()), err.text);
    }
    EXPECT_EQ(c.openConnections(), 0u);
}

TEST(Connections, WrongPasswordAbandonsWithTheServersText) {
    SKIP_WITHOUT_DATABASE();
    Settings s = test::testSettings();
    s.password += "-wrong";
    Connector c(s);
    Baza b(c);
    try {
        b.query("SELECT 1");
        ADD_FAILURE() << "connected";
    } catch (const Abandoned& e) {
        EXPECT_NE(std::string(e.what()).find("Access denied"), std::string::npos) << e.what();
    }
}

TEST(Connections, OneConnectionPerHandleMadeAtTheFirstStatement) {
    SKIP_WITHOUT_DATABASE();
    Connector c(test::testSettings());
    {
        Baza b(c);
        EXPECT_EQ(c.openConnections(), 0u);
        Result r = b.query("SELECT CONNECTION_ID()");
        ASSERT_TRUE(r.next());
        std::int64_t id = r.int64(0);
        EXPECT_EQ(c.openConnections(), 1u);
        Result again = b.query("SELECT CONNECTION_ID()");
        ASSERT_TRUE(again.next());
        EXPECT_EQ(again.int64(0), id);
        Baza other(c);
        Result o = other.query("SELECT CONNECTION_ID()");
        ASSERT_TRUE(o.next());
        EXPECT_NE(o.int64(0), id);
        EXPECT_EQ(c.openConnections(), 2u);
    }
    EXPECT_EQ(c.openConnections(), 0u);
}

// An exception thrown while results are open (a statement error, or a value
// that does not convert) unwinds every result and the handle: the server
// sees the connection go.
TEST(Connections, AbandonedRequestReleasesEverything) {
    SKIP_WITHOUT_DATABASE();
    Connector c(test::testSettings());
    std::vector<std::string> ids;  // the server's ids of the request's connections
    auto request = [&c, &ids](const char* failing) {
        Baza b(c);
        {
            Result id = b.query("SELECT CONNECTION_ID()");
            id.next();
            ids.push_back(std::to_string(id.int64(0)));
        }
        Result outer = b.query("SELECT 1 UNION ALL SELECT 2");
        while (outer.next()) {
            Result inner = b.query("SELECT 'x', NULL");
            inner.next();
            b.query(failing);
            inner.int64(1);
        }
    };
    EXPECT_THROW(request("SELECT * FROM no_such_table"), Abandoned);
    EXPECT_THROW(request("SELECT 1"), Abandoned);  // fails at the NULL read
    EXPECT_EQ(c.openConnections(), 0u);
    // Other tests may use the server meanwhile: look for these connections only.
    const std::string list = ids.at(0) + "," + ids.at(1);
    std::string left;
    for (int i = 0; i < 100; ++i) {
        left = test::sqlValue("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID IN (" + list + ")");
        if (left == "0") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(left, "0") << "the server still has connection " << list;
    // The slots came back too: a cap of one still lets the next request in.
    Settings one = test::testSettings();
    one.maxConnections = 1;
    one.slotWaitSec = 1;
    Connector capped(one);
    for (int i = 0; i < 3; ++i) {
        Baza b(capped);
        EXPECT_THROW(b.query("SELECT * FROM no_such_table"), Abandoned);
    }
    Baza b(capped);
    EXPECT_NO_THROW(b.query("SELECT 1"));
}

TEST(Connections, CapHoldsUnderABurstOfThreads) {
    SKIP_WITHOUT_DATABASE();
    Settings s = test::testSettings();
    s.maxConnections = 2;
    Connector c(s);
    std::atomic<int> done{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            try {
                Baza b(c);
                Result r = b.query("SELECT SLEEP(0.05), CONNECTION_ID()");
                if (r.next() && r.int64(1) > 0) ++done;
            } catch (const std::exception&) {
                ++failed;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(done.load(), 8);
    EXPECT_EQ(failed.load(), 0);
    EXPECT_LE(c.peakConnections(), 2u);
    EXPECT_GE(c.peakConnections(), 1u);
    EXPECT_EQ(c.openConnections(), 0u);
}

TEST(Connections, WaitForASlotEnds) {
    SKIP_WITHOUT_DATABASE();
    Settings s = test::testSettings();
    s.maxConnections = 1;
    s.slotWaitSec = 1;
    Connector c(s);
    Baza holder(c);
    holder.query("SELECT 1");
    Baza waiting(c);
    Error err;
    waiting.tryQuery("SELECT 1", {}, err);
    EXPECT_NE(err.text.find("no free database connection slot"), std::string::npos) << err.text;
    EXPECT_EQ(c.openConnections(), 1u);
}

// A handle that disconnects holds neither a connection nor a slot while its
// request waits; an open result keeps it connected; the next statement
// connects again as often as the handle likes.
TEST(Connections, DisconnectGivesTheSlotBackUntilTheNextStatement) {
    SKIP_WITHOUT_DATABASE();
    Settings s = test::testSettings();
    s.maxConnections = 1;
    s.slotWaitSec = 1;
    Connector c(s);
    Baza b(c);
    b.disconnect();  // nothing to give back yet
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        Result r = b.query("SELECT 1 UNION ALL SELECT 2");
        ASSERT_TRUE(r.next());
        b.disconnect();  // the result is still being read: nothing happens
        EXPECT_EQ(c.openConnections(), 1u);
        EXPECT_EQ(r.int64(0), 1);
        r.release();
        b.disconnect();
        EXPECT_EQ(c.openConnections(), 0u);
        Baza other(c);  // the one slot is free for another request meanwhile
        Result o = other.query("SELECT 3");
        ASSERT_TRUE(o.next());
        EXPECT_EQ(o.int64(0), 3);
    }
}

// A connection killed under the handle is dropped; results already stored
// stay readable, the next statement connects once more, and a second loss
// ends the handle's statements.
TEST(Connections, LostConnectionIsDiscardedAndReplacedOnce) {
    SKIP_WITHOUT_DATABASE();
    Connector c(test::testSettings());
    Baza b(c);
    auto connectionId = [&b] {
        Result r = b.query("SELECT CONNECTION_ID()");
        r.next();
        return r.int64(0);
    };
    auto kill = [](std::int64_t id) { test::sql("KILL CONNECTION " + std::to_string(id)); };

    std::int64_t first = connectionId();
    Result stored = b.query("SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3");
    ASSERT_TRUE(stored.next());
    kill(first);
    Error err;
    b.tryQuery("SELECT 1", {}, err);
    EXPECT_TRUE(err.code == 2006 || err.code == 2013 || err.code == 1927) << err.code << " " << err.text;
    EXPECT_EQ(c.openConnections(), 1u);  // kept until its stored result is released

    std::int64_t second = connectionId();
    EXPECT_NE(second, first);
    EXPECT_EQ(c.openConnections(), 2u);
    EXPECT_EQ(stored.int64(0), 1);
    ASSERT_TRUE(stored.next());
    EXPECT_EQ(stored.int64(0), 2);
    ASSERT_TRUE(stored.next());
    EXPECT_FALSE(stored.next());

    kill(second);
    b.tryQuery("SELECT 1", {}, err);
    EXPECT_TRUE(err) << "a killed connection answered";
    EXPECT_THROW(b.query("SELECT 1"), Abandoned);
}

}  // namespace
}  // namespace db
