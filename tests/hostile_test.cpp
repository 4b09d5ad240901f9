// Hostile input against build/sztanga: request framing that two parsers could
// read differently, paths that try to leave static/, and form fields with
// broken escapes and broken UTF-8 on every route.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/http_client.h"
#include "tests/support/server_process.h"
#include "tests/support/www.h"

namespace sztanga::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using Kind = HttpReply::Kind;

constexpr const char* kSecret = "TAJNE-obok-katalogu-static";

// The working directory with symlinks in static/ that lead out of it.
struct Www : TempWww {
    Www() : TempWww(kSecret) {
        const fs::path st = dir / "static";
        fs::create_symlink("..", st / "gora");                           // a directory out
        fs::create_symlink("/etc", st / "etc");                          // absolute, out
        fs::create_symlink(dir / "sekret.txt", st / "absolutny.css");    // absolute, to the file
        fs::create_symlink("../sekret.txt", st / "ogniwo.css");          // a chain: in, in, out
        fs::create_symlink("ogniwo.css", st / "lancuch.css");
        fs::create_directories(st / "pod");
        fs::create_symlink("../../sekret.txt", st / "pod" / "wyjscie.js");
    }
};

class Hostile : public ::testing::Test {
protected:
    static constexpr int kDeadlineMs = 1000;

    static void SetUpTestSuite() {
        www = new Www;
        ServerProcess::Options o;
        o.binary = SZTANGA_BINARY;
        o.workDir = www->dir.string();
        const std::string d = std::to_string(kDeadlineMs);
        // Every hostile form comes from the one address: without these
        // limits lifted, the sixth registration and the later logins would
        // be refused before they reach the database or the hash.
        o.env = {{"SZTANGA_HEAD_TIMEOUT_MS", d}, {"SZTANGA_BODY_TIMEOUT_MS", d}, {"SZTANGA_IDLE_TIMEOUT_MS", d},
                 {"SZTANGA_REGISTRATIONS_PER_ADDRESS", "0"}, {"SZTANGA_LOGIN_FAILURES_PER_ADDRESS", "0"},
                 {"SZTANGA_LOGIN_FAILURES_PER_ACCOUNT", "0"}, {"SZTANGA_LOGIN_HASHES_PER_ADDRESS", "0"}};
        server = new ServerProcess(o);
    }
    static void TearDownTestSuite() {
        delete server;
        delete www;
        server = nullptr;
        www = nullptr;
    }

    void SetUp() override { ASSERT_TRUE(server->listening()) << server->stderrText(); }
    // No input may end the process, and it still answers.
    void TearDown() override {
        if (IsSkipped() || !server) return;
        EXPECT_TRUE(server->running()) << server->stderrText();
        EXPECT_EQ(httpGet(port(), "/static/favicon.svg").status, 200);
    }

    static std::uint16_t port() { return server->port(); }

    static inline Www* www = nullptr;
    static inline ServerProcess* server = nullptr;
};

// ---------------------------------------------------------------- framing

// A second request hidden in the body: if the server took the body for the
// next request, it would answer it.
const std::string kSmuggled = "GET /static/favicon.svg HTTP/1.1\r\nHost: x\r\n\r\n";

std::string post(const std::string& headers, const std::string& body) {
    return "POST /start/ HTTP/1.1\r\nHost: x\r\n" + headers + "\r\n" + body;
}

struct FramingCase {
    const char* what;
    std::string bytes;
    int status;
    bool halfClose = false;  // the client stops sending after these bytes
};

