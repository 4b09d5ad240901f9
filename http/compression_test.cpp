/*
 * Checks the gzip path in two steps: first that gzipFast round-trips bytes through gunzip, then
 * that compressForClient picks the right responses. The second test is a table in which each row
 * builds a new request and response, runs the function once and compares the result with a copy of
 * the body taken beforehand. Both tests draw their bodies from the same generator, so sizes are
 * exact and runs repeat.
 */
#include "http/compression.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/gunzip.h"

namespace http {
namespace {

using sztanga::test::gunzip;

// A page-like body: repetitive markup with some variety, like a long table.
std::string page(std::size_t size) {
    // The text is built past the wanted size and then cut, so the length is exactly `size` even in
    // the middle of a tag or a UTF-8 letter; page(0) is empty and page(1) is "<".
    std::string s = "<!DOCTYPE html><html lang=\"pl\"><body><table>";
    for (int i = 0; s.size() < size; ++i)
        s += "<tr><td>2026-11-" + std::to_string(i % 28 + 1) + "</td><td>" + std::to_string(i * 37 % 200) +
             "</td><td>Przysiad ze sztangą</td></tr>\n";
    s.resize(size);
    return s;
}

// The name is matched with its exact case, and a missing header reads as "", which is how the
// table below expects "no Vary".
std::string header(const Response& w, std::string_view name) {
    for (const auto& [k, v] : w.headers)
        if (k == name) return v;
    return "";
}

TEST(Compression, GzipGivesTheSameBytesBack) {
    // Covers empty input, a single byte, the first size over kCompressAbove, and bodies large
    // enough for deflate to emit many blocks within its single call.
    for (std::size_t n : {0, 1, 1025, 100 * 1000, 3 * 1000 * 1000}) {
        const std::string data = page(n);
        const auto back = gunzip(gzipFast(data));
        ASSERT_TRUE(back) << n;
        EXPECT_EQ(*back, data) << n;
    }
    // Bytes that are not text, and not compressible at all.
    std::string noise;
    // A fixed generator, so a failure repeats. Unsigned arithmetic wraps at 32 bits, and the top
    // byte is taken because the low bits of such a sequence have short cycles. Data that does not
    // shrink tests that the output buffer has room for deflate's worst case.
    for (unsigned x = 1; noise.size() < 70000; x = x * 1103515245u + 12345u) noise += static_cast<char>(x >> 24);
    EXPECT_EQ(gunzip(gzipFast(noise)), noise);
    // A history page of years shrinks to a small part of itself.
    EXPECT_LT(gzipFast(page(87 * 1024)).size(), 87u * 1024 / 8);
}

TEST(Compression, OnlyTextInMemoryOverAKilobyteForClientsThatTakeGzip) {
    // `varies` is separate from `compressed`: a body that qualifies gets Vary even for a client
    // that refuses gzip, while one ruled out by type, size, status, file or existing encoding gets
    // neither.
    struct Case {
        const char* what;
        std::string acceptEncoding;  // "-": no header
        std::size_t size;
        std::string type;
        int status;
        bool encodedAlready, fromFile;
        bool compressed, varies;
    } cases[] = {
        {"a page for a browser", "gzip, deflate, br", 5000, "text/html; charset=utf-8", 200, false, false, true, true},
        {"the not-found page", "gzip", 5000, "text/html; charset=utf-8", 404, false, false, true, true},
        {"JSON", "gzip", 5000, "application/json; charset=utf-8", 200, false, false, true, true},
        {"CSV of an export", "gzip", 5000, "text/csv; charset=utf-8", 200, false, false, true, true},
        {"just over a kilobyte", "gzip", 1025, "text/html; charset=utf-8", 200, false, false, true, true},
        {"a kilobyte", "gzip", 1024, "text/html; charset=utf-8", 200, false, false, false, false},
        {"no Accept-Encoding", "-", 5000, "text/html; charset=utf-8", 200, false, false, false, true},
        {"identity only", "identity", 5000, "text/html; charset=utf-8", 200, false, false, false, true},
        {"gzip refused", "gzip;q=0, deflate", 5000, "text/html; charset=utf-8", 200, false, false, false, true},
        {"any coding", "*", 5000, "text/html; charset=utf-8", 200, false, false, true, true},
        {"a picture", "gzip", 5000, "image/png", 200, false, false, false, false},
        {"encoded by its handler", "gzip", 5000, "text/html; charset=utf-8", 200, true, false, false, false},
        {"a file sent from disk", "gzip", 5000, "text/css; charset=utf-8", 200, false, true, false, false},
        {"not modified", "gzip", 5000, "text/html; charset=utf-8", 304, false, false, false, false},
    };
    for (const auto& c : cases) {
        Request r = makeBareRequest("GET", "/historia/?Nazwa=x", {}, "");
        if (c.acceptEncoding != "-") r.headers.emplace_back("Accept-Encoding", c.acceptEncoding);
        Response w;
        w.status = c.status;
        w.contentType = c.type;
        w.body = page(c.size);
        w.setCookies.push_back("logowanie=abc; Expires=Mon, 02 Jan 2006 15:04:05 GMT");
        if (c.encodedAlready) w.headers.emplace_back("Content-Encoding", "br");
        // The body stays filled, so only the presence of `file` can stop the compression here.
        if (c.fromFile) w.file = FileBody{3, c.size, nullptr};
        // Copied because compression replaces w.body in place.
        const std::string before = w.body;

        compressForClient(w, r);

        EXPECT_EQ(w.status, c.status) << c.what;
        EXPECT_EQ(w.setCookies.size(), 1u) << c.what;
        EXPECT_EQ(header(w, "Vary"), c.varies ? "Accept-Encoding" : "") << c.what;
        if (c.compressed) {
            EXPECT_EQ(header(w, "Content-Encoding"), "gzip") << c.what;
            EXPECT_EQ(gunzip(w.body), before) << c.what;
        } else {
            EXPECT_EQ(w.body, before) << c.what;
            // Compared with "gzip" and not with "", since the row encoded by its handler rightly
            // keeps its "br".
            EXPECT_NE(header(w, "Content-Encoding"), "gzip") << c.what;
        }
    }
}

}  // namespace
}  // namespace http
