// A server on this machine reached through its Unix socket.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "db/baza.h"
#include "tests/support/database.h"

namespace db {
namespace {

namespace test = ::sztanga::test;

// The test database's socket (scripts/database.sh), or nothing.
const char* testSocket() {
    const char* s = std::getenv("SZTANGA_TESTDB_SOCKET");
    return s && *s ? s : nullptr;
}

TEST(Socket, StatementsTravelThroughTheSocketAndAMissingOneAbandons) {
    if (!test::haveDatabase() || !testSocket()) GTEST_SKIP() << "no test database socket";
    Settings s = test::testSettings();
    s.socket = testSocket();
    s.port = 1;  // not used over the socket
    {
        Connector c(s);
        Baza b(c);
        Result r = b.query("SELECT ? + 1, USER() LIKE 'sztanga@localhost'", {integer(41)});
        ASSERT_TRUE(r.next());
        EXPECT_EQ(r.int64(0), 42);
        EXPECT_EQ(r.int64(1), 1);
    }
    s.socket = std::string(testSocket()) + ".none";
    Connector c(s);
    Baza b(c);
    EXPECT_THROW(b.query("SELECT 1"), base::Abandoned);
}

}  // namespace
}  // namespace db