TEST_F(Hostile, AmbiguousFramingIsRefusedAndTheConnectionClosed) {
    const std::string chunkedBody = "3\r\nabc\r\n0\r\n\r\n" + kSmuggled;
    const FramingCase cases[] = {
        // Content-Length
        {"same length twice", post("Content-Length: 3\r\nContent-Length: 3\r\n", "abc" + kSmuggled), 400},
        {"length list", post("Content-Length: 3, 3\r\n", "abc" + kSmuggled), 400},
        {"signed length", post("Content-Length: +3\r\n", "abc"), 400},
        {"negative length", post("Content-Length: -1\r\n", "abc"), 400},
        {"hexadecimal length", post("Content-Length: 0x3\r\n", "abc"), 400},
        {"length past 64 bits", post("Content-Length: 99999999999999999999999\r\n", "abc"), 400},
        {"two numbers", post("Content-Length: 1 2\r\n", "abc"), 400},
        {"empty length", post("Content-Length: \r\n", "abc"), 400},
        // Transfer-Encoding
        {"chunked and length", post("Content-Length: 3\r\nTransfer-Encoding: chunked\r\n", chunkedBody), 400},
        {"length and chunked", post("Transfer-Encoding: chunked\r\nContent-Length: 40\r\n", chunkedBody), 400},
        {"chunked, identity", post("Transfer-Encoding: chunked, identity\r\n", kSmuggled), 400},
        {"identity", post("Transfer-Encoding: identity\r\n", kSmuggled), 400},
        {"unknown coding alone", post("Transfer-Encoding: gzip\r\n", kSmuggled), 400},
        {"a look-alike", post("Transfer-Encoding: xchunked\r\n", kSmuggled), 400},
        {"chunked twice in a list", post("Transfer-Encoding: chunked, chunked\r\n", chunkedBody), 400},
        {"chunked in two headers", post("Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n", chunkedBody),
         400},
        {"empty coding", post("Transfer-Encoding: \r\n", kSmuggled), 400},
        {"codings in HTTP/1.0",
         "POST /start/ HTTP/1.0\r\nHost: x\r\nConnection: keep-alive\r\nTransfer-Encoding: chunked\r\n\r\n" + chunkedBody,
         400},
        {"unknown coding before chunked", post("Transfer-Encoding: gzip, chunked\r\n", chunkedBody), 501},
        {"coding in a second header", post("Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n", chunkedBody),
         400},
        {"empty coding, then chunked", post("Transfer-Encoding: \r\nTransfer-Encoding: chunked\r\n", chunkedBody),
         400},
        // Chunk sizes and the end of the body
        {"negative chunk size", post("Transfer-Encoding: chunked\r\n", "-3\r\nabc\r\n0\r\n\r\n"), 400},
        {"hexadecimal prefix", post("Transfer-Encoding: chunked\r\n", "0x3\r\nabc\r\n0\r\n\r\n"), 400},
        {"chunk size past 64 bits", post("Transfer-Encoding: chunked\r\n", "fffffffffffffffff\r\nabc\r\n0\r\n\r\n"),
         400},
        {"chunk longer than its size", post("Transfer-Encoding: chunked\r\n", "2\r\nabc\r\n0\r\n\r\n"), 400},
        {"empty size line", post("Transfer-Encoding: chunked\r\n", "\r\nabc\r\n0\r\n\r\n"), 400},
        {"missing final chunk", post("Transfer-Encoding: chunked\r\n", "3\r\nabc\r\n"), 400, true},
        {"bare line feeds", post("Transfer-Encoding: chunked\r\n", "3\nabc\n0\n\n"), 400, true},
        {"body shorter than its length", post("Content-Length: 10\r\n", "abc"), 400, true},
        // Control bytes in names and values
        {"control byte in a name", post("X-\x01A: b\r\n", ""), 400},
        {"DEL in a name", post("X-\x7f: b\r\n", ""), 400},
        {"space in a name", post("X A: b\r\n", ""), 400},
        {"space before the colon", post("Content-Length : 3\r\n", "abc"), 400},
        {"NUL in a value", post(std::string("X-A: b\0c\r\n", 10), ""), 400},
        {"control byte in a value", post("X-A: b\x01" "c\r\n", ""), 400},
        {"DEL in a value", post("X-A: b\x7f" "c\r\n", ""), 400},
        {"bare CR in a value", post("X-A: b\rc\r\n", ""), 400},
        {"bare LF in a value", post("X-A: b\nContent-Length: 3\r\n", "abc"), 400},
        // Host
        {"no Host in HTTP/1.1", "GET /start/ HTTP/1.1\r\n\r\n", 400},
        {"two Hosts", "GET /start/ HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
        {"the same Host twice", "GET /start/ HTTP/1.1\r\nHost: a\r\nHost: a\r\n\r\n", 400},
        {"two Hosts in HTTP/1.0", "GET /start/ HTTP/1.0\r\nHost: a\r\nHost: b\r\n\r\n", 400},
        // Versions
        {"HTTP/2.0", "GET /start/ HTTP/2.0\r\nHost: x\r\n\r\n", 400},
        {"HTTP/1.x", "GET /start/ HTTP/1.x\r\nHost: x\r\n\r\n", 400},
        {"HTTP/0.9", "GET /start/ HTTP/0.9\r\nHost: x\r\n\r\n", 400},
        {"lower-case protocol", "GET /start/ http/1.1\r\nHost: x\r\n\r\n", 400},
        {"no dot", "GET /start/ HTTP/11\r\nHost: x\r\n\r\n", 400},
        {"no version", "GET /start/\r\nHost: x\r\n\r\n", 400},
        {"the HTTP/2 preface", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HttpClient client(port());
        ASSERT_TRUE(client.send(c.bytes));
        if (c.halfClose) client.shutdownWrite();
        HttpReply r = client.read();
        ASSERT_EQ(r.kind, Kind::Response);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.header("Connection"), "close");
        // Closed, and nothing answered after the refusal (no smuggled request).
        EXPECT_TRUE(client.waitClosed(milliseconds(3000)));
    }
}

struct SoundCase {
    const char* what;
    std::string bytes;
    std::vector<int> statuses;  // one answer per request sent
};

// What the refusals above must not catch: requests that are odd but sound.
TEST_F(Hostile, SoundFramingIsServed) {
    const std::string chunked = "3\r\nabc\r\n0\r\n\r\n";
    const SoundCase cases[] = {
        {"chunked in capitals", post("Transfer-Encoding: CHUNKED\r\n", chunked) + kSmuggled, {200, 200}},
        {"blanks around chunked", post("Transfer-Encoding:  chunked \t\r\n", chunked) + kSmuggled, {200, 200}},
        {"chunk extension", post("Transfer-Encoding: chunked\r\n", "3;name=value\r\nabc\r\n0\r\n\r\n") + kSmuggled,
         {200, 200}},
        {"trailer fields", post("Transfer-Encoding: chunked\r\n", "3\r\nabc\r\n0\r\nX-T: 1\r\n\r\n") + kSmuggled,
         {200, 200}},
        {"leading zeros in the length", post("Content-Length: 003\r\n", "abc") + kSmuggled, {200, 200}},
        {"HTTP/1.0 without Host", "GET /static/favicon.svg HTTP/1.0\r\nConnection: keep-alive\r\n\r\n" + kSmuggled,
         {200, 200}},
        {"empty Host", "GET /static/favicon.svg HTTP/1.1\r\nHost:\r\n\r\n" + kSmuggled, {200, 200}},
        {"tab and 8-bit bytes in a value", "GET /start/ HTTP/1.1\r\nHost: x\r\nX-A: a\tb \xc5\x82\r\n\r\n", {200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HttpClient client(port());
        ASSERT_TRUE(client.send(c.bytes));
        for (int status : c.statuses) {
            HttpReply r = client.read();
            ASSERT_EQ(r.kind, Kind::Response);
            EXPECT_EQ(r.status, status);
        }
    }
}

// ---------------------------------------------------------------- static/

TEST_F(Hostile, StaticPathsNeverServeAByteFromOutside) {
    const char* attempts[] = {
        // overlong UTF-8 for '.' and '/'
        "/static/%c0%ae%c0%ae/sekret.txt",
        "/static/%c0%ae%c0%ae%c0%afsekret.txt",
        "/static/%e0%80%ae%e0%80%ae/sekret.txt",
        "/static/%ef%bc%8e%ef%bc%8e/sekret.txt",  // full-width dots
        // double and mixed encodings
        "/static/..%252fsekret.txt",
        "/static/%252e%252e%252fsekret.txt",
        "/static/%2e./sekret.txt",
        "/static/.%2e%2fsekret.txt",
        "/static/%2f..%2fsekret.txt",
        "/static/..%5c..%5csekret.txt",
        "/static/..\\..\\sekret.txt",
        "/static/..;/sekret.txt",
        "/static/%u002e%u002e/sekret.txt",
        // NUL
        "/static/%00/../../sekret.txt",
        "/static/..%00/sekret.txt",
        "/static/ogniwo.css%00",
        // the absolute form of the target
        "http://x/static/../sekret.txt",
        "http://x/static/%2e%2e/sekret.txt",
        // symlinks that lead out
        "/static/gora/sekret.txt",
        "/static/gora/gora/sekret.txt",
        "/static/etc/passwd",
        "/static/absolutny.css",
        "/static/lancuch.css",
        "/static/pod/wyjscie.js",
        "/static/pod/../ogniwo.css",
        "/static/gora/",
    };
    for (const char* t : attempts) {
        for (const char* method : {"GET", "HEAD", "POST"}) {
            std::string target = t;
            // Follow redirects a few times, as a browser would.
            for (int hop = 0; hop < 4; ++hop) {
                SCOPED_TRACE(std::string(method) + " " + t + " -> " + target);
                HttpClient c(port());
                ASSERT_TRUE(c.sendRequest(method, target));
                HttpReply r = c.read(std::string_view(method) == "HEAD");
                ASSERT_TRUE(r.ok());
                EXPECT_NE(r.status, 200);
                EXPECT_EQ(r.body.find(kSecret), std::string::npos);
                EXPECT_EQ(r.body.find("root:"), std::string::npos);
                if (r.status != 301) break;
                target = r.header("Location");
            }
        }
    }
    // A link that leads out and back in serves the file inside, as it is.
    HttpReply in = httpGet(port(), "/static/gora/static/sztanga.css");
    EXPECT_EQ(in.status, 200);
    EXPECT_EQ(in.body, readFile(www->dir / "static" / "sztanga.css"));
}

TEST_F(Hostile, RedirectsStayOnThisSite) {
    const char* targets[] = {"//evil.example/start", "///evil.example/start", "/\\evil.example/start",
                             "/%2f%2fevil.example/start", "//evil.example/..//start", "/start/..//evil.example"};
    for (const char* t : targets) {
        SCOPED_TRACE(t);
        HttpReply r = httpGet(port(), t);
        ASSERT_TRUE(r.ok());
        const std::string loc = r.header("Location");
        if (r.status != 301) continue;
        ASSERT_FALSE(loc.empty());
        EXPECT_EQ(loc[0], '/');
        EXPECT_NE(loc.substr(0, 2), "//");
        EXPECT_EQ(loc.find('\\'), std::string::npos);
    }
}

// ---------------------------------------------------------------- forms

// Values as they stand in the urlencoded text: broken escapes, and escapes
// that decode to bytes that are or are not UTF-8.
struct HostileValue {
    const char* raw;
    bool utf8;  // what it decodes to is UTF-8 (a bad escape drops the pair)
};
const HostileValue kHostileValues[] = {
    {"%", true}, {"%z", true}, {"%zz", true}, {"%e", true}, {"%%41", true}, {"a%2", true}, {"%g0", true},
    {"%00", true}, {"a%00b", true}, {"%0d%0aX-Injected:%201", true},
    {"%c2%80", true},             // the first two-byte character
    {"%e0%a0%80", true},          // the first three-byte one
    {"%ed%9f%bf", true},          // just below the surrogates
    {"%f0%9f%98%80", true},       // an emoji
    {"%f4%8f%bf%bf", true},       // U+10FFFF, the last one
    {"%ff%fe%fd", false},         // never UTF-8
    {"%c3%28", false},            // a lead byte without its continuation
    {"%e2%82", false},            // cut short
    {"abc%e2", false},            // cut short at the end
    {"%c0%80", false},            // overlong NUL
    {"%c0%ae", false},            // overlong '.'
    {"%e0%80%ae", false},         // overlong in three bytes
    {"%f0%80%80%ae", false},      // overlong in four bytes
    {"%ed%a0%80", false},         // a surrogate
    {"%f4%90%80%80", false},      // above U+10FFFF
    {"%f8%88%80%80%80", false},   // five bytes
    {"%80", false},               // a continuation byte alone
    {"\xff\xfe\xc3\x28", false},  // raw bytes, not escaped at all
};

// Text fields that some handler reads or stores; the number fields carry a
// valid number and the action a valid one, so that every text reaches the
// statements that store it.  (A number the database refuses abandons the
// request by design; those rules are tested with their handlers.)
const char* const kTextFields[] = {"Login", "Haslo", "Nazwa", "Rodzaj", "Opis", "Zdjecie", "NazwaUsun",
                                   "rodzaj_treningu", "Fraza", "NowaNazwa", "Cel", "Cwiczenie", "Notatka", "Klucz", "Data", "NowaData",
                                   "Seria", "RPE", "Czas", "Jednostka", "Podglad"};
const char* const kOtherFields[] = {"talia=5", "biodra=5", "waga=5", "co_ile_ciezar=5", "ciezar_dodaj=5",
                                    "powtorzenie_dodaj=5", "co_ile_powtorzenie=5", "Powtorzenia=5", "Ciezar=5",
                                    "Serie=5", "Akcja=zatwierdz"};

const char* const kRoutes[] = {"/wypisz/",        "/logowanie",     "/planer/",      "/cwiczenie/",
                               "/wyniki/",        "/dodajcwiczenie/", "/usuncwiczenie/", "/rejestracja/",
                               "/wymiary/",       "/start/",        "/static/sztanga.css", "/konto/",
                               "/haslo/",         "/obwody/",       "/szukaj/",      "/eksport/",
                               "/import/",        "/historia/",     "/wpis/",        "/cel/",
                               "/dane/dzisiaj",   "/dane/ustawienia", "/edytujcwiczenie/", "/zapiszdzien/",
                               "/usunzplanu/",    "/wszystkie/",    "/dane/wlasne",  "/seria/dodaj",
                               "/seria/popraw",   "/seria/usun",    "/seria/notatka", "/dzien/",
                               "/dane/serie",     "/zdrowie",       "/pracownik.js"};

std::string formBody(const std::string& v) {
    std::string body;
    for (const char* f : kTextFields) body += std::string(f) + "=" + v + "&";
    for (const char* f : kOtherFields) body += std::string(f) + "&";
    body.pop_back();
    return body;
}

std::string multipartBody(const std::string& raw, const std::string& boundary) {
    std::string body;
    auto part = [&](const std::string& name, const std::string& value) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    };
    for (const char* f : kTextFields) part(f, raw);
    for (std::string f : kOtherFields) part(f.substr(0, f.find('=')), f.substr(f.find('=') + 1));
    return body + "--" + boundary + "--\r\n";
}

// The bytes a urlencoded value decodes to (a bad escape stays as it is).
std::string decoded(const std::string& v) {
    std::string out;
    if (!http::unescape(v, out, true)) return v;
    return out;
}

class HostileForms : public Hostile {
protected:
    static void SetUpTestSuite() {
        if (!haveDatabase()) return;
        resetDatabase();
        sql("INSERT INTO baza.uzytkownicy (id_uzytkownik, login, haslo) VALUES (1, 'admin', '!')");
        sql("INSERT INTO baza.cwiczenie (nazwa, opis, rodzaj, zdjecie, uzytkownik) VALUES ('Przysiad', '', 'nogi', '', 1)");
        Hostile::SetUpTestSuite();
        if (!server->listening()) return;
        // A real account and session, through the pages.
        const std::string form = "Login=wrogi&Haslo=tajne-haslo-1";
        const std::vector<std::pair<std::string, std::string>> urlencoded{
            {"Content-Type", "application/x-www-form-urlencoded"}};
        httpRequest(port(), "POST", "/rejestracja/", urlencoded, form);
        HttpReply in = httpRequest(port(), "POST", "/logowanie", urlencoded, form);
        std::smatch m;
        const std::string sc = in.header("Set-Cookie");
        if (std::regex_search(sc, m, std::regex("logowanie=([0-9a-f]+)"))) cookie = "logowanie=" + m[1].str();
    }

    void SetUp() override {
        if (!haveDatabase()) GTEST_SKIP() << "no test database (SZTANGA_DB_* not set)";
        Hostile::SetUp();
        ASSERT_FALSE(cookie.empty()) << server->stderrText();
        ASSERT_TRUE(sessionWorks());
    }

    static bool sessionWorks() {
        HttpReply plan = httpGet(port(), "/planer/", {{"Cookie", cookie}});
        return plan.status == 200 && plan.body.find("brak-dostepu") == std::string::npos;
    }

    static inline std::string cookie;
};

// Every route gets a page (200) or, for bytes that are not UTF-8, a clear
// refusal (400): never a request that dies halfway.  Routes that read no form
// never parse it, so they answer their page whatever it holds.
TEST_F(HostileForms, BrokenEscapesAndUtf8OnEveryRoute) {
    const std::size_t errBefore = server->stderrText().size();
    const std::string boundary = "granica-7MA4YWxk";
    for (const char* route : kRoutes) {
        // A visit to the login page ends the session: go there without it.
        const bool login = std::string_view(route) == "/logowanie";
        const bool readsForm =
            !std::set<std::string_view>{"/start/", "/wyniki/", "/static/sztanga.css", "/konto/", "/obwody/", "/eksport/",
                                        "/dane/dzisiaj", "/dane/ustawienia", "/wszystkie/", "/dane/wlasne",
                                        "/zdrowie", "/pracownik.js"}
                 .count(route);
        // Routes that answer input they cannot take with their own page and a
        // status saying so (400, 404 or 409) instead of 200.
        const bool refusesInPolish =
            std::set<std::string_view>{"/edytujcwiczenie/", "/zapiszdzien/", "/usunzplanu/", "/seria/dodaj",
                                       "/seria/popraw", "/seria/usun", "/seria/notatka", "/dzien/", "/dane/serie"}
                .count(route);
        for (const auto& v : kHostileValues) {
            const int want = v.utf8 || !readsForm ? 200 : 400;
            for (const std::string& c : {std::string(), login ? std::string() : cookie}) {
                SCOPED_TRACE(std::string(route) + " value " + ::testing::PrintToString(v.raw) +
                             (c.empty() ? " without a session" : " with a session"));
                std::vector<std::pair<std::string, std::string>> form{
                    {"Content-Type", "application/x-www-form-urlencoded"}};
                std::vector<std::pair<std::string, std::string>> multipart{
                    {"Content-Type", "multipart/form-data; boundary=" + boundary}};
                std::vector<std::pair<std::string, std::string>> none;
                for (auto* h : {&form, &multipart, &none})
                    if (!c.empty()) h->emplace_back("Cookie", c);

                const HttpReply replies[] = {
                    httpRequest(port(), "POST", route, form, formBody(v.raw)),
                    httpRequest(port(), "GET", std::string(route) + "?" + formBody(v.raw), none),
                    httpRequest(port(), "POST", route, multipart, multipartBody(decoded(v.raw), boundary)),
                };
                for (const HttpReply& r : replies) {
                    ASSERT_EQ(r.kind, Kind::Response);
                    if (want == 200 && refusesInPolish && r.status != 200) {
                        // A refusal of the route's own: its page, in Polish, and the connection kept.
                        EXPECT_TRUE(r.status == 400 || r.status == 404 || r.status == 409) << r.status;
                        EXPECT_NE(r.body.find("<html lang=\"pl\">"), std::string::npos) << r.body;
                        continue;
                    }
                    EXPECT_EQ(r.status, want);
                    if (r.status == 400) {
                        EXPECT_EQ(r.header("Connection"), "close");
                        EXPECT_EQ(r.body, "400 Bad Request");
                    }
                }
            }
        }
        EXPECT_EQ(httpGet(port(), "/start/").status, 200) << route;
        if (!login) {
            EXPECT_TRUE(sessionWorks()) << route;
        }
    }
    // No request was abandoned on the way.
    EXPECT_EQ(server->stderrText().substr(errBefore), "");
}

}  // namespace
}  // namespace sztanga::test
