// Executing templates: the language, and how execution fails.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tmpl/test_records.h"
#include "tmpl/tmpl.h"

namespace {

using tmpltest::Page;
using tmpltest::Row;

// The values tell the outcomes apart: Slowa has three items and Liczby two, and the rows carry
// different numbers. The third value of a row must never show up in the output, as {{.Glowny}}
// prints only "{1 Wyciskanie}".
Page samplePage() {
    Page p;
    p.Tytul = "Plan";
    p.Wiersze = {{3, "Przysiad", "x"}, {5, "Martwy ciąg", "y"}};
    p.Slowa = {"a", "b", "c"};
    p.Liczby = {10, 20};
    p.Flaga = true;
    p.Ile = 2;
    p.Glowny = {1, "Wyciskanie", "z"};
    return p;
}

// Executes the unnamed template, that is the file's top level. Without err an execution error
// fails the test, though the output is still returned; with err the caller takes over the check.
std::string run(const std::string& text, const Page& p, std::string* err = nullptr) {
    // This name is the "t.html" that the expected error texts start with.
    tmpl::Set s = tmpl::Set::parse("t.html", text);
    std::string out;
    const std::string e = s.execute(out, "", tmpl::value(p));
    if (err)
        *err = e;
    else
        EXPECT_EQ(e, "") << text;
    return out;
}

struct Case {
    const char* templ;
    const char* want;
};

TEST(Execute, Language) {
    const Page p = samplePage();
    // Some expectations need a closer look. The inner range over $.Liczby reaches the page through
    // $ although dot is a word, so "1020" comes out three times. In with .Ile | eq 3 the
    // comparison is false, so the else branch still has the page as dot and prints "Plan". A
    // string in double quotes has its escapes decoded and is then HTML-escaped, while one in
    // backquotes keeps its backslash.
    const Case cases[] = {
        {"{{.Tytul}} {{.Ile}} {{.Flaga}}", "Plan 2 true"},
        {"{{.Glowny.Nazwa}}/{{$.Glowny.Serie}}", "Wyciskanie/1"},
        {"{{range .Wiersze}}[{{.Serie}} {{.Nazwa}} {{$.Tytul}}]{{end}}", "[3 Przysiad Plan][5 Martwy ciąg Plan]"},
        {"{{range $i, $w := .Wiersze}}{{$i}}:{{$w.Nazwa}};{{end}}", "0:Przysiad;1:Martwy ciąg;"},
        {"{{range $s := .Slowa}}{{$s}}{{.}}{{end}}", "aabbcc"},
        {"{{range .Slowa}}{{range $.Liczby}}{{.}}{{end}}{{end}}", "102010201020"},
        {"{{if .Flaga}}tak{{else}}nie{{end}}", "tak"},
        {"{{if eq .Ile 1}}jeden{{else if eq .Ile 2}}dwa{{else}}wiele{{end}}", "dwa"},
        {"{{if eq .Ile 7}}a{{else if eq .Ile 8}}b{{else}}c{{end}}", "c"},
        {"{{with .Glowny}}{{.Nazwa}}{{else}}brak{{end}}", "Wyciskanie"},
        {"{{with .Ile | eq 3}}{{.}}{{else}}{{.Tytul}}{{end}}", "Plan"},
        {"{{with index .Wiersze 1}}{{.Nazwa}}{{end}}", "Martwy ciąg"},
        {"{{index .Slowa 2}}{{index .Liczby 0}}", "c10"},
        {"{{(index .Wiersze 0).Nazwa}}", "Przysiad"},
        {"{{len .Wiersze}} {{len .Tytul}} {{.Slowa | len}}", "2 4 3"},
        {"{{eq .Tytul \"Plan\"}} {{ne .Ile 2}} {{eq .Ile 1 5 2}}", "true false true"},
        {"{{lt 1 2}}{{le 2 2}}{{gt 1 2}}{{ge 3 2}}{{lt \"a\" \"b\"}}", "truetruefalsetruetrue"},
        {"{{lt -5 -3}} {{-5}} {{+7}}", "true -5 7"},
        {"{{and 1 0 .Nieistnieje}}|{{or 0 \"\" \"x\"}}|{{and 1 2}}|{{or 0 false}}", "0|x|2|false"},
        {"{{not .Flaga}} {{not 0}} {{not (and .Flaga (eq .Ile 2))}}", "false true false"},
        {"{{\"tekst\"}} {{`surowy \\n`}} {{\"a\\\"b\\n\"}}", "tekst surowy \\n a&#34;b\n"},
        {"{{true}} {{false}}", "true false"},
        {"a {{- /* komentarz */ -}} b", "ab"},
        {"a  {{- .Ile -}}  \n b", "a2b"},
        {"<p>\n  {{- range .Slowa}}\n  {{.}}\n  {{- end}}\n</p>", "<p>\n  a\n  b\n  c\n</p>"},
        {"{{/* nic */}}x{{- /* a */}} y", "x y"},
        {"{{.Glowny}} {{.Liczby}} {{.Slowa}}", "{1 Wyciskanie} [10 20] [a b c]"},
        {"{{define \"w\"}}<i>{{.Nazwa}}</i>{{end}}{{range .Wiersze}}{{template \"w\" .}}{{end}}",
         "<i>Przysiad</i><i>Martwy ciąg</i>"},
        {"{{define \"n\"}}[{{.}}]{{end}}{{template \"n\"}}{{template \"n\" .Ile}}", "[][2]"},
        {"{{range .Slowa}}{{.}}{{else}}pusto{{end}}", "abc"},
    };
    for (const Case& c : cases) {
        // Called without err, so a case that stops with an error is reported as such and not just
        // as a wrong output.
        EXPECT_EQ(run(c.templ, p), c.want) << c.templ;
    }
}

TEST(Execute, FalsyValuesAndEmptyLists) {
    Page empty;
    // The five conditions of the first case give "ffff" for false, 0, the empty text and the empty
    // list, then "t" for the record: a record is true even if its fields are empty. The last two
    // cases show that range prints nothing without an else branch and that with takes its else
    // branch on an empty text.
    const Case cases[] = {
        {"{{if .Flaga}}t{{else}}f{{end}}{{if .Ile}}t{{else}}f{{end}}{{if .Tytul}}t{{else}}f{{end}}"
         "{{if .Wiersze}}t{{else}}f{{end}}{{if .Glowny}}t{{else}}f{{end}}",
         "ffff" "t"},
        {"{{range .Wiersze}}x{{else}}pusto{{end}}", "pusto"},
        {"{{range .Wiersze}}x{{end}}|{{len .Wiersze}}", "|0"},
        {"{{with .Tytul}}x{{else}}brak{{end}}", "brak"},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.templ, empty), c.want) << c.templ;
}

