// Form and query decoding on random input: parseQuery, unescape,
// parseMultipart and makeRequest.
//
// Input: method, target, Content-Type and body separated by "\n".
// Checked: nothing crashes; unescape undoes a full percent-encoding and
// shrinks by two bytes per escape; parseQuery reads back what an encoder
// writes; a multipart body built from fields reads back as those fields; a
// request's form holds the posted body's pairs (urlencoded or multipart), then
// the query's; parseForm refuses more pairs than its cap and stores none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "http/http.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

std::string_view next(std::string_view& s) {
    std::size_t nl = s.find('\n');
    std::string_view part = s.substr(0, nl);
    s.remove_prefix(nl == std::string_view::npos ? s.size() : nl + 1);
    return part;
}

constexpr char kHex[] = "0123456789abcdef";

// Every byte escaped; with `plus`, spaces as '+'.
std::string encodeAll(std::string_view s, bool plus) {
    std::string out;
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        if (plus && c == ' ') {
            out.push_back('+');
            continue;
        }
        out.push_back('%');
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
    }
    return out;
}

std::size_t count(std::string_view s, char c) {
    std::size_t n = 0;
    for (char x : s) n += x == c;
    return n;
}

// A field that survives a trip through a multipart body with boundary `b`.
bool multipartSafe(const std::string& name, const std::string& value, std::string_view b) {
    if (name.empty()) return false;
    for (char c : name)
        if (c == '"' || c == '\\' || c == '\r' || c == '\n') return false;
    // The value follows a line end, so a value that starts with the
    // boundary's dashes closes its part as well.
    const std::string delim = "\n--" + std::string(b);
    return ("\n" + value).find(delim) == std::string::npos;
}

void unescapeProperties(std::string_view in) {
    std::string out;
    for (bool plus : {false, true}) {
        if (http::unescape(in, out, plus)) {
            check(out.size() == in.size() - 2 * count(in, '%'));
            if (plus) check(count(out, '+') <= count(in, '%'));
        }
        std::string back;
        const std::string raw(in);
        check(http::unescape(encodeAll(raw, plus), back, plus));
        check(back == raw);
    }
}

void queryProperties(std::string_view in) {
    const http::Pairs pairs = http::parseQuery(in);
    check(pairs.size() <= count(in, '&') + 1);
    // Encoded again, every pair reads back exactly.
    std::string encoded;
    for (const auto& [k, v] : pairs) {
        if (!encoded.empty()) encoded.push_back('&');
        encoded += encodeAll(k, true) + "=" + encodeAll(v, true);
    }
    check(http::parseQuery(encoded) == pairs);

    // The same fields in a multipart body.
    const std::string boundary = "----granica7MA4YWxk";
    std::string body;
    http::Pairs sent;
    for (const auto& [k, v] : pairs) {
        if (!multipartSafe(k, v, boundary)) continue;
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + k + "\"\r\n\r\n" + v + "\r\n";
        sent.emplace_back(k, v);
    }
    body += "--" + boundary + "--\r\n";
    check(http::parseMultipart(body, boundary) == sent);
}

void requestProperties(std::string_view method, std::string_view target, std::string_view type,
                       std::string_view body) {
    http::Request r = http::makeRequest(std::string(method), std::string(target),
                                        {{"Content-Type", std::string(type)}}, std::string(body));
    check(r.target == target && r.body == body);
    // Values of an urlencoded POST body come first, the query's next.
    std::string_view t = type.substr(0, type.find(';'));
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!t.empty() && blank(t.front())) t.remove_prefix(1);
    while (!t.empty() && blank(t.back())) t.remove_suffix(1);
    std::string lowerType;
    for (char c : t) lowerType.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
    http::Pairs expect;
    if ((method == "POST" || method == "PUT" || method == "PATCH") && lowerType == "application/x-www-form-urlencoded")
        expect = http::parseQuery(body);
    const http::Pairs query = http::parseQuery(r.rawQuery);
    check(r.form.size() >= expect.size() + query.size());
    check(http::Pairs(r.form.begin(), r.form.begin() + static_cast<std::ptrdiff_t>(expect.size())) == expect);
    check(http::Pairs(r.form.end() - static_cast<std::ptrdiff_t>(query.size()), r.form.end()) == query);
    // Under a cap: everything or nothing.
    http::Request capped = http::makeBareRequest(std::string(method), std::string(target),
                                                 {{"Content-Type", std::string(type)}}, std::string(body));
    const std::size_t cap = r.form.size() / 2;
    if (http::parseForm(capped, cap))
        check(capped.form == r.form);
    else
        check(capped.form.empty());
    // The first value under a name is what a handler reads.
    for (std::size_t i = 0; i < r.form.size() && i < 64; ++i) {
        const auto& [k, v] = r.form[i];
        check(v.size() <= r.body.size() + r.rawQuery.size());
        std::size_t first = 0;
        while (r.form[first].first != k) ++first;
        check(r.formValue(k) == r.form[first].second);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::string_view method = next(in);
    const std::string_view target = next(in);
    const std::string_view type = next(in);
    const std::string_view body = in;

    unescapeProperties(target);
    queryProperties(body);
    queryProperties(target);
    requestProperties(method, target, type, body);

    // Raw multipart with a boundary taken from the input: the fields are
    // pieces of the body.
    const std::string_view boundary = type.substr(0, 70);
    for (const auto& [k, v] : http::parseMultipart(body, boundary)) {
        check(!k.empty());
        check(v.size() <= body.size());
        check(body.find(v) != std::string_view::npos);
    }
    return 0;
}
