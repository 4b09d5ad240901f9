/*
 * Table-driven checks of how an address is parsed, how the choice falls between the peer and a
 * forwarded header, and where Secure is inserted into a cookie. Each table pairs inputs with the
 * expected result and runs through one loop that prints the failing row's input or label. The
 * functions under test work on their arguments alone, so rows share no state and their order does
 * not matter.
 */
#include "http/client_address.h"

#include <gtest/gtest.h>

namespace http {
namespace {

TEST(CanonicalAddress, AcceptsAddressesOnly) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"192.0.2.1", "192.0.2.1"},
        {"::ffff:192.0.2.1", "192.0.2.1"},
        {"2001:DB8:0:0::1", "2001:db8::1"},
        {"::1", "::1"},
        {"", std::nullopt},
        {"localhost", std::nullopt},
        {"192.0.2.1:80", std::nullopt},
        {"[::1]", std::nullopt},
        {"192.0.2.256", std::nullopt},
        {"fe80::1%1", std::nullopt},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(canonicalAddress(in), want) << in;
}

// One call of clientAddress and its result; the trusted proxy is the same for every row, and the
// label is printed on failure.
struct ForwardCase {
    const char* what;
    std::string peer;
    Pairs headers;
    std::string want;
};

TEST(ClientAddress, ForwardedHeaderOnlyFromTheTrustedProxy) {
    const std::string proxy = "127.0.0.1";
    const ForwardCase cases[] = {
        {"no header", proxy, {}, proxy},
        {"one hop", proxy, {{"X-Forwarded-For", "203.0.113.9"}}, "203.0.113.9"},
        {"the proxy's own hop is the last", proxy, {{"x-forwarded-for", "10.6.6.6, 203.0.113.9"}}, "203.0.113.9"},
        {"the last field wins", proxy, {{"X-Forwarded-For", "10.6.6.6"}, {"X-Forwarded-For", "203.0.113.9"}},
         "203.0.113.9"},
        {"IPv6 hop", proxy, {{"X-Forwarded-For", "2001:db8::9"}}, "2001:db8::9"},
        {"garbage keeps the proxy", proxy, {{"X-Forwarded-For", "203.0.113.9, nonsense"}}, proxy},
        {"empty keeps the proxy", proxy, {{"X-Forwarded-For", ""}}, proxy},
        {"Forwarded", proxy, {{"Forwarded", "for=10.6.6.6, for=203.0.113.9;proto=https"}}, "203.0.113.9"},
        {"Forwarded, quoted IPv6 with port", proxy, {{"Forwarded", "for=\"[2001:db8::9]:4711\""}}, "2001:db8::9"},
        {"Forwarded, IPv4 with port", proxy, {{"Forwarded", "proto=https; for=\"203.0.113.9:80\""}}, "203.0.113.9"},
        {"Forwarded, obfuscated node", proxy, {{"Forwarded", "for=_hidden"}}, proxy},
        {"X-Forwarded-For before Forwarded", proxy,
         {{"Forwarded", "for=10.6.6.6"}, {"X-Forwarded-For", "203.0.113.9"}}, "203.0.113.9"},
        // Anyone else forging the header is not believed.
        {"another peer", "198.51.100.4", {{"X-Forwarded-For", "203.0.113.9"}}, "198.51.100.4"},
        {"another peer, Forwarded", "198.51.100.4", {{"Forwarded", "for=203.0.113.9"}}, "198.51.100.4"},
    };
    for (const auto& c : cases) EXPECT_EQ(clientAddress(c.peer, proxy, c.headers), c.want) << c.what;
    // Without a trusted proxy nobody's header counts.
    EXPECT_EQ(clientAddress(proxy, "", {{"X-Forwarded-For", "203.0.113.9"}}), proxy);
}

// The first row has a comma and spaces inside the Expires value, which must come back unchanged.
// The last begins with a cookie named secure, which must not pass for the attribute.
TEST(WithSecure, AddedOnceBeforeSameSite) {
    const std::pair<const char*, const char*> cases[] = {
        {"a=1; Expires=Mon, 02 Jan 2006 15:04:05 GMT; HttpOnly; SameSite=Lax",
         "a=1; Expires=Mon, 02 Jan 2006 15:04:05 GMT; HttpOnly; Secure; SameSite=Lax"},
        {"a=1; HttpOnly", "a=1; HttpOnly; Secure"},
        {"a=1; HttpOnly; Secure; SameSite=Lax", "a=1; HttpOnly; Secure; SameSite=Lax"},
        {"a=1; secure", "a=1; secure"},
        {"secure=1; Path=/", "secure=1; Path=/; Secure"},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(withSecure(in), want) << in;
}

}  // namespace
}  // namespace http
