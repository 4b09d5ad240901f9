#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace base {
namespace {

constexpr auto npos = std::string_view::npos;

TEST(Utf8, DecodesWellFormedSequencesOnly) {
    struct Case {
        std::string in;
        std::size_t length;  // of the sequence at the start; 0: none
        char32_t cp;
        std::size_t invalidAt;
    } cases[] = {
        {"a", 1, U'a', npos},
        {"\x7f", 1, 0x7f, npos},
        {"\xc2\x80", 2, 0x80, npos},
        {"\xdf\xbf", 2, 0x7ff, npos},
        {"\xe0\xa0\x80", 3, 0x800, npos},
        {"ż", 2, U'ż', npos},
        {"\xef\xbf\xbf", 3, 0xffff, npos},
        {"\xf0\x90\x80\x80", 4, 0x10000, npos},
        {"\xf4\x8f\xbf\xbf", 4, 0x10ffff, npos},
        // Overlong forms.
        {"\xc0\x80", 0, 0, 0},
        {"\xc1\xbf", 0, 0, 0},
        {"\xe0\x9f\xbf", 0, 0, 0},
        {"\xf0\x8f\xbf\xbf", 0, 0, 0},
        // Surrogates, above U+10FFFF, bytes no sequence starts with.
        {"\xed\xa0\x80", 0, 0, 0},
        {"\xed\xbf\xbf", 0, 0, 0},
        {"\xf4\x90\x80\x80", 0, 0, 0},
        {"\xf5\x80\x80\x80", 0, 0, 0},
        {"\x80", 0, 0, 0},
        {"\xff", 0, 0, 0},
        // Cut short, or a continuation byte missing.
        {"\xe2\x82", 0, 0, 0},
        {"\xe2\x82(", 0, 0, 0},
        {"\xf0\x9f\x98", 0, 0, 0},
        // The offset of the first bad byte past good text.
        {"za\xc5\xbc\xc3(", 1, U'z', 4},
        {"ok\xe2\x82", 1, U'o', 2},
    };
    for (const auto& c : cases) {
        char32_t cp = 0;
        EXPECT_EQ(utf8At(c.in, cp), c.length) << c.in;
        if (c.length) {
            EXPECT_EQ(cp, c.cp) << c.in;
        }
        EXPECT_EQ(invalidUtf8At(c.in), c.invalidAt) << c.in;
        EXPECT_EQ(validUtf8(c.in), c.invalidAt == npos) << c.in;
    }
    char32_t cp;
    EXPECT_EQ(utf8At("", cp), 0u);
    EXPECT_TRUE(validUtf8(""));
}

}  // namespace
}  // namespace base
