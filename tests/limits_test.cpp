// The server's bounds and browser defences against build/sztanga: form and
// body limits, folded heads, the headers of every response, forms posted by
// other sites, connections per client address, idle connections closed to
// make room, the trusted proxy, and the response cap.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/http_client.h"
#include "tests/support/server_process.h"
#include "tests/support/www.h"

namespace sztanga::test {
namespace {

using std::chrono::milliseconds;
using Kind = HttpReply::Kind;
using Env = std::vector<std::pair<std::string, std::string>>;

std::unique_ptr<ServerProcess> start(const TempWww& www, Env env) {
    ServerProcess::Options o;
    o.binary = SZTANGA_BINARY;
    o.workDir = www.dir.string();
    env.emplace_back("SZTANGA_HEAD_TIMEOUT_MS", "2000");
    env.emplace_back("SZTANGA_BODY_TIMEOUT_MS", "2000");
    o.env = std::move(env);
    return std::make_unique<ServerProcess>(o);
}

std::string fields(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += (i ? "&f" : "f") + std::to_string(i) + "=1";
    return s;
}

std::string parts(std::size_t n, std::size_t valueSize = 1) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += "--B\r\nContent-Disposition: form-data; name=\"f" + std::to_string(i) + "\"\r\n\r\n" +
             std::string(valueSize, 'x') + "\r\n";
    return s + "--B--\r\n";
}

std::string post(const std::string& target, const std::string& type, const std::string& body) {
    return "POST " + target + " HTTP/1.1\r\nHost: x\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string chunked(const std::string& path, const std::string& type, const std::string& body) {
    std::string s = "POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Type: " + type +
                    "\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (std::size_t at = 0; at < body.size(); at += 4096) {
        const std::string piece = body.substr(at, 4096);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        s += size + piece + "\r\n";
    }
    return s + "0\r\n\r\n";
}

const std::string kForm = "application/x-www-form-urlencoded";
const std::string kMultipart = "multipart/form-data; boundary=B";

class Limits : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        www = new TempWww("poza-static");
        server = start(*www, {}).release();
    }
    static void TearDownTestSuite() {
        delete server;
        delete www;
    }
    void SetUp() override { ASSERT_TRUE(server->listening()) << server->stderrText(); }
    void TearDown() override { EXPECT_TRUE(server->running()) << server->stderrText(); }
    static std::uint16_t port() { return server->port(); }

    static inline TempWww* www = nullptr;
    static inline ServerProcess* server = nullptr;
};

struct LimitCase {
    const char* what;
    std::string bytes;
    int status;
};

