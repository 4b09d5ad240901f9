// Character references decoded as a browser decodes them in an attribute.
#include <gtest/gtest.h>

#include <string>

#include "tmpl/charref.h"

namespace {

using tmpl::detail::decodeReferences;
using tmpl::detail::openReference;

TEST(CharacterReferences, Decoded) {
    struct Case {
        const char* in;
        std::string want;
    };
    const Case cases[] = {
        {"plain /text", "plain /text"},
        {"&Tab;&NewLine;", "\t\n"},
        {"&num;&quest;&colon;&sol;", "#?:/"},
        {"&#9;&#x0A;&#X0d;&#32;&#1;", "\t\n\r \x01"},
        {"&#34;&#x22;&quot;&QUOT;", "\"\"\"\""},
        {"&#0009;&#x000000041;", "\tA"},
        {"&#9x&#x41 z", "\txA z"},  // without the ";"
        {"&#0;&#xD800;&#x110000;&#99999999999;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        // Past 32 bits too: 2^32 + 0x41 is no "A".
        {"&#x100000041;&#4294967361;&#x0000100000041 ", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD "},
        {"&#x80;&#160;", "\xC2\x80\xC2\xA0"},
        {"&amp;Tab;", "&Tab;"},  // decoded once
        {"&amp &lt< &gt.", "& << >."},  // legacy names without ";"
        {"&amp=1&ampx&lt9.", "&amp=1&ampx&lt9."},  // ... but not before "=" or a letter or digit
        {"&TAB;&Tab &tab;", "&TAB;&Tab &tab;"},  // names are exact and need their ";"
        {"&nbsp;&notin;", "&nbsp;&notin;"},  // not ASCII: kept as written
        {"&#;&#x;&#xg;& x", "&#;&#x;&#xg;& x"},  // no digits: text
        {"/a&#1", "/a"},  // an open reference is left out
    };
    for (const Case& c : cases) EXPECT_EQ(decodeReferences(c.in), c.want) << c.in;
}

TEST(CharacterReferences, OpenAtTheEnd) {
    struct Case {
        const char* in;
        std::size_t want;
    };
    constexpr std::size_t none = std::string::npos;
    const Case cases[] = {
        {"&", 0},       {" &Ta", 1},     {"x&amp", 1},  {"&#", 0},     {"&#12", 0},  {"&#x", 0},
        {"&#X1f", 0},   {"&&", 1},       {"&Tab;", none}, {"&#12;", none}, {"&#xg", none}, {"&#12a", none},
        {"12", none},   {"#12", none},   {"", none},    {"a & b", none},
    };
    for (const Case& c : cases) EXPECT_EQ(openReference(c.in), c.want) << c.in;
}

}  // namespace
