/*
 * Checks the character classes, case folding, comparisons and trims of base/ascii.h. The classes
 * are run over all 256 byte values against ranges written out again in the test, the rest on
 * chosen strings.
 */
#include "base/ascii.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(Ascii, ClassesStopAtTheEdgesOfTheirRanges) {
    // The counter is an int because a char could never reach 256; the expected values use `i`,
    // which stays positive where char is signed.
    for (int i = 0; i < 256; ++i) {
        const char c = static_cast<char>(i);
        EXPECT_EQ(isDigit(c), i >= '0' && i <= '9') << i;
        EXPECT_EQ(isSpace(c), i == ' ' || i == '\t' || i == '\n' || i == '\f' || i == '\r') << i;
        EXPECT_EQ(isBlank(c), i == ' ' || i == '\t') << i;
        const int hex = hexValue(c);
        EXPECT_EQ(isHexDigit(c), hex >= 0) << i;
        const int want = isDigit(c) ? i - '0' : i >= 'a' && i <= 'f' ? i - 'a' + 10 : i >= 'A' && i <= 'F' ? i - 'A' + 10 : -1;
        EXPECT_EQ(hex, want) << i;
        // Only A-Z fold; Latin-1 and UTF-8 bytes stay.
        EXPECT_EQ(asciiLower(c), i >= 'A' && i <= 'Z' ? static_cast<char>(i + 32) : c) << i;
    }
}

TEST(Ascii, CaseInsensitiveComparisonAndTrimming) {
    EXPECT_TRUE(iequals("Content-Type", "content-TYPE"));
    EXPECT_FALSE(iequals("gzip", "gzip "));
    EXPECT_FALSE(iequals("[", "{"));  // 0x5b and 0x7b differ by 32, but are no letters
    EXPECT_TRUE(istartsWith("DATA-x", "data-"));
    EXPECT_FALSE(istartsWith("dat", "data-"));
    EXPECT_TRUE(icontains("imgSrcSet", "srcset"));
    EXPECT_FALSE(icontains("src", "srcset"));
    EXPECT_EQ(trim(" \t\r\n\fa b\r\n"), "a b");
    EXPECT_EQ(trim(" \t "), "");
    // The trailing carriage return is no blank, so it stops the trim and shields the space before
    // it.
    EXPECT_EQ(trimBlanks("\t a b \r"), "a b \r");
}

}  // namespace
}  // namespace base
