// Raw bytes of a connection, read as the server reads them: Beast's parser
// with the server's limits, the framing and UTF-8 checks, makeRequest and
// the router, request after request while the bytes last.
//
// Checked: nothing crashes; a request that passes the framing check has one
// Host (HTTP/1.1), at most one Content-Length, and no transfer coding but a
// single "chunked"; its body keeps to the limit; validUtf8 agrees with a
// decoder written the other way round (code points and their ranges).
#include <boost/asio/buffer.hpp>
#include <boost/beast/http.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "http/framing.h"
#include "http/http.h"
#include "http/router.h"

namespace {

namespace bhttp = boost::beast::http;

// A failed check names its line before it aborts.
#define check(ok)                                                        \
    do {                                                                 \
        if (!(ok)) {                                                     \
            std::fprintf(stderr, "wire_fuzz: check failed at line %d: %s\n", __LINE__, #ok); \
            std::abort();                                                \
        }                                                                \
    } while (0)

constexpr std::size_t kHeaderLimit = 16 * 1024;
constexpr std::size_t kBodyLimit = 64 * 1024;

// UTF-8 by its code points: the sequence length from the lead byte, the
// value, then the shortest form and the allowed ranges.
bool referenceUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t len = 0;
        while (len < 8 && (c & (0x80u >> len))) ++len;
        if (len == 0) {
            ++i;
            continue;
        }
        if (len == 1 || len > 4 || i + len > s.size()) return false;
        std::uint32_t cp = c & (0x7fu >> len);
        for (std::size_t k = 1; k < len; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3f);
        }
        static constexpr std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        i += len;
    }
    return true;
}

const http::Router& router() {
    static const http::Router r = [] {
        http::Router x;
        for (const char* p : {"/static/", "/wypisz/", "/logowanie", "/planer/", "/start/"})
            x.handle(p, [](http::Response& w, http::Request& q) { w.write(q.formValue("Nazwa")); });
        return x;
    }();
    return r;
}

// Parses one request from `in`; false when the connection would end.
bool serveOne(std::string_view& in) {
    bhttp::request_parser<bhttp::string_body> parser;
    parser.header_limit(kHeaderLimit);
    parser.body_limit(kBodyLimit);
    parser.eager(true);
    boost::beast::error_code ec;
    while (!parser.is_done()) {
        if (in.empty()) {
            parser.put_eof(ec);
            break;
        }
        std::size_t used = parser.put(boost::asio::buffer(in.data(), in.size()), ec);
        in.remove_prefix(used);
        if (ec == bhttp::error::need_more) {
            // Everything there is was offered: what is missing never comes.
            ec = {};
            if (used == 0) {
                parser.put_eof(ec);
                break;
            }
            continue;
        }
        if (ec) return false;
        if (parser.is_header_done() && !parser.is_done() && http::framingError(parser.get()) != 0) return false;
    }
    if (ec || !parser.is_done()) return false;

    const auto& msg = parser.get();
    const int framing = http::framingError(msg);
    if (framing != 0) {
        check(framing == 400 || framing == 501);
        return false;
    }
    int hosts = 0, lengths = 0, codings = 0;
    std::string coding;  // every Transfer-Encoding, blanks and commas left out
    for (const auto& f : msg) {
        hosts += f.name() == bhttp::field::host;
        lengths += f.name() == bhttp::field::content_length;
        if (f.name() == bhttp::field::transfer_encoding) {
            ++codings;
            for (char c : f.value())
                if (c != ' ' && c != '\t' && c != ',') coding.push_back((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
        }
    }
    check(hosts <= 1 && (hosts == 1 || msg.version() < 11));
    check(lengths <= 1);
    check(lengths == 0 || codings == 0);
    if (codings > 0) check(msg.version() >= 11 && msg.chunked() && coding == "chunked");
    check(msg.body().size() <= kBodyLimit);

    http::Pairs headers;
    for (const auto& f : msg) headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
    http::Request req = http::makeRequest(std::string(msg.method_string()), std::string(msg.target()),
                                          std::move(headers), msg.body());
    bool utf8 = true;
    for (const auto& [k, v] : req.form) {
        check(base::validUtf8(k) == referenceUtf8(k));
        check(base::validUtf8(v) == referenceUtf8(v));
        utf8 = utf8 && referenceUtf8(k) && referenceUtf8(v);
    }
    check(http::formIsUtf8(req.form) == utf8);
    if (!utf8) return false;
    http::Response res;
    router().dispatch(res, req);
    check(res.status == 200 || res.status == 301 || res.status == 404);
    return msg.keep_alive();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    check(base::validUtf8(in) == referenceUtf8(in));
    for (int i = 0; i < 8 && !in.empty(); ++i)
        if (!serveOne(in)) break;
    return 0;
}
