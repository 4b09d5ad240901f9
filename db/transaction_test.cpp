// Transactions of a handle: all or nothing, also when the connection goes.
#include <gtest/gtest.h>

#include <string>

#include "db/baza.h"
#include "db/transaction.h"
#include "tests/support/database.h"

namespace db {
namespace {

namespace test = ::sztanga::test;

using base::Abandoned;

class TransactionTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_DATABASE();
        c.emplace(test::testSettings());
        Baza b(*c);
        b.query("CREATE TABLE IF NOT EXISTS baza.test_transakcje (n INT NOT NULL) ENGINE=InnoDB");
        b.query("DELETE FROM baza.test_transakcje");
    }
    void TearDown() override {
        if (c) Baza(*c).query("DROP TABLE IF EXISTS baza.test_transakcje");
    }
    static std::string stored() {
        return test::sqlValue("SELECT COALESCE(GROUP_CONCAT(n ORDER BY n), '') FROM baza.test_transakcje");
    }
    std::optional<Connector> c;
};

TEST_F(TransactionTest, CommittedWorkStaysAndAbandonedWorkGoes) {
    {
        Baza b(*c);
        Transaction tx(b);
        b.query("INSERT INTO baza.test_transakcje VALUES (1)");
        b.query("INSERT INTO baza.test_transakcje VALUES (2)");
        EXPECT_EQ(stored(), "");  // nobody else sees it before the commit
        tx.commit();
    }
    EXPECT_EQ(stored(), "1,2");

    // A failing statement abandons the request: the guard rolls back the rows before it.
    EXPECT_THROW(
        {
            Baza b(*c);
            Transaction tx(b);
            b.query("INSERT INTO baza.test_transakcje VALUES (3)");
            b.query("INSERT INTO baza.test_transakcje VALUES (NULL)");
            tx.commit();
        },
        Abandoned);
    EXPECT_EQ(stored(), "1,2");

    // Statements after the transaction take effect on their own again.
    Baza b(*c);
    {
        Transaction tx(b);
        b.query("INSERT INTO baza.test_transakcje VALUES (4)");
    }
    b.query("INSERT INTO baza.test_transakcje VALUES (5)");
    EXPECT_EQ(stored(), "1,2,5");
}

// A connection lost inside the transaction is not replaced: the statements
// after the loss fail instead of storing half the work on a new connection.
TEST_F(TransactionTest, ALostConnectionIsNotReplacedUntilTheTransactionEnds) {
    Baza b(*c);
    Result id = b.query("SELECT CONNECTION_ID()");
    ASSERT_TRUE(id.next());
    const std::int64_t first = id.int64(0);
    id.release();
    {
        Transaction tx(b);
        b.query("INSERT INTO baza.test_transakcje VALUES (1)");
        test::sql("KILL CONNECTION " + std::to_string(first));
        Error err;
        b.tryQuery("INSERT INTO baza.test_transakcje VALUES (2)", {}, err);
        EXPECT_TRUE(err);
        b.tryQuery("INSERT INTO baza.test_transakcje VALUES (3)", {}, err);
        EXPECT_TRUE(err);
        EXPECT_NE(err.text.find("lost in a transaction"), std::string::npos) << err.text;
        EXPECT_THROW(tx.commit(), Abandoned);
    }
    EXPECT_EQ(stored(), "");
    // Outside the transaction the handle connects once more, as before.
    b.query("INSERT INTO baza.test_transakcje VALUES (4)");
    EXPECT_EQ(stored(), "4");
}

}  // namespace
}  // namespace db
