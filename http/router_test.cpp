#include "http/router.h"

#include <gtest/gtest.h>

namespace http {
namespace {

std::string header(const Response& w, std::string_view name) {
    for (const auto& [k, v] : w.headers)
        if (k == name) return v;
    return "";
}

// The route table's shape, with each handler writing its pattern.
class RouterTest : public ::testing::Test {
protected:
    RouterTest() {
        for (const char* p : {"/static/", "/wypisz/", "/logowanie", "/planer/", "/wyniki/", "/start/", "/a/", "/a/b/"})
            router.handle(p, [p](Response& w, Request&) { w.write(p); });
    }

    Response get(const std::string& target, const std::string& method = "GET") {
        Request r = makeRequest(method, target, {}, "");
        Response w;
        router.dispatch(w, r);
        return w;
    }

    Router router;
};

struct Case {
    std::string target;
    int status;
    std::string result;  // handler's pattern for 200, Location for 301
};

TEST_F(RouterTest, Table) {
    const Case cases[] = {
        {"/start/", 200, "/start/"},
        {"/start/x/y", 200, "/start/"},
        {"/wyniki/cokolwiek/dalej?x=1&y=2", 200, "/wyniki/"},
        {"/wyniki/?x=1", 200, "/wyniki/"},
        {"/logowanie", 200, "/logowanie"},
        {"/logowanie?blad=1", 200, "/logowanie"},
        // Longest match.
        {"/a/x", 200, "/a/"},
        {"/a/b/x", 200, "/a/b/"},
        {"/a/b/", 200, "/a/b/"},
        // Slash-less subtree paths, keeping the query.
        {"/start", 301, "/start/"},
        {"/planer?Akcja=x", 301, "/planer/?Akcja=x"},
        {"/a/b", 301, "/a/b/"},
        // Unclean paths go to the cleaned path, query kept.
        {"//start/", 301, "/start/"},
        {"/start/./", 301, "/start/"},
        {"/x/../start/?q=1", 301, "/start/?q=1"},
        {"/start/a//b", 301, "/start/a/b"},
        {"/wyniki/../../logowanie", 301, "/logowanie"},
        // A cleaned path that lacks the subtree slash goes there at once.
        {"/x/../start", 301, "/start/"},
        {"//start", 301, "/start/"},
        // Nothing matches.
        {"/", 404, ""},
        {"/logowanie/", 404, ""},
        {"/logowanie/x", 404, ""},
        {"/logowaniex", 404, ""},
        {"/nic", 404, ""},
        {"/START/", 404, ""},
        {"/startx", 404, ""},
    };
    for (const auto& c : cases) {
        Response w = get(c.target);
        EXPECT_EQ(w.status, c.status) << c.target;
        if (c.status == 200) {
            EXPECT_EQ(w.body, c.result) << c.target;
        } else if (c.status == 301) {
            EXPECT_EQ(header(w, "Location"), c.result) << c.target;
        } else {
            EXPECT_EQ(w.body, "404 page not found\n") << c.target;
        }
    }
}

TEST_F(RouterTest, MethodPlaysNoPart) {
    for (const char* m : {"GET", "POST", "DELETE", "BREW"}) {
        EXPECT_EQ(get("/wypisz/", m).body, "/wypisz/") << m;
        EXPECT_EQ(get("/start", m).status, 301) << m;
        EXPECT_EQ(get("/", m).status, 404) << m;
    }
}

TEST_F(RouterTest, RedirectBodyAndEscaping) {
    Response w = get("/start");
    EXPECT_EQ(w.contentType, "text/html; charset=utf-8");
    EXPECT_EQ(w.body, "<a href=\"/start/\">Moved Permanently</a>.\n\n");
    EXPECT_TRUE(get("/start", "POST").body.empty());
    EXPECT_TRUE(get("/start", "HEAD").body.empty());

    // Non-ASCII bytes in the path and the raw query go out hex-escaped.
    Response u = get("/start/%C5%82/../\xc4\x85?n=\xc5\x82&m=%20");
    EXPECT_EQ(u.status, 301);
    EXPECT_EQ(header(u, "Location"), "/start/%C4%85?n=%C5%82&m=%20");
    Response q = get("/x/../start/?<a>=\"");
    EXPECT_EQ(header(q, "Location"), "/start/?<a>=\"");
    EXPECT_NE(q.body.find("href=\"/start/?&lt;a&gt;=&#34;\""), std::string::npos) << q.body;
}

TEST_F(RouterTest, MatchAndRegistration) {
    ASSERT_NE(router.match("/a/b/c"), nullptr);
    EXPECT_EQ(*router.match("/a/b/c"), "/a/b/");
    EXPECT_EQ(router.match("/"), nullptr);
    EXPECT_THROW(router.handle("/start/", [](Response&, Request&) {}), std::invalid_argument);
    EXPECT_THROW(router.handle("bez-ukosnika", [](Response&, Request&) {}), std::invalid_argument);
}

// A path resolves once to the route that serves it, with that route's
// limits; a path that redirects or is not found has no route and the limits
// of none.  Dispatching the resolved target runs what dispatch would.
TEST_F(RouterTest, ResolvedOnce) {
    RouteOptions duzy;
    duzy.body = 2 << 20;
    router.handle("/duzy/", [](Response& w, Request&) { w.write("duzy"); }, duzy);
    const std::size_t zwykle = RouteOptions{}.body;
    struct Case {
        const char* path;
        const char* pattern;
        std::size_t body;
        bool parsesForm;
        int status;
    } cases[] = {
        {"/duzy/plik", "/duzy/", 2 << 20, true, 200},
        {"/a/b/c", "/a/b/", zwykle, true, 200},
        {"/logowanie", "/logowanie", zwykle, true, 200},
        {"/duzy", "", zwykle, false, 301},
        {"/duzy//plik", "", zwykle, false, 301},
        {"/nie-ma", "", zwykle, false, 404},
    };
    for (const Case& c : cases) {
        const Router::Target t = router.resolve(c.path);
        EXPECT_EQ(t.pattern(), c.pattern) << c.path;
        EXPECT_EQ(t.options().body, c.body) << c.path;
        EXPECT_EQ(t.options().parsesForm, c.parsesForm) << c.path;
        Request r = makeRequest("GET", c.path, {}, "");
        Response w;
        router.dispatch(w, r, t);
        EXPECT_EQ(w.status, c.status) << c.path;
    }
}

TEST_F(RouterTest, HandlerExceptionsPassThrough) {
    router.handle("/boom/", [](Response&, Request&) { throw std::runtime_error("abandoned"); });
    EXPECT_THROW(get("/boom/"), std::runtime_error);
}

// The not-found answer: plain text by default; with a page of its own the
// page is the body and the status stays 404, also when the page tries
// another; a 301 and matched routes never reach it.
TEST_F(RouterTest, NotFoundPage) {
    Response plain = get("/nie-ma");
    EXPECT_EQ(plain.status, 404);
    EXPECT_EQ(plain.contentType, "text/plain; charset=utf-8");

    router.otherwise([](Response& w, Request& r) {
        w.status = 200;
        w.write("<p>brak: " + r.path + "</p>");
    });
    for (const char* target : {"/", "/nie-ma", "/logowanie/", "/logowanie/x?y=1"}) {
        Response w = get(target);
        EXPECT_EQ(w.status, 404) << target;
        EXPECT_EQ(w.contentType, "text/html; charset=utf-8") << target;
        EXPECT_EQ(w.body.rfind("<p>brak: ", 0), 0u) << target << ": " << w.body;
    }
    EXPECT_EQ(get("/start").status, 301);
    EXPECT_EQ(get("/start/").body, "/start/");

    router.otherwise([](Response&, Request&) { throw std::runtime_error("abandoned"); });
    EXPECT_THROW(get("/nie-ma"), std::runtime_error);
}

}  // namespace
}  // namespace http
