// Escaping by context: each case renders one value through one template.
#include <gtest/gtest.h>

#include <string>

#include "tmpl/tmpl.h"

namespace {

// One row of the table below. `templ` is parsed on its own, `value` becomes the dot of the run as
// a text, and `want` is the whole output, so the literal text around the action is checked along
// with the escaped value.
struct Vector {
    // Printed when the row fails; it plays no part in the rendering.
    const char* name;
    // Its literal text is what picks the escaper: the same value "javascript:alert(1)" is refused
    // in `href="{{.}}"` but only percent-encoded after `href="&colon;`, where the URL has already
    // begun.
    std::string templ;
    // A std::string because a value may hold a NUL: `std::string("a&b+c\0d", 7)` keeps all seven
    // bytes, while a plain C string would end after "a&b+c".
    std::string value;
    // Compared byte for byte, so the spelling of an escape counts too: percent escapes use
    // lower-case hex ("%3c"), quotes become the numeric "&#34;" and "&#39;", and references in the
    // literal text stay as written.
    std::string want;
};

// Parses the template afresh for each call, so rows share no state. Nothing is caught here: an
// exception from the parse leaves the calling loop too, and the rows after it do not run.
std::string render(const std::string& templ, const std::string& value) {
    // The escaper of each action is settled in this step, before the value is known; the run below
    // only applies it.
    tmpl::Set s = tmpl::Set::parse("t.html", templ);
    std::string out;
    const std::string err = s.execute(out, "", tmpl::Value::ofText(value));
    // A non-fatal check, so a failed run still returns whatever was written and the caller's
    // comparison follows. The template is printed because the row's name is not known here.
    EXPECT_EQ(err, "") << templ;
    return out;
}

// Runs every row through render(). Rows where "javascript:" comes out unreplaced are deliberate:
// the literal text before the value is already part of a path, so the browser can no longer read
// the value as a scheme.
TEST(Escaping, Vectors) {
    // Two rows worked through. In the path, "a%20b%zz100%" keeps "%20" because two hex digits
    // follow, while the "%" before "zz" and the last one, with nothing after it, become "%25". For
    // the scheme filter, "java\tscript:alert(1)" is cut at the first colon, and "java\tscript" is
    // none of http, https and mailto, so the filter needs no rule for blanks; "/javascript:80/x"
    // passes because a slash comes before its colon.
    const Vector cases[] = {
        {"script in text", "<p>{{.}}</p>", "<script>alert('x')</script>",
         "<p>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;</p>"},
        {"ampersand, plus and NUL in text", "<p>{{.}}</p>", std::string("a&b+c\0d", 7), "<p>a&amp;b&#43;c\xEF\xBF\xBD" "d</p>"},
        {"Polish text unchanged", "<p>{{.}}</p>", "Przysiad ze sztangą", "<p>Przysiad ze sztangą</p>"},
        {"double-quoted attribute", "<input value=\"{{.}}\">", "\" onmouseover=\"alert(1)",
         "<input value=\"&#34; onmouseover=&#34;alert(1)\">"},
        {"single-quoted attribute", "<a title='{{.}}'>x</a>", "' onfocus='alert(1)",
         "<a title='&#39; onfocus=&#39;alert(1)'>x</a>"},
        {"data attribute is ordinary", "<b data-nazwa=\"{{.}}\">", "a\"b", "<b data-nazwa=\"a&#34;b\">"},
        {"textarea", "<textarea>{{.}}</textarea>", "</textarea><b>", "<textarea>&lt;/textarea&gt;&lt;b&gt;</textarea>"},
        {"title", "<title>{{.}}</title>", "</title><script>", "<title>&lt;/title&gt;&lt;script&gt;</title>"},
        {"javascript in href", "<a href=\"{{.}}\">x</a>", "javascript:alert(1)", "<a href=\"#ZgotmplZ\">x</a>"},
        {"mixed-case scheme", "<a href=\"{{.}}\">x</a>", "JaVaScRiPt:alert(1)", "<a href=\"#ZgotmplZ\">x</a>"},
        {"tab inside the scheme", "<a href=\"{{.}}\">x</a>", "java\tscript:alert(1)", "<a href=\"#ZgotmplZ\">x</a>"},
        {"leading blank before the scheme", "<a href=\"{{.}}\">x</a>", " javascript:alert(1)", "<a href=\"#ZgotmplZ\">x</a>"},
        {"data URL in href", "<a href=\"{{.}}\">x</a>", "data:text/html,<script>alert(1)</script>",
         "<a href=\"#ZgotmplZ\">x</a>"},
        {"javascript in src", "<img src=\"{{.}}\">", "javascript:alert(1)", "<img src=\"#ZgotmplZ\">"},
        {"data URL in src", "<img src='{{.}}'>", "data:text/html,x", "<img src='#ZgotmplZ'>"},
        {"data-src is a URL", "<img data-src=\"{{.}}\">", "javascript:x", "<img data-src=\"#ZgotmplZ\">"},
        {"formaction is a URL", "<button formaction=\"{{.}}\">", "vbscript:x", "<button formaction=\"#ZgotmplZ\">"},
        {"upper-case attribute name", "<A HREF=\"{{.}}\">", "javascript:x", "<A HREF=\"#ZgotmplZ\">"},
        // character references in the literal text before the value, read as the browser reads them
        {"&Tab; before a scheme", "<a href=\"&Tab;{{.}}\">x</a>", "javascript:alert(1)", "<a href=\"&Tab;#ZgotmplZ\">x</a>"},
        {"&NewLine; before a scheme", "<a href='&NewLine;{{.}}'>", "javascript:alert(1)", "<a href='&NewLine;#ZgotmplZ'>"},
        {"numeric blanks before a scheme", "<a href=\"&#x09;&#10;&#13&#32;{{.}}\">", "javascript:alert(1)",
         "<a href=\"&#x09;&#10;&#13&#32;#ZgotmplZ\">"},
        {"a control character before a scheme", "<img src=\"&#1;\x02{{.}}\">", "javascript:alert(1)",
         "<img src=\"&#1;\x02#ZgotmplZ\">"},
        // Over-long references are U+FFFD (a path), not the blank their low
        // 32 bits would be.
        {"an over-long hex reference before a value", "<a href=\"&#x100000009;{{.}}\">", "javascript:alert(1)",
         "<a href=\"&#x100000009;javascript:alert%281%29\">"},
        {"an over-long decimal reference before a value", "<a href=\"&#4294967305;{{.}}\">", "javascript:alert(1)",
         "<a href=\"&#4294967305;javascript:alert%281%29\">"},
        {"&#34; is a quote in the path, not a fragment", "<a href=\"&#34;{{.}}\">", "javascript:alert(1)",
         "<a href=\"&#34;javascript:alert%281%29\">"},
        {"&colon; starts a path", "<a href=\"&colon;{{.}}\">", "javascript:alert(1)",
         "<a href=\"&colon;javascript:alert%281%29\">"},
        {"&amp; is decoded once", "<a href=\"&amp;Tab;{{.}}\">", "javascript:alert(1)",
         "<a href=\"&amp;Tab;javascript:alert%281%29\">"},
        {"&nbsp; is no URL blank", "<a href=\"&nbsp;{{.}}\">", "javascript:alert(1)",
         "<a href=\"&nbsp;javascript:alert%281%29\">"},
        {"&quest; starts the query", "<a href=\"/s&quest;q={{.}}\">", "a&b#c", "<a href=\"/s&quest;q=a%26b%23c\">"},
        {"&#x3F; starts the query", "<a href=\"/s&#x3F;q={{.}}\">", "a&b#c", "<a href=\"/s&#x3F;q=a%26b%23c\">"},
        {"&num; starts the fragment", "<a href=\"/x&num;{{.}}\">", "a b?c", "<a href=\"/x&num;a%20b%3fc\">"},
        {"http URL keeps its query", "<a href=\"{{.}}\">x</a>", "http://example.com/a?b=c&d=e",
         "<a href=\"http://example.com/a?b=c&amp;d=e\">x</a>"},
        {"https and mailto pass", "<a href=\"{{.}}\">", "HTTPS://example.com/", "<a href=\"HTTPS://example.com/\">"},
        {"mailto passes", "<a href=\"{{.}}\">", "mailto:a@b.pl", "<a href=\"mailto:a@b.pl\">"},
        {"colon after a slash is a path", "<a href=\"{{.}}\">x</a>", "/javascript:80/x", "<a href=\"/javascript:80/x\">x</a>"},
        {"relative URL passes", "<a href=\"{{.}}\">", "cwiczenie/?a=1", "<a href=\"cwiczenie/?a=1\">"},
        {"start of URL is normalised", "<a href=\"{{.}}\">", "/a b\"<>'()", "<a href=\"/a%20b%22%3c%3e%27%28%29\">"},
        {"value in the path", "<a href=\"/cwiczenie/{{.}}\">", "Wyciskanie sztangi ą?x=1",
         "<a href=\"/cwiczenie/Wyciskanie%20sztangi%20%c4%85?x=1\">"},
        {"path keeps valid escapes", "<a href=\"/c/{{.}}\">", "a%20b%zz100%", "<a href=\"/c/a%20b%25zz100%25\">"},
        {"value in the query", "<a href=\"/cwiczenie/?Nazwa={{.}}\">", "a b&c#d'e<f ąę",
         "<a href=\"/cwiczenie/?Nazwa=a%20b%26c%23d%27e%3cf%20%c4%85%c4%99\">"},
        {"query keeps unreserved bytes", "<a href=\"/s?q={{.}}\">", "'a<b'-._~9", "<a href=\"/s?q=%27a%3cb%27-._~9\">"},
        {"query percent-encodes a scheme", "<a href=\"/s?q={{.}}\">", "javascript:x/y", "<a href=\"/s?q=javascript%3ax%2fy\">"},
        {"value in the fragment", "<a href=\"/x#{{.}}\">", "a b+", "<a href=\"/x#a%20b%2b\">"},
        {"branches that end in the same URL part", "<a href=\"/x?{{if .}}a={{else}}b={{end}}{{.}}\">", "&",
         "<a href=\"/x?a=%26\">"},
        {"after a quoted value the tag goes on", "<a title=\"x\" href=\"{{.}}\">", "javascript:1", "<a title=\"x\" href=\"#ZgotmplZ\">"},
        {"after the tag ends it is text again", "<a href=\"/\">{{.}}</a>", "<i>", "<a href=\"/\">&lt;i&gt;</a>"},
        {"after </textarea> it is text", "<textarea></textarea>{{.}}", "<i>", "<textarea></textarea>&lt;i&gt;"},
        {"inside a comment-free doctype page", "<!DOCTYPE html><p>{{.}}", "<", "<!DOCTYPE html><p>&lt;"},
        {"text after a closed comment", "<!-- x -->{{.}}", "<", "<!-- x -->&lt;"},
        {"optional attribute joins", "<option{{if .}} selected{{end}} value=\"{{.}}\">", "\"",
         "<option selected value=\"&#34;\">"},
    };
    // EXPECT rather than ASSERT, so one wrong row does not hide the results of those after it.
    for (const Vector& v : cases) EXPECT_EQ(render(v.templ, v.value), v.want) << v.name;
}

// Integers and booleans take the same escapers as texts. Neither result changes: "-42" and "true"
// hold no colon for the scheme filter to judge, and only bytes that URLs and HTML carry as they
// are.
TEST(Escaping, NonTextValues) {
    // One dot printed in two contexts, the start of a URL and plain text, so both escapers see the
    // same value. The set is parsed once and run twice, which also checks that a run leaves it
    // usable.
    tmpl::Set s = tmpl::Set::parse("t.html", "<a href=\"{{.}}\">{{.}}</a>");
    std::string out;
    EXPECT_EQ(s.execute(out, "", tmpl::Value::ofInt(-42)), "");
    EXPECT_EQ(out, "<a href=\"-42\">-42</a>");
    // Needed because a run appends to `out`; without it the second comparison would see both
    // links.
    out.clear();
    EXPECT_EQ(s.execute(out, "", tmpl::Value::ofBool(true)), "");
    EXPECT_EQ(out, "<a href=\"true\">true</a>");
}

}  // namespace
