// HTTP/1.1 on Beast: a synchronous accept loop, one detached thread per
// connection, keep-alive, whole responses built in memory.
#include "http/server.h"

#include <poll.h>

#include <array>
#include <cerrno>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <sys/sendfile.h>
#include <sys/socket.h>

#include <cerrno>
#include <ctime>
#include <algorithm>
#include <memory>
#include <semaphore>
#include <stdexcept>
#include <thread>

#include "base/ascii.h"
#include "http/browser_guard.h"
#include "http/client_address.h"
#include "http/compression.h"
#include "http/connections.h"
#include "http/deadline_stream.h"
#include "http/framing.h"

namespace http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

bool isHttpError(const error_code& ec) {
    return ec.category() == bhttp::make_error_code(bhttp::error::bad_target).category();
}

bool hasNoBody(int status) { return status == 304 || status == 204 || (status >= 100 && status < 200); }

// The head of a request ends at its first empty line (a bare LF ends a line
// too here: the parser then refuses the head at once instead of waiting).
std::size_t headEnd(std::string_view data) {
    std::size_t crlf = data.find("\r\n\r\n");
    std::size_t lf = data.find("\n\n");
    crlf = crlf == std::string_view::npos ? crlf : crlf + 4;
    lf = lf == std::string_view::npos ? lf : lf + 2;
    return std::min(crlf, lf);
}

// Obsolete line folding: a header line that starts with a blank continues
// the one before it.  Parsers disagree on what it means.
bool folded(std::string_view head) {
    for (std::size_t at = head.find("\r\n"); at != std::string_view::npos && at + 2 < head.size();
         at = head.find("\r\n", at + 2))
        if (head[at + 2] == ' ' || head[at + 2] == '\t') return true;
    return false;
}

// Our own 503: a short Polish page, whole in one write.
constexpr std::string_view kBusyPage =
    "<!DOCTYPE html>\n<html lang=\"pl\"><head><meta charset=\"utf-8\">"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
    "<title>Serwer zaj\xc4\x99ty</title></head>\n<body><h1>Serwer jest chwilowo zaj\xc4\x99ty</h1>\n"
    "<p>Zbyt wiele po\xc5\x82\xc4\x85""cze\xc5\x84 naraz. Spr\xc3\xb3""buj ponownie za chwil\xc4\x99.</p>\n"
    "<p><a href=\"/start/\">Strona startowa</a></p></body></html>\n";

using LargeBodies = std::counting_semaphore<>;

// A turn for a large body: taken only when `large`, given back on every path.
class LargeBodyTurn {
public:
    LargeBodyTurn(LargeBodies& turns, bool large) : turns_(large ? &turns : nullptr) {}
    LargeBodyTurn(const LargeBodyTurn&) = delete;
    LargeBodyTurn& operator=(const LargeBodyTurn&) = delete;
    ~LargeBodyTurn() {
        if (held_) turns_->release();
    }
    bool wait(std::chrono::milliseconds patience) {
        if (!turns_) return true;
        held_ = turns_->try_acquire_for(patience);
        return held_;
    }

private:
    LargeBodies* turns_;
    bool held_ = false;
};

class Connection {
public:
    Connection(tcp::socket socket, std::unique_ptr<Connections::Slot> slot, const std::string& peer,
               const Router& router, const ServerOptions& opt, const ErrorLog& log, LargeBodies& largeBodies)
        : socket_(std::move(socket)), slot_(std::move(slot)), peer_(peer), stream_(socket_), router_(router),
          opt_(opt), log_(log), largeBodies_(largeBodies) {
        error_code ec;
        socket_.set_option(tcp::no_delay(true), ec);
    }

