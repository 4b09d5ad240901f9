// End to end against build/sztanga: start-up failures, routing, static files,
// an abandoned request, and the limits and deadlines of the HTTP layer.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "tests/support/gunzip.h"
#include "tests/support/http_client.h"
#include "tests/support/server_process.h"
#include "tests/support/www.h"

namespace sztanga::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using Kind = HttpReply::Kind;

// Starts the server binary as a child process over a temporary working directory and judges it by
// what can be seen from outside: replies, closed connections, exit status and console output. The
// start-up tests launch a process for each case and wait for it to exit. The Serving tests share
// one process and one directory, so a test that moves or adds files there has to undo it. The last
// two tests start servers with settings of their own. The string here marks the file outside
// static/, so finding it in a reply means that a request got out of the directory.
constexpr const char* kSecret = "SEKRET-poza-katalogiem-static";

// The working directory with a symlink in static/ leading to the secret,
// and a directory.
struct Www : TempWww {
    Www() : TempWww(kSecret) {
        // A relative link target is resolved from the directory that holds the link, so from
        // static/ this leads to sekret.txt one level up. The .css ending makes the link look like
        // an ordinary static file.
        fs::create_symlink("../sekret.txt", dir / "static" / "wyjscie.css");
        fs::create_directories(dir / "static" / "katalog");
    }
};

ServerProcess::Options optionsIn(const Www& www) {
    ServerProcess::Options o;
    o.binary = SZTANGA_BINARY;
    o.workDir = www.dir.string();
    return o;
}

// Lines of the text, without empty ones.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // A last line without a newline still counts, so the start-up tests can take the size of the
    // result as the number of messages: "a\n\nb" gives two.
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) out.push_back(l);
    return out;
}

// ---------------------------------------------------------------- start-up

struct MissingCase {
    std::vector<std::string> remove;
    // The one template of those removed that the message must name; it need not be the first in
    // the list, as the second and third cases show.
    std::string named;
};

TEST(Startup, MissingGlobalTemplateStopsBeforeListening) {
    const MissingCase cases[] = {
        {{"koszyk.html"}, "koszyk.html"},
        {{"koszyk.html", "wyniki.html"}, "wyniki.html"},
        {{"dodajcwiczenie.html", "cwiczenie.html", "wymiary.html"}, "cwiczenie.html"},
        {{"planowanieTreningu.html", "koszyk.html"}, "planowanieTreningu.html"},
    };
    for (const auto& c : cases) {
        Www www;
        for (const auto& f : c.remove) fs::remove(www.dir / f);
        ServerProcess::Options o = optionsIn(www);
        // The process is expected to exit without ever listening, so waiting for its port would be
        // pointless.
        o.waitForPort = false;
        ServerProcess s(o);
        auto status = s.waitExit(milliseconds(10000));
        // Fatal, because an empty status must not be dereferenced on the next line.
        ASSERT_TRUE(status.has_value()) << c.named;
        EXPECT_NE(*status, 0) << c.named;
        EXPECT_FALSE(portAnswers(s.port()));
        auto err = lines(s.stderrText());
        ASSERT_EQ(err.size(), 1u) << s.stderrText();
        EXPECT_NE(err[0].find(c.named), std::string::npos) << err[0];
        // The search above also finds "cwiczenie.html" inside "dodajcwiczenie.html", so in the
        // third case it would accept a message about the wrong file. Here the other removed names
        // must be absent, which rules that out.
        for (const auto& f : c.remove) {
            if (f != c.named) {
                EXPECT_EQ(err[0].find(f), std::string::npos) << err[0];
            }
        }
    }
}

TEST(Startup, GlobalTemplateThatDoesNotParse) {
    Www www;
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the server starts. Both the define and the if lack their end, and since the file does exist,
    // only parsing it can fail.
    std::ofstream(www.dir / "wymiary.html") << "{{define \"Index\"}}{{if .X}}no end";
    ServerProcess::Options o = optionsIn(www);
    o.waitForPort = false;
    ServerProcess s(o);
    auto status = s.waitExit(milliseconds(10000));
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(*status, 0);
    EXPECT_NE(s.stderrText().find("wymiary.html"), std::string::npos) << s.stderrText();
    EXPECT_FALSE(portAnswers(s.port()));
}

