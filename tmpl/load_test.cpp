// Templates that must not load, files that cannot be read, and how a page
// file and the shared definitions make up one set.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tmpl/test_records.h"
#include "tmpl/tmpl.h"

namespace {

// Checks which templates tmpl::Set accepts and the wording, file name and line of its LoadError
// messages. Templates given as strings go through loadError(), which turns the outcome into one
// string, either the exception's text or "(loaded)", so that refused and accepted templates can be
// compared in the same way. The tests on the Files fixture write real files into a temporary
// directory and call Set::parseFile(), to cover paths that cannot be opened or read and the
// joining of a page with shared definitions. One of them also executes the set, because the output
// shows which of two definitions was kept.
std::string loadError(const std::string& text, const std::string& shared = "") {
    try {
        tmpl::Set::parse("p.html", text, shared);
    } catch (const tmpl::LoadError& e) {
        return e.what();
    }
    // Reached only when parse() did not throw. The parentheses keep it apart from the messages,
    // which start with a file name.
    return "(loaded)";
}

// One row of the table below. For a template that must be accepted, `error` holds "(loaded)", the
// value loadError() returns on success.
struct Refused {
    const char* templ;
    const char* error;  // the whole message: file, line, what
};

// The rows marked "(loaded)" are close neighbours of refused ones. They pin down where a rule
// stops, for example that a bare "&" before an action is refused at the start of a URL but
// accepted in a query or a title.
TEST(LoadErrors, RefusedTemplates) {
    const Refused cases[] = {
        // contexts where actions are refused
        {"<{{.}}>", "p.html:1: action in a tag or attribute name"},
        {"<a{{.}}>", "p.html:1: action in a tag or attribute name"},
        {"<a {{.}}=\"x\">", "p.html:1: action in a tag or attribute name"},
        {"<a href{{.}}>", "p.html:1: action in a tag or attribute name"},
        {"<a title={{.}}>", "p.html:1: action in an unquoted attribute value"},
        {"<a title=x{{.}}>", "p.html:1: action in an unquoted attribute value"},
        {"<!-- {{.}} -->", "p.html:1: action in an HTML comment"},
        {"<!DOCTYPE {{.}}>", "p.html:1: action in an HTML comment"},
        {"<script>var x = {{.}};</script>", "p.html:1: action inside <script>"},
        {"<SCRIPT type=\"x\">{{.}}</SCRIPT>", "p.html:1: action inside <script>"},
        {"<style>p { color: {{.}} }</style>", "p.html:1: action inside <style>"},
        {"<a onclick=\"f({{.}})\">", "p.html:1: action in an event handler attribute"},
        {"<a OnMouseOver='{{.}}'>", "p.html:1: action in an event handler attribute"},
        {"<p style=\"color: {{.}}\">", "p.html:1: action in a style attribute"},
        {"<img srcset=\"{{.}} 2x\">", "p.html:1: action in a srcset attribute"},
        {"<iframe srcdoc=\"{{.}}\">", "p.html:1: action in a srcdoc attribute"},
        {"<meta http-equiv=\"refresh\" content=\"0; url={{.}}\">", "p.html:1: action in a content attribute"},
        // text that only makes sense when pieces are glued together
        {"<scr{{if .}}ipt{{end}}>", "p.html:1: tag or attribute name split by an action"},
        {"<{{if .}}script{{end}}>", "p.html:1: tag start split by an action"},
        {"<textarea></text{{.}}", "p.html:1: action inside an end tag"},
        {"<title>a<{{.}}</title>", "p.html:1: action inside an end tag"},
        {"<textarea><{{if .}}/textarea>{{end}}<b>", "p.html:1: end tag split by an action"},
        // a character reference at the start of a URL that the value could complete
        {"<a href=\"&{{.}}\">", "p.html:1: character reference split by an action"},
        {"<a href=' &Ta{{.}}'>", "p.html:1: character reference split by an action"},
        {"<a href=\"&Tab;&#{{.}}\">", "p.html:1: character reference split by an action"},
        {"<a href=\"&#1{{.}}\">", "p.html:1: character reference split by an action"},
        {"<a href=\"{{if .}}&#x{{end}}\">", "p.html:1: character reference split by an action"},
        {"<a href=\"/x?a=1&{{.}}\">", "(loaded)"},  // past the start the value is escaped for its part
        {"<a title=\"&{{.}}\"><p>&{{.}}</p>", "(loaded)"},
        // branches
        {"{{if .C}}<a{{end}}", "p.html:1: {{if}} branches end in different contexts: tag and text"},
        {"<a title=\"{{if .}}x\"{{else}}y{{end}}\">", "p.html:1: {{if}} branches end in different contexts"},
        {"{{with .}}<textarea>{{end}}</textarea>", "p.html:1: {{with}} branches end in different contexts"},
        {"<a href=\"{{if .F}}/foo?a={{else}}/bar/{{end}}{{.H}}\">",
         "p.html:1: action in an ambiguous URL context"},
        {"{{range .Items}}<a{{end}}", "p.html:1: {{range}} loop re-entry ends in a different context"},
        {"<a href=\"/x{{range .}}?a=1{{end}}{{.}}\">", "p.html:1: action in an ambiguous URL context"},
        {"<a href=\"/x{{range .}}?a={{.}}{{end}}\">", "(loaded)"},  // the action is always in the query
        {"{{range .}}x{{else}}<b{{end}}", "p.html:1: {{range}} body and its {{else}} end in different contexts"},
        {"<title>{{template \"x\" .}}</title>", "p.html:1: {{template}} called outside HTML text (in RCDATA <title>)"},
        {"<a href=\"{{template \"x\"}}\">", "p.html:1: {{template}} called outside HTML text"},
        {"<p\n>x<a", "p.html:1: the file ends in a non-text context (tag)"},
        {"{{define \"Index\"}}\n<a href=\"x{{end}}", "p.html:1: template \"Index\" ends in a non-text context"},
        // syntax
        {"{{if .A}}x", "p.html:1: missing {{end}} for {{if}}"},
        {"a\n{{range .}}\n{{if .}}{{end}}", "p.html:2: missing {{end}} for {{range}}"},
        {"{{define \"X\"}}x", "p.html:1: missing {{end}} for {{define \"X\"}}"},
        {"x\n\n{{end}}", "p.html:3: unexpected {{end}}"},
        {"{{else}}", "p.html:1: unexpected {{else}}"},
        {"{{if .}}{{else}}{{else}}{{end}}", "p.html:1: more than one {{else}} in {{if}}"},
        {"{{printf \"%d\" 1}}", "p.html:1: function \"printf\" not defined"},
        {"{{if foo .X}}{{end}}", "p.html:1: function \"foo\" not defined"},
        {"{{len .A .B}}", "p.html:1: wrong number of arguments for len: got 2"},
        {"{{eq .A}}", "p.html:1: wrong number of arguments for eq: got 1"},
        {"{{.A | .B}}", "p.html:1: only a function can follow \"|\""},
        {"{{.A .B}}", "p.html:1: unexpected field .B after a value"},
        {"{{$x}}", "p.html:1: undefined variable \"$x\""},
        {"{{range $i, $e := .}}{{end}}{{$e}}", "p.html:1: undefined variable \"$e\""},
        {"{{$x := 1}}", "p.html:1: variables can only be declared in {{range}}"},
        {"{{}}", "p.html:1: missing value for command"},
        {"{{.A", "p.html:1: unclosed action"},
        {"{{\"abc}}", "p.html:1: unterminated string"},
        {"{{/* x }}", "p.html:1: unclosed comment"},
        {"{{(.A}}", "p.html:1: unclosed left parenthesis"},
        {"{{.A | not | not | not | not | not | not | not | not | not | not | not | not | not | not | not | not | not"
         " | not | not | not | not | not | not | not | not | not | not | not | not | not | not | not | not | not"
         " | not | not | not | not | not | not | not | not | not | not | not | not | not | not | not | not | not"
         " | not | not | not | not | not | not | not | not | not | not | not | not | not | not | not}}",
         "p.html:1: blocks, parentheses or pipelines nested too deeply"},
        {"{{99999999999999999999}}", "p.html:1: integer literal out of range"},
        {"{{if .}}{{define \"a\"}}{{end}}{{end}}", "p.html:1: {{define}} is allowed only at the top level of a file"},
        {"{{define \"a\"}}{{end}}{{define \"a\"}}{{end}}", "p.html:1: template \"a\" redefined"},
        {"{{template Index}}", "p.html:1: expected a template name in quotes after {{template}}"},
        {"{{block \"a\" .}}{{end}}", "p.html:1: {{block}} is not supported"},
    };
    // The message is cut to the length of the expected text, so a row may give just its beginning:
    // the row for {{.A .B}} stops at "after a value" although the parser adds a hint about
    // function calls. A message shorter than the expected text still fails. The template is
    // printed on failure because the rows have no names.
    for (const Refused& c : cases) EXPECT_EQ(loadError(c.templ).substr(0, std::string(c.error).size()), c.error) << c.templ;
}

TEST(LoadErrors, LineNumbersAndSharedFileName) {
    EXPECT_EQ(loadError("a\nb\n\n<a href={{.}}>"), "p.html:4: action in an unquoted attribute value");
    EXPECT_EQ(loadError("{{/* one\ntwo */}}\n{{nope}}"), "p.html:3: function \"nope\" not defined");
    EXPECT_EQ(loadError("{{`a\nb`}}{{end}}"), "p.html:2: unexpected {{end}}");
    // An error in the shared definitions names that file.
    EXPECT_EQ(loadError("ok", "{{define \"nav\"}}\n<a {{.}}>{{end}}"), "shared:2: action in a tag or attribute name");
}

// Blocks and parentheses are counted by the same depth counter in the parser, so both forms must
// stop at the same limit with the same message.
TEST(LoadErrors, NestingIsBounded) {
    std::string deep, ends;
    // The comma makes both appends one statement, so each pass adds an opening and its matching
    // {{end}}.
    for (int i = 0; i < 64; ++i) deep += "{{if .}}", ends += "{{end}}";
    // Exactly 64 open blocks are still accepted; the next line adds one more in the innermost body
    // and must be refused.
    EXPECT_EQ(loadError(deep + "x" + ends), "(loaded)");
    EXPECT_EQ(loadError(deep + "{{if .}}x{{end}}" + ends), "p.html:1: blocks, parentheses or pipelines nested too deeply");
    // The parentheses are balanced, so the depth is the only reason to refuse. The parser gives up
    // while still reading the opening ones and does not get as far as the "1".
    EXPECT_EQ(loadError("{{" + std::string(70, '(') + "1" + std::string(70, ')') + "}}"),
              "p.html:1: blocks, parentheses or pipelines nested too deeply");
}

// Gives each test a directory of its own, made before the test body and removed with its contents
// afterwards, also when an expectation failed.
class Files : public ::testing::Test {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        // The test's name is part of the directory name, so that files left by one test cannot be
        // found by another, which matters where a file is expected to be missing.
        dir = std::filesystem::temp_directory_path() /
              ("tmpl_load_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Does not fail when the directory already exists.
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Returns the full path, ready for parseFile().
    std::string write(const std::string& name, const std::string& text) {
        const auto p = dir / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a test can read the file.
        std::ofstream(p) << text;
        return p.string();
    }
    // Builds the path without creating anything, which is how the tests name a file that is
    // missing.
    std::string path(const std::string& name) { return (dir / name).string(); }
};

TEST_F(Files, MissingFilesNameTheFile) {
    const std::string page = write("koszyk.html", "{{define \"Index\"}}x{{end}}");
    const std::string missingPage = path("brak.html");
    const std::string missingShared = path("uklad.html");
    // The second row has both files missing and expects the page to be the one named. The last row
    // passes a directory as the page; its message starts with "read" instead of "open".
    struct Case {
        std::string file, shared, want;
    } cases[] = {
        {missingPage, "", "open " + missingPage + ": no such file or directory"},
        {missingPage, missingShared, "open " + missingPage + ": no such file or directory"},
        {page, missingShared, "open " + missingShared + ": no such file or directory"},
        {dir.string(), "", "read " + dir.string() + ": is a directory"},
    };
    for (const Case& c : cases) {
        try {
            tmpl::Set::parseFile(c.file, c.shared);
            // Without this a file that loads by mistake would pass unnoticed, since the comparison
            // sits in the handler. The failure is not fatal, so the remaining cases still run.
            ADD_FAILURE() << c.file << " loaded";
        } catch (const tmpl::LoadError& e) {
            EXPECT_EQ(std::string(e.what()), c.want);
        }
    }
}

TEST_F(Files, RelativeNameAsGiven) {
    // The server passes bare file names from its working directory.
    const auto old = std::filesystem::current_path();
    // The working directory belongs to the whole process, so the old one is saved first and put
    // back at the end of the test.
    std::filesystem::current_path(dir);
    try {
        tmpl::Set::parseFile("koszyk.html");
        ADD_FAILURE();
    } catch (const tmpl::LoadError& e) {
        // The name appears just as it was passed, not expanded to an absolute path.
        EXPECT_STREQ(e.what(), "open koszyk.html: no such file or directory");
    }
    // Must come before TearDown() removes the directory, or the process would be left with a
    // working directory that no longer exists.
    std::filesystem::current_path(old);
}

TEST_F(Files, SharedDefinitionsJoinThePageSet) {
    // Only the first piece ends in a newline and the definitions follow each other directly, so
    // the top-level text of this file is exactly that one line. "tytul" is defined here and again
    // in the page to make the two collide.
    const std::string shared = write("uklad.html",
                                     "ignored top-level text\n"
                                     "{{define \"poczatek\"}}<main>{{end}}"
                                     "{{define \"koniec\"}}</main>{{end}}"
                                     "{{define \"tytul\"}}wspólny{{end}}");
    const std::string page = write("strona.html",
                                   "{{define \"tytul\"}}<h1>{{.Tytul}}</h1>{{end}}"
                                   "{{define \"Index\"}}{{template \"poczatek\" .}}{{template \"tytul\" .}}"
                                   "{{template \"koniec\" .}}{{end}}");
    tmpl::Set s = tmpl::Set::parseFile(page, shared);
    // The set is called by the file's base name although parseFile() was given a full path.
    EXPECT_EQ(s.name(), "strona.html");
    EXPECT_TRUE(s.has("Index"));
    // A definition that exists only in the shared file is found through the page's set.
    EXPECT_TRUE(s.has("poczatek"));
    EXPECT_TRUE(s.has(""));
    EXPECT_FALSE(s.has("brak"));

    tmpltest::Page p;
    // The "&" is there to show that the value is escaped in HTML text: it must come out as
    // "&amp;".
    p.Tytul = "Plan & cele";
    std::string out;
    // "Index" is the page's, while "poczatek" and "koniec" come from the shared file, so this run
    // calls across both: "<main>", then the heading, then "</main>".
    EXPECT_EQ(s.execute(out, "Index", tmpl::value(p)), "");
    // The page's own "tytul" replaces the shared one.
    EXPECT_EQ(out, "<main><h1>Plan &amp; cele</h1></main>");

    // The whole file is the page's top-level text only.
    out.clear();
    // strona.html has nothing outside its definitions, and the ignored line of uklad.html must not
    // show up here either.
    EXPECT_EQ(s.execute(out, "", tmpl::value(p)), "");
    EXPECT_EQ(out, "");

    // A shared file alone is no page: its top-level text is not a template
    // of the set unless it is the page.
    tmpl::Set alone = tmpl::Set::parseFile(shared);
    out.clear();
    // The same file is now the page, so its top-level line is printed with its newline, while the
    // bodies of its three definitions are not, as nothing calls them.
    EXPECT_EQ(alone.execute(out, "", tmpl::value(p)), "");
    EXPECT_EQ(out, "ignored top-level text\n");
}

// The path handed to parseFile() includes the temporary directory, yet a parse error names just
// the file. Errors on opening a file, tested above, keep the path as given.
TEST_F(Files, ParseErrorNamesTheBaseName) {
    const std::string page = write("wyniki.html", "x\n{{end}}");
    try {
        tmpl::Set::parseFile(page);
        ADD_FAILURE();
    } catch (const tmpl::LoadError& e) {
        EXPECT_STREQ(e.what(), "wyniki.html:2: unexpected {{end}}");
    }
}

}  // namespace