    void serve() {
        for (bool first = true;; first = false) {
            if (buffer_.size() == 0) {
                // Idle until the next request's first byte (the first one's
                // within the head deadline): the connection may be closed to
                // make room for others meanwhile.
                if (!slot_->setIdle(true)) return;
                stream_.expiresAfter(first ? opt_.headTimeout : opt_.idleTimeout);
                error_code ec;
                const bool readable = stream_.waitReadable(ec);
                if (!slot_->setIdle(false) || !readable) return;
            }
            if (!serveOne(first)) return;
        }
    }

private:
    // Reads until the buffer holds a whole head, so that it can be checked as
    // sent; stops early on anything read_header reports itself (the head
    // limit, the deadline, the end of the stream).  Past the grace from the
    // head's first byte each read waits only as long as the minimum rate
    // allows for what came so far.
    bool headFolded() {
        const auto start = DeadlineStream::Clock::now();
        const auto deadline = stream_.expiry();
        for (;;) {
            const std::string_view data(static_cast<const char*>(buffer_.data().data()), buffer_.size());
            const std::size_t end = headEnd(data);
            if (end != std::string_view::npos) {
                stream_.expiresAt(deadline);
                return folded(data.substr(0, end));
            }
            if (data.size() > opt_.headerLimit) return false;
            if (opt_.minHeadRate > 0) {
                const auto earned = std::chrono::duration_cast<DeadlineStream::Clock::duration>(
                    std::chrono::duration<double>(static_cast<double>(data.size()) / static_cast<double>(opt_.minHeadRate)));
                stream_.expiresAt(std::min(deadline, start + opt_.headGrace + earned));
            }
            error_code ec;
            const std::size_t n = stream_.read_some(buffer_.prepare(4096), ec);
            if (ec) return false;
            buffer_.commit(n);
        }
    }

    using Parser = bhttp::request_parser<bhttp::string_body>;

    // One request and its response; false when the connection is to close.
    bool serveOne(bool first) {
        Parser parser;
        if (!readHead(parser, first)) return false;
        Request req;
        if (!requestOfHead(parser.get(), req)) return false;
        // The route, resolved once: its limits before the body, then its handler.
        const Router::Target target = router_.resolve(req.path);
        const RouteOptions route = target.options();
        route_ = target.pattern();
        tooLargePage_ = route.tooLargePage;
        const std::size_t limit = route.bodyFor(req);
        // An upload keeps its turn for large bodies until its answer is sent.
        LargeBodyTurn turn(largeBodies_, limit > RouteOptions{}.body);
        if (!readBody(parser, limit, turn)) return false;

        bhttp::request<bhttp::string_body> msg = parser.release();
        const bool keepAlive = msg.keep_alive();
        const bool headOnly = msg.method() == bhttp::verb::head;
        req.body = std::move(msg.body());
        if (!prepareForm(req, route)) return false;
        Response res;
        if (!runHandler(res, req, target)) return false;
        return answer(res, req, route, msg.version(), keepAlive, headOnly);
    }

    // The head, read whole and checked: false (after the answer, if any)
    // when the connection is to close.
    bool readHead(Parser& parser, bool first) {
        parser.header_limit(static_cast<std::uint32_t>(std::min<std::size_t>(opt_.headerLimit, UINT32_MAX)));
        // The route's limit is known once the head is read.
        parser.body_limit(boost::none);
        // The first request's head is due within the deadline from the accept.
        if (!first) stream_.expiresAfter(opt_.headTimeout);
        if (!slot_->setInHead(true)) return false;
        if (headFolded()) {
            sendError(400, "Bad Request");
            return false;
        }
        route_ = {};
        method_.clear();
        path_.clear();
        client_ = peer_;
        tooLargePage_ = nullptr;
        error_code ec;
        bhttp::read_header(stream_, buffer_, parser, ec);
        started_ = std::chrono::steady_clock::now();
        if (!slot_->setInHead(false)) return false;
        if (ec) return readFailed(ec);
        if (int status = framingError(parser.get())) {
            sendError(status, status == 501 ? "Not Implemented" : "Bad Request");
            return false;
        }
        return true;
    }

