// Catalogue texts are user input: a name, description or picture reference
// carrying markup or a script URL is shown as text on every page that shows
// it, the planner and the log included.
#include <algorithm>
#include <cctype>

#include "catalogue/katalog_fixture.h"

namespace sztanga::test {
namespace {

// One start tag as written in the page; names keep their letter case, so the checks lower them
// first.
struct Znacznik {
    std::string nazwa;
    std::vector<std::pair<std::string, std::string>> atrybuty;  // values unescaped
};

// Every start tag of the page.  Inside a tag only quoted attribute values are
// expected; anything else (an unquoted value, a stray quote) is reported as
// an attribute named "?".
std::vector<Znacznik> znaczniki(const std::string& body) {
    // A tag ends at the first '>', even inside a quoted value. For <a title="a>b"> the rest is
    // title="a, which leaves ="a over and is reported as "?", so a raw '>' in a value fails the
    // check instead of hiding something.
    static const std::regex tag(R"re(<([a-zA-Z][a-zA-Z0-9]*)([^>]*)>)re");
    // Anchored at the start, so attributes are taken off the front one by one and nothing between
    // them is skipped. An attribute without a value gets an empty one.
    static const std::regex attr(R"re(^\s+([^\s=/>"']+)(?:="([^"]*)")?)re");
    std::vector<Znacznik> out;
    for (std::sregex_iterator it(body.begin(), body.end(), tag), end; it != end; ++it) {
        Znacznik z{(*it)[1], {}};
        std::string rest = (*it)[2];
        if (!rest.empty() && rest.back() == '/') rest.pop_back();
        std::smatch m;
        while (std::regex_search(rest, m, attr)) {
            z.atrybuty.emplace_back(m[1], odHtml(m[2]));
            // The groups of m point into rest, so they are copied out above before rest is
            // replaced.
            rest = m.suffix();
        }
        // In <img src=x> the name src matches without a value and =x remains, which becomes the
        // "?" entry.
        if (rest.find_first_not_of(" \t\r\n") != std::string::npos) z.atrybuty.emplace_back("?", rest);
        out.push_back(std::move(z));
    }
    return out;
}

std::string male(std::string s) {
    // The cast matters for bytes above 0x7F: tolower on a negative value is undefined.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Whether the page runs nothing but its own static scripts.
::testing::AssertionResult bezpieczna(const std::string& body) {
    for (const auto& z : znaczniki(body)) {
        for (const auto& [nazwa, wartosc] : z.atrybuty) {
            const std::string n = male(nazwa);
            // Event handler attributes all begin with "on", and the "?" entry stands for markup
            // that could not be read as quoted attributes.
            if (n == "?" || n.starts_with("on")) {
                return ::testing::AssertionFailure() << "<" << z.nazwa << "> carries attribute " << nazwa << "=" << wartosc;
            }
            if (n == "href" || n == "src" || n == "action" || n == "formaction") {
                std::string v = male(wartosc);
                // Browsers ignore leading spaces, and tabs or line breaks inside a URL, so white
                // space goes before the scheme is compared: " JavaScript:x" is tested as
                // "javascript:x".
                v.erase(std::remove_if(v.begin(), v.end(), [](unsigned char c) { return std::isspace(c); }), v.end());
                if (v.starts_with("javascript:") || v.starts_with("data:") || v.starts_with("vbscript:")) {
                    return ::testing::AssertionFailure() << "<" << z.nazwa << " " << nazwa << "=\"" << wartosc << "\">";
                }
            }
        }
        if (male(z.nazwa) == "script") {
            // An inline script has no src and therefore fails, whatever its content.
            bool statyczny = std::any_of(z.atrybuty.begin(), z.atrybuty.end(),
                                         [](const auto& a) { return a.first == "src" && a.second.starts_with("/static/"); });
            if (!statyczny) return ::testing::AssertionFailure() << "a script that is not one of /static/";
        }
    }
    return ::testing::AssertionSuccess();
}

class Xss : public Katalog {
protected:
    // One exercise of ala's, in her plan, so that every page shows it.
    void cwiczenieWPlanie(const std::string& nazwa, const std::string& opis, const std::string& zdjecie) {
        std::int64_t id = t->addExercise(nazwa, ala, "nogi", opis, zdjecie);
        sql("INSERT INTO baza.trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie) VALUES (?, ?, 10, 60, 3)",
            {db::integer(id), db::integer(ala)});
    }
};

// Holds a tag and both kinds of quote, to break out of element text as well as out of an attribute
// in either quoting.
const std::string kNazwa = R"(<script>alert(1)</script>" onmouseover="x' onfocus='y)";
const std::string kNazwaEscaped =
    "&lt;script&gt;alert(1)&lt;/script&gt;&#34; onmouseover=&#34;x&#39; onfocus=&#39;y";

TEST_F(Xss, PayloadsAreShownAsTextOnEveryPage) {
    const std::string opis = R"(<img src=x onerror=alert(2)></p><script>alert(3)</script>)";
    cwiczenieWPlanie(kNazwa, opis, "javascript:alert(4)");

    Reply r = get("/cwiczenie/", {{"Nazwa", kNazwa}});
    EXPECT_TRUE(bezpieczna(r.body));
    // "#ZgotmplZ" is what the page shows in place of a picture URL with a refused scheme. The name
    // and description come back unchanged once the HTML is decoded.
    EXPECT_EQ(opisy(r.body), (std::vector<Pokazane>{{kNazwa, "nogi", "#ZgotmplZ", "Ilustracja: " + kNazwa, opis}}));

    r = get("/dodajcwiczenie/");
    EXPECT_TRUE(bezpieczna(r.body));
    EXPECT_EQ(wlasne(r.body), Lines{kNazwa});
    // The raw body is searched here, so the exact entities count: &#34; and &#39;, not &quot; or
    // an unescaped quote.
    EXPECT_NE(r.body.find(">" + kNazwaEscaped + "</a>"), std::string::npos);
    EXPECT_NE(r.body.find("data-potwierdz=\"Usunąć ćwiczenie „" + kNazwaEscaped + "”? Zniknie też z Twojego planu"),
              std::string::npos);

    r = get("/planer/");
    EXPECT_TRUE(bezpieczna(r.body));
    EXPECT_NE(r.body.find(">" + kNazwaEscaped + "<"), std::string::npos);

    r = get("/wypisz/");
    EXPECT_TRUE(bezpieczna(r.body));
    EXPECT_NE(r.body.find(">" + kNazwaEscaped + "<"), std::string::npos);
    EXPECT_NE(r.body.find("value=\"" + kNazwaEscaped + "\""), std::string::npos);

    // The check itself sees whole pages and catches what it is for.
    EXPECT_GT(znaczniki(r.body).size(), 20u);
    EXPECT_FALSE(bezpieczna(R"(<p><img src=x onerror=alert(1)></p>)"));
    EXPECT_FALSE(bezpieczna(R"(<a href=" JavaScript:x">)"));
    EXPECT_FALSE(bezpieczna(R"(<script>alert(1)</script>)"));
}

TEST_F(Xss, PictureReferenceWithAScriptSchemeBecomesHarmless) {
    struct Przypadek {
        std::string zdjecie, pokazane;
    };
    // Schemes are refused in any letter case, while relative and https references stay usable. In
    // the last row the quotes, space and parentheses are percent-encoded and '=' stays, so the
    // value cannot end its attribute.
    const std::vector<Przypadek> przypadki{
        {"javascript:alert(1)", "#ZgotmplZ"},
        {"JaVaScRiPt:alert(1)", "#ZgotmplZ"},
        {"vbscript:msgbox(1)", "#ZgotmplZ"},
        {"data:image/svg+xml,<svg onload=alert(1)>", "#ZgotmplZ"},
        {"/static/cwiczenia/przysiad.svg", "/static/cwiczenia/przysiad.svg"},
        {"https://example.com/a.png?x=1&y=2", "https://example.com/a.png?x=1&y=2"},
        {"obrazki/moj obrazek.png", "obrazki/moj%20obrazek.png"},
        {"\" onerror=\"alert(1)", "%22%20onerror=%22alert%281%29"},
    };
    for (const auto& c : przypadki) {
        SCOPED_TRACE(c.zdjecie);
        // Each round stores "Obrazek" for ala again, and the page must show exactly one row, so
        // the previous one has to go first.
        resetDatabase();
        t->addExercise("Obrazek", ala, "nogi", "", c.zdjecie);
        Reply r = get("/cwiczenie/?Nazwa=Obrazek");
        EXPECT_TRUE(bezpieczna(r.body));
        auto pokazane = opisy(r.body);
        ASSERT_EQ(pokazane.size(), 1u);
        EXPECT_EQ(pokazane[0].zdjecie, c.pokazane);
    }
}

}  // namespace
}  // namespace sztanga::test
