#pragma once
// What the static file server adds for speed: a precompressed copy ("x.css.gz"
// beside "x.css", made at setup) for clients that take gzip, and how long a
// browser may keep a file without asking again.
#include <string_view>

namespace http {

// True when an Accept-Encoding value allows gzip ("gzip" or "*" with a
// quality above 0, names in any case).
bool acceptsGzip(std::string_view acceptEncoding);

// Text types that are worth compressing; only these get a ".gz" sibling
// looked up, and they vary by Accept-Encoding.
bool compressible(std::string_view path);

// The Cache-Control value for a cleaned path below the root: a year and
// immutable for versioned vendor files ("/vendor/name-1.2.3.js"), an hour
// for the rest, whose names stay the same when they change.
const char* cacheControlFor(std::string_view path);

}  // namespace http