    // The request of a checked head, with the client's address.
    bool requestOfHead(const Parser::value_type& head, Request& req) {
        Pairs headers;
        for (const auto& f : head) headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
        req = makeBareRequest(std::string(head.method_string()), std::string(head.target()), std::move(headers),
                              std::string());
        req.clientAddress = clientAddress(peer_, opt_.trustedProxy, req.headers);
        method_ = req.method;
        path_ = req.path;
        client_ = req.clientAddress;
        // A proxy's connection counts for the client it carries just now.
        if (!opt_.trustedProxy.empty() && peer_ == opt_.trustedProxy && !slot_->moveTo(req.clientAddress)) {
            sendError(503, "Service Unavailable", "connections_per_address");
            return false;
        }
        return true;
    }

    // The body, up to the route's `limit`: a longer one announced is refused
    // before it is read; an upload first waits for its turn.
    bool readBody(Parser& parser, std::size_t limit, LargeBodyTurn& turn) {
        if (parser.content_length() && *parser.content_length() > limit) {
            sendError(413, "Request Entity Too Large", "body_size");
            return false;
        }
        parser.body_limit(limit);
        if (!turn.wait(opt_.largeBodyWait)) {
            sendError(503, "Service Unavailable", "large_bodies");
            return false;
        }
        if (parser.is_done()) return true;
        error_code ec;
        auto expect = parser.get()[bhttp::field::expect];
        if (parser.get().version() >= 11 && base::iequals(expect, "100-continue")) {
            static constexpr std::string_view cont = "HTTP/1.1 100 Continue\r\n\r\n";
            stream_.expiresAfter(opt_.writeTimeout);
            asio::write(stream_, asio::buffer(cont.data(), cont.size()), ec);
            if (ec) return false;
        }
        stream_.expiresAfter(opt_.bodyTimeout);
        bhttp::read(stream_, buffer_, parser, ec);
        if (ec) return readFailed(ec);
        return true;
    }

    // Another site's form reaches its handler as a GET; the form is parsed
    // for routes that read it, within their limits, and must be UTF-8.
    bool prepareForm(Request& req, const RouteOptions& route) {
        if (req.method == "POST" && fromAnotherSite(req)) req.method = "GET";
        if (!route.parsesForm) return true;
        if (!parseForm(req, route.formPairs)) {
            sendError(413, "Request Entity Too Large", "form_pairs");
            return false;
        }
        if (!formIsUtf8(req.form)) {
            sendError(400, "Bad Request");
            return false;
        }
        return true;
    }

    // The handler; an abandoned request is logged and closes the connection.
    bool runHandler(Response& res, Request& req, const Router::Target& target) {
        try {
            router_.dispatch(res, req, target);
            return true;
        } catch (const std::exception& e) {
            // Every result and handle of the request is released by now.
            log_(e.what());
        } catch (...) {
            log_("request failed");
        }
        seen(0);
        return false;
    }

    // The response, within the size limit, compressed where the route allows
    // and the client takes it, with the security headers.
    bool answer(Response& res, const Request& req, const RouteOptions& route, unsigned version, bool keepAlive,
                bool headOnly) {
        // Nothing that large is sent, however slowly it would be read.
        if (const std::size_t size = res.file ? res.file->size : res.body.size(); size > opt_.responseLimit) {
            log_("response of " + std::to_string(size) + " bytes not sent (" + req.method + " " + req.path +
                 "): over " + std::to_string(opt_.responseLimit));
            std::string().swap(res.body);
            res.file.reset();
            sendError(500, "Internal Server Error", "response_size");
            return false;
        }
        if (route.compresses) compressForClient(res, req);
        addSecurityHeaders(res.headers, route.cacheable);
        const bool sent = send(res, version, keepAlive, headOnly);
        seen(res.status);
        if (!sent) return false;
        if (!keepAlive) lingeringClose();
        return keepAlive;
    }