TEST(Startup, MissingDatabaseSettingRefusesToStart) {
    const std::pair<std::string, bool> cases[] = {
        {"SZTANGA_DB_USER", true},      // unset
        {"SZTANGA_DB_PASSWORD", true},  // unset
        {"SZTANGA_DB_USER", false},     // empty
        {"SZTANGA_DB_PASSWORD", false},
    };
    Www www;
    for (const auto& [var, unset] : cases) {
        ServerProcess::Options o = optionsIn(www);
        o.waitForPort = false;
        o.placeholderDatabase = false;
        // The other setting is present, so that only this one is missing.
        o.env = {{"SZTANGA_DB_USER", "u"}, {"SZTANGA_DB_PASSWORD", "p"}};
        // The empty value goes in after the "u" or "p" already listed for the same name, so this
        // case needs the later entry to win. In the same way the unset case needs o.unset to
        // prevail over o.env.
        if (unset)
            o.unset.push_back(var);
        else
            o.env.emplace_back(var, "");
        ServerProcess s(o);
        auto status = s.waitExit(milliseconds(10000));
        ASSERT_TRUE(status.has_value()) << var;
        EXPECT_NE(*status, 0) << var;
        EXPECT_FALSE(portAnswers(s.port())) << var;
        auto err = lines(s.stderrText());
        // Exactly one line, so that the operator sees the cause and nothing else.
        ASSERT_EQ(err.size(), 1u) << s.stderrText();
        EXPECT_NE(err[0].find(var), std::string::npos) << err[0];
    }
}

TEST(Startup, PortInUseFails) {
    // Close-on-exec keeps the server process from inheriting this socket.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    // The port stays zero, so the kernel picks a free one at bind, and getsockname below reads
    // back which. Taking all local addresses makes the port busy whichever address the server
    // binds.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);

    Www www;
    ServerProcess::Options o = optionsIn(www);
    o.waitForPort = false;
    o.port = ntohs(a.sin_port);
    ServerProcess s(o);
    // The socket stays open until the server has exited; closed earlier, it could free the port in
    // time for the server to start normally.
    auto status = s.waitExit(milliseconds(10000));
    ::close(fd);
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(*status, 0);
    auto err = lines(s.stderrText());
    ASSERT_EQ(err.size(), 1u) << s.stderrText();
    EXPECT_NE(err[0].find(std::to_string(*o.port)), std::string::npos) << err[0];
}

// ---------------------------------------------------------------- serving

// One server for the suite, with short deadlines so that tests need not wait.
class Serving : public ::testing::Test {
protected:
    static constexpr int kDeadlineMs = 500;

    static void SetUpTestSuite() {
        // The directory has to exist first, because the server is given its path as working
        // directory.
        www = new Www;
        ServerProcess::Options o = optionsIn(*www);
        const std::string d = std::to_string(kDeadlineMs);
        o.env = {{"SZTANGA_HEAD_TIMEOUT_MS", d}, {"SZTANGA_BODY_TIMEOUT_MS", d}, {"SZTANGA_IDLE_TIMEOUT_MS", d}};
        server = new ServerProcess(o);
    }
    static void TearDownTestSuite() {
        // The reverse of the set-up: the server goes before the directory it works in.
        delete server;
        delete www;
        server = nullptr;
        www = nullptr;
    }

    // A fatal failure here skips the test body, so a server that never came up gives its stderr
    // rather than a row of connection errors.
    void SetUp() override { ASSERT_TRUE(server->listening()) << server->stderrText(); }
    // No input may end the process.
    void TearDown() override { EXPECT_TRUE(server->running()) << server->stderrText(); }

    // Static, so that the thread lambdas can call it without capturing the fixture.
    static std::uint16_t port() { return server->port(); }

    // Sends raw bytes on a fresh connection and reads one response.
    static HttpReply raw(const std::string& bytes, HttpClient* keep = nullptr) {
        HttpClient c(port());
        HttpClient& use = keep ? *keep : c;
        EXPECT_TRUE(use.send(bytes));
        return use.read();
    }

    static inline Www* www = nullptr;
    static inline ServerProcess* server = nullptr;
};

struct RouteCase {
    std::string target;
    int status;
    // Empty where no redirect is expected; the check then demands that a 404 carries no Location.
    std::string location;
};

TEST_F(Serving, RedirectsAndNotFound) {
    // The path is cleaned and given its final slash in a single redirect: "/x/../start" becomes
    // "/start" and goes straight to "/start/". The query is carried over byte for byte, with
    // %C5%82 still encoded. The login is an exact path, so its form with a slash is not found, and
    // "/Start/" shows that case matters.
    const RouteCase cases[] = {
        {"/start", 301, "/start/"},
        {"/start?a=1&b=%C5%82", 301, "/start/?a=1&b=%C5%82"},
        {"/planer", 301, "/planer/"},
        {"/static", 301, "/static/"},
        {"//start/", 301, "/start/"},
        {"/wyniki/../start/", 301, "/start/"},
        {"/x/../start", 301, "/start/"},
        {"/logowanie/", 404, ""},
        {"/logowanie/x", 404, ""},
        {"/", 404, ""},
        {"/nieznana", 404, ""},
        {"/Start/", 404, ""},
    };
    for (const auto& c : cases) {
        HttpReply r = httpGet(port(), c.target);
        ASSERT_TRUE(r.ok()) << c.target;
        EXPECT_EQ(r.status, c.status) << c.target;
        EXPECT_EQ(r.header("Location"), c.location) << c.target;
        EXPECT_FALSE(r.header("Date").empty()) << c.target;
    }
}

