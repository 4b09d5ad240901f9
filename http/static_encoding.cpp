/*
 * Decides from strings alone, with no shared state or file access, how a static file may be sent.
 * The file handler asks compressible first and passes Accept-Encoding to acceptsGzip only for such
 * paths, before it looks for a ".gz" sibling. cacheControlFor depends on the path alone.
 */
#include "http/static_encoding.h"

#include <cstddef>

#include "base/ascii.h"

namespace http {
namespace {

using base::asciiLower;
using base::iequals;
using base::trimBlanks;

// "q=0", "q=0.0", "q=0.000" refuse; any other weight (or none) accepts.
bool weightAboveZero(std::string_view params) {
    while (!params.empty()) {
        std::size_t semi = params.find(';');
        std::string_view p = trimBlanks(params.substr(0, semi));
        params = semi == std::string_view::npos ? std::string_view{} : params.substr(semi + 1);
        // Blanks around '=' are tolerated: "q = 0.5" leaves "= 0.5", then "0.5". The empty test
        // must come before the [0], which is undefined on an empty view.
        if (p.size() < 2 || asciiLower(p[0]) != 'q' || trimBlanks(p.substr(1)).empty() || trimBlanks(p.substr(1))[0] != '=') continue;
        std::string_view q = trimBlanks(trimBlanks(p.substr(1)).substr(1));
        // No number is parsed: "0.001" accepts at its 1, while "0.000" runs out and refuses.
        for (char c : q)
            if (c != '0' && c != '.') return true;
        return false;
    }
    return true;
}

bool endsWithIgnoringCase(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && iequals(s.substr(s.size() - suffix.size()), suffix);
}

}  // namespace

bool acceptsGzip(std::string_view header) {
    bool star = false, gzip = false, gzipNamed = false;
    while (!header.empty()) {
        std::size_t comma = header.find(',');
        std::string_view item = header.substr(0, comma);
        header = comma == std::string_view::npos ? std::string_view{} : header.substr(comma + 1);
        std::size_t semi = item.find(';');
        std::string_view name = trimBlanks(item.substr(0, semi));
        std::string_view params = semi == std::string_view::npos ? std::string_view{} : item.substr(semi + 1);
        if (iequals(name, "gzip") || iequals(name, "x-gzip")) {
            gzipNamed = true;
            gzip = gzip || weightAboveZero(params);
        } else if (name == "*") {
            star = weightAboveZero(params);
        }
    }
    // A named gzip overrides "*" in either order: "gzip;q=0, *" gives false, "*;q=0, gzip" true.
    return gzipNamed ? gzip : star;
}

bool compressible(std::string_view path) {
    for (std::string_view ext : {".css", ".js", ".mjs", ".svg", ".json", ".map", ".txt", ".html"})
        if (endsWithIgnoringCase(path, ext)) return true;
    return false;
}

const char* cacheControlFor(std::string_view path) {
    constexpr std::string_view vendor = "/vendor/";
    if (path.substr(0, vendor.size()) == vendor) {
        // A version in the name: a dash followed by a digit.
        std::string_view name = path.substr(path.rfind('/') + 1);
        // Only the last segment counts, so "/vendor/lib-2/x.js" gets an hour.
        for (std::size_t i = 0; i + 1 < name.size(); ++i)
            if (name[i] == '-' && name[i + 1] >= '0' && name[i + 1] <= '9') return "public, max-age=31536000, immutable";
    }
    return "public, max-age=3600";
}

}  // namespace http