    // The head is formatted here and written together with the body, which
    // stays where the handler put it: one scatter write, no copy of the body.
    bool send(const Response& r, unsigned version, bool keepAlive, bool head) {
        std::string h;
        h.reserve(256);
        h += "HTTP/";
        h += static_cast<char>('0' + version / 10 % 10);
        h += '.';
        h += static_cast<char>('0' + version % 10);
        h += ' ';
        h += std::to_string(r.status);
        h += ' ';
        const auto reason = bhttp::obsolete_reason(static_cast<bhttp::status>(r.status));
        h.append(reason.data(), reason.size());
        h += "\r\n";
        field(h, "Date", date());
        if (!r.contentType.empty()) field(h, "Content-Type", r.contentType);
        for (const auto& [k, v] : r.headers) field(h, k, v);
        for (const auto& c : r.setCookies) field(h, "Set-Cookie", opt_.trustedProxy.empty() ? c : withSecure(c));
        const bool body = !hasNoBody(r.status);
        if (body) field(h, "Content-Length", std::to_string(r.file ? r.file->size : r.body.size()));
        // HTTP/1.1 keeps the connection unless told; HTTP/1.0 closes it.
        if (version >= 11 && !keepAlive) field(h, "Connection", "close");
        if (version < 11 && keepAlive) field(h, "Connection", "keep-alive");
        h += "\r\n";
        if (r.file && body && !head) return sendWithFile(h, *r.file);

        const std::array<asio::const_buffer, 2> buffers{
            asio::buffer(h), body && !head ? asio::buffer(r.body) : asio::const_buffer()};
        error_code ec;
        stream_.expiresAfter(opt_.writeTimeout);
        asio::write(stream_, buffers, ec);
        return !ec;
    }

