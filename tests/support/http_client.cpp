/*
 * Talks HTTP/1.1 over a non-blocking loopback socket and waits in poll(), so that a silent server
 * costs a test a timeout and not a hang. Received bytes enter through fill(), which appends them
 * to buf_. read() takes one response off the front and, when its length is known, leaves the
 * surplus for the next read(), so several responses can be read from one connection in turn. The
 * free functions at the end open a connection per call.
 */
#include "tests/support/http_client.h"
#include "base/ascii.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace sztanga::test {
namespace {

using Clock = std::chrono::steady_clock;

using base::iequals;
using base::trim;

// Never negative, because poll() would take that as waiting without limit. A rest below one
// millisecond rounds down to 0, which callers treat as expired.
int msLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}

int connectTo(std::uint16_t port, std::chrono::milliseconds timeout, const std::string& from = "") {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (!from.empty()) {
        sockaddr_in src{};
        // The source port stays 0, so the kernel picks a free one.
        src.sin_family = AF_INET;
        if (::inet_pton(AF_INET, from.c_str(), &src.sin_addr) != 1 ||
            ::bind(fd, reinterpret_cast<sockaddr*>(&src), sizeof src) != 0) {
            ::close(fd);
            return -1;
        }
    }
    // Sends small writes at once instead of holding them back to be merged, which matters when a
    // test sends a request in pieces.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
    if (errno == EINPROGRESS) {
        // A refused connection also wakes this poll, so being writable proves only that the
        // attempt is over; SO_ERROR tells how it ended.
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(timeout.count())) == 1) {
            int err = 0;
            socklen_t len = sizeof err;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) return fd;
        }
    }
    ::close(fd);
    return -1;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, HttpReply::Kind k) {
    switch (k) {
    case HttpReply::Kind::Response: return os << "response";
    case HttpReply::Kind::Empty: return os << "empty reply";
    case HttpReply::Kind::Timeout: return os << "timeout";
    case HttpReply::Kind::Broken: return os << "broken response";
    }
    return os << "?";
}

// A header with an empty value looks the same as a missing one here; count() tells them apart.
std::string HttpReply::header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (iequals(k, name)) return v;
    return "";
}

std::size_t HttpReply::count(std::string_view name) const {
    std::size_t n = 0;
    for (const auto& h : headers)
        if (iequals(h.first, name)) ++n;
    return n;
}

// A failed connect does not throw. It leaves fd_ at -1, after which send() returns false and
// fill() returns -2.
HttpClient::HttpClient(std::uint16_t port, ms timeout, const std::string& from)
    : fd_(connectTo(port, timeout, from)), timeout_(timeout) {}

HttpClient::~HttpClient() {
    if (fd_ >= 0) ::close(fd_);
}

bool HttpClient::send(std::string_view bytes) {
    if (fd_ < 0) return false;
    // One deadline covers the whole of `bytes`, however many partial sends it takes.
    const auto deadline = Clock::now() + timeout_;
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a connection closed by the peer an ordinary error; otherwise SIGPIPE
        // would end the test process.
        ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd_, POLLOUT, 0};
            int left = msLeft(deadline);
            if (left == 0 || ::poll(&p, 1, left) <= 0) return false;
            continue;
        }
        return false;
    }
    return true;
}

bool HttpClient::sendRequest(std::string_view method, std::string_view target,
                             const std::vector<std::pair<std::string, std::string>>& headers, std::string_view body) {
    std::string req;
    req.append(method).append(" ").append(target).append(" HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    for (const auto& [k, v] : headers) req.append(k).append(": ").append(v).append("\r\n");
    // With an empty body no length is added, so a test can put a Content-Length of its own among
    // the headers.
    if (!body.empty()) req.append("Content-Length: ").append(std::to_string(body.size())).append("\r\n");
    req.append("\r\n").append(body);
    return send(req);
}

int HttpClient::fill(Clock::time_point deadline) {
    if (fd_ < 0) return -2;
    char chunk[64 * 1024];
    for (;;) {
        // Receiving comes before looking at the deadline, so bytes that have already arrived are
        // still taken when no time is left.
        ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n > 0) {
            buf_.append(chunk, static_cast<std::size_t>(n));
            return static_cast<int>(n);
        }
        if (n == 0) return 0;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -2;
        pollfd p{fd_, POLLIN, 0};
        int left = msLeft(deadline);
        if (left == 0) return -1;
        int r = ::poll(&p, 1, left);
        if (r == 0) return -1;
        // An interrupted wait goes round again with the time left worked out afresh.
        if (r < 0 && errno != EINTR) return -2;
    }
}

HttpReply HttpClient::read(bool head) { return read(head, timeout_); }

