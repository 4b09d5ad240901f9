// Each state's transition on its own: from a context and a position, the
// context it leaves and where the next transition starts.
#include <gtest/gtest.h>

#include <string>

#include "tmpl/transition.h"

namespace {

using namespace tmpl::detail;

// Sets the six fields explicitly; the defaults are the neutral values, so a case spells out
// arguments only up to the last one that matters to it.
Context ctx(State s, Attr a = Attr::None, Elem e = Elem::None, Delim d = Delim::None, UrlPart u = UrlPart::None,
            bool glued = false) {
    Context c;
    c.state = s;
    c.attr = a;
    c.elem = e;
    c.delim = d;
    c.url = u;
    c.glued = glued;
    return c;
}

// One call of transition: it starts in `from` at index `at` of `text`, and must leave `want` and
// return `next`.
struct Step {
    const char* name;
    Context from;
    std::string text;
    std::size_t at;
    // Compared as a whole, so a field that a transition forgets to reset fails the case too.
    Context want;
    // Counted from the start of `text`, not from `at`: "abc" read from 1 gives 3.
    std::size_t next;
};

// Calls transition directly, so the seam checks in advance do not run and the rest of the text
// stays unread. For "ab<p x" the "<" is at 2 and the name ends before the blank, so the step stops
// at 4 in State::Tag.
TEST(Transitions, OneStepPerState) {
    // Shared start for the URL cases: inside double quotes with no part of the URL seen yet.
    // Blanks leave it unchanged, while "/a?b=" goes straight to QueryOrFrag because trackUrl looks
    // for "#" or "?" first.
    const Context value = ctx(State::Value, Attr::Url, Elem::None, Delim::Double);
    // A name that runs to the end of the text is glued, since the next piece could continue it;
    // "<SCRIPT>" is not, because ">" follows at 7. A step may also change the state without using
    // a character: the unquoted "x" returns 0, and the next step reads it again. In "x</TEXTAREA
    // >" the name starts at 3 and is 8 long, which gives 11. In "x -- > -->y" the "-- >" does not
    // close the comment; the match at 7 does, which gives 10.
    const Step cases[] = {
        // text
        {"text up to a tag name", ctx(State::Text), "ab<p x", 0, ctx(State::Tag), 4},
        {"a start tag names its element", ctx(State::Text), "<SCRIPT>", 0, ctx(State::Tag, Attr::None, Elem::Script), 7},
        {"an end tag names none", ctx(State::Text), "</title>", 0, ctx(State::Tag), 7},
        {"a name at the end is glued", ctx(State::Text), "<b", 0,
         ctx(State::Tag, Attr::None, Elem::None, Delim::None, UrlPart::None, true), 2},
        {"a text that ends in <", ctx(State::Text), "a<", 0, ctx(State::TagOpen), 2},
        {"a text that ends in </", ctx(State::Text), "</", 0, ctx(State::TagOpen), 2},
        {"a < that opens nothing", ctx(State::Text), "a < b", 0, ctx(State::Text), 3},
        {"a comment", ctx(State::Text), "<!-- x", 0, ctx(State::Comment), 4},
        {"a declaration", ctx(State::Text), "<!DOCTYPE html>", 0, ctx(State::Bogus), 2},
        {"a processing instruction", ctx(State::Text), "<?x", 0, ctx(State::Bogus), 2},
        {"no tag at all", ctx(State::Text), "abc", 1, ctx(State::Text), 3},
        // tag and attributes
        {"an attribute name and its kind", ctx(State::Tag), " /href=", 0, ctx(State::AfterName, Attr::Url), 6},
        {"an event handler name, glued", ctx(State::Tag), " onclick", 0,
         ctx(State::AfterName, Attr::Script, Elem::None, Delim::None, UrlPart::None, true), 8},
        {"> of a textarea starts RCDATA", ctx(State::Tag, Attr::None, Elem::Textarea), ">", 0,
         ctx(State::RCDATA, Attr::None, Elem::Textarea), 1},
        {"> of a style starts raw text", ctx(State::Tag, Attr::None, Elem::Style), " >", 0,
         ctx(State::RawText, Attr::None, Elem::Style), 2},
        {"= after a name", ctx(State::AfterName, Attr::Url), " = ", 0, ctx(State::BeforeValue, Attr::Url), 2},
        {"a name without a value", ctx(State::AfterName, Attr::Normal), " title", 0, ctx(State::Tag), 1},
        {"> after a name", ctx(State::AfterName, Attr::Normal), ">", 0, ctx(State::Text), 1},
        {"a single quote opens a value", ctx(State::BeforeValue, Attr::Normal), " 'x", 0,
         ctx(State::Value, Attr::Normal, Elem::None, Delim::Single), 2},
        {"anything else is unquoted", ctx(State::BeforeValue, Attr::Normal), "x", 0, ctx(State::Unquoted, Attr::Normal),
         0},
        {"an unquoted value ends at a blank", ctx(State::Unquoted, Attr::Normal), "abc def", 0, ctx(State::Tag), 4},
        {"an unquoted value ends at >", ctx(State::Unquoted, Attr::Normal), "abc>", 0, ctx(State::Text), 4},
        // quoted values: the part of a URL
        {"blanks stay at the URL start", value, " \t\n", 0, value, 3},
        {"a path", value, "/a", 0, ctx(State::Value, Attr::Url, Elem::None, Delim::Double, UrlPart::PreQuery), 2},
        {"a query", value, "/a?b=", 0, ctx(State::Value, Attr::Url, Elem::None, Delim::Double, UrlPart::QueryOrFrag), 5},
        {"a fragment", value, "#x", 0, ctx(State::Value, Attr::Url, Elem::None, Delim::Double, UrlPart::QueryOrFrag), 2},
        {"the quote ends the value", value, "/a?b\" x", 0, ctx(State::Tag), 5},
        {"the other quote does not", ctx(State::Value, Attr::Normal, Elem::None, Delim::Single), "a\"b", 0,
         ctx(State::Value, Attr::Normal, Elem::None, Delim::Single), 3},
        // element text
        {"the end tag in any case", ctx(State::RCDATA, Attr::None, Elem::Textarea), "x</TEXTAREA >", 0, ctx(State::Tag),
         11},
        {"a longer name is no end tag", ctx(State::RCDATA, Attr::None, Elem::Textarea), "</textareax>", 0,
         ctx(State::RCDATA, Attr::None, Elem::Textarea), 12},
        {"a text that ends in part of the end tag", ctx(State::RCDATA, Attr::None, Elem::Title), "x</tit", 0,
         ctx(State::RCDATA, Attr::None, Elem::Title, Delim::None, UrlPart::None, true), 6},
        {"another element's end tag", ctx(State::RawText, Attr::None, Elem::Script), "</style>", 0,
         ctx(State::RawText, Attr::None, Elem::Script), 8},
        {"an end tag name at the end is glued", ctx(State::RawText, Attr::None, Elem::Script), "a</script", 0,
         ctx(State::Tag, Attr::None, Elem::None, Delim::None, UrlPart::None, true), 9},
        // comments and declarations
        {"a comment ends at -->", ctx(State::Comment), "x -- > -->y", 0, ctx(State::Text), 10},
        {"a declaration ends at >", ctx(State::Bogus), "x>y", 0, ctx(State::Text), 2},
    };
    for (const Step& s : cases) {
        // transition changes its context in place, so each case works on a copy.
        Context c = s.from;
        // EXPECT lets the remaining cases run after a failure; the case name tells them apart.
        EXPECT_EQ(transition(c, s.text, s.at), s.next) << s.name;
        EXPECT_EQ(c, s.want) << s.name << ": " << describe(c);
    }
}

// Feeds two pieces to advance as if an action stood between them. Only the Context carries over,
// so a split is noticed through `glued` or State::TagOpen.
TEST(Transitions, SeamsBetweenPieces) {
    struct Seam {
        const char* first;
        const char* second;
        const char* why;  // empty: the two pieces join
    };
    // "<a hr" ends in AfterName with `glued` set, and the "e" that follows would lengthen the
    // name, so it is refused. After "<b" a blank ends the name and clears the flag. "</text" is a
    // proper start of "</textarea", so the state stays RCDATA but glued; the complete "</textarea"
    // has already moved to State::Tag and accepts ">".
    const Seam cases[] = {
        {"<b", " class=\"", ""},
        {"<b", "r>", "tag or attribute name split by an action"},
        {"<a hr", "ef=\"", "tag or attribute name split by an action"},
        {"x <", " y", ""},
        {"x <", "b>", "tag start split by an action"},
        {"<textarea></text", "area>", "end tag split by an action"},
        {"<textarea></textarea", ">", ""},
    };
    for (const Seam& s : cases) {
        Context c;
        // Fresh for each case: advance writes the reason only when it fails, so an old one would
        // spoil a later case that joins.
        std::string why;
        // The first piece alone must be accepted, or the result for the second would mean nothing;
        // ASSERT ends the whole test here.
        ASSERT_TRUE(advance(c, s.first, why)) << s.first;
        // An empty expected reason also means that advance must return true.
        EXPECT_EQ(advance(c, s.second, why), std::string(s.why).empty()) << s.first << "|" << s.second;
        // Matches the exact wording, so a changed message in transition.cpp must be changed here
        // as well.
        EXPECT_EQ(why, s.why) << s.first << "|" << s.second;
    }
}

}  // namespace
