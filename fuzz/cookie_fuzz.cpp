// Cookie header parsing on random input.
//
// Input: one or more Cookie header values separated by "\n".
// Checked: nothing crashes; every name is a token and every value keeps to
// the cookie-octet bytes; the cookies written out again read back the same;
// several Cookie headers read as one joined with "; "; a lookup by name
// finds the first cookie of that name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "http/http.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool tokenChar(unsigned char c) {
    if ((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool cookieOctet(unsigned char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != ';' && c != '\\'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> headers;
    for (;;) {
        std::size_t nl = in.find('\n');
        headers.emplace_back(in.substr(0, nl));
        if (nl == std::string_view::npos) break;
        in.remove_prefix(nl + 1);
    }

    http::Pairs all;
    for (const auto& h : headers) {
        const http::Pairs one = http::parseCookies(h);
        std::size_t parts = 1;
        for (char c : h) parts += c == ';';
        check(one.size() <= parts);
        for (const auto& [k, v] : one) {
            check(!k.empty());
            for (char c : k) check(tokenChar(static_cast<unsigned char>(c)));
            for (char c : v) check(cookieOctet(static_cast<unsigned char>(c)));
        }
        all.insert(all.end(), one.begin(), one.end());
    }

    // Written out again, the cookies read back unchanged; a value with a
    // blank at either end goes in quotes, or trimming would take the blank.
    std::string joined;
    for (const auto& [k, v] : all) {
        if (!joined.empty()) joined += "; ";
        const bool quote = !v.empty() && (v.front() == ' ' || v.back() == ' ');
        joined += k + "=" + (quote ? "\"" + v + "\"" : v);
    }
    check(http::parseCookies(joined) == all);

    // Several Cookie headers count as one, in order.
    http::Pairs hdrs;
    for (const auto& h : headers) hdrs.emplace_back("Cookie", h);
    http::Request r = http::makeRequest("GET", "/", hdrs, "");
    check(r.cookies == all);
    for (std::size_t i = 0; i < all.size() && i < 32; ++i) {
        std::size_t first = 0;
        while (all[first].first != all[i].first) ++first;
        auto got = r.cookie(all[i].first);
        check(got && *got == all[first].second);
    }
    check(!r.cookie("").has_value());
    return 0;
}
