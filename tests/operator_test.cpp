// What an operator relies on, against build/sztanga and the test database:
// the readiness route, the refusal to start on another schema version, the
// metrics port, and the Polish page of the server's own 503.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "db/schema_fit.h"
#include "tests/support/database.h"
#include "tests/support/harness.h"
#include "tests/support/http_client.h"
#include "tests/support/server_process.h"

namespace sztanga::test {
namespace {

using Env = std::vector<std::pair<std::string, std::string>>;

std::unique_ptr<ServerProcess> start(Env env, bool waitForPort = true, std::vector<std::string> unset = {}) {
    ServerProcess::Options o;
    o.binary = SZTANGA_BINARY;
    o.env = std::move(env);
    o.unset = std::move(unset);
    o.waitForPort = waitForPort;
    return std::make_unique<ServerProcess>(o);
}

// The value of one sample line of the exposition, or -1 when it is missing.
double sample(const std::string& text, const std::string& series) {
    const std::string at = "\n" + series + " ";
    const auto p = text.find(at);
    if (p == std::string::npos) return -1;
    return std::stod(text.substr(p + at.size()));
}

// Changes schema_version for one test and puts it back, also when the test fails.
class SchemaVersionChange {
public:
    SchemaVersionChange(std::string change, std::string undo) : undo_(std::move(undo)) { sql(change); }
    ~SchemaVersionChange() { sql(undo_); }

private:
    std::string undo_;
};

TEST(Zdrowie, AnswersOkWithoutASessionAndIsCountedInTheMetrics) {
    SKIP_WITHOUT_DATABASE();
    const std::uint16_t metricsPort = freePort();
    auto s = start({{"SZTANGA_METRICS_PORT", std::to_string(metricsPort)}});
    ASSERT_TRUE(s->listening()) << s->stderrText();

    HttpReply r = httpGet(s->port(), "/zdrowie");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "ok\n");
    EXPECT_EQ(r.count("Set-Cookie"), 0u);
    EXPECT_EQ(httpGet(s->port(), "/nie-ma-takiej/").status, 404);
    EXPECT_EQ(s->stdoutText(), "");  // the checks print no console line

