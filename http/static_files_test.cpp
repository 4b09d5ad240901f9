/*
 * Checks the static file handler against a real directory tree, and the header and path rules of
 * static_encoding as plain functions. The fixture builds the tree anew for each test, with links
 * that stay inside the served directory and links that leave it. Requests go either through the
 * router or straight to the handler, so that the handler's own refusals are tested without the
 * router's help. Tests that compare dates first set the files' modification times, since the
 * handler's answers depend on them.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "http/router.h"
#include "http/static_encoding.h"
#include "http/static_files.h"

namespace http {
namespace {

namespace fs = std::filesystem;

// The first header of exactly this name, case included. A missing header and an empty one both
// give "", which is how the tests below check that a header was not sent.
std::string header(const Response& w, std::string_view name) {
    for (const auto& [k, v] : w.headers)
        if (k == name) return v;
    return "";
}

// dir/static with a few files; dir/secret.txt lies outside it.
class StaticFiles : public ::testing::Test {
protected:
    StaticFiles() {
        // The process id keeps test processes that run side by side out of each other's tree.
        dir = fs::temp_directory_path() / ("sztanga-static-" + std::to_string(::getpid()));
        // Leftovers of an earlier process with the same id have to go: create_symlink throws when
        // the name exists.
        fs::remove_all(dir);
        root = dir / "static";
        fs::create_directories(root / "sub");
        put(dir / "secret.txt", "SECRET");
        put(root / "a.css", "body{}");
        put(root / "sub" / "c.txt", "tekst");
        fs::create_symlink(dir / "secret.txt", root / "link_out");
        fs::create_symlink("../secret.txt", root / "sub" / "rel_out");
        fs::create_symlink(dir, root / "dir_out");
        fs::create_symlink("a.css", root / "link_in.css");
        // Ends inside, but RESOLVE_BENEATH refuses an absolute link, so this one takes the
        // handler's second way, by name.
        fs::create_symlink(root / "a.css", root / "abs_in.css");
        // Comes after the tree is made: the handler opens the root right here, and without a
        // directory it would resolve every path by name.
        router.handle("/static/", staticFiles(root.string(), "/static/"));
    }
    // Runs before the members are destroyed, so the router's handler may still hold the directory
    // open; Linux removes it all the same.
    ~StaticFiles() override { fs::remove_all(dir); }

    // The stream is a temporary, closed at the end of the statement, so the content is in the file
    // when put returns.
    static void put(const fs::path& p, const std::string& content) { std::ofstream(p, std::ios::binary) << content; }

    // The whole way through the router. The files here are far below the 16 KiB from which setBody
    // hands out a descriptor, so their content can be read from `body`.
    Response get(const std::string& target, Pairs headers = {}) {
        Request r = makeRequest("GET", target, std::move(headers), "");
        Response w;
        router.dispatch(w, r);
        return w;
    }

    // The handler alone, with a path that never went through the router.
    Response direct(const std::string& path) { return call(staticFiles(root.string(), "/static/"), path); }

    // The path goes in as it stands, prefix included, and without headers, so neither a 304 nor a
    // gzip copy can come back.
    static Response call(const Handler& h, const std::string& path) {
        Request r;
        r.method = "GET";
        r.path = path;
        Response w;
        h(w, r);
        return w;
    }

    fs::path dir, root;
    Router router;
};

TEST_F(StaticFiles, ServesFilesWithTypeAndDate) {
    Response w = get("/static/a.css");
    EXPECT_EQ(w.status, 200);
    EXPECT_EQ(w.body, "body{}");
    EXPECT_EQ(w.contentType, "text/css; charset=utf-8");
    EXPECT_FALSE(header(w, "Last-Modified").empty());
    EXPECT_EQ(get("/static/sub/c.txt").body, "tekst");
    EXPECT_EQ(get("/static/link_in.css").body, "body{}");
    // Links that end inside: absolute, and out and back in.
    EXPECT_EQ(get("/static/abs_in.css").body, "body{}");
    // dir_out leads to `dir`, above the root, and "static" leads back in; by name the path ends at
    // sub/c.txt below the root and is served.
    EXPECT_EQ(get("/static/dir_out/static/sub/c.txt").body, "tekst");
}

TEST_F(StaticFiles, ContentTypeTable) {
    const std::pair<std::string, std::string> cases[] = {
        {"x.css", "text/css; charset=utf-8"},     {"x.js", "text/javascript; charset=utf-8"},
        {"x.mjs", "text/javascript; charset=utf-8"}, {"x.svg", "image/svg+xml"},
        {"x.png", "image/png"},                   {"x.jpg", "image/jpeg"},
        {"x.JPEG", "image/jpeg"},                 {"x.webp", "image/webp"},
        {"x.gif", "image/gif"},                   {"x.ico", "image/x-icon"},
        {"x.woff2", "font/woff2"},                {"x.json", "application/json"},
        {"x.txt", "text/plain; charset=utf-8"},   {"x.html", "text/html; charset=utf-8"},
        {"x.js.map", "application/json"},         {"x.exe", "application/octet-stream"},
        {"bez_rozszerzenia", "application/octet-stream"},
    };
    // The last dot decides ("x.js.map" is a map) and case does not matter ("x.JPEG").
    for (const auto& [name, type] : cases) {
        // The type is looked up only for a file that could be opened; a 404 has its own
        // text/plain.
        put(root / name, "x");
        EXPECT_EQ(get("/static/" + name).contentType, type) << name;
    }
}

TEST_F(StaticFiles, NeverServesAByteOutsideTheRoot) {
    const char* attempts[] = {
        "/static/../secret.txt",
        "/static/%2e%2e/secret.txt",
        "/static/%2E%2E/%2E%2E/secret.txt",
        "/static/..%2fsecret.txt",
        "/static/sub/..%2f..%2fsecret.txt",
        "/static/..\\secret.txt",
        "/static/%2e%2e%5csecret.txt",
        "/static/sub/../../secret.txt",
        "/static/link_out",
        "/static/sub/rel_out",
        "/static/dir_out/secret.txt",
        "/static/a.css%00",
        "/static/a.css%00.png",
        "/static/%00/../secret.txt",
        "/static//secret.txt",
        "/static/.%2e/secret.txt",
    };
    for (const char* t : attempts) {
        Response w = get(t);
        // Not 200, rather than exactly 404, because the router may answer first, for instance with
        // a redirect.
        EXPECT_NE(w.status, 200) << t;
        EXPECT_EQ(w.body.find("SECRET"), std::string::npos) << t;
        // Following a redirect must not lead outside either.
        if (w.status == 301) {
            Response again = get(header(w, "Location"));
            EXPECT_EQ(again.body.find("SECRET"), std::string::npos) << t;
        }
    }
    // Without the router in front the handler has to refuse these by itself, and always with 404.
    for (const char* p : {"/static/../secret.txt", "/static/../../secret.txt", "/static/sub/../../secret.txt",
                          "/static/link_out", "/static/dir_out/secret.txt", "/static/..\\secret.txt"}) {
        Response w = direct(p);
        EXPECT_EQ(w.status, 404) << p;
        EXPECT_EQ(w.body.find("SECRET"), std::string::npos) << p;
    }
    // The length 15 keeps the NUL in the string: 13 characters of "/static/a.css", the NUL and the
    // x. Were it let through, the C string given to the open would end at "a.css" and that file
    // would be served.
    EXPECT_EQ(direct(std::string("/static/a.css\0x", 15)).status, 404);
}

TEST_F(StaticFiles, MissingFilesAndDirectoriesAre404) {
    // "/static/" cleans to "/" and is refused for its trailing slash; "/static/sub" has none and
    // must fail when the file is fetched.
    for (const char* t : {"/static/", "/static/sub/", "/static/sub", "/static/brak.css", "/static/sub/brak"})
        EXPECT_EQ(get(t).status, 404) << t;
    // Another prefix than the handler's, which only a direct call can bring here.
    EXPECT_EQ(direct("/inny/a.css").status, 404);
    // The handler still holds its descriptor of the removed directory, but finds no names below
    // it. This test has not fetched a.css before, so no earlier opened file can answer.
    fs::remove_all(root);
    EXPECT_EQ(get("/static/a.css").status, 404);
}

// Something else than a regular file must not hold the request: a FIFO
// without a writer would block an ordinary open for good.
TEST_F(StaticFiles, FifoIsNotFoundAtOnce) {
    // An assertion, because without the FIFO the 404 would come from a missing name and prove
    // nothing. A non-blocking open of a FIFO for reading succeeds at once, so the refusal has to
    // come after the open.
    ASSERT_EQ(::mkfifo((root / "rura.txt").c_str(), 0644), 0);
    EXPECT_EQ(get("/static/rura.txt").status, 404);
}

// A directory that appears only after the handler was made is resolved by
// path on every request, with the same limits.
TEST_F(StaticFiles, RootMadeLaterKeepsItsLimits) {
    const fs::path later = dir / "pozniej";
    // The order matters: with no directory yet the open fails, the descriptor stays -1 and
    // openBelow goes by name alone. Making the directory first would test the other way again.
    const Handler h = staticFiles(later.string(), "/static/");
    fs::create_directories(later / "sub");
    put(later / "a.txt", "tekst");
    fs::create_symlink("a.txt", later / "in.txt");
    fs::create_symlink(dir / "secret.txt", later / "out");
    fs::create_symlink("../../secret.txt", later / "sub" / "rel_out");
    EXPECT_EQ(call(h, "/static/a.txt").body, "tekst");
    EXPECT_EQ(call(h, "/static/in.txt").body, "tekst");
    for (const char* p : {"/static/out", "/static/sub/rel_out", "/static/../secret.txt", "/static/sub/../../secret.txt"}) {
        Response w = call(h, p);
        EXPECT_EQ(w.status, 404) << p;
        EXPECT_EQ(w.body.find("SECRET"), std::string::npos) << p;
    }
}

TEST_F(StaticFiles, IfModifiedSince) {
    // A known modification time, so that the dates below are exact.
    struct timespec times[2] = {{1136214245, 0}, {1136214245, 0}};
    // utimensat takes the access time first, then the modification time; both are set alike.
    ASSERT_EQ(::utimensat(AT_FDCWD, (root / "a.css").c_str(), times, 0), 0);
    Response w = get("/static/a.css");
    ASSERT_EQ(header(w, "Last-Modified"), "Mon, 02 Jan 2006 15:04:05 GMT");

    // The first four rows cover the three date layouts and a later date. An equal second still
    // gives 304, one second earlier gives the file, and a date that does not parse is ignored.
    const std::pair<std::string, int> cases[] = {
        {"Mon, 02 Jan 2006 15:04:05 GMT", 304},
        {"Tue, 03 Jan 2006 00:00:00 GMT", 304},
        {"Monday, 02-Jan-06 15:04:05 GMT", 304},
        {"Mon Jan  2 15:04:05 2006", 304},
        {"Mon, 02 Jan 2006 15:04:04 GMT", 200},
        {"not a date", 200},
        {"", 200},
    };
    for (const auto& [since, status] : cases) {
        Response r = get("/static/a.css", {{"If-Modified-Since", since}});
        EXPECT_EQ(r.status, status) << since;
        if (status == 304) {
            EXPECT_TRUE(r.body.empty());
            // serve adds Last-Modified before it compares the dates, so a 304 has it too.
            EXPECT_EQ(header(r, "Last-Modified"), "Mon, 02 Jan 2006 15:04:05 GMT");
        }
    }
}

TEST(StaticEncoding, AcceptsGzip) {
    const std::pair<const char*, bool> cases[] = {
        {"gzip", true},
        {"gzip, deflate, br, zstd", true},
        {"br;q=1.0, GZip;q=0.5", true},
        {"x-gzip", true},
        {"gzip;q=0", false},
        {"gzip ; q=0.000", false},
        {"gzip;q=0.001", true},
        {"*", true},
        {"*;q=0", false},
        {"*, gzip;q=0", false},  // named beats the star
        {"identity", false},
        {"br", false},
        {"gzipper", false},
        {"", false},
    };
    // `header` is the loop's own variable here and hides the helper function.
    for (const auto& [header, want] : cases) EXPECT_EQ(acceptsGzip(header), want) << header;
}

TEST(StaticEncoding, CacheLifetimes) {
    // Paths start below the root, without "/static"; the "-4" in the name is what counts as a
    // version.
    EXPECT_STREQ(cacheControlFor("/vendor/chart-4.6.3.umd.min.js"), "public, max-age=31536000, immutable");
    EXPECT_STREQ(cacheControlFor("/vendor/chart.umd.min.js"), "public, max-age=3600");  // no version in the name
    EXPECT_STREQ(cacheControlFor("/sztanga.css"), "public, max-age=3600");
    EXPECT_STREQ(cacheControlFor("/moje-1.js"), "public, max-age=3600");  // versioned only under vendor/
}

// The ".gz" beside a file goes out for clients that take gzip, with the
// file's type; others, and a copy older than the file, get the file itself.
TEST_F(StaticFiles, PrecompressedCopy) {
    put(root / "a.css.gz", "GZ-BYTES");
    put(root / "b.png", "PNG");
    put(root / "b.png.gz", "GZ");
    struct timespec old[2] = {{1136214245, 0}, {1136214245, 0}};
    struct timespec later[2] = {{1136214300, 0}, {1136214300, 0}};
    // Both times are set by hand: the copy is 55 seconds younger than the file, so it may be sent.
    ASSERT_EQ(::utimensat(AT_FDCWD, (root / "a.css").c_str(), old, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, (root / "a.css.gz").c_str(), later, 0), 0);

    Response z = get("/static/a.css", {{"Accept-Encoding", "gzip, deflate"}});
    EXPECT_EQ(z.status, 200);
    EXPECT_EQ(z.body, "GZ-BYTES");
    EXPECT_EQ(header(z, "Content-Encoding"), "gzip");
    EXPECT_EQ(z.contentType, "text/css; charset=utf-8");
    EXPECT_EQ(header(z, "Vary"), "Accept-Encoding");
    EXPECT_EQ(header(z, "Cache-Control"), "public, max-age=3600");

    for (const char* enc : {"", "identity", "gzip;q=0"}) {
        Response p = get("/static/a.css", {{"Accept-Encoding", enc}});
        EXPECT_EQ(p.body, "body{}") << enc;
        EXPECT_EQ(header(p, "Content-Encoding"), "") << enc;
        // Vary depends on the path alone, so it is there even when the plain file goes out; a
        // cache must not give one client's form to another.
        EXPECT_EQ(header(p, "Vary"), "Accept-Encoding") << enc;
    }
    // Not a text type: no lookup, no Vary.
    Response png = get("/static/b.png", {{"Accept-Encoding", "gzip"}});
    // b.png.gz exists, so "PNG" shows that the copy was passed over, not that it was missing.
    EXPECT_EQ(png.body, "PNG");
    EXPECT_EQ(header(png, "Vary"), "");

    // The file edited after the copy was made: the copy is stale.
    ASSERT_EQ(::utimensat(AT_FDCWD, (root / "a.css.gz").c_str(), old, 0), 0);
    struct timespec newer[2] = {{1136214400, 0}, {1136214400, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (root / "a.css").c_str(), newer, 0), 0);
    // Both files were already served by this handler, with the copy the younger. The plain body
    // comes back only if the handler sees the new times; with the old ones it would send GZ-BYTES
    // again.
    EXPECT_EQ(get("/static/a.css", {{"Accept-Encoding", "gzip"}}).body, "body{}");

    // A 304 carries the lifetime too.
    Response n = get("/static/a.css", {{"If-Modified-Since", "Mon, 02 Jan 2006 15:10:00 GMT"}});
    // The file's time is now 155 seconds after 15:04:05, that is 15:06:40, which is before the
    // 15:10:00 asked about.
    EXPECT_EQ(n.status, 304);
    EXPECT_EQ(header(n, "Cache-Control"), "public, max-age=3600");
}

}  // namespace
}  // namespace http