HttpReply HttpClient::read(bool head, ms timeout) {
    HttpReply out;
    const auto deadline = Clock::now() + timeout;
    // The copy returned keeps the status and headers parsed so far, so a test can still look at
    // them after a timeout or a cut.
    auto fail = [&](int r) {
        out.kind = r == -1 ? HttpReply::Kind::Timeout : HttpReply::Kind::Broken;
        return out;
    };

    std::size_t end;
    while ((end = buf_.find("\r\n\r\n")) == std::string::npos) {
        int r = fill(deadline);
        if (r > 0) continue;
        // A close or reset before the first byte is Empty. After part of a head, the same event
        // falls through to Broken.
        if (r != -1 && buf_.empty()) {
            out.kind = HttpReply::Kind::Empty;
            return out;
        }
        return fail(r);
    }
    // This view, and those cut from it below, point into buf_. The headers must be copied out
    // before buf_ is erased or filled again.
    std::string_view headText(buf_.data(), end);
    std::size_t eol = headText.find("\r\n");
    std::string_view statusLine = headText.substr(0, eol);
    // "HTTP/1.1 200" is exactly 12 characters, with the status code at offsets 9 to 11; a reason
    // phrase is not required.
    if (statusLine.substr(0, 7) != "HTTP/1." || statusLine.size() < 12) return fail(-2);
    out.status = std::atoi(std::string(statusLine.substr(9, 3)).c_str());
    std::string_view rest = eol == std::string_view::npos ? std::string_view{} : headText.substr(eol + 2);
    while (!rest.empty()) {
        std::size_t nl = rest.find("\r\n");
        std::string_view line = rest.substr(0, nl);
        rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 2);
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) return fail(-2);
        out.headers.emplace_back(std::string(line.substr(0, colon)), std::string(trim(line.substr(colon + 1))));
    }
    buf_.erase(0, end + 4);

    // These responses have no body even if their headers announce a length. After a 100 the final
    // response is still to come, and the next read() returns it.
    if (head || out.status / 100 == 1 || out.status == 204 || out.status == 304) {
        out.kind = HttpReply::Kind::Response;
        return out;
    }
    if (iequals(out.header("Transfer-Encoding"), "chunked")) {
        for (;;) {
            std::size_t nl;
            while ((nl = buf_.find("\r\n")) == std::string::npos) {
                int r = fill(deadline);
                if (r <= 0) return fail(r == -1 ? -1 : -2);
            }
            // The size is hexadecimal, so "1a" means 26; strtoul stops at a ';', which skips a
            // chunk extension.
            std::size_t size = std::strtoul(buf_.substr(0, nl).c_str(), nullptr, 16);
            // Counts the size line, its line break, the data and the break after it. For
            // "5\r\nhello\r\n", nl is 1 and 1 + 2 + 5 + 2 = 10 bytes are needed, with the data at
            // offset 3.
            while (buf_.size() < nl + 2 + size + 2) {
                int r = fill(deadline);
                if (r <= 0) return fail(r == -1 ? -1 : -2);
            }
            out.body.append(buf_, nl + 2, size);
            buf_.erase(0, nl + 2 + size + 2);
            // Tested after the erase, so the last chunk's bytes do not stay in front of the next
            // response.
            if (size == 0) break;  // no trailers expected
        }
    } else if (std::string len = out.header("Content-Length"); !len.empty()) {
        // A length of "0" also comes here and gives an empty body at once, where a missing header
        // would mean reading until the close.
        std::size_t n = std::strtoul(len.c_str(), nullptr, 10);
        while (buf_.size() < n) {
            int r = fill(deadline);
            if (r <= 0) return fail(r == -1 ? -1 : -2);
        }
        out.body = buf_.substr(0, n);
        buf_.erase(0, n);
    } else {
        // With no length given, the body ends where the connection does, so only a timeout counts
        // as failure here.
        for (;;) {
            int r = fill(deadline);
            if (r == -1) return fail(-1);
            if (r <= 0) break;
        }
        out.body.swap(buf_);
        buf_.clear();
    }
    out.kind = HttpReply::Kind::Response;
    return out;
}

bool HttpClient::waitClosed(ms timeout) {
    const auto deadline = Clock::now() + timeout;
    // Bytes buffered by an earlier read do not count against the peer; only what arrives from now
    // on makes the result false.
    std::size_t before = buf_.size();
    for (;;) {
        int r = fill(deadline);
        if (r == -1) return false;
        if (r <= 0) return buf_.size() == before;
    }
}

void HttpClient::shutdownWrite() {
    // Closes one direction only: the server sees the end of the input, while its answer can still
    // be read.
    if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
}

HttpReply httpGet(std::uint16_t port, std::string_view target,
                  const std::vector<std::pair<std::string, std::string>>& headers) {
    return httpRequest(port, "GET", target, headers);
}

HttpReply httpRequest(std::uint16_t port, std::string_view method, std::string_view target,
                      const std::vector<std::pair<std::string, std::string>>& headers, std::string_view body) {
    HttpClient c(port);
    HttpReply fail;
    // Set by hand because a fresh HttpReply says Timeout, which would be misleading when nothing
    // could be sent.
    fail.kind = HttpReply::Kind::Broken;
    if (!c.connected() || !c.sendRequest(method, target, headers, body)) return fail;
    // The answer to HEAD may state the length of a body that never follows; without the flag,
    // read() would wait for it until the timeout.
    return c.read(method == "HEAD");
}

bool portAnswers(std::uint16_t port) {
    // The kernel completes the handshake for a listening socket, so this can succeed before the
    // server has called accept().
    int fd = connectTo(port, std::chrono::milliseconds(500));
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace sztanga::test