    // The metrics answer on their own port, in the text format, and the
    // pages' port does not serve them.
    EXPECT_EQ(httpGet(s->port(), "/metrics").status, 404);
    HttpReply m = httpGet(metricsPort, "/metrics");
    ASSERT_EQ(m.status, 200);
    EXPECT_EQ(m.header("Content-Type").rfind("text/plain; version=0.0.4", 0), 0u) << m.header("Content-Type");
    EXPECT_EQ(sample(m.body, "sztanga_http_requests_total{route=\"/zdrowie\",code=\"200\"}"), 1);
    // The page's 404 and that of /metrics asked on the pages' port.
    EXPECT_EQ(sample(m.body, "sztanga_http_requests_total{route=\"-\",code=\"404\"}"), 2);
    EXPECT_EQ(sample(m.body, "sztanga_http_request_duration_seconds_count{route=\"/zdrowie\"}"), 1);
    EXPECT_EQ(sample(m.body, "sztanga_http_request_duration_seconds_bucket{route=\"/zdrowie\",le=\"+Inf\"}"), 1);
    EXPECT_EQ(sample(m.body, "sztanga_db_slots_in_use"), 0);
    EXPECT_EQ(sample(m.body, "sztanga_db_slots_capacity"), 64);
    EXPECT_EQ(sample(m.body, "sztanga_sessions"), 0);
    EXPECT_EQ(sample(m.body, "sztanga_import_cache_files"), 0);
    EXPECT_GT(sample(m.body, "sztanga_hash_children"), 0);
    EXPECT_EQ(sample(m.body, "sztanga_hash_children_replaced_total"), 0);
    for (const char* limit : {"login_failures_per_address", "login_failures_per_account", "registrations_per_address",
                              "hash_queue", "hash_share_per_address", "login_hashes_per_address",
                              "connections_per_address", "large_bodies", "body_size"})
        EXPECT_EQ(sample(m.body, std::string("sztanga_refusals_total{limit=\"") + limit + "\"}"), 0) << limit;
    // Every sample line is a name, optional labels and a number.
    const std::regex line(R"(# (HELP|TYPE) .*|[a-z_]+(\{[a-z_]+="[^"]*"(,[a-z_]+="[^"]*")*\})? [-+0-9.eInf]+)");
    std::size_t from = 0;
    for (std::size_t nl; (nl = m.body.find('\n', from)) != std::string::npos; from = nl + 1)
        EXPECT_TRUE(std::regex_match(m.body.substr(from, nl - from), line)) << m.body.substr(from, nl - from);
}

TEST(Zdrowie, AnswersUnavailableWhileTheDatabaseDoesNot) {
    // A server whose database is not there starts (the pages without one
    // work) and tells the load balancer it is not ready.
    auto s = start({{"SZTANGA_DB_HOST", "127.0.0.1"}, {"SZTANGA_DB_PORT", std::to_string(freePort())},
                    {"SZTANGA_DB_USER", "nikt"}, {"SZTANGA_DB_PASSWORD", "x"}},
                   true, {"SZTANGA_DB_SOCKET"});
    ASSERT_TRUE(s->listening()) << s->stderrText();
    HttpReply r = httpGet(s->port(), "/zdrowie");
    EXPECT_EQ(r.status, 503);
    EXPECT_EQ(r.body, "baza danych nie odpowiada\n");
    EXPECT_EQ(httpGet(s->port(), "/start/").status, 200);
    EXPECT_NE(s->stderrText().find("starting without a database check"), std::string::npos) << s->stderrText();
}

// The answer is kept for a second: a flood of checks costs the database one
// statement a second, and a change shows within that second.
TEST(Zdrowie, KeepsItsAnswerForASecond) {
    SKIP_WITHOUT_DATABASE();
    TestApp t;
    const auto sprawdz = [&t] {
        const unsigned long przed = t.connector.connectionsMade();
        Reply r = t.call("GET", "/zdrowie");
        return std::make_pair(r.status, t.connector.connectionsMade() - przed);
    };
    EXPECT_EQ(sprawdz(), std::make_pair(200, 1ul));
    EXPECT_EQ(sprawdz(), std::make_pair(200, 0ul));
    {
        SchemaVersionChange change("INSERT INTO schema_version (version, name) VALUES (9999, '9999_nowsza.sql')",
                                   "DELETE FROM schema_version WHERE version = 9999");
        t.now += std::chrono::milliseconds(900);
        EXPECT_EQ(sprawdz(), std::make_pair(200, 0ul));
        t.now += std::chrono::milliseconds(200);
        EXPECT_EQ(sprawdz(), std::make_pair(503, 1ul));
    }
    t.now += std::chrono::seconds(1);
    EXPECT_EQ(sprawdz(), std::make_pair(200, 1ul));
}

// Another schema version: the server refuses to start and says what to do.
TEST(Zdrowie, RefusesToStartOnAnotherSchemaVersion) {
    SKIP_WITHOUT_DATABASE();
    const auto known = db::knownMigrations();
    ASSERT_FALSE(known.empty());
    const db::Migration last = known.back();
    const std::string lastName(last.name);
    const std::string lastVersion = std::to_string(last.version);
    struct Case {
        std::string what, change, undo, says;
    };
    const std::vector<Case> cases{
        {"the latest migration not applied", "DELETE FROM schema_version WHERE version = " + lastVersion,
         "INSERT INTO schema_version (version, name) VALUES (" + lastVersion + ", '" + lastName + "')",
         "run scripts/migrate.sh, which applies " + lastName},
        {"a newer migration applied", "INSERT INTO schema_version (version, name) VALUES (9999, '9999_nowsza.sql')",
         "DELETE FROM schema_version WHERE version = 9999", "migrated by a newer Sztanga"},
        {"a number recorded under another name",
         "UPDATE schema_version SET name = 'inna.sql' WHERE version = " + lastVersion,
         "UPDATE schema_version SET name = '" + lastName + "' WHERE version = " + lastVersion,
         "records migration " + lastVersion + " as inna.sql"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SchemaVersionChange change(c.change, c.undo);
        auto s = start({}, false);
        EXPECT_EQ(s->waitExit(std::chrono::seconds(15)), 1);
        EXPECT_NE(s->stderrText().find("sztanga will not start: " ), std::string::npos) << s->stderrText();
        EXPECT_NE(s->stderrText().find(c.says), std::string::npos) << s->stderrText();
    }
    // Put back, it starts and is ready.
    auto s = start({});
    ASSERT_TRUE(s->listening()) << s->stderrText();
    EXPECT_EQ(httpGet(s->port(), "/zdrowie").status, 200);
}

TEST(Zdrowie, TheServersOwn503IsAPolishPage) {
    // One connection per address: the second from it is refused at once.
    const std::uint16_t metricsPort = freePort();
    auto s = start({{"SZTANGA_HTTP_MAX_PER_ADDRESS", "1"}, {"SZTANGA_METRICS_PORT", std::to_string(metricsPort)}});
    ASSERT_TRUE(s->listening()) << s->stderrText();
    // A connection busy with a body that is not whole yet is not closed to
    // make room: the next one from the address is refused at once.
    HttpClient held(s->port(), std::chrono::milliseconds(3000), "127.0.0.9");
    ASSERT_TRUE(held.connected());
    ASSERT_TRUE(held.send("POST /start/ HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\nabc"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    HttpClient second(s->port(), std::chrono::milliseconds(3000), "127.0.0.9");
    ASSERT_TRUE(second.sendRequest("GET", "/start/"));
    HttpReply r = second.read();
    ASSERT_EQ(r.status, 503);
    EXPECT_EQ(r.header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(r.body.find("<html lang=\"pl\">"), std::string::npos) << r.body;
    EXPECT_NE(r.body.find("Spróbuj ponownie za chwilę"), std::string::npos) << r.body;
    // The refusal is counted under its limit.
    const std::string m = httpGet(metricsPort, "/metrics").body;
    EXPECT_EQ(sample(m, "sztanga_refusals_total{limit=\"connections_per_address\"}"), 1) << m;
    EXPECT_EQ(sample(m, "sztanga_http_requests_total{route=\"-\",code=\"503\"}"), 1) << m;
}

// The access log: one line per request on standard error, with the client's
// address (behind the trusted proxy, the one it forwarded); the console
// lines on standard output stay as they are.
TEST(Zdrowie, TheAccessLogNamesTheClient) {
    auto s = start({{"SZTANGA_ACCESS_LOG", "1"}, {"SZTANGA_TRUSTED_PROXY", "127.0.0.1"}});
    ASSERT_TRUE(s->listening()) << s->stderrText();
    struct Case {
        std::string from, target;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string line;
    };
    const std::vector<Case> cases{
        {"127.0.0.1", "/start/", {{"X-Forwarded-For", "203.0.113.8"}}, "access 203.0.113.8 GET /start/ 200 "},
        {"127.0.0.5", "/start/", {{"X-Forwarded-For", "203.0.113.9"}}, "access 127.0.0.5 GET /start/ 200 "},
        {"127.0.0.5", "/nie%0Ama%20to/", {}, "access 127.0.0.5 GET /nie?ma?to/ 404 "},
    };
    for (const Case& c : cases) {
        HttpClient h(s->port(), std::chrono::milliseconds(3000), c.from);
        ASSERT_TRUE(h.sendRequest("GET", c.target, c.headers));
        EXPECT_GT(h.read().status, 0);
    }
    std::string err;
    for (int i = 0; i < 50; ++i) {
        err = s->stderrText();
        if (err.find(cases.back().line) != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (const Case& c : cases) EXPECT_NE(("\n" + err).find("\n" + c.line), std::string::npos) << c.line << "\n" << err;
    EXPECT_EQ(s->stdoutText().find("access"), std::string::npos);
}

}  // namespace
}  // namespace sztanga::test
