#pragma once
// Pages built in memory go out gzipped to clients that take it: a history of
// a few years is tens of kilobytes of HTML and a few of gzip, which a phone
// on a weak signal feels.  Static files have copies compressed at setup
// (static_encoding.h) and are left alone here.
#include <cstddef>
#include <string>
#include <string_view>

#include "http/http.h"

namespace http {

// Bodies up to this size go out as they are: the gzip framing and the work
// are not worth it.
inline constexpr std::size_t kCompressAbove = 1024;

// The gzip member of `data` at zlib's fastest level (the page's bytes come
// back exactly on decompression).  Throws std::bad_alloc when zlib cannot
// get its memory.
std::string gzipFast(std::string_view data);

// Compresses `w` in place when the client accepts gzip, the body is text
// held in memory, longer than kCompressAbove, and not encoded already; a
// body that may be sent either way says so with Vary: Accept-Encoding.
// Status, cookies and every other header stay as the handler left them.
void compressForClient(Response& w, const Request& r);

}  // namespace http
