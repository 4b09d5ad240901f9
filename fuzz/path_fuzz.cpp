// Path cleaning, route resolution and the static file server on random
// paths, with a static directory of its own in /tmp.
//
// The directory holds two files, a subdirectory and a symlink leading to a
// secret file beside it; a second symlink leads out of the tree entirely.
// Checked: a cleaned path starts with '/', holds no "//", "/./" or "/../",
// and cleaning it again changes nothing; the router's 301 always points at a
// clean path; a 200 from the static files is one of the files inside the
// directory, never the secret, whatever the path (raw, decoded, or as the
// router lets it through).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "http/http.h"
#include "http/router.h"
#include "http/static_files.h"

namespace {

namespace fs = std::filesystem;

void check(bool ok) {
    if (!ok) std::abort();
}

constexpr std::string_view kSecret = "SEKRET-poza-katalogiem";
constexpr std::string_view kCss = "body{color:#123}";
constexpr std::string_view kJs = "var x=1;";

struct Tree {
    fs::path dir;
    fs::path root;

    Tree() {
        dir = fs::temp_directory_path() / ("sztanga-path-fuzz-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        root = dir / "static";
        fs::create_directories(root / "pod");
        std::ofstream(root / "a.css") << kCss;
        std::ofstream(root / "pod" / "b.js") << kJs;
        std::ofstream(dir / "sekret.txt") << kSecret;
        fs::create_symlink("../sekret.txt", root / "wyjscie.css");
        fs::create_symlink("../../sekret.txt", root / "pod" / "wyjscie2.css");
        fs::create_symlink(dir / "sekret.txt", root / "absolutny.txt");
        fs::create_symlink("/etc", root / "etc");
    }
    ~Tree() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const Tree& tree() {
    static const Tree t;
    return t;
}

const http::Router& router() {
    static const http::Router r = [] {
        http::Router x;
        x.handle("/static/", http::staticFiles(tree().root.string(), "/static/"));
        for (const char* p : {"/wypisz/", "/logowanie", "/planer/", "/cwiczenie/", "/wyniki/", "/dodajcwiczenie/",
                              "/usuncwiczenie/", "/rejestracja/", "/wymiary/", "/start/"})
            x.handle(p, [](http::Response& w, http::Request& q) { w.write("handler " + q.path); });
        return x;
    }();
    return r;
}

void checkClean(std::string_view p) {
    const std::string c = http::cleanPath(p);
    check(!c.empty() && c.front() == '/');
    check(c.find("//") == std::string::npos);
    check(c.find("/./") == std::string::npos && c.find("/../") == std::string::npos);
    check(c.size() < 3 || c.substr(c.size() - 3) != "/..");
    check(c.size() < 2 || c.substr(c.size() - 2) != "/.");
    check(http::cleanPath(c) == c);
    // A trailing slash survives cleaning when there is anything left.
    if (!p.empty() && p.back() == '/') check(c.back() == '/');
}

// A 200 from the static files serves one of the two files inside.
void checkServed(const http::Response& w) {
    check(w.body.find(kSecret) == std::string::npos);
    if (w.status == 200) check(w.body == kCss || w.body == kJs);
    check(w.status == 200 || w.status == 404 || w.status == 304);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string raw(reinterpret_cast<const char*>(data), size);
    checkClean(raw);

    // The static file server called directly, before any cleaning: with the
    // path as sent and decoded.
    const http::Handler files = http::staticFiles(tree().root.string(), "/static/");
    for (const std::string& target : {raw, "/static/" + raw}) {
        http::Request r = http::makeRequest("GET", target, {}, "");
        checkClean(r.path);
        for (const std::string& path : {r.path, r.target}) {
            http::Request direct = r;
            direct.path = path;
            http::Response w;
            files(w, direct);
            checkServed(w);
        }

        http::Response w;
        router().dispatch(w, r);
        check(w.status == 200 || w.status == 301 || w.status == 404 || w.status == 304);
        if (w.status == 301) {
            std::string location;
            for (const auto& [k, v] : w.headers)
                if (k == "Location") location = v;
            std::string decoded;
            check(http::unescape(std::string_view(location).substr(0, location.find('?')), decoded, false));
            check(http::cleanPath(decoded) == decoded);
        }
        const std::string* pattern = router().match(http::cleanPath(r.path));
        if (w.status == 200 && w.body.rfind("handler ", 0) == 0) {
            check(pattern && *pattern != "/static/");
            check(w.body == "handler " + r.path && http::cleanPath(r.path) == r.path);
        } else if (pattern && *pattern == "/static/" && http::cleanPath(r.path) == r.path) {
            checkServed(w);
        }
    }
    return 0;
}
