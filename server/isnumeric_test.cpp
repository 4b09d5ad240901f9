/*
 * Checks IsNumeric against a table of accepted and refused texts, covering signs, exponents, range
 * limits, special words and stray characters.
 */
#include <gtest/gtest.h>

#include "server/isnumeric.h"

namespace sztanga {
namespace {

TEST(IsNumeric, Table) {
    // The texts are std::string so that the last one can hold a zero byte: its length is 2, and
    // the byte after "1" is neither a digit nor an exponent. "1e400" overflows and is refused,
    // while "1e-400" reads as zero and passes. "+nan" fails because a sign is dropped only before
    // inf and infinity.
    const std::pair<std::string, bool> cases[] = {
        {"12", true},        {"-0.5", true},     {"1e3", true},       {"NaN", true},
        {"Infinity", true},  {"1e400", false},   {"1e-400", true},    {"", false},
        {" 12", false},      {"12 ", false},     {"2,5", false},      {"0x10", false},
        {"1_000", false},    {"+12", true},      {"-3.5", true},      {".5", true},
        {"5.", true},        {"2E-2", true},     {"1e+3", true},      {"007", true},
        {"-.5e-3", true},    {"0", true},        {"-0", true},        {"1.7976931348623157e308", true},
        {"-1e400", false},   {"1e-99999", true}, {"1e99999", false},  {"4.9e-324", true},
        {".", false},        {"-", false},       {"+", false},        {"e5", false},
        {"1e", false},       {"1e+", false},     {"1.2.3", false},    {"1..2", false},
        {"--1", false},      {"+-1", false},     {"1e3.5", false},    {"1e3e4", false},
        {"\t12", false},     {"12\n", false},    {"1 2", false},      {"１２", false},
        {"inf", true},       {"INF", true},      {"-inf", true},      {"+Inf", true},
        {"infinity", true},  {"-INFINITY", true}, {"+infinity", true}, {"nan", true},
        {"NAN", true},       {"nAn", true},      {"+nan", false},     {"-nan", false},
        {"infinit", false},  {"infinityy", false}, {"nan(1)", false}, {"in", false},
        {"0x1p3", false},    {"1f", false},      {"12abc", false},    {std::string("1\0", 2), false},
    };
    // The text is printed on a failure to show which row it was, and the remaining rows still run.
    for (const auto& [text, want] : cases) EXPECT_EQ(IsNumeric(text), want) << '"' << text << '"';
}

}  // namespace
}  // namespace sztanga
