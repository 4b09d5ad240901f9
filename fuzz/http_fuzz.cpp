// Request decoding and routing on random input.
//
// Input: target, Content-Type, Cookie header and body separated by "\n".
// Checked: nothing crashes; a cleaned path is canonical and cleaning it again
// changes nothing; the router answers 200 only through a handler, and a 301
// always points at a clean path.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "http/http.h"
#include "http/router.h"

namespace {

// Cuts the text before the first newline off s and returns it: "a\nb" gives "a" and leaves "b".
// With no newline left it returns the whole rest and empties s, so later calls give empty fields.
std::string_view next(std::string_view& s) {
    std::size_t nl = s.find('\n');
    std::string_view part = s.substr(0, nl);
    s.remove_prefix(nl == std::string_view::npos ? s.size() : nl + 1);
    return part;
}

void check(bool ok) {
    if (!ok) std::abort();
}

// Built on the first call and reused for every later input. Each handler writes the request's path
// as the body, which lets the caller tell that a 200 came from a handler.
const http::Router& router() {
    static const http::Router r = [] {
        http::Router x;
        for (const char* p : {"/static/", "/wypisz/", "/logowanie", "/start/", "/a/b/"})
            x.handle(p, [](http::Response& w, http::Request& q) {
                w.write(q.path);
                (void)q.formValue("Nazwa");
                (void)q.cookie("logowanie");
            });
        return x;
    }();
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::string target(next(in));
    const std::string type(next(in));
    const std::string cookie(next(in));
    // Taken last and without next(), so the body keeps its own newlines.
    const std::string body(in);

    const std::string clean = http::cleanPath(target);
    check(!clean.empty() && clean.front() == '/');
    check(clean.find("//") == std::string::npos);
    check(clean.find("/./") == std::string::npos && clean.find("/../") == std::string::npos);
    check(http::cleanPath(clean) == clean);

    for (const char* method : {"GET", "POST"}) {
        http::Request r = http::makeRequest(method, target, {{"Content-Type", type}, {"Cookie", cookie}}, body);
        for (const auto& [k, v] : r.cookies) {
            check(!k.empty());
            // Bytes from 0x80 up fail whether char is signed (negative, below 0x20) or unsigned
            // (above 0x7e).
            for (char c : v) check(c >= 0x20 && c < 0x7f && c != '"' && c != ';' && c != '\\');
        }
        http::Response w;
        router().dispatch(w, r);
        check(w.status == 200 || w.status == 301 || w.status == 404);
        if (w.status == 200) check(w.body == r.path && http::cleanPath(r.path) == r.path);
        if (w.status == 301) {
            // Stays empty if the 301 carries no Location; the last check below then fails, as a
            // cleaned path starts with '/'.
            std::string location;
            for (const auto& [k, v] : w.headers)
                if (k == "Location") location = v;
            for (char c : location) check(static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7f);
            std::string decoded;
            // The query is cut off before decoding: "/a%20b?x=1" leaves "/a%20b", decoded to "/a
            // b". Without a '?' the whole location is kept.
            std::string_view path = std::string_view(location).substr(0, location.find('?'));
            check(http::unescape(path, decoded, false));
            check(http::cleanPath(decoded) == decoded);
        }
    }
    return 0;
}