TEST(Execute, NamedTemplates) {
    // The definition sits in the middle of the text on purpose: its body must print only when
    // asked for by name, and the text on both sides must join up as "top Plan tail".
    tmpl::Set s = tmpl::Set::parse("koszyk.html",
                                   "top {{.Tytul}}{{define \"Index\"}}<h1>{{.Tytul}}</h1>{{end}} tail");
    const Page p = samplePage();
    std::string out;
    EXPECT_EQ(s.execute(out, "Index", tmpl::value(p)), "");
    EXPECT_EQ(out, "<h1>Plan</h1>");
    // Execution appends to out, so the first result has to go before the second is compared.
    out.clear();
    EXPECT_EQ(s.execute(out, "", tmpl::value(p)), "");
    EXPECT_EQ(out, "top Plan tail");

    // A name the set lacks writes nothing.
    out = "before";
    // No node has run when the name is looked up, so the message has the name of the set but no
    // line number.
    EXPECT_EQ(s.execute(out, "Brak", tmpl::value(p)), "koszyk.html: no template \"Brak\"");
    EXPECT_EQ(out, "before");
    // A set that was never parsed lacks even the unnamed template. Executing it must give an error
    // and leave the output alone.
    tmpl::Set none;
    EXPECT_NE(none.execute(out, "Index", tmpl::value(p)), "");
    EXPECT_EQ(out, "before");
    EXPECT_FALSE(none.has(""));
}

// Both strings are compared in full, so a change to the wording or the line number of a message
// shows up here.
struct Failure {
    const char* templ;
    const char* before;  // the whole output
    const char* error;
};

TEST(Execute, StopsAtTheFirstError) {
    const Page p = samplePage();
    // In these cases the output must hold what came before the error and nothing after it. The
    // range over .Wiersze stops inside its first row, so "(3)" appears and "(5)" doesn't. .Slowa
    // has three items, so index 3 is the first one past the end. An error inside a called template
    // names that template, here "w" or "r", and not the file.
    const Failure cases[] = {
        {"<p>{{.Tytul}}</p>{{.Brak}}<p>after</p>{{.Tytul}}", "<p>Plan</p>",
         "t.html:1: executing \"t.html\": can't evaluate field Brak in type record"},
        {"a{{.Glowny.sekret}}b", "a", "t.html:1: executing \"t.html\": can't evaluate field sekret in type record"},
        {"{{range .Wiersze}}({{.Serie}}){{.sekret}}{{end}}x", "(3)",
         "t.html:1: executing \"t.html\": can't evaluate field sekret in type record"},
        {"x\n{{.Tytul.Dlugosc}}", "x\n", "t.html:2: executing \"t.html\": can't evaluate field Dlugosc in type string"},
        {"{{index .Slowa 1}}{{index .Slowa 3}}", "b", "t.html:1: executing \"t.html\": index out of range: 3"},
        {"{{index .Slowa -1}}", "", "t.html:1: executing \"t.html\": index out of range: -1"},
        {"{{index .Slowa \"a\"}}", "", "t.html:1: executing \"t.html\": cannot index with type string"},
        {"{{index .Tytul 0}}", "", "t.html:1: executing \"t.html\": can't index item of type string"},
        {"{{len .Ile}}", "", "t.html:1: executing \"t.html\": len of type int"},
        {"{{eq .Ile \"2\"}}", "", "t.html:1: executing \"t.html\": incompatible types for comparison: int and string"},
        {"{{lt .Flaga true}}", "", "t.html:1: executing \"t.html\": invalid type for comparison: bool"},
        {"{{eq .Wiersze .Wiersze}}", "", "t.html:1: executing \"t.html\": non-comparable type: list"},
        {"{{range .Ile}}x{{end}}", "", "t.html:1: executing \"t.html\": range can't iterate over int"},
        {"ok{{template \"brak\" .}}no", "ok", "t.html:1: executing \"t.html\": no such template \"brak\""},
        {"{{define \"w\"}}[{{.Nazwa}}{{.Zle}}]{{end}}{{range .Wiersze}}{{template \"w\" .}}{{end}}after", "[Przysiad",
         "t.html:1: executing \"w\": can't evaluate field Zle in type record"},
        {"{{define \"r\"}}.{{template \"r\" .}}{{end}}{{template \"r\" .}}",
         "...............................................................",  // 63: the file is the first call
         "t.html:1: executing \"r\": exceeded the maximum template call depth (64)"},
    };
    for (const Failure& c : cases) {
        std::string err;
        EXPECT_EQ(run(c.templ, p, &err), c.before) << c.templ;
        EXPECT_EQ(err, c.error) << c.templ;
    }
}

