/*
 * Tests the JSON string writer in two ways: exact literals for chosen inputs, and a round trip
 * through the Boost.JSON parser.
 */
#include "base/json.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

namespace base {
namespace {

TEST(Json, StringLiterals) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", R"("")"},
        {"zażółć", R"("zażółć")"},
        {R"(a "b" \ c/)", R"("a \"b\" \\ c/")"},
        {"\n\r\t", R"("\n\r\t")"},
        {std::string("\0\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
        {"</script><b>&amp;", R"("\u003c/script\u003e\u003cb\u003e\u0026amp;")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jsonString(c.in), c.out) << c.in;
        // Starting from a non-empty string shows that the literal is added after what `out`
        // already holds.
        std::string out = "[";
        appendJsonString(out, c.in);
        EXPECT_EQ(out, "[" + c.out);
    }
}

// Whatever the text, a JSON reader gets it back unchanged.
TEST(Json, EveryByteBelowDelReadsBack) {
    std::string all;
    for (int c = 0; c < 0x80; ++c) all.push_back(static_cast<char>(c));
    // Adds characters of two, three and four UTF-8 bytes to the ASCII range.
    all += "ąę€😀";
    const boost::json::value v = boost::json::parse(jsonString(all));
    EXPECT_EQ(std::string(v.as_string()), all);
}

}  // namespace
}  // namespace base