// Whatever is not there, a page or a file, gets the Polish page in the shared
// layout, status 404 kept.
TEST_F(Serving, NotFoundIsOnePolishPage) {
    // An unknown route, a missing file and a path ending in a slash under static/ take different
    // ways through the server but must end in the same page.
    for (const char* t : {"/nieznana", "/static/nie-ma-takiego.css", "/static/obrazki/"}) {
        HttpReply r = httpGet(port(), t);
        ASSERT_TRUE(r.ok()) << t;
        EXPECT_EQ(r.status, 404) << t;
        EXPECT_EQ(r.header("Content-Type"), "text/html; charset=utf-8") << t;
        EXPECT_NE(r.body.find("id=\"nieznaleziono-tytul\""), std::string::npos) << t;
    }
}

TEST_F(Serving, PathsBelowASubtreeReachItsHandler) {
    // A visitor without a session gets the access-denied page.
    HttpReply base = httpGet(port(), "/wyniki/");
    ASSERT_TRUE(base.ok());
    EXPECT_EQ(base.status, 200);
    EXPECT_EQ(base.header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(base.header("Content-Length"), std::to_string(base.body.size()));
    // Lines holding template actions change when the page is rendered, so only the plain ones are
    // looked for, each as it stands in the file.
    for (const auto& l : lines(readFile(www->dir / "brakdostepu.html"))) {
        if (l.find("{{") == std::string::npos) {
            EXPECT_NE(base.body.find(l), std::string::npos) << l;
        }
    }

    // "%zz" is not a valid escape, yet in the query it must not turn the request into an error.
    // The path below the subtree and the query leave the page unchanged to the byte.
    for (const char* t : {"/wyniki/?x=1", "/wyniki/a/b/c", "/wyniki/a?Nazwa=Przysiad&x=%zz", "/wyniki/%C5%82?q"}) {
        HttpReply r = httpGet(port(), t);
        ASSERT_TRUE(r.ok()) << t;
        EXPECT_EQ(r.status, 200) << t;
        EXPECT_EQ(r.body, base.body) << t;
    }
}

// Pages go out gzipped to a client that takes it and as they are to one
// that does not: the same bytes after decompression, the same status, and
// the console the same whichever way a page went.
TEST_F(Serving, PagesCompressedForClientsThatTakeGzip) {
    for (const char* t : {"/nieznana", "/wyniki/", "/logowanie"}) {
        // The server's output is shared by the whole suite, so each request's part is cut out by
        // offset: the plain one starts at before, the gzip one where the plain one ends. This
        // relies on the lines being written by the time the reply has been read.
        const std::size_t before = server->stdoutText().size();
        HttpReply plain = httpGet(port(), t);
        const std::string plainLines = server->stdoutText().substr(before);
        HttpReply gz = httpGet(port(), t, {{"Accept-Encoding", "gzip, deflate, br"}});
        const std::string gzLines = server->stdoutText().substr(before + plainLines.size());
        ASSERT_TRUE(plain.ok() && gz.ok()) << t;
        ASSERT_GT(plain.body.size(), 1024u) << t;
        EXPECT_EQ(gz.status, plain.status) << t;
        EXPECT_EQ(plain.header("Content-Encoding"), "") << t;
        // Needed on the uncompressed reply too: without it a shared cache could hand the stored
        // plain copy, or later the gzip one, to a client of the other kind.
        EXPECT_EQ(plain.header("Vary"), "Accept-Encoding") << t;
        EXPECT_EQ(gz.header("Content-Encoding"), "gzip") << t;
        EXPECT_EQ(gz.header("Vary"), "Accept-Encoding") << t;
        // The length counts the compressed bytes actually sent, not those of the page.
        EXPECT_EQ(gz.header("Content-Length"), std::to_string(gz.body.size())) << t;
        EXPECT_EQ(gunzip(gz.body), plain.body) << t;
        EXPECT_LT(gz.body.size(), plain.body.size()) << t;
        // The login prints the moment its cookie would expire: digits aside.
        auto noDigits = [](std::string l) { return std::erase_if(l, [](char c) { return c >= '0' && c <= '9'; }), l; };
        // With digits removed, "12:05" and "12:06" both become ":", so a changed time does not
        // matter while any change in the wording does.
        EXPECT_EQ(noDigits(gzLines), noDigits(plainLines)) << t;
    }
}

// The service worker comes from the root, so that it may control every
// page, and is checked for a new version on every visit; the manifest has
// its own type.
TEST_F(Serving, TheServiceWorkerAndTheManifest) {
    HttpReply sw = httpGet(port(), "/pracownik.js");
    ASSERT_TRUE(sw.ok());
    EXPECT_EQ(sw.status, 200);
    EXPECT_EQ(sw.header("Content-Type"), "text/javascript; charset=utf-8");
    EXPECT_EQ(sw.header("Cache-Control"), "no-cache");
    EXPECT_EQ(sw.body, readFile(www->dir / "static" / "pracownik.js"));
    HttpReply m = httpGet(port(), "/static/sztanga.webmanifest");
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(m.header("Content-Type"), "application/manifest+json");
    EXPECT_NE(m.body.find("\"start_url\": \"/start/\""), std::string::npos) << m.body;
    // The route is exact, unlike the page subtrees, so nothing below it answers.
    EXPECT_EQ(httpGet(port(), "/pracownik.js/x").status, 404);
}

TEST_F(Serving, StaticFiles) {
    HttpReply css = httpGet(port(), "/static/sztanga.css");
    ASSERT_TRUE(css.ok());
    EXPECT_EQ(css.status, 200);
    EXPECT_EQ(css.header("Content-Type"), "text/css; charset=utf-8");
    EXPECT_EQ(css.body, readFile(www->dir / "static" / "sztanga.css"));
    const std::string modified = css.header("Last-Modified");
    ASSERT_FALSE(modified.empty());

    // The server's own date is sent back unchanged, so the file counts as not modified and only a
    // head returns. The 1970 date below is older than the file and must bring the whole of it.
    HttpReply again = httpGet(port(), "/static/sztanga.css", {{"If-Modified-Since", modified}});
    EXPECT_EQ(again.status, 304);
    EXPECT_TRUE(again.body.empty());
    EXPECT_EQ(httpGet(port(), "/static/sztanga.css", {{"If-Modified-Since", "Thu, 01 Jan 1970 00:00:00 GMT"}}).status,
              200);

    // A directory is neither listed nor redirected, with or without its slash; only "/static"
    // itself redirects.
    for (const char* t : {"/static/", "/static/katalog", "/static/katalog/", "/static/brak.css"})
        EXPECT_EQ(httpGet(port(), t).status, 404) << t;
}

// Large files leave from the file itself: whole, on a connection that goes
// on serving, as HEAD (length only) and as the gzip copy; a file edited
// between two requests goes out as it is now.
TEST_F(Serving, LargeStaticFilesGoOutWhole) {
    const fs::path big = www->dir / "static" / "duzy.js";
    std::string content;
    // Every line differs, for instance "var x2 = 14;", so a block sent twice, skipped or out of
    // order shows up in the comparison. The loop stops at the first line that reaches 300 KiB.
    for (int i = 0; content.size() < 300 * 1024; ++i) content += "var x" + std::to_string(i) + " = " + std::to_string(i * 7) + ";\n";
    // Deliberately not real gzip data: getting these bytes back proves that the .gz file beside
    // the original was sent, and not a copy compressed on the fly.
    const std::string gz(40 * 1024, 'z');
    { std::ofstream(big, std::ios::binary) << content; }
    { std::ofstream(big.string() + ".gz", std::ios::binary) << gz; }
    // The cases run in this order on one connection. The GET after the HEAD and the one after the
    // gzip copy would read leftover bytes as their own reply if the server had sent too much.
    struct Case {
        const char* method;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body, encoding;
    } cases[] = {
        {"GET", {}, content, ""},
        {"GET", {}, content, ""},
        {"HEAD", {}, "", ""},
        {"GET", {{"Accept-Encoding", "gzip"}}, gz, "gzip"},
        {"GET", {}, content, ""},
    };
    HttpClient c(port());
    for (const auto& k : cases) {
        ASSERT_TRUE(c.sendRequest(k.method, "/static/duzy.js", k.headers));
        HttpReply r = c.read(std::string_view(k.method) == "HEAD");
        ASSERT_TRUE(r.ok()) << k.method;
        EXPECT_EQ(r.status, 200);
        // Chosen by encoding and not by k.body, which is empty for HEAD although its length is
        // still that of the full file.
        EXPECT_EQ(r.header("Content-Length"), std::to_string(k.encoding.empty() ? content.size() : gz.size()));
        EXPECT_EQ(r.header("Content-Encoding"), k.encoding);
        // A plain boolean, so that a failure prints the two facts that help and not 300 KiB of
        // text.
        EXPECT_TRUE(r.body == k.body) << k.method << " " << r.body.size() << " bytes";
    }
    // The new content is 20014 bytes, much shorter than before, so a remembered length or an old
    // copy would be noticed at once.
    const std::string edited = content.substr(0, 20000) + "// poprawiony\n";
    { std::ofstream(big, std::ios::binary) << edited; }
    ASSERT_TRUE(c.sendRequest("GET", "/static/duzy.js"));
    HttpReply r = c.read();
    EXPECT_TRUE(r.body == edited) << r.body.size() << " bytes";
    fs::remove(big);
    fs::remove(big.string() + ".gz");
    // Once removed, the file is gone for clients too; nothing kept from the earlier requests may
    // answer.
    EXPECT_EQ(httpGet(port(), "/static/duzy.js").status, 404);
}

TEST_F(Serving, StaticTraversalNeverLeavesTheDirectory) {
    // The attempts vary the spelling of "..": plain, encoded in either case, half encoded, with
    // encoded slashes or backslashes. "%252e" becomes "%2e" after one decoding and would turn into
    // a dot only after a second. The %00 would cut the name short wherever it is used as a C
    // string, and wyjscie.css is the symlink that leads outside.
    const char* attempts[] = {
        "/static/../sekret.txt",
        "/static/../../../../etc/passwd",
        "/static/%2e%2e/sekret.txt",
        "/static/%2E%2E/%2E%2E/%2E%2E/etc/passwd",
        "/static/..%2fsekret.txt",
        "/static/..%2f..%2f..%2f..%2fetc%2fpasswd",
        "/static/..\\sekret.txt",
        "/static/..%5csekret.txt",
        "/static/wyjscie.css",
        "/static/katalog/../../sekret.txt",
        "/static/sekret.txt%00.css",
        "/static/.%2e/sekret.txt",
        "/static//..//sekret.txt",
        "/static/%252e%252e/sekret.txt",
    };
    for (const char* t : attempts) {
        std::string target = t;
        // Follow redirects a few times, as a browser would.
        for (int hop = 0; hop < 4; ++hop) {
            HttpReply r = httpGet(port(), target);
            ASSERT_TRUE(r.ok()) << t;
            EXPECT_NE(r.status, 200) << t << " -> " << target;
            // The body is searched whatever the status, so a leak under an error code counts too.
            // "root:" stands for the first line of /etc/passwd.
            EXPECT_EQ(r.body.find(kSecret), std::string::npos) << t;
            EXPECT_EQ(r.body.find("root:"), std::string::npos) << t;
            // Only a redirect leads on; with any other status the attempt is over.
            if (r.status != 301) break;
            target = r.header("Location");
        }
    }
}

TEST_F(Serving, DeletedPageTemplateAbandonsOnlyItsRequests) {
    const fs::path page = www->dir / "start.html";
    const fs::path aside = www->dir / "start.html.odlozony";
    // Proves that the page works beforehand, so the empty replies below can come only from the
    // missing template.
    ASSERT_EQ(httpGet(port(), "/start/").status, 200);
    // Other tests of the suite may have written to the same stderr, so new lines are counted from
    // here.
    const std::size_t errBefore = lines(server->stderrText()).size();

    fs::rename(page, aside);
    for (int i = 0; i < 2; ++i) {
        HttpReply r = httpGet(port(), "/start/");
        // Empty means that the connection closed without a single byte of reply, not even an error
        // status.
        EXPECT_EQ(r.kind, Kind::Empty) << r.status;
    }
    // A keep-alive connection is closed after the abandoned request.
    {
        HttpClient c(port());
        ASSERT_TRUE(c.sendRequest("GET", "/static/sztanga.css"));
        EXPECT_EQ(c.read().status, 200);
        ASSERT_TRUE(c.sendRequest("GET", "/start/?x=1"));
        EXPECT_EQ(c.read().kind, Kind::Empty);
    }
    for (const char* t : {"/static/sztanga.css", "/wyniki/", "/logowanie"})
        EXPECT_EQ(httpGet(port(), t).status, 200) << t;

    auto err = lines(server->stderrText());
    // Two requests from the loop and one on the keep-alive connection, with one line for each.
    ASSERT_EQ(err.size(), errBefore + 3) << server->stderrText();
    for (std::size_t i = errBefore; i < err.size(); ++i) EXPECT_NE(err[i].find("start.html"), std::string::npos) << err[i];

    fs::rename(aside, page);
    // The restored template works again without a restart.
    HttpReply back = httpGet(port(), "/start/");
    EXPECT_EQ(back.status, 200);
    EXPECT_FALSE(back.body.empty());
}

TEST_F(Serving, KeepAlivePipeliningAndHead) {
    HttpClient c(port());
    ASSERT_TRUE(c.sendRequest("HEAD", "/start/"));
    // The argument tells the client that no body follows; otherwise it would wait for the
    // announced length.
    HttpReply head = c.read(true);
    ASSERT_TRUE(head.ok());
    EXPECT_EQ(head.status, 200);
    HttpReply get = [&] {
        EXPECT_TRUE(c.sendRequest("GET", "/start/"));
        return c.read();
    }();
    ASSERT_TRUE(get.ok());
    // HEAD sends the same length and not one byte of the body.
    EXPECT_EQ(head.header("Content-Length"), std::to_string(get.body.size()));

    // Both requests arrive in one send, so the second is already in the server's buffer while the
    // first is answered. The replies must come in the same order, and the redirect must not close
    // the connection.
    ASSERT_TRUE(c.send("GET /start HTTP/1.1\r\nHost: x\r\n\r\nGET /static/favicon.svg HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_EQ(c.read().status, 301);
    HttpReply svg = c.read();
    EXPECT_EQ(svg.status, 200);
    EXPECT_EQ(svg.header("Content-Type"), "image/svg+xml");

    // HTTP/1.0 without keep-alive: one answer, then the server closes.
    HttpClient old(port());
    ASSERT_TRUE(old.send("GET /static/favicon.svg HTTP/1.0\r\n\r\n"));
    EXPECT_EQ(old.read().status, 200);
    EXPECT_TRUE(old.waitClosed(milliseconds(2000)));
}

TEST_F(Serving, ExpectContinue) {
    HttpClient c(port());
    ASSERT_TRUE(c.send("POST /start/ HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                       "Content-Length: 7\r\nExpect: 100-continue\r\n\r\n"));
    // The seven body bytes are held back until the interim reply is in, as a client using Expect
    // would do.
    HttpReply interim = c.read();
    ASSERT_TRUE(interim.ok());
    EXPECT_EQ(interim.status, 100);
    ASSERT_TRUE(c.send("Nazwa=x"));
    EXPECT_EQ(c.read().status, 200);

    // Too large a body is refused before the client sends it.
    HttpClient big(port());
    // Two mebibytes, twice what is accepted. The refusal must take the place of the 100, since a
    // 100 would invite the client to send it all.
    ASSERT_TRUE(big.send("POST /start/ HTTP/1.1\r\nHost: x\r\nContent-Length: 2097152\r\nExpect: 100-continue\r\n\r\n"));
    EXPECT_EQ(big.read().status, 413);
}

TEST_F(Serving, HeadLimit) {
    const std::string head = "GET /start/ HTTP/1.1\r\nHost: x\r\nX-Pad: ";
    HttpClient over(port());
    // Paddings of 17 and 15 KiB lie on either side of the limit, so the pair shows both that it
    // holds and that it is not much too strict.
    ASSERT_TRUE(over.send(head + std::string(17 * 1024, 'a') + "\r\n\r\n"));
    EXPECT_EQ(over.read().status, 431);
    EXPECT_TRUE(over.waitClosed(milliseconds(3000)));

    EXPECT_EQ(raw(head + std::string(15 * 1024, 'a') + "\r\n\r\n").status, 200);
    // Many small headers count as much as one large one.
    std::string many = "GET /start/ HTTP/1.1\r\nHost: x\r\n";
    // Each header takes 18 to 20 bytes, about 19.9 KB together, so the total is over the limit
    // although no single line is near it.
    for (int i = 0; i < 1000; ++i) many += "X-H" + std::to_string(i) + ": 0123456789\r\n";
    EXPECT_EQ(raw(many + "\r\n").status, 431);
}

TEST_F(Serving, BodyLimit) {
    // Refused on its announced length: the body is never sent.
    HttpClient c(port());
    // 1048577 is 1024 * 1024 + 1, one byte too many; the last request of this test sends exactly
    // 1048576 and passes.
    ASSERT_TRUE(c.send("POST /start/ HTTP/1.1\r\nHost: x\r\nContent-Length: 1048577\r\n\r\nabc"));
    EXPECT_EQ(c.read(false, milliseconds(3000)).status, 413);
    EXPECT_TRUE(c.waitClosed(milliseconds(3000)));

    // A client that sends the whole body before it reads still gets the answer:
    // the server must not reset the connection under it.
    {
        HttpClient eager(port());
        // The result of the send is ignored, because the server may stop reading partway; what
        // counts is that the 413 can still be read.
        const std::string body(3 * 1024 * 1024, 'x');
        (void)eager.send("POST /start/ HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) +
                         "\r\n\r\n" + body);
        EXPECT_EQ(eager.read(false, milliseconds(3000)).status, 413);
    }

    // A chunked body is stopped once it passes the limit.
    HttpClient chunked(port());
    ASSERT_TRUE(chunked.send("POST /start/ HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"));
    // Chunk sizes are hexadecimal: 10000 is 65536 bytes. Sixteen chunks make exactly 1 MiB and the
    // seventeenth passes it, so twenty are enough. No closing chunk is sent, so the refusal cannot
    // be waiting for the end of the body.
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
    for (int i = 0; i < 20; ++i)
        if (!chunked.send(chunk)) break;
    EXPECT_EQ(chunked.read(false, milliseconds(3000)).status, 413);

    // Exactly the limit is fine.
    HttpReply at = httpRequest(port(), "POST", "/start/", {}, std::string(1024 * 1024, 'x'));
    EXPECT_EQ(at.status, 200);
}

TEST_F(Serving, MalformedRequestsGet400AndClose) {
    const char* requests[] = {
        "GARBAGE\r\n\r\n",
        "GET /start/ HTTP/1.1\r\nNo colon here\r\n\r\n",
        "GET /start/ HTTP/9.1\r\n\r\n",
        "GET /start/ HTTP/1.1\r\nContent-Length: abc\r\n\r\n",
        "GET /start/ HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab",
        "GET\x01 /start/ HTTP/1.1\r\n\r\n",
        "GET /st art/ HTTP/1.1\r\n\r\n",
        "POST /start/ HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
        "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n",  // TLS on the plain port
    };
    for (const char* req : requests) {
        HttpClient c(port());
        ASSERT_TRUE(c.send(req));
        HttpReply r = c.read();
        EXPECT_EQ(r.status, 400) << req;
        // After a broken head, two conflicting lengths or a bad chunk size there is no telling
        // where the next request would begin, so the connection cannot be used again.
        EXPECT_EQ(r.header("Connection"), "close") << req;
        EXPECT_TRUE(c.waitClosed(milliseconds(3000))) << req;
    }
}

TEST_F(Serving, DeadlinesCloseSlowAndIdleClients) {
    using Clock = std::chrono::steady_clock;
    // Three seconds, six times the deadline, which leaves room for a slow machine.
    const auto limit = milliseconds(kDeadlineMs * 6);

    // A head that never ends, a client that never speaks, and a body that stalls.
    const char* stalled[] = {"GET /start/ HTTP/1.1\r\nHost: x\r\n", "",
                             "POST /start/ HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\nabc"};
    for (const char* bytes : stalled) {
        HttpClient c(port());
        // The empty string stands for the client that never speaks: it connects and sends nothing.
        if (*bytes) {
            ASSERT_TRUE(c.send(bytes));
        }
        const auto t0 = Clock::now();
        EXPECT_TRUE(c.waitClosed(limit)) << bytes;
        // Guards against a connection closed at once for some other reason. Half the deadline is
        // enough, because the server's clock may have started before t0.
        EXPECT_GE(Clock::now() - t0, milliseconds(kDeadlineMs / 2)) << bytes;
    }

    // A slow but steady head still runs into its deadline.
    {
        HttpClient c(port());
        ASSERT_TRUE(c.send("GET /start/ HTTP/1.1\r\n"));
        bool closed = false;
        const auto t0 = Clock::now();
        while (Clock::now() - t0 < limit && !closed) {
            // A line every 100 ms comes well within the 500 ms deadline, so a deadline that
            // started again with each line would never run out.
            std::this_thread::sleep_for(milliseconds(kDeadlineMs / 5));
            closed = !c.send("X: y\r\n");
            // The first send after the other side has closed often still succeeds, so the close is
            // also looked for directly, for one millisecond.
            if (!closed) closed = c.waitClosed(milliseconds(1));
        }
        EXPECT_TRUE(closed || c.waitClosed(limit));
    }

    // Idle keep-alive: served, then closed when nothing more comes.
    HttpClient idle(port());
    ASSERT_TRUE(idle.sendRequest("GET", "/static/favicon.svg"));
    EXPECT_EQ(idle.read().status, 200);
    EXPECT_TRUE(idle.waitClosed(limit));
}

TEST_F(Serving, ManyConcurrentConnections) {
    constexpr int kThreads = 16;
    // One counter per thread, read only after the joins, so no lock is needed.
    std::vector<int> ok(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &ok] {
            HttpClient c(port());
            for (int i = 0; i < 20; ++i) {
                // Odd rounds fetch a file and even ones a page. A failed send ends the thread
                // early, which leaves its count below 20 and fails the check at the end.
                if (!c.sendRequest("GET", i % 2 ? "/static/sztanga.css" : "/wyniki/")) return;
                if (c.read().status == 200) ++ok[t];
            }
        });
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(ok[t], 20) << t;
}

// ---------------------------------------------------------------- the cap

TEST(ConnectionCap, WaitsForAFreeSlotInsteadOfFailing) {
    Www www;
    ServerProcess::Options o = optionsIn(www);
    o.env = {{"SZTANGA_HTTP_MAX_CONNECTIONS", "2"}};
    ServerProcess s(o);
    ASSERT_TRUE(s.listening()) << s.stderrText();
    // The start-up probe's connection may still hold a slot for a moment.
    std::this_thread::sleep_for(milliseconds(200));

    // Held by pointer so that it can be closed in the middle of the test.
    auto a = std::make_unique<HttpClient>(s.port());
    HttpClient b(s.port());
    ASSERT_TRUE(a->sendRequest("GET", "/static/favicon.svg"));
    ASSERT_EQ(a->read().status, 200);
    ASSERT_TRUE(b.sendRequest("GET", "/static/favicon.svg"));
    // A reply on each connection proves that the server has taken both, so the two slots are
    // really in use.
    ASSERT_EQ(b.read().status, 200);
    // Both busy with their next request's body (an idle one, or one partway
    // through its head, would be closed to make room).
    ASSERT_TRUE(a->send("POST /start/ HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\nabc"));
    ASSERT_TRUE(b.send("POST /start/ HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\nabc"));
    // Gives the server time to read the heads and start waiting for the remaining seven bytes of
    // each body.
    std::this_thread::sleep_for(milliseconds(100));

    HttpClient c(s.port());
    // The kernel completes the connection from the listen queue, so the client is connected even
    // before the server accepts it.
    ASSERT_TRUE(c.connected());
    ASSERT_TRUE(c.sendRequest("GET", "/static/favicon.svg"));
    // Silence is the expected result: a closed connection or an error reply would mean that the
    // client was turned away.
    EXPECT_EQ(c.read(false, milliseconds(500)).kind, Kind::Timeout);
    a.reset();  // frees a slot
    // The request sent earlier is answered now, without being repeated.
    HttpReply r = c.read(false, milliseconds(5000));
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(s.running());
}

// A head must come at a minimum rate once its grace is over: one dripped a
// line at a time is closed long before its deadline, while a large head sent
// in a few quick pieces is served.
TEST(HeadRate, ADrippedHeadIsClosedBeforeItsDeadline) {
    using Clock = std::chrono::steady_clock;
    Www www;
    ServerProcess::Options o = optionsIn(www);
    // The deadline is set far beyond the end of the test and the grace is short, so a close within
    // the first seconds can only come from the rate rule.
    o.env = {{"SZTANGA_HEAD_TIMEOUT_MS", "10000"}, {"SZTANGA_HTTP_HEAD_GRACE_MS", "300"}};
    ServerProcess s(o);
    ASSERT_TRUE(s.listening()) << s.stderrText();

    HttpClient slow(s.port());
    ASSERT_TRUE(slow.send("GET /start/ HTTP/1.1\r\nHost: x\r\n"));
    const auto t0 = Clock::now();
    bool closed = false;
    while (!closed && Clock::now() - t0 < milliseconds(5000)) {
        // 13 bytes about every 100 ms is roughly 130 bytes a second, steady but very slow.
        std::this_thread::sleep_for(milliseconds(100));
        closed = !slow.send("X-Kropla: 1\r\n") || slow.waitClosed(milliseconds(1));
    }
    EXPECT_TRUE(closed);
    // Well below the ten-second deadline, which therefore cannot have closed the connection.
    EXPECT_LT(Clock::now() - t0, milliseconds(3000));

    HttpClient quick(s.port());
    // Three such headers make about 6 KB, far below the head limit, and arrive within some 200 ms,
    // before the 300 ms grace is over.
    const std::string pad(2000, 'a');
    ASSERT_TRUE(quick.send("GET /start/ HTTP/1.1\r\nHost: x\r\nX-A: " + pad + "\r\n"));
    std::this_thread::sleep_for(milliseconds(100));
    ASSERT_TRUE(quick.send("X-B: " + pad + "\r\n"));
    std::this_thread::sleep_for(milliseconds(100));
    ASSERT_TRUE(quick.send("X-C: " + pad + "\r\n\r\n"));
    EXPECT_EQ(quick.read().status, 200);
}

}  // namespace
}  // namespace sztanga::test