// The message for a hidden field must equal the one for a field that doesn't exist, or a template
// could find out which hidden fields a record has.
TEST(Execute, HiddenFieldFailsLikeAnAbsentOne) {
    tmpl::Set s = tmpl::Set::parse("t.html", "<b>{{.sekret}}</b>");
    Row row{1, "a", "tajne"};
    // A type of its own without a field sekret, so that the same template meets a truly absent
    // name.
    tmpltest::Other other{"a"};
    std::string hiddenOut, absentOut;
    const std::string hidden = s.execute(hiddenOut, "", tmpl::value(row));
    const std::string absent = s.execute(absentOut, "", tmpl::value(other));
    EXPECT_NE(hidden, "");
    EXPECT_EQ(hidden, absent);
    EXPECT_EQ(hiddenOut, "<b>");
    EXPECT_EQ(absentOut, "<b>");
    // Nor does printing the whole record show it.
    tmpl::Set whole = tmpl::Set::parse("t.html", "{{.}}");
    std::string out;
    EXPECT_EQ(whole.execute(out, "", tmpl::value(row)), "");
    EXPECT_EQ(out, "{1 a}");
}

TEST(Execute, ManyThreadsShareOneSet) {
    // The set is const and shared by the threads without a lock. The body ends in a missing field,
    // so all runs write a full page and then fail, which exercises the error path in parallel too.
    const tmpl::Set s = tmpl::Set::parse(
        "t.html",
        "{{define \"w\"}}<tr><td>{{.Serie}}</td><td><a href=\"/c/?n={{.Nazwa}}\">{{.Nazwa}}</a></td></tr>{{end}}"
        "{{define \"Index\"}}<h1>{{.Tytul}}</h1>{{range .Wiersze}}{{template \"w\" .}}{{end}}{{.Brak}}{{end}}");
    // The pages differ in their titles and names, so output that leaked from one thread to another
    // would not match.
    std::vector<Page> pages(16);
    for (int t = 0; t < 16; ++t) {
        pages[t].Tytul = "Strona " + std::to_string(t);
        // The name holds a non-ASCII letter, a space and "<", so that the two places that print it
        // need different escaping.
        for (int r = 0; r < 20; ++r) pages[t].Wiersze.push_back({r, "ć <" + std::to_string(t), ""});
    }
    // Sized before the threads start, so the vectors never reallocate, and a thread touches only
    // the elements at its own t.
    std::vector<std::string> outs(16), errs(16);
    std::vector<std::thread> threads;
    // t is captured by value, because the loop changes it while the threads are already running.
    for (int t = 0; t < 16; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < 200; ++k) {
                std::string out;
                errs[t] = s.execute(out, "Index", tmpl::value(pages[t]));
                if (k == 0) outs[t] = out;
                if (out != outs[t]) errs[t] = "output changed";
            }
        });
    // The results may be read only after the joins, which also keep the captured vectors alive
    // long enough.
    for (auto& th : threads) th.join();
    for (int t = 0; t < 16; ++t) {
        EXPECT_EQ(errs[t], "t.html:1: executing \"Index\": can't evaluate field Brak in type record");
        EXPECT_TRUE(outs[t].starts_with("<h1>Strona " + std::to_string(t) + "</h1>"));
        // In the link the name is percent-encoded byte by byte: "ć" is c4 87 in UTF-8, the space
        // is 20 and "<" is 3c. In the text of the cell only "<" changes, to &lt;.
        EXPECT_NE(outs[t].find("<a href=\"/c/?n=%c4%87%20%3c" + std::to_string(t) + "\">ć &lt;" + std::to_string(t) + "</a>"),
                  std::string::npos);
    }
}

}  // namespace
