// Statements and column reads against the test server.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "db/baza.h"
#include "tests/support/database.h"

namespace db {
namespace {

namespace test = ::sztanga::test;

using namespace std::string_literals;
using base::Abandoned;

// Each case runs twice: with statements executed directly on first use, and
// with plain prepare and execute (the way a MySQL server is served).
class BazaTest : public ::testing::TestWithParam<bool> {
protected:
    // The connector and the handle are built here and not as plain members, because the settings
    // depend on the parameter of the case.
    void SetUp() override {
        SKIP_WITHOUT_DATABASE();
        Settings s = test::testSettings();
        s.directExecute = GetParam();
        connector.emplace(s);
        baza.emplace(*connector);
    }
    // The handle refers to the connector, so it has to go first.
    void TearDown() override {
        baza.reset();
        connector.reset();
    }
    std::optional<Connector> connector;
    std::optional<Baza> baza;
};

TEST_P(BazaTest, ParametersAreBoundAsTextOrInteger) {
    // A temporary table belongs to its connection. Each test has a handle of its own, so these
    // tables need no clean-up and cannot clash between tests.
    baza->query("CREATE TEMPORARY TABLE p (i INT NOT NULL, t VARCHAR(40) NOT NULL, d DATE NOT NULL)");
    struct Case {
        const char* name;
        Param i;
        Param t;
        Param d;
        std::int64_t wantI;
        std::string wantT;
    };
    // Each case gives what is bound and what must come back. In "a half rounds" the server
    // converts the text "72.5" for an INT column and stores 73. The views point at string
    // literals, so they stay valid for the whole loop.
    const std::vector<Case> cases = {
        {"integers", integer(72), integer(-5), text("2024-03-15"), 72, "-5"},
        {"texts converted by the server", text("72"), text("abc"), text("2024-03-15"), 72, "abc"},
        {"signs and spaces", text(" +7"), text("  "), text("2024-03-15"), 7, "  "},
        {"a half rounds", text("72.5"), text(""), text("2024-03-15"), 73, ""},
        {"int64 extremes into text", integer(0), integer(std::numeric_limits<std::int64_t>::min()),
         text("2024-03-15"), 0, "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves the row inserted next as the only one, so the SELECT needs no condition.
        baza->query("DELETE FROM p");
        Result ins = baza->query("INSERT INTO p (i, t, d) VALUES (?, ?, ?)", {c.i, c.t, c.d});
        EXPECT_EQ(ins.affectedRows(), 1u);
        // A statement without a result set has no row to advance to.
        EXPECT_FALSE(ins.next());
        Result r = baza->query("SELECT i, t, d FROM p");
        ASSERT_TRUE(r.next());
        EXPECT_EQ(r.int64(0), c.wantI);
        EXPECT_EQ(r.text(1), c.wantT);
        EXPECT_EQ(r.text(2), "2024-03-15");
        EXPECT_FALSE(r.next());
    }

    // Strict mode: text that is no integer or no date is refused, not stored as 0.
    struct Refused {
        Param i;
        Param d;
        unsigned code;
    };
    // The code tells the kinds of refusal apart: "abc" has no leading digits and gives 1366,
    // "12abc" has some and gives 1265, and a number too large for INT gives 1264. The last case
    // has a valid integer, so its refusal comes from the date.
    for (const Refused& c : {Refused{text(""), text("2024-03-15"), 1366}, Refused{text("abc"), text("2024-03-15"), 1366},
                             Refused{text("12abc"), text("2024-03-15"), 1265},
                             Refused{text("99999999999"), text("2024-03-15"), 1264},
                             Refused{integer(1), text("2024-02-30"), 1292}}) {
        Error err;
        Result r = baza->tryQuery("INSERT INTO p (i, t, d) VALUES (?, 'x', ?)", {c.i, c.d}, err);
        EXPECT_EQ(err.code, c.code) << err.text;
        EXPECT_FALSE(r.open());
    }

    // The int64 range survives the round trip both ways.
    for (std::int64_t v : {std::numeric_limits<std::int64_t>::min(), std::int64_t{-1}, std::int64_t{0},
                           std::numeric_limits<std::int64_t>::max()}) {
        // Sends v once as an integer and once as text that the server casts. The string from
        // to_string lives until the end of the full expression, which is long enough for the call.
        Result r = baza->query("SELECT ?, CAST(? AS SIGNED)", {integer(v), text(std::to_string(v))});
        ASSERT_TRUE(r.next());
        EXPECT_EQ(r.int64(0), v);
        EXPECT_EQ(r.int64(1), v);
        EXPECT_EQ(r.text(0), std::to_string(v));
    }
}

TEST_P(BazaTest, InsertReportsItsIdAndEmptyResults) {
    baza->query("CREATE TEMPORARY TABLE g (id BIGINT AUTO_INCREMENT PRIMARY KEY, v INT NOT NULL)");
    Result a = baza->query("INSERT INTO g (v) VALUES (?)", {integer(1)});
    Result b = baza->query("INSERT INTO g (v) VALUES (?)", {integer(2)});
    // The second id follows the first directly, as nobody else inserts into a temporary table.
    EXPECT_EQ(b.insertId(), a.insertId() + 1);
    EXPECT_EQ(baza->query("UPDATE g SET v = v + 1").affectedRows(), 2u);
    // An update that changes nothing still tells the rows it matched.
    struct Case {
        const char* sql;
        std::uint64_t affected, matched;
    } cases[] = {
        {"UPDATE g SET v = 2 WHERE v = 2", 0, 1},
        {"UPDATE g SET v = 3", 1, 2},
        {"UPDATE g SET v = 3 WHERE v = 9", 0, 0},
        {"INSERT INTO g (v) VALUES (7)", 1, 1},
        {"DELETE FROM g WHERE v = 7", 1, 1},
    };
    // The statements build on each other. The rows start as v = 2 and v = 3, so "SET v = 3"
    // matches both but changes one; the inserted 7 is the row that the last statement deletes.
    // Reordering the table changes the expected counts.
    for (const auto& c : cases) {
        Result u = baza->query(c.sql);
        EXPECT_EQ(u.affectedRows(), c.affected) << c.sql;
        EXPECT_EQ(u.matchedRows(), c.matched) << c.sql;
    }
    Result none = baza->query("SELECT v FROM g WHERE v > ?", {integer(100)});
    // An empty result still knows its columns.
    EXPECT_EQ(none.columns(), 1u);
    EXPECT_FALSE(none.next());
    // Without a current row a read throws; it does not return 0.
    EXPECT_THROW(none.int64(0), Abandoned);
}

// Every read of a value that is no whole int64 fails; the rest convert.
TEST_P(BazaTest, IntegerReadsRefuseWhatIsNoWholeNumber) {
    baza->query(
        "CREATE TEMPORARY TABLE v (name VARCHAR(20) NOT NULL, i INT, big BIGINT UNSIGNED, dec_ DECIMAL(8,2), "
        "dbl DOUBLE, txt VARCHAR(40), day DATE)");
    // The row name picks the kind of value and the column its type. In the column big,
    // 18446744073709551615 is above the int64 maximum, while 9223372036854775807 is that maximum
    // and must still be read.
    baza->query(
        "INSERT INTO v VALUES ('null', NULL, NULL, NULL, NULL, NULL, NULL), "
        "('fraction', 72, 18446744073709551615, 72.50, 72.5, 'abc', '2024-03-15'), "
        "('whole', -72, 9223372036854775807, 72.00, 72, '12', '2024-03-15'), "
        "('edge', 0, 0, -3.00, 1e30, '', '2024-03-15'), "
        "('text', 0, 0, 0, -0.0, ' 12', '2024-03-15'), "
        "('big', 0, 0, 0, 0, '99999999999999999999', '2024-03-15')");
    struct Case {
        const char* row;
        const char* column;
        std::optional<std::int64_t> value;  // none: the read must fail
        const char* error = "";             // a part of the failure's text
    };
    // An empty value means that the read has to throw with the given word in its text. Note the
    // pairs close to the border: 72.00 reads as 72 but 72.50 is refused, and '12' reads as 12 but
    // ' 12' with its leading space is refused. A negative zero in a DOUBLE reads as 0.
    const std::vector<Case> cases = {
        {"null", "i", {}, "NULL"},
        {"null", "txt", {}, "NULL"},
        {"fraction", "i", 72},
        {"fraction", "big", {}, "range"},
        {"whole", "big", std::numeric_limits<std::int64_t>::max()},
        {"fraction", "dec_", {}, "fraction"},
        {"whole", "dec_", 72},
        {"edge", "dec_", -3},
        {"fraction", "dbl", {}, "fraction"},
        {"whole", "dbl", 72},
        {"edge", "dbl", {}, "range"},
        {"text", "dbl", 0},
        {"fraction", "txt", {}, "text"},
        {"whole", "txt", 12},
        {"edge", "txt", {}, "text"},
        {"text", "txt", {}, "text"},
        {"big", "txt", {}, "range"},
        {"whole", "day", {}, "date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + "." + c.column);
        // A column name cannot be bound as a parameter, so it is joined into the text; the row
        // name is bound.
        Result r = baza->query("SELECT " + std::string(c.column) + " FROM v WHERE name = ?", {text(c.row)});
        ASSERT_TRUE(r.next());
        if (c.value) {
            EXPECT_EQ(r.int64(0), *c.value);
        } else {
            try {
                r.int64(0);
                // Reached only when the read did not throw.
                ADD_FAILURE() << "read as an integer";
            } catch (const Abandoned& e) {
                // The message has to give the reason and, checked below, the name of the column.
                EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find(c.column), std::string::npos) << e.what();
            }
        }
        // A refused read leaves the result usable: it can still be advanced to its end.
        EXPECT_FALSE(r.next());
    }

    // A sum of integers comes back as DECIMAL and still reads as one.
    Result sum = baza->query("SELECT SUM(i), COUNT(*) FROM v");
    ASSERT_TRUE(sum.next());
    // SUM leaves the NULL out: 72 - 72 + 0 + 0 + 0 = 0. COUNT(*) includes that row and gives 6.
    EXPECT_EQ(sum.int64(0), 0);
    EXPECT_EQ(sum.int64(1), 6);

    // NULL read as text fails too; a column past the end or before the first row fails.
    Result n = baza->query("SELECT txt FROM v WHERE name = 'null'");
    // Before the first next() there is no current row.
    EXPECT_THROW(n.text(0), Abandoned);
    ASSERT_TRUE(n.next());
    EXPECT_THROW(n.text(0), Abandoned);
    // The result has one column, so index 1 is past its end.
    EXPECT_THROW(n.text(1), Abandoned);
}

// Each value is written as a parameter, found again by comparison and read back, so it passes the
// connection in both directions.
TEST_P(BazaTest, TextComesBackByteForByte) {
    // MEDIUMTEXT because one value has more than 70000 bytes, and TEXT ends at 65535.
    baza->query("CREATE TEMPORARY TABLE t (id INT NOT NULL, s MEDIUMTEXT NOT NULL)");
    // The s suffix keeps the NUL characters; a plain literal turned into a string would end at the
    // first one. The quotes, backslashes and comment signs would change the statement if they were
    // pasted into its text.
    const std::vector<std::string> values = {
        "zażółć gęślą jaźń ŻÓŁĆ",
        "💪🏋️‍♀️ emoji 𝄞",
        "it's \"quoted\" `back`",
        "back\\slash \\' \\\\",
        "100% _like_ pattern%",
        "a; DROP TABLE t; --",
        "/* comment */ # hash",
        "nul\0inside"s,
        "\0"s,
        "tab\tnew\nline\r\n",
        std::string(70000, 'x') + "ą",
        "",
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
        baza->query("INSERT INTO t (id, s) VALUES (?, ?)", {integer(static_cast<std::int64_t>(i)), text(values[i])});
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        // The id is part of the condition because the collation may find different texts equal;
        // with it at most one row matches. LENGTH counts bytes, as size() does, so a lost or
        // converted byte shows there too.
        Result r = baza->query("SELECT s, LENGTH(s), id FROM t WHERE s = ? AND id = ?",
                               {text(values[i]), integer(static_cast<std::int64_t>(i))});
        ASSERT_TRUE(r.next());
        EXPECT_EQ(r.text(0), values[i]);
        EXPECT_EQ(r.int64(1), static_cast<std::int64_t>(values[i].size()));
        EXPECT_FALSE(r.next());
    }
    // A pattern character in a parameter is only a pattern where LIKE makes it one.
    Result like = baza->query("SELECT COUNT(*) FROM t WHERE s = ?", {text("100% _like_ pattern_")});
    ASSERT_TRUE(like.next());
    // Under LIKE the final "_" would match the "%" that ends the stored text and the count would
    // be 1.
    EXPECT_EQ(like.int64(0), 0);
}

// The last column checks the collation by its effect: letter case, accents and trailing spaces do
// not count, so 'ana' equals 'Ána '. Lookups and unique keys on text follow the same rule.
TEST_P(BazaTest, ConnectionSpeaksUtf8mb4GeneralCi) {
    Result r = baza->query("SELECT @@character_set_client, @@character_set_connection, @@character_set_results, "
                           "@@collation_connection, DATABASE(), 'ana' = 'Ána '");
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.text(0), "utf8mb4");
    EXPECT_EQ(r.text(1), "utf8mb4");
    EXPECT_EQ(r.text(2), "utf8mb4");
    EXPECT_EQ(r.text(3), "utf8mb4_general_ci");
    EXPECT_EQ(r.text(4), "baza");
    EXPECT_EQ(r.int64(5), 1);
}

TEST_P(BazaTest, DatesReadAsYearMonthDay) {
    baza->query("CREATE TEMPORARY TABLE d (day DATE NOT NULL)");
    // The year 0999 has to keep its leading zero, and 2024-02-29 is a leap day.
    for (const char* day : {"2024-03-15", "0999-01-01", "9999-12-31", "2024-02-29"}) {
        baza->query("INSERT INTO d (day) VALUES (?)", {text(day)});
        // The column is selected twice to check that two dates in one row are both read in full.
        Result r = baza->query("SELECT day, day FROM d WHERE day = ?", {text(day)});
        ASSERT_TRUE(r.next());
        EXPECT_EQ(r.text(0), day);
        EXPECT_EQ(r.text(1).size(), 10u);
    }
}

// One handle runs statements while it reads earlier results, four deep and
// with the same text at every depth; each depth has its own prepared
// statement, and running it all again prepares nothing new.
TEST_P(BazaTest, NestedStatementsKeepTheirRows) {
    baza->query("CREATE TEMPORARY TABLE seq (n INT NOT NULL)");
    baza->query("INSERT INTO seq (n) VALUES (1), (2), (3)");
    // The first parameter comes back in every row and marks the level that the row belongs to.
    const std::string sql = "SELECT n, ? FROM seq WHERE n <= ?";

    std::vector<std::string> paths;
    // A lambda cannot name itself, so it receives itself as the first argument. Each level appends
    // the number of its row to the path and records the path at depth 4.
    auto walk = [&](auto& self, int depth, const std::string& path) -> void {
        Result r = baza->query(sql, {text(path), integer(3)});
        int rows = 0;
        while (r.next()) {
            ++rows;
            // From the second row on, this runs after the deeper levels have executed the same
            // text, so a shared buffer would show here.
            EXPECT_EQ(r.text(1), path);  // the row is this level's, intact
            std::string here = path + std::to_string(r.int64(0));
            if (depth == 4) {
                paths.push_back(here);
            } else {
                self(self, depth + 1, here);
            }
        }
        EXPECT_EQ(rows, 3);
    };
    walk(walk, 1, "");
    // Three rows at four levels give 3 * 3 * 3 * 3 = 81 paths. Index 40 is 27 + 9 + 3 + 1, the
    // second row at each level, hence "2222".
    ASSERT_EQ(paths.size(), 81u);
    EXPECT_EQ(paths.front(), "1111");
    EXPECT_EQ(paths[40], "2222");
    EXPECT_EQ(paths.back(), "3333");

    // The counters are read after the first walk, when each depth already has its statement, so
    // the second walk should only execute.
    std::int64_t prepared = test::sessionStatus(*baza, "Com_stmt_prepare");
    std::int64_t executed = test::sessionStatus(*baza, "Com_stmt_execute");
    paths.clear();
    walk(walk, 1, "");
    EXPECT_EQ(paths.size(), 81u);
    EXPECT_EQ(test::sessionStatus(*baza, "Com_stmt_prepare") - prepared, 0);
    // 1 + 3 + 9 + 27 executions of the walk, and two status reads.
    EXPECT_EQ(test::sessionStatus(*baza, "Com_stmt_execute") - executed, 42);
    // All depths share the one connection of the handle.
    EXPECT_EQ(connector->openConnections(), 1u);
}

TEST_P(BazaTest, FailedStatementLeavesOpenResultsIntact) {
    baza->query("CREATE TEMPORARY TABLE u (login VARCHAR(20) NOT NULL, UNIQUE KEY (login))");
    baza->query("INSERT INTO u VALUES ('a'), ('b'), ('c')");
    // Stays open and partly read while the statements in the loop fail.
    Result outer = baza->query("SELECT login FROM u");
    std::vector<std::string> seen;
    while (outer.next()) {
        seen.push_back(outer.text(0));
        Error err;
        // "A" clashes with the stored 'a' because the collation ignores case.
        Result dup = baza->tryQuery("INSERT INTO u (login) VALUES (?)", {text("A")}, err);
        EXPECT_EQ(err.code, ER_DUP_ENTRY);
        EXPECT_NE(err.text.find("Duplicate entry"), std::string::npos) << err.text;
        EXPECT_FALSE(dup.open());
        EXPECT_THROW(baza->query("SELEC broken"), Abandoned);
        EXPECT_THROW(baza->query("SELECT ? FROM u", {}), Abandoned);  // a parameter short
        EXPECT_THROW(baza->query("SELECT 1 FROM u", {integer(1)}), Abandoned);  // one too many
    }
    // All three rows arrive, so the failures of each pass did not disturb the reading.
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
    Error err;
    // The connection survived the failures too: a valid insert still works.
    baza->tryQuery("INSERT INTO u (login) VALUES (?)", {text("d")}, err);
    EXPECT_FALSE(err) << err.text;
}

// The insert a unique key may refuse: a refusal is an answer, any other
// failure abandons as query does.
TEST_P(BazaTest, InsertUnlessDuplicate) {
    baza->query("CREATE TEMPORARY TABLE u (login VARCHAR(20) NOT NULL, n INT NOT NULL, UNIQUE KEY (login))");
    Result r;
    EXPECT_TRUE(baza->insertUnlessDuplicate("INSERT INTO u VALUES (?, ?)", {text("ana"), integer(1)}, r));
    EXPECT_EQ(r.affectedRows(), 1u);
    // Equal under the collation: refused, nothing stored.
    EXPECT_FALSE(baza->insertUnlessDuplicate("INSERT INTO u VALUES (?, ?)", {text("Ána "), integer(2)}, r));
    // The refused insert replaces r with an empty Result, so the count of 1 from the first insert
    // does not linger.
    EXPECT_FALSE(r.open());
    EXPECT_EQ(r.affectedRows(), 0u);
    // "x" is no integer for the column n, so this fails for another reason than the key and has to
    // throw. The next line fails on the number of columns.
    EXPECT_THROW(baza->insertUnlessDuplicate("INSERT INTO u VALUES (?, ?)", {text("ola"), text("x")}, r), Abandoned);
    EXPECT_THROW(baza->insertUnlessDuplicate("INSERT INTO u VALUES (?)", {text("ola"), integer(1)}, r), Abandoned);
    Result n = baza->query("SELECT count(*), sum(n) FROM u");
    ASSERT_TRUE(n.next());
    // One row with n = 1 shows that none of the three failed inserts stored anything.
    EXPECT_EQ(n.int64(0), 1);
    EXPECT_EQ(n.int64(1), 1);
}

TEST_P(BazaTest, ResultsMoveAndReleaseEarly) {
    Result a = baza->query("SELECT 1 UNION ALL SELECT 2");
    ASSERT_TRUE(a.next());
    // Moving hands over the statement together with its current row: a is closed, and b reads the
    // 1 without another next().
    Result b = std::move(a);
    EXPECT_FALSE(a.open());
    EXPECT_FALSE(a.next());
    EXPECT_EQ(b.int64(0), 1);
    // Released with its second row unread; after that next() gives false instead of the remaining
    // row.
    b.release();
    EXPECT_FALSE(b.next());
    // The released statement is free again for the same text.
    Result c = baza->query("SELECT 1 UNION ALL SELECT 2");
    ASSERT_TRUE(c.next());
    // Assigned over a result that still has an unread row; the reads below must come from the new
    // statement.
    c = baza->query("SELECT 3");
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.int64(0), 3);
}

// Bool() supplies false and true, and the lambda turns them into the suffixes "prepared" and
// "direct" of the test names.
INSTANTIATE_TEST_SUITE_P(Execution, BazaTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "direct" : "prepared"; });

}  // namespace
}  // namespace db
