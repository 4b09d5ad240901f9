/*
 * Checks request decoding, path cleaning and date writing, mostly through tables of input and
 * expected result. The parsers are called directly first, then through makeRequest, which joins
 * target, headers, cookies and form in one Request. The cap on pairs needs makeBareRequest
 * followed by parseForm, because makeRequest sets no cap. Failed comparisons in the tables print
 * the input or a label, so a broken row can be found from the output.
 */
#include "http/http.h"

#include <gtest/gtest.h>

#include <ctime>

namespace http {
namespace {

struct QueryCase {
    std::string input;
    Pairs want;
};

// Compares whole lists, so order, duplicates and empty values all count. "%2B%20x" must give "+
// x": an escaped plus stays a plus, because only a raw '+' turns into a space.
TEST(ParseQuery, LenientDecoding) {
    const QueryCase cases[] = {
        {"", {}},
        {"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
        {"a=1&a=2", {{"a", "1"}, {"a", "2"}}},
        {"a+b=c+d", {{"a b", "c d"}}},
        {"a=%2B%20x", {{"a", "+ x"}}},
        {"k=x=y", {{"k", "x=y"}}},
        {"flag&x=1", {{"flag", ""}, {"x", "1"}}},
        {"=v", {{"", "v"}}},
        {"&&a=1&&", {{"a", "1"}}},
        // A bad escape drops its own pair, never the rest.
        {"a=%zz&b=2", {{"b", "2"}}},
        {"a=1&b=%4", {{"a", "1"}}},
        {"a=1&%=x&c=3", {{"a", "1"}, {"c", "3"}}},
        // A pair with ';' is dropped.
        {"a=1;b=2&c=3", {{"c", "3"}}},
        // Bytes a strict parser refuses pass through.
        {"q=|\"{}\xc5\x82", {{"q", "|\"{}\xc5\x82"}}},
        {"Nazwa=Przysiad%20ze%20sztang%C4%85", {{"Nazwa", "Przysiad ze sztang\xc4\x85"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(parseQuery(c.input), c.want) << c.input;
}

// One string serves all calls, which also shows that unescape clears what an earlier call left.
// After a false result its content is not looked at.
TEST(Unescape, PlusOnlyInFormMode) {
    std::string out;
    ASSERT_TRUE(unescape("a+b%41", out, false));
    EXPECT_EQ(out, "a+bA");
    ASSERT_TRUE(unescape("a+b%41", out, true));
    EXPECT_EQ(out, "a bA");
    EXPECT_FALSE(unescape("%", out, true));
    EXPECT_FALSE(unescape("%4", out, true));
    EXPECT_FALSE(unescape("%g1", out, true));
    ASSERT_TRUE(unescape("%00", out, false));
    // Built by length, because a string made from the literal "\0" would be empty.
    EXPECT_EQ(out, std::string(1, '\0'));
}

struct CookieCase {
    std::string header;
    Pairs want;
};

// Rows with a bad cookie put a good "c=3" after it, to show that parsing goes on. Inner spaces are
// kept, and a name without '=' gets an empty value.
TEST(ParseCookies, Rfc6265) {
    const CookieCase cases[] = {
        {"a=1", {{"a", "1"}}},
        {"a=1; b=2", {{"a", "1"}, {"b", "2"}}},
        {"  a=1 ;b=2;  ", {{"a", "1"}, {"b", "2"}}},
        {"a=1;;; b=2", {{"a", "1"}, {"b", "2"}}},
        {"a=\"quoted\"", {{"a", "quoted"}}},
        {"a=\"", {}},  // one quote is no pair: a bad value
        {"a=x=y", {{"a", "x=y"}}},
        {"a=", {{"a", ""}}},
        {"a", {{"a", ""}}},
        {"a=%41", {{"a", "%41"}}},  // no percent-decoding
        // A bad name or value drops that cookie only.
        {"bad name=1; c=3", {{"c", "3"}}},
        {"(x)=1; c=3", {{"c", "3"}}},
        {"=1; c=3", {{"c", "3"}}},
        {"a=x\\y; c=3", {{"c", "3"}}},
        {"a=x\"y; c=3", {{"c", "3"}}},
        {"a=\xc5\x82; c=3", {{"c", "3"}}},
        {"a=\x01; c=3", {{"c", "3"}}},
        {"a=has space; c=3", {{"a", "has space"}, {"c", "3"}}},
    };
    for (const auto& c : cases) {
        auto got = parseCookies(c.header);
        EXPECT_EQ(got, c.want) << c.header;
    }
}

// The second header is spelled "cookie" and must still be read. Three cookies in all: the later
// "logowanie" is stored too, but the lookup returns the earlier one.
TEST(MakeRequest, CookiesFromAllHeadersFirstWins) {
    Request r = makeRequest("GET", "/", {{"Cookie", "logowanie=a; x=1"}, {"cookie", "logowanie=b"}}, "");
    EXPECT_EQ(r.cookie("logowanie"), "a");
    EXPECT_EQ(r.cookie("x"), "1");
    EXPECT_EQ(r.cookie("missing"), std::nullopt);
    EXPECT_EQ(r.cookies.size(), 3u);
}

// The bad "%zz" stands in the query first and in the path later. In the query it stays in rawQuery
// as sent; in the path it leaves the whole path undecoded.
TEST(MakeRequest, SplitsTargetAndDecodesPath) {
    Request r = makeRequest("GET", "/wyniki/a%20b?x=1&y=%zz", {}, "");
    EXPECT_EQ(r.path, "/wyniki/a b");
    EXPECT_EQ(r.rawQuery, "x=1&y=%zz");
    EXPECT_EQ(r.formValue("x"), "1");

    Request abs = makeRequest("GET", "http://example.org:8099/start/?q=1", {}, "");
    // Scheme, host and port are cut off, and the port's colon does not disturb the search for the
    // path.
    EXPECT_EQ(abs.path, "/start/");
    EXPECT_EQ(abs.rawQuery, "q=1");

    Request bad = makeRequest("GET", "/static/%zz", {}, "");
    EXPECT_EQ(bad.path, "/static/%zz");
}

// Most cases send one name in both body and query, so the value returned shows which source was
// used. The charset parameter on the urlencoded type must not keep the body from being recognised.
TEST(MakeRequest, PostedBodyBeforeQuery) {
    const Pairs urlencoded = {{"Content-Type", "application/x-www-form-urlencoded; charset=UTF-8"}};
    Request post = makeRequest("POST", "/planer/?Nazwa=zapytanie&Tylko=q", urlencoded, "Nazwa=cialo&Serie=3");
    EXPECT_EQ(post.formValue("Nazwa"), "cialo");
    EXPECT_EQ(post.formValue("Tylko"), "q");
    EXPECT_EQ(post.formValue("Serie"), "3");
    EXPECT_EQ(post.formValue("Brak"), "");

    for (const char* method : {"PUT", "PATCH"})
        EXPECT_EQ(makeRequest(method, "/?a=q", urlencoded, "a=b").formValue("a"), "b") << method;
    // A GET body, or a POST body of another type, is not a form.
    EXPECT_EQ(makeRequest("GET", "/?a=q", urlencoded, "a=b").formValue("a"), "q");
    // "q" comes from the query: the text/plain body is left alone, yet the query is still parsed.
    EXPECT_EQ(makeRequest("POST", "/?a=q", {{"Content-Type", "text/plain"}}, "a=b").formValue("a"), "q");
    EXPECT_EQ(makeRequest("POST", "/", {}, "a=b").formValue("a"), "");
    // Method names are case-sensitive, so "post" does not make the body a form.
    EXPECT_EQ(makeRequest("post", "/", urlencoded, "a=b").formValue("a"), "");

    const std::string mp =
        "--XyZ\r\n"
        "Content-Disposition: form-data; name=\"a\"\r\n\r\n"
        "z multipart\r\n"
        "--XyZ\r\n"
        "Content-Disposition: form-data; name=\"m\"\r\n\r\n"
        "tylko\r\n"
        "--XyZ--\r\n";
    Request multi = makeRequest("POST", "/?a=q", {{"Content-Type", "multipart/form-data; boundary=XyZ"}}, mp);
    EXPECT_EQ(multi.formValue("a"), "z multipart");
    EXPECT_EQ(multi.formValue("m"), "tylko");
    // The full list shows that the query's "a" is kept behind the body's, not replaced by it.
    EXPECT_EQ(multi.form, (Pairs{{"a", "z multipart"}, {"m", "tylko"}, {"a", "q"}}));
}

// Pairs are counted before anything is decoded: one over the cap leaves the
// form empty, whether the pairs stand in the query, the body or the parts.
TEST(ParseForm, PairCap) {
    // Builds n pairs joined by sep: fields(2, '&') is "f0=1&f1=1".
    auto fields = [](std::size_t n, char sep) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s += (i ? std::string(1, sep) : "") + "f" + std::to_string(i) + "=1";
        return s;
    };
    // Builds n parts and a closing line, so the counter sees n + 1 delimiters.
    auto parts = [](std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i)
            s += "--B\r\nContent-Disposition: form-data; name=\"f" + std::to_string(i) + "\"\r\n\r\n1\r\n";
        return s + "--B--\r\n";
    };
    const Pairs urlencoded = {{"Content-Type", "application/x-www-form-urlencoded"}};
    const Pairs multipart = {{"Content-Type", "multipart/form-data; boundary=B"}};
    struct Case {
        const char* what;
        std::string target;
        Pairs headers;
        std::string body;
        std::size_t pairs;  // expected when under the cap
        bool fits;
    };
    // All rows run with a cap of 8. The count may be higher than the pairs stored: seven parts
    // count as 8 and fit, eight count as 9 and are refused.
    const Case cases[] = {
        {"query at the cap", "/?" + fields(8, '&'), {}, "", 8, true},
        {"query over", "/?" + fields(9, '&'), {}, "", 0, false},
        {"body and query at the cap", "/?" + fields(3, '&'), urlencoded, fields(5, '&'), 8, true},
        {"body and query over", "/?" + fields(4, '&'), urlencoded, fields(5, '&'), 0, false},
        {"empty pieces do not count", "/?&&&&&&&&&&&&", urlencoded, "&&&&a=1&&&&&&&&&&", 1, true},
        {"bare ampersand-separated keys count", "/", urlencoded, "a&a&a&a&a&a&a&a&a", 0, false},
        {"parts at the cap", "/", multipart, parts(7), 7, true},  // seven parts and the closing line
        {"parts over", "/", multipart, parts(8), 0, false},
        // A body that is not a form is not counted.
        {"text body", "/", {{"Content-Type", "text/plain"}}, fields(100, '&'), 0, true},
    };
    for (const auto& c : cases) {
        // makeRequest would already have filled the form without a cap, so the request is built
        // bare.
        Request r = makeBareRequest("POST", c.target, c.headers, c.body);
        EXPECT_EQ(parseForm(r, 8), c.fits) << c.what;
        // For refused rows this checks that nothing was stored, not even the pairs below the cap.
        EXPECT_EQ(r.form.size(), c.pairs) << c.what;
    }
}

TEST(ParseMultipart, FieldsFilesAndDamage) {
    // One body with a preamble, a value holding a line break, a file, an empty field, an escaped
    // quote in a name and an epilogue.
    const std::string body =
        "preamble\r\n"
        "--b\r\n"
        "Content-Disposition: form-data; name=\"Nazwa\"\r\n"
        "Content-Type: text/plain\r\n\r\n"
        "Wyciskanie\r\nna lawce\r\n"
        "--b\r\n"
        "Content-Disposition: form-data; name=\"plik\"; filename=\"a.txt\"\r\n\r\n"
        "file content\r\n"
        "--b\r\n"
        "Content-Disposition: form-data; name=\"pusty\"\r\n\r\n"
        "\r\n"
        "--b\r\n"
        "Content-Disposition: form-data; name=\"q\\\"uote\"\r\n\r\n"
        "x\r\n"
        "--b--\r\n"
        "epilogue";
    // The file part is missing here on purpose, and the break inside the first value survives
    // while the one before the delimiter is gone.
    Pairs want = {{"Nazwa", "Wyciskanie\r\nna lawce"}, {"pusty", ""}, {"q\"uote", "x"}};
    EXPECT_EQ(parseMultipart(body, "b"), want);

    // A body cut short keeps the parts that were complete.
    const std::string cut =
        "--b\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n"
        "--b\r\nContent-Disposition: form-data; name=\"b\"\r\n\r\n2 and no end";
    // Part "b" has no delimiter after it, so its text is not taken as a value.
    EXPECT_EQ(parseMultipart(cut, "b"), (Pairs{{"a", "1"}}));
    EXPECT_EQ(parseMultipart("garbage", "b"), Pairs{});
    EXPECT_EQ(parseMultipart(body, ""), Pairs{});

    // The file part is the handler's to take, by its field name.
    Request up = makeRequest("POST", "/", {{"Content-Type", "multipart/form-data; boundary=b"}}, body);
    EXPECT_EQ(uploadedFile(up, "plik").value_or("none"), "file content");
    // "Nazwa" is in the body, but as a plain field without a file name, so it is no upload.
    EXPECT_FALSE(uploadedFile(up, "Nazwa"));
    // Without a Content-Type there is no boundary to split by. The temporary request lives to the
    // end of the statement, long enough for this check.
    EXPECT_FALSE(uploadedFile(makeRequest("POST", "/", {}, body), "plik"));
    // No file chosen: the browser sends the field with an empty file name.
    const std::string none = "--b\r\nContent-Disposition: form-data; name=\"plik\"; filename=\"\"\r\n"
                             "Content-Type: application/octet-stream\r\n\r\n\r\n--b--\r\n";
    EXPECT_FALSE(uploadedFile(makeRequest("POST", "/", {{"Content-Type", "multipart/form-data; boundary=b"}}, none),
                              "plik"));
}

TEST(MakeRequest, HeaderLookupIgnoresCase) {
    Request r = makeRequest("GET", "/", {{"X-Thing", "1"}, {"x-thing", "2"}}, "");
    EXPECT_EQ(r.header("x-THING"), "1");
    EXPECT_EQ(r.header("nope"), std::nullopt);
}

// Covers the root, which ".." cannot climb above, and names that merely contain dots: "..a", "b.."
// and "..." are ordinary segments.
TEST(CleanPath, Table) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "/"},
        {"/", "/"},
        {"a", "/a"},
        {"a/", "/a/"},
        {"//a//b/", "/a/b/"},
        {"/a/../b", "/b"},
        {"/../a", "/a"},
        {"/../../..", "/"},
        {"/a/b/..", "/a"},
        {"/a/b/../", "/a/"},
        {"/a/./b/.", "/a/b"},
        {"/a/./", "/a/"},
        {"/start/", "/start/"},
        {"/static/../../etc/passwd", "/etc/passwd"},
        {"/..a/b..", "/..a/b.."},
        {"/...", "/..."},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(cleanPath(in), want) << in;
}

// Two fixed dates pin the format; the loop then compares with strftime from the start of 1900 up
// to 2100, negative times included. Each step is 3 days, 1 hour, 1 minute and 1 second, so all the
// fields keep changing.
TEST(HttpDate, ImfFixdate) {
    EXPECT_EQ(httpDate(1136214245), "Mon, 02 Jan 2006 15:04:05 GMT");
    EXPECT_EQ(httpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
    // Against strftime over two centuries, at steps that reach every field.
    for (long long t = -2208988800LL; t < 4102444800LL; t += 3 * 86400 + 3661) {
        std::time_t tt = static_cast<std::time_t>(t);
        std::tm tm{};
        gmtime_r(&tt, &tm);
        char want[64];
        std::strftime(want, sizeof want, "%a, %d %b %Y %H:%M:%S GMT", &tm);
        // ASSERT stops at the first mismatch, which keeps one mistake from printing thousands of
        // failures.
        ASSERT_EQ(httpDate(t), want) << t;
    }
}

}  // namespace
}  // namespace http