    // The head with MSG_MORE, so that it leaves in one segment with the
    // file's first bytes, then the file by sendfile: no copy through memory.
    // A file that shrank meanwhile ends the connection (its length went out).
    bool sendWithFile(std::string_view h, const FileBody& f) {
        const int sock = socket_.native_handle();
        error_code ec;
        stream_.expiresAfter(opt_.writeTimeout);
        while (!h.empty()) {
            const ssize_t n = ::send(sock, h.data(), h.size(), MSG_MORE | MSG_NOSIGNAL);
            if (n >= 0) {
                h.remove_prefix(static_cast<std::size_t>(n));
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (!stream_.waitWritable(ec)) return false;
            } else if (errno != EINTR) {
                return false;
            }
        }
        off_t offset = 0;
        while (static_cast<std::size_t>(offset) < f.size) {
            const ssize_t n = ::sendfile(sock, f.fd, &offset, f.size - static_cast<std::size_t>(offset));
            if (n > 0) continue;
            if (n == 0) return false;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (!stream_.waitWritable(ec)) return false;
            } else if (errno != EINTR) {
                return false;
            }
        }
        return true;
    }

    static void field(std::string& h, std::string_view name, std::string_view value) {
        h.append(name);
        h += ": ";
        h.append(value);
        h += "\r\n";
    }

    // Parse errors get their status and the connection closes; a timeout or
    // a closed stream ends it without a word.
    bool readFailed(const error_code& ec) {
        if (ec == bhttp::error::header_limit) {
            sendError(431, "Request Header Fields Too Large", "head_size");
        } else if (ec == bhttp::error::body_limit) {
            sendError(413, "Request Entity Too Large", "body_size");
        } else if (ec == bhttp::error::end_of_stream) {
        } else if (isHttpError(ec)) {
            // Also a request cut short by the client's half-close: it may
            // still read the answer.
            sendError(400, "Bad Request");
        }
        return false;
    }

    void seen(int status, std::string_view limit = {}) {
        if (!opt_.observe) return;
        const auto took = std::chrono::steady_clock::now() - started_;
        opt_.observe(Seen{route_, status, std::chrono::duration_cast<std::chrono::nanoseconds>(took), limit, client_,
                          method_, path_});
    }

    // A refusal of the server's own; a 503 gets a Polish page, the others a
    // line of plain text.
    void sendError(int status, std::string_view reason, std::string_view limit = {}) {
        std::string body;
        bool html = status == 503;
        if (status == 503) {
            body = kBusyPage;
        } else if (status == 413 && tooLargePage_) {
            try {
                body = tooLargePage_();
                html = true;
            } catch (const std::exception&) {
                body.clear();
            }
        }
        if (body.empty()) body = std::to_string(status) + " " + std::string(reason);
        std::string msg = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
        field(msg, "Date", date());
        field(msg, "Content-Type", html ? "text/html; charset=utf-8" : "text/plain; charset=utf-8");
        if (status == 503) field(msg, "Retry-After", "5");
        Pairs guard;
        addSecurityHeaders(guard, false);
        for (const auto& [k, v] : guard) field(msg, k, v);
        field(msg, "Connection", "close");
        field(msg, "Content-Length", std::to_string(body.size()));
        msg += "\r\n" + body;
        error_code ec;
        stream_.expiresAfter(opt_.writeTimeout);
        asio::write(stream_, asio::buffer(msg), ec);
        seen(status, limit);
        if (!ec) lingeringClose();
    }

    // Closing with unread input makes the kernel reset the connection, and the
    // client may lose the answer: stop sending, then discard what still comes
    // for a moment.
    void lingeringClose() {
        error_code ec;
        socket_.shutdown(tcp::socket::shutdown_send, ec);
        stream_.expiresAfter(std::chrono::milliseconds(500));
        char sink[16 * 1024];
        std::size_t total = 0;
        while (total < 4 * 1024 * 1024) {
            std::size_t n = stream_.read_some(asio::buffer(sink), ec);
            if (ec) break;
            total += n;
        }
    }

    // The Date field, formatted again only when the second has changed.
    const std::string& date() {
        const std::time_t t = std::time(nullptr);
        if (t != dateSecond_) {
            date_ = httpDate(static_cast<long long>(t));
            dateSecond_ = t;
        }
        return date_;
    }

    tcp::socket socket_;
    // Destroyed before the socket: see Connections::Slot.
    std::unique_ptr<Connections::Slot> slot_;
    std::string peer_;  // canonical address of the other end
    DeadlineStream stream_;
    beast::flat_buffer buffer_;
    const Router& router_;
    const ServerOptions& opt_;
    const ErrorLog& log_;
    LargeBodies& largeBodies_;
    std::time_t dateSecond_ = -1;
    std::string date_;
    std::string_view route_;  // the pattern of the request's route (the router's own string)
    // The request's method (as sent), path and client address, for the
    // observer.
    std::string method_, path_, client_;
    // The route's own page for a 413, if it has one.
    std::function<std::string()> tooLargePage_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

}  // namespace

struct Server::Impl {
    const Router& router;
    ServerOptions opt;
    ErrorLog log;
    asio::io_context io;
    tcp::acceptor acceptor{io};
    Connections connections;
    LargeBodies largeBodies;

    Impl(const Router& r, ServerOptions o, ErrorLog l)
        : router(r), opt(o), log(std::move(l)), connections(o.maxConnections, o.maxPerAddress, o.trustedProxy),
          largeBodies(static_cast<std::ptrdiff_t>(std::max<std::size_t>(o.largeBodies, 1))) {}

    void open(const tcp::endpoint& ep, error_code& ec) {
        acceptor.close(ec);
        acceptor.open(ep.protocol(), ec);
        if (ec) return;
        acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
        if (ep.protocol() == tcp::v6()) acceptor.set_option(asio::ip::v6_only(false), ec);
        acceptor.bind(ep, ec);
        if (ec) return;
        acceptor.listen(asio::socket_base::max_listen_connections, ec);
    }
};