// Each limit just under and just over, on a route that reads forms (/planer/
// answers its gate page without a session) and on one that does not.  A
// refusal closes the connection.
TEST_F(Limits, FormAndHeadRefusals) {
    const std::size_t formLimit = 128 * 1024;
    const std::string atLimit = "a=" + std::string(formLimit - 2, 'x');
    const LimitCase cases[] = {
        {"form at its limit", post("/planer/", kForm, atLimit), 200},
        {"form one byte over", post("/planer/", kForm, atLimit + "x"), 413},
        {"form over, chunked", chunked("/planer/", kForm, atLimit + "x"), 413},
        {"multipart over its limit", post("/planer/", kMultipart, parts(1, formLimit)), 413},
        {"form over, on a route that reads none", post("/start/", kForm, atLimit + "x"), 413},
        {"256 pairs", post("/planer/", kForm, fields(256)), 200},
        {"257 pairs", post("/planer/", kForm, fields(257)), 413},
        {"one-letter fields", post("/planer/", kForm, std::string(64 * 1024, '&') + fields(300)), 413},
        {"257 pairs in the query", "GET /planer/?" + fields(257) + " HTTP/1.1\r\nHost: x\r\n\r\n", 413},
        {"body and query together over", post("/planer/?" + fields(200), kForm, fields(57)), 413},
        {"256 parts", post("/planer/", kMultipart, parts(255)), 200},  // and the closing line
        {"257 parts", post("/planer/", kMultipart, parts(257)), 413},
        {"pairs on a route that reads no form", post("/start/", kForm, fields(5000)), 200},
        {"pairs on a path that is not found", post("/nie-ma/", kForm, fields(5000)), 404},
        {"folded header line", "GET /start/ HTTP/1.1\r\nHost: x\r\nX-A: a\r\n b\r\n\r\n", 400},
        {"folded with a tab", "GET /start/ HTTP/1.1\r\nHost: x\r\nX-A: a\r\n\tb\r\n\r\n", 400},
        {"folded first line", "GET /start/ HTTP/1.1\r\n Host: x\r\n\r\n", 400},
        {"blank inside a value", "GET /start/ HTTP/1.1\r\nHost: x\r\nX-A: a b\r\n\r\n", 200},
        {"bare line feeds", "GET /start/ HTTP/1.1\nHost: x\n\n", 400},
        {"bare line feed, then a fold", "GET /start/ HTTP/1.1\r\nHost: x\nX-A: a\n b\r\n\r\n", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Shorter than the head deadline: an answer must not wait for it.
        HttpClient client(port(), milliseconds(1500));
        (void)client.send(c.bytes);
        HttpReply r = client.read();
        ASSERT_EQ(r.kind, Kind::Response);
        EXPECT_EQ(r.status, c.status);
        if (c.status >= 400 && c.status != 404) {
            EXPECT_EQ(r.header("Connection"), "close");
            EXPECT_TRUE(client.waitClosed(milliseconds(3000)));
        }
    }
}

// An upload over the import's limit is refused before its body is read, with
// the import's own page in Polish.
TEST_F(Limits, ImportRefusalIsThePolishPage) {
    HttpClient client(port(), milliseconds(1500));
    (void)client.send("POST /import/ HTTP/1.1\r\nHost: x\r\nContent-Type: " + kMultipart +
                      "\r\nContent-Length: " + std::to_string((10u << 20) + 64 * 1024 + 1) + "\r\n\r\n");
    HttpReply r = client.read();
    ASSERT_EQ(r.kind, Kind::Response);
    EXPECT_EQ(r.status, 413);
    EXPECT_EQ(r.header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(r.body.find("<html lang=\"pl\">"), std::string::npos) << r.body;
    EXPECT_NE(r.body.find("Plik jest większy niż 10 MiB"), std::string::npos);
}

// The defences are the server's: every kind of answer carries them, once;
// only static files may be cached.
TEST_F(Limits, SecurityHeadersOnEveryResponse) {
    const std::string csp =
        "default-src 'self'; script-src 'self'; style-src 'self'; img-src * data:; object-src 'none'; "
        "base-uri 'none'; form-action 'self'; frame-ancestors 'none'";
    struct Case {
        const char* what;
        std::string bytes;
        int status;
        bool cacheable;
        bool head = false;
    };
    const Case cases[] = {
        {"a page", "GET /start/ HTTP/1.1\r\nHost: x\r\n\r\n", 200, false},
        {"the gate", "GET /planer/ HTTP/1.1\r\nHost: x\r\n\r\n", 200, false},
        {"not found", "GET /nie-ma HTTP/1.1\r\nHost: x\r\n\r\n", 404, false},
        {"a redirect", "GET /planer HTTP/1.1\r\nHost: x\r\n\r\n", 301, false},
        {"a static file", "GET /static/sztanga.css HTTP/1.1\r\nHost: x\r\n\r\n", 200, true},
        {"a static file, HEAD", "HEAD /static/favicon.svg HTTP/1.1\r\nHost: x\r\n\r\n", 200, true, true},
        {"a static file not found", "GET /static/nie-ma.css HTTP/1.1\r\nHost: x\r\n\r\n", 404, true},
        {"a malformed request", "GARBAGE\r\n\r\n", 400, false},
        {"a refused body", post("/planer/", kForm, fields(300)), 413, false},
        {"a head too large", "GET /start/ HTTP/1.1\r\nHost: x\r\nX-A: " + std::string(20000, 'a') + "\r\n\r\n", 431,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HttpClient client(port());
        (void)client.send(c.bytes);
        HttpReply r = client.read(c.head);
        ASSERT_EQ(r.kind, Kind::Response);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.count("Content-Security-Policy"), 1u);
        EXPECT_EQ(r.header("Content-Security-Policy"), csp);
        EXPECT_EQ(r.count("X-Frame-Options"), 1u);
        EXPECT_EQ(r.header("X-Frame-Options"), "DENY");
        EXPECT_EQ(r.header("Referrer-Policy"), "same-origin");
        EXPECT_EQ(r.count("X-Content-Type-Options"), 1u);
        EXPECT_EQ(r.header("X-Content-Type-Options"), "nosniff");
        EXPECT_EQ(r.header("Cache-Control") == "no-store", !c.cacheable) << r.header("Cache-Control");
    }
}

// A response over the cap is never sent, whatever its route.
TEST(ResponseLimit, LargerAnswersAreRefused) {
    TempWww www("poza-static");
    auto s = start(www, {{"SZTANGA_HTTP_RESPONSE_LIMIT", "1000"}});
    ASSERT_TRUE(s->listening()) << s->stderrText();
    for (const char* path : {"/start/", "/static/sztanga.css"}) {
        SCOPED_TRACE(path);
        HttpClient c(s->port());
        ASSERT_TRUE(c.sendRequest("GET", path));
        HttpReply r = c.read();
        ASSERT_EQ(r.kind, Kind::Response);
        EXPECT_EQ(r.status, 500);
        EXPECT_EQ(r.body, "500 Internal Server Error");
        EXPECT_TRUE(c.waitClosed(milliseconds(3000)));
    }
    EXPECT_EQ(httpGet(s->port(), "/static/favicon.svg").status, 200);  // small enough
    EXPECT_NE(s->stderrText().find("not sent (GET /start/): over 1000"), std::string::npos) << s->stderrText();
}

// Keep-alive connections from `from`, each with one request answered.
std::vector<std::unique_ptr<HttpClient>> idleFrom(std::uint16_t port, const std::string& from, int n,
                                                  const Env& headers = {}) {
    std::vector<std::unique_ptr<HttpClient>> out;
    for (int i = 0; i < n; ++i) {
        auto c = std::make_unique<HttpClient>(port, milliseconds(3000), from);
        EXPECT_TRUE(c->connected()) << from;
        EXPECT_TRUE(c->sendRequest("GET", "/start/", headers));
        EXPECT_EQ(c->read().status, 200) << from << " #" << i;
        out.push_back(std::move(c));
    }
    return out;
}

int statusFrom(std::uint16_t port, const std::string& from, const Env& headers = {}) {
    HttpClient c(port, milliseconds(3000), from);
    if (!c.sendRequest("GET", "/start/", headers)) return 0;
    return c.read().status;
}

// Keep-alive connections from `from` that sent part of a head: busy reading it.
std::vector<std::unique_ptr<HttpClient>> busyFrom(std::uint16_t port, const std::string& from, int n) {
    std::vector<std::unique_ptr<HttpClient>> out;
    for (int i = 0; i < n; ++i) {
        auto c = std::make_unique<HttpClient>(port, milliseconds(3000), from);
        // Partway through a body: busy (a head partway may be closed for room).
        EXPECT_TRUE(c->send("POST /start/ HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\nabc"));
        out.push_back(std::move(c));
    }
    std::this_thread::sleep_for(milliseconds(100));  // the server has seen the bytes
    return out;
}

// The index of one of `cs` that the server closed within `within`, or
// cs.size() when none was.  Which idle connection goes first is the server's
// view: each connection notes the moment after writing its answer, so on a
// busy machine the order need not be the order of the requests.
std::size_t oneClosed(std::vector<std::unique_ptr<HttpClient>>& cs, milliseconds within) {
    for (auto until = std::chrono::steady_clock::now() + within; std::chrono::steady_clock::now() < until;)
        for (std::size_t i = 0; i < cs.size(); ++i)
            if (cs[i]->waitClosed(milliseconds(20))) return i;
    return cs.size();
}

// One address holds at most its cap: past it, its own connection idle longest
// is closed to make room, or, when all of them are busy, the newcomer is
// refused.  Others are served all the while.
TEST(Connections, CapPerAddress) {
    TempWww www("poza-static");
    auto s = start(www, {{"SZTANGA_HTTP_MAX_PER_ADDRESS", "4"}});
    ASSERT_TRUE(s->listening()) << s->stderrText();
    auto idle = idleFrom(s->port(), "127.0.0.2", 4);
    EXPECT_EQ(statusFrom(s->port(), "127.0.0.2"), 200);
    // One of them is closed.
    const std::size_t closed = oneClosed(idle, milliseconds(3000));
    ASSERT_LT(closed, idle.size());
    auto& open = idle[closed == 0 ? 1 : 0];
    EXPECT_TRUE(open->sendRequest("GET", "/start/"));
    EXPECT_EQ(open->read().status, 200);

    auto busy = busyFrom(s->port(), "127.0.0.4", 4);
    EXPECT_EQ(statusFrom(s->port(), "127.0.0.4"), 503);
    EXPECT_EQ(statusFrom(s->port(), "127.0.0.3"), 200);
    EXPECT_EQ(statusFrom(s->port(), "127.0.0.1"), 200);
    // A connection given back is a slot again.
    busy.pop_back();
    int status = 0;
    for (int i = 0; i < 50 && status != 200; ++i) {
        std::this_thread::sleep_for(milliseconds(20));
        status = statusFrom(s->port(), "127.0.0.4");
    }
    EXPECT_EQ(status, 200);
}

// Uploads past the ordinary body limit take turns: with one turn, a second
// upload waits, then is answered 503, while other requests are served; the
// turn comes back when the first upload ends, however it ends.
TEST(Connections, LargeBodiesTakeTurns) {
    TempWww www("poza-static");
    auto s = start(www, {{"SZTANGA_HTTP_LARGE_BODIES", "1"}, {"SZTANGA_HTTP_LARGE_BODY_WAIT_MS", "300"}});
    ASSERT_TRUE(s->listening()) << s->stderrText();
    const std::string head =
        "POST /import/ HTTP/1.1\r\nHost: x\r\nContent-Type: application/octet-stream\r\n"
        "Content-Length: 2000000\r\n\r\n";
    auto first = std::make_unique<HttpClient>(s->port());
    ASSERT_TRUE(first->send(head + std::string(1000, 'a')));  // the body is never finished
    std::this_thread::sleep_for(milliseconds(200));
    HttpClient second(s->port());
    ASSERT_TRUE(second.send(head));
    EXPECT_EQ(second.read().status, 503);
    EXPECT_EQ(statusFrom(s->port(), "127.0.0.1"), 200);

    first.reset();
    int status = 0;
    for (int i = 0; i < 50 && status != 200; ++i) {
        std::this_thread::sleep_for(milliseconds(20));
        HttpClient third(s->port());
        if (third.sendRequest("POST", "/import/", {{"Content-Type", "application/octet-stream"}}, "x"))
            status = third.read().status;
    }
    EXPECT_EQ(status, 200);
}

// Near the process's cap the longest idle connections are closed so that
// new clients get in at once.
TEST(Connections, IdleClosedFirstNearTheCap) {
    TempWww www("poza-static");
    auto s = start(www, {{"SZTANGA_HTTP_MAX_CONNECTIONS", "16"}, {"SZTANGA_HTTP_MAX_PER_ADDRESS", "8"}});
    ASSERT_TRUE(s->listening()) << s->stderrText();
    auto first = idleFrom(s->port(), "127.0.0.2", 8);
    auto second = idleFrom(s->port(), "127.0.0.3", 8);
    for (int i = 0; i < 4; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(statusFrom(s->port(), "127.0.0.1"), 200);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, milliseconds(1500));
    }
    // Idle ones made room (which of them, and how many while the second
    // group itself came in near the cap, is the server's view), and those
    // still open are served.
    std::vector<std::unique_ptr<HttpClient>> idle;
    for (auto* group : {&first, &second})
        for (auto& c : *group) idle.push_back(std::move(c));
    const std::size_t closed = oneClosed(idle, milliseconds(2000));
    ASSERT_LT(closed, idle.size());
    std::size_t served = 0;
    for (auto& c : idle)
        if (!c->waitClosed(milliseconds(0)) && c->sendRequest("GET", "/start/") && c->read().status == 200) ++served;
    EXPECT_GE(served, 1u);
}

// Behind the trusted proxy, the forwarded address is the client's: it gets the
// cap, and the proxy itself none.  From anyone else the header means nothing.
TEST(Connections, TrustedProxy) {
    TempWww www("poza-static");
    auto s = start(www, {{"SZTANGA_HTTP_MAX_PER_ADDRESS", "2"}, {"SZTANGA_TRUSTED_PROXY", "127.0.0.1"}});
    ASSERT_TRUE(s->listening()) << s->stderrText();
    // Two connections of one forwarded client, one of another: a third of
    // the first closes that client's own longest idle, nobody else's.
    const Env client5{{"X-Forwarded-For", "203.0.113.5"}};
    auto proxied = idleFrom(s->port(), "127.0.0.1", 2, client5);
    auto other = idleFrom(s->port(), "127.0.0.1", 1, {{"X-Forwarded-For", "10.0.0.1, 203.0.113.6"}});
    auto direct = idleFrom(s->port(), "127.0.0.1", 4);  // the proxy's own: no cap
    EXPECT_EQ(statusFrom(s->port(), "127.0.0.1", client5), 200);
    const std::size_t closed = oneClosed(proxied, milliseconds(2000));
    ASSERT_LT(closed, proxied.size());
    for (auto* c : {proxied[1 - closed].get(), other.front().get(), direct.front().get()}) {
        EXPECT_TRUE(c->sendRequest("GET", "/start/"));
        EXPECT_EQ(c->read().status, 200);
    }

    // From anyone else the header is not believed: counted under its peer.
    auto forged = busyFrom(s->port(), "127.0.0.2", 2);
    EXPECT_EQ(statusFrom(s->port(), "127.0.0.2", {{"X-Forwarded-For", "203.0.113.8"}}), 503);

    // Cookies carry Secure (the login page sets the empty one).
    HttpReply login = httpGet(s->port(), "/logowanie");
    EXPECT_TRUE(std::regex_match(login.header("Set-Cookie"),
                                 std::regex("logowanie=; Expires=[^;]+; HttpOnly; Secure; SameSite=Lax")))
        << login.header("Set-Cookie");
}

TEST(Connections, NoSecureWithoutAProxy) {
    TempWww www("poza-static");
    auto s = start(www, {});
    ASSERT_TRUE(s->listening()) << s->stderrText();
    EXPECT_EQ(httpGet(s->port(), "/logowanie").header("Set-Cookie").find("Secure"), std::string::npos);
}

// A form that another site's page posts changes nothing: a login from there
// opens no session, a registration stores no account.
TEST(CrossSite, PostsFromAnotherSiteChangeNothing) {
    if (!haveDatabase()) GTEST_SKIP() << "no test database (SZTANGA_DB_* not set)";
    resetDatabase();
    TempWww www("poza-static");
    // Every case registers from the one address: no limit on registrations.
    auto s = start(www, {{"SZTANGA_REGISTRATIONS_PER_ADDRESS", "0"}});
    ASSERT_TRUE(s->listening()) << s->stderrText();
    const std::string host = "127.0.0.1";  // the Host the client sends
    struct Case {
        const char* what;
        Env headers;
        bool foreign;
    };
    const Case cases[] = {
        {"no browser headers", {}, false},
        {"same origin", {{"Origin", "http://" + host}}, false},
        {"same origin, upper case", {{"Origin", "HTTP://" + host}}, false},
        {"fetch metadata, same origin", {{"Sec-Fetch-Site", "same-origin"}}, false},
        {"typed by the user", {{"Sec-Fetch-Site", "none"}}, false},
        {"another origin", {{"Origin", "http://zly.example"}}, true},
        {"another port", {{"Origin", "http://127.0.0.1:1"}}, true},
        {"an opaque origin", {{"Origin", "null"}}, true},
        {"fetch metadata, cross-site", {{"Sec-Fetch-Site", "cross-site"}}, true},
        {"fetch metadata, same-site", {{"Sec-Fetch-Site", "same-site"}}, true},
        {"same origin but cross-site", {{"Origin", "http://" + host}, {"Sec-Fetch-Site", "cross-site"}}, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string login = "gosc" + std::to_string(n++);
        const std::string form = "Login=" + login + "&Haslo=haslo-do-testu";
        Env headers = c.headers;
        headers.emplace_back("Content-Type", kForm);
        HttpReply reg = httpRequest(s->port(), "POST", "/rejestracja/", headers, form);
        EXPECT_EQ(reg.status, 200);
        EXPECT_EQ(sqlValue("SELECT COUNT(*) FROM baza.uzytkownicy WHERE login=?", {login}), c.foreign ? "0" : "1");
        // A login posted from there is answered as the login page's GET.
        if (!c.foreign) {
            HttpReply in = httpRequest(s->port(), "POST", "/logowanie", headers, form);
            EXPECT_TRUE(std::regex_search(in.header("Set-Cookie"), std::regex("^logowanie=[0-9a-f]{64};")));
        }
    }
    // The real account, logged in from another site: no new session, and the
    // browser's own session is not ended either.
    httpRequest(s->port(), "POST", "/rejestracja/", {{"Content-Type", kForm}}, "Login=ofiara&Haslo=haslo-ofiary");
    const std::string own = httpRequest(s->port(), "POST", "/logowanie", {{"Content-Type", kForm}},
                                        "Login=ofiara&Haslo=haslo-ofiary")
                                .header("Set-Cookie");
    const std::string cookie = own.substr(0, own.find(';'));
    ASSERT_TRUE(std::regex_match(cookie, std::regex("logowanie=[0-9a-f]{64}"))) << own;
    HttpReply in = httpRequest(s->port(), "POST", "/logowanie",
                               {{"Content-Type", kForm}, {"Origin", "http://zly.example"}, {"Cookie", cookie}},
                               "Login=ofiara&Haslo=haslo-ofiary");
    EXPECT_EQ(in.status, 200);
    EXPECT_EQ(in.header("Set-Cookie"), "");
    EXPECT_NE(in.body.find("Haslo"), std::string::npos);  // the login form again
    HttpReply konto = httpRequest(s->port(), "GET", "/konto/", {{"Cookie", cookie}});
    EXPECT_NE(konto.body.find("ofiara"), std::string::npos) << "the session ended";
}

}  // namespace
}  // namespace sztanga::test
