// Files below one directory, read whole.  The path is cleaned and resolved,
// and whatever resolves outside the directory (a ".." or a symlink out) is
// not found.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "server/router.h"

namespace http {
namespace {

// Closes the descriptor on every return path of serve; a negative value, left by a failed open, is
// not closed.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Takes the text after the last dot, lowercased, so "A.CSS" finds "css". A dot before the last
// slash belongs to a directory: "/v1.2/plik" has no extension and falls back to the generic type.
std::string contentTypeFor(std::string_view path) {
    std::size_t dot = path.rfind('.');
    std::size_t slash = path.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return "application/octet-stream";
    std::string ext;
    for (char c : path.substr(dot + 1)) ext.push_back(lower(c));
    struct Entry {
        const char* ext;
        const char* type;
    };
    static constexpr Entry table[] = {
        {"css", "text/css; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        {"mjs", "text/javascript; charset=utf-8"},
        {"map", "application/json"},
        {"json", "application/json"},
        {"svg", "image/svg+xml"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"webp", "image/webp"},
        {"gif", "image/gif"},
        {"ico", "image/x-icon"},
        {"woff2", "font/woff2"},
        {"txt", "text/plain; charset=utf-8"},
        {"html", "text/html; charset=utf-8"},
    };
    for (const auto& e : table)
        if (ext == e.ext) return e.type;
    return "application/octet-stream";
}

void notFound(Response& w) {
    w.status = 404;
    w.contentType = "text/plain; charset=utf-8";
    w.headers.emplace_back("X-Content-Type-Options", "nosniff");
    w.body = "404 page not found\n";
}

// The three date layouts HTTP allows; -1 when none fits.
long long parseHttpDate(const std::string& s) {
    static constexpr const char* layouts[] = {"%a, %d %b %Y %H:%M:%S GMT", "%A, %d-%b-%y %H:%M:%S GMT",
                                              "%a %b %e %H:%M:%S %Y"};
    for (const char* layout : layouts) {
        std::tm tm{};
        const char* end = ::strptime(s.c_str(), layout, &tm);
        // The whole string must be used up, so a date with trailing text fits no layout. timegm
        // reads the fields as UTC, whatever the local time zone.
        if (end && *end == '\0') return static_cast<long long>(::timegm(&tm));
    }
    return -1;
}

std::optional<std::string> realPath(const std::string& p) {
    char buf[PATH_MAX];
    if (!::realpath(p.c_str(), buf)) return std::nullopt;
    return std::string(buf);
}

void serve(Response& w, const Request& r, const std::string& root, std::string_view rest) {
    if (rest.find('\0') != std::string_view::npos || rest.find('\\') != std::string_view::npos) return notFound(w);
    std::string rooted(1, '/');
    rooted.append(rest);
    const std::string clean = cleanPath(rooted);
    if (clean.back() == '/') return notFound(w);  // directories have no listing
    const auto base = realPath(root);
    if (!base) return notFound(w);
    const auto file = realPath(*base + clean);
    // Sharing the base as a prefix is not enough. With base "/srv/static", the file
    // "/srv/static2/x" matches all 11 characters but has '2' where the slash must be. The length
    // test comes first and keeps that index in range; a base of "/" already ends in its slash.
    if (!file || file->size() <= base->size() + 1 || file->compare(0, base->size(), *base) != 0 ||
        (*base != "/" && (*file)[base->size()] != '/'))
        return notFound(w);

    // The path is already resolved, so O_NOFOLLOW fails if its last part has become a symlink
    // since. O_NONBLOCK keeps a FIFO from blocking the open until a writer comes; the S_ISREG test
    // then refuses it.
    Fd fd{::open(file->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    struct stat st{};
    if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode)) return notFound(w);

    // Added before the date check, so both the 304 and the full answer carry it.
    w.headers.emplace_back("Last-Modified", httpDate(st.st_mtime));
    if (r.method == "GET" || r.method == "HEAD") {
        if (auto since = r.header("If-Modified-Since")) {
            long long t = parseHttpDate(*since);
            // Equal times count as unchanged: a file stamped 100 with a header date of 100 gives
            // 304. An unreadable date is -1 and is ignored, so the file is sent whole.
            if (t >= 0 && static_cast<long long>(st.st_mtime) <= t) {
                w.status = 304;
                w.contentType.clear();
                w.body.clear();
                return;
            }
        }
    }

    std::string body;
    body.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    // A read may return less than asked, so it repeats until the size from fstat is reached. End
    // of file or an error stops it early, and the body is then cut to the bytes received.
    while (got < body.size()) {
        ssize_t n = ::read(fd.fd, body.data() + got, body.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    body.resize(got);
    w.status = 200;
    // The type follows the requested name, not the name a symlink resolved to.
    w.contentType = contentTypeFor(clean);
    w.body = std::move(body);
}

}  // namespace

Handler staticFiles(std::string root, std::string prefix) {
    // The closure owns both strings. With prefix "/static/", the path "/static/pod/x.js" leaves
    // "pod/x.js", to which serve adds the leading slash again.
    return [root = std::move(root), prefix = std::move(prefix)](Response& w, Request& r) {
        std::string_view path = r.path;
        if (path.substr(0, prefix.size()) != prefix) return notFound(w);
        serve(w, r, root, path.substr(prefix.size()));
    };
}

}  // namespace http