Server::Server(const Router& router, ServerOptions opt, ErrorLog log)
    : impl_(std::make_unique<Impl>(router, opt, std::move(log))) {}

Server::~Server() = default;

void Server::listen() {
    error_code ec;
    if (!impl_->opt.bindAddress.empty()) {
        const auto address = asio::ip::make_address(impl_->opt.bindAddress, ec);
        if (!ec) impl_->open(tcp::endpoint(address, impl_->opt.port), ec);
        if (ec) {
            error_code ignored;
            impl_->acceptor.close(ignored);
            throw std::runtime_error("cannot listen on " + impl_->opt.bindAddress + " port " +
                                     std::to_string(impl_->opt.port) + ": " + ec.message());
        }
        return;
    }
    // Both address families on one socket where IPv6 exists, else IPv4 alone.
    impl_->open(tcp::endpoint(tcp::v6(), impl_->opt.port), ec);
    if (ec && ec != asio::error::address_in_use && ec != asio::error::access_denied)
        impl_->open(tcp::endpoint(tcp::v4(), impl_->opt.port), ec);
    if (ec) {
        error_code ignored;
        impl_->acceptor.close(ignored);
        throw std::runtime_error("cannot listen on port " + std::to_string(impl_->opt.port) + ": " + ec.message());
    }
}

namespace {

// The answer to a connection over its address's cap, written without
// waiting (a fresh socket's send buffer takes it whole) before the close.
void refuse(tcp::socket& socket) {
    std::string busy =
        "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/html; charset=utf-8\r\nRetry-After: 5\r\n"
        "Connection: close\r\nContent-Length: " + std::to_string(kBusyPage.size()) + "\r\n\r\n";
    busy += kBusyPage;
    error_code ec;
    socket.non_blocking(true, ec);
    socket.write_some(asio::buffer(busy.data(), busy.size()), ec);
    socket.shutdown(tcp::socket::shutdown_send, ec);
}

}  // namespace

void Server::run() {
    auto backoff = std::chrono::milliseconds(0);
    for (;;) {
        // Room is made (an idle connection closed) only for a client that
        // is actually waiting to be accepted.
        pollfd pending{impl_->acceptor.native_handle(), POLLIN, 0};
        if (::poll(&pending, 1, -1) < 0) {
            if (errno != EINTR) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        impl_->connections.waitForRoom();
        tcp::socket socket(impl_->io);
        error_code ec;
        impl_->acceptor.accept(socket, ec);
        if (ec) {
            // Out of descriptors and the like: wait and try again.
            backoff = backoff.count() == 0 ? std::chrono::milliseconds(5)
                                           : std::min(backoff * 2, std::chrono::milliseconds(1000));
            std::this_thread::sleep_for(backoff);
            continue;
        }
        backoff = std::chrono::milliseconds(0);
        auto ep = socket.remote_endpoint(ec);
        if (ec) continue;  // already gone
        std::string peer = canonicalAddress(ep.address().to_string()).value_or(ep.address().to_string());
        auto slot = impl_->connections.admit(socket.native_handle(), peer);
        if (!slot) {
            refuse(socket);
            if (impl_->opt.observe) impl_->opt.observe(Seen{{}, 503, {}, "connections_per_address", peer, {}, {}});
            continue;
        }
        try {
            std::thread([s = std::move(socket), slot = std::move(slot), peer = std::move(peer), &router = impl_->router,
                         &opt = impl_->opt, &log = impl_->log, &large = impl_->largeBodies]() mutable {
                try {
                    Connection c(std::move(s), std::move(slot), peer, router, opt, log, large);
                    c.serve();
                } catch (const std::exception& e) {
                    log(std::string("connection failed: ") + e.what());
                } catch (...) {
                    log("connection failed");
                }
            }).detach();
        } catch (const std::exception& e) {
            // No thread: the socket and the slot went with the lambda.
            impl_->log(std::string("cannot start a connection thread: ") + e.what());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

}  // namespace http
