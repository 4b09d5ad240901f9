// Files below one directory, read whole.  The directory is opened once, when
// the handler is made, and every file is opened relative to it with
// openat2(RESOLVE_BENEATH), which refuses any step outside it.  A path that
// steps out on its way (a ".." or a symlink) is resolved by name and served
// only when it ends inside the directory.  Kernels without openat2 resolve
// every path by name.
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "http/static_files.h"

#include "base/ascii.h"
#include "http/open_files.h"
#include "http/static_encoding.h"

namespace http {
namespace {

struct Fd {
    int fd;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

int openBelow(const struct Root& root, const std::string& clean);

// The served directory: its name as given, a descriptor of it opened when
// the handler was made (-1 when it could not be opened then), and the files
// opened below it lately.
struct Root {
    Root(std::string p, int d)
        : path(std::move(p)), dir(d), files([this](const std::string& clean) { return openBelow(*this, clean); }) {}
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;
    std::string path;
    Fd dir;
    OpenFiles files;
};

// From this size on a body goes out from the file (sendfile), not copied
// through memory.
constexpr std::size_t kSendFileFrom = 16 * 1024;

std::string contentTypeFor(std::string_view path) {
    std::size_t dot = path.rfind('.');
    std::size_t slash = path.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return "application/octet-stream";
    std::string ext;
    for (char c : path.substr(dot + 1)) ext.push_back(base::asciiLower(c));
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
        {"webmanifest", "application/manifest+json"},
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
        if (end && *end == '\0') return static_cast<long long>(::timegm(&tm));
    }
    return -1;
}

std::optional<std::string> realPath(const std::string& p) {
    char buf[PATH_MAX];
    if (!::realpath(p.c_str(), buf)) return std::nullopt;
    return std::string(buf);
}

// Non-blocking, so that a FIFO or a device placed in the directory cannot
// hold the open; a regular file reads the same either way.
constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// -1 with errno on failure.
int openAt2(int dir, const char* path, std::uint64_t resolve) {
    open_how how{};
    how.flags = kOpenFlags;
    how.resolve = resolve;
    long fd;
    do {
        fd = ::syscall(SYS_openat2, dir, path, &how, sizeof how);
    } while (fd < 0 && errno == EINTR);
    return static_cast<int>(fd);
}

// Both paths resolved by name: the file's real path when it lies below the
// root's, with `below` set to where its part below the root starts.
std::optional<std::string> resolvedBelow(const std::string& root, const std::string& clean, std::size_t& below) {
    const auto base = realPath(root);
    if (!base) return std::nullopt;
    auto file = realPath(*base + clean);
    if (!file || file->size() <= base->size() + 1 || file->compare(0, base->size(), *base) != 0 ||
        (*base != "/" && (*file)[base->size()] != '/'))
        return std::nullopt;
    below = *base == "/" ? 1 : base->size() + 1;
    return file;
}

// `clean` is a cleaned path below the root, starting with '/'.
int openBelow(const Root& root, const std::string& clean) {
    std::size_t below = 0;
    if (root.dir.fd >= 0) {
        int fd = openAt2(root.dir.fd, clean.c_str() + 1, RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS);
        if (fd >= 0) return fd;
        if (errno == EXDEV) {
            // The way stepped outside, if only for a moment: a link out and
            // back in, an absolute link.  Resolved by name it may still end
            // inside; what it resolved to is opened without following any
            // link, beneath the directory, so a link changed meanwhile fails.
            const auto file = resolvedBelow(root.path, clean, below);
            return file ? openAt2(root.dir.fd, file->c_str() + below, RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS) : -1;
        }
        // No openat2 in this kernel, or a system call filter that refuses
        // calls it does not know (some container runtimes answer EPERM):
        // by name alone, as below.
        if (errno != ENOSYS && errno != EPERM) return -1;
    }
    const auto file = resolvedBelow(root.path, clean, below);
    return file ? ::open(file->c_str(), kOpenFlags | O_NOFOLLOW) : -1;
}

// The whole file into `body`, no buffer between: at most st_size bytes,
// fewer when it shrank meanwhile.  pread: the descriptor is shared by
// requests.  (Before C++23 the string is sized first, which fills it with
// zeros once.)
void readInto(int fd, std::size_t size, std::string& body) {
    auto fill = [fd](char* p, std::size_t n) {
        std::size_t got = 0;
        while (got < n) {
            ssize_t r = ::pread(fd, p + got, n - got, static_cast<off_t>(got));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            got += static_cast<std::size_t>(r);
        }
        return got;
    };
#if defined(__cpp_lib_string_resize_and_overwrite)
    body.resize_and_overwrite(size, fill);
#else
    body.resize(size);
    body.resize(fill(body.data(), size));
#endif
}

void setBody(Response& w, const SharedFile& f) {
    if (f->size() >= kSendFileFrom) {
        w.body.clear();
        w.file = FileBody{f->fd(), f->size(), f};
    } else {
        readInto(f->fd(), f->size(), w.body);
    }
}

void serve(Response& w, const Request& r, Root& root, std::string_view rest) {
    if (rest.find('\0') != std::string_view::npos || rest.find('\\') != std::string_view::npos) return notFound(w);
    std::string rooted(1, '/');
    rooted.append(rest);
    const std::string clean = cleanPath(rooted);
    if (clean.back() == '/') return notFound(w);  // directories have no listing

    const SharedFile file = root.files.get(clean);
    if (!file) return notFound(w);
    const struct stat& st = file->stat();

    w.headers.emplace_back("Last-Modified", httpDate(st.st_mtime));
    w.headers.emplace_back("Cache-Control", cacheControlFor(clean));
    const bool textual = compressible(clean);
    if (textual) w.headers.emplace_back("Vary", "Accept-Encoding");
    if (r.method == "GET" || r.method == "HEAD") {
        if (auto since = r.header("If-Modified-Since")) {
            long long t = parseHttpDate(*since);
            if (t >= 0 && static_cast<long long>(st.st_mtime) <= t) {
                w.status = 304;
                w.contentType.clear();
                w.body.clear();
                return;
            }
        }
    }

    w.status = 200;
    w.contentType = contentTypeFor(clean);
    w.body.clear();
    // The precompressed copy, when the client takes gzip and the copy is not
    // older than the file (a file edited since setup goes out as it is).
    if (auto enc = textual ? r.header("Accept-Encoding") : std::nullopt; enc && acceptsGzip(*enc)) {
        const SharedFile gz = root.files.get(clean + ".gz");
        if (gz && gz->stat().st_mtime >= st.st_mtime) {
            w.headers.emplace_back("Content-Encoding", "gzip");
            return setBody(w, gz);
        }
    }
    setBody(w, file);
}

}  // namespace

Handler staticFiles(std::string root, std::string prefix) {
    // Shared by the handler's copies, never changed after this.
    const int dir = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    auto served = std::make_shared<Root>(std::move(root), dir);
    return [served = std::move(served), prefix = std::move(prefix)](Response& w, Request& r) {
        std::string_view path = r.path;
        if (path.substr(0, prefix.size()) != prefix) return notFound(w);
        serve(w, r, *served, path.substr(prefix.size()));
    };
}

}  // namespace http
