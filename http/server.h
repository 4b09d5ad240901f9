#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "http/router.h"

namespace http {

struct ServerOptions {
    std::uint16_t port = 8099;
    std::size_t maxConnections = 1024;
    // Connections of one client address (an IPv6 client: of its /64); past
    // it the address's longest idle one is closed, or, when none is idle, the
    // new connection is answered 503 and closed.
    std::size_t maxPerAddress = 32;
    std::size_t headerLimit = 16 * 1024;
    // A response body longer than this is not sent: the client gets a 500.
    // The largest page of a realistic account is far below it.
    std::size_t responseLimit = 8 * 1024 * 1024;
    // Bodies past a route's ordinary 1 MiB (an upload) read at once; one more
    // waits up to largeBodyWait for a turn, then is answered 503, so that
    // uploads cannot add up to more than largeBodies times their limit.
    std::size_t largeBodies = 4;
    std::chrono::milliseconds largeBodyWait{10'000};
    std::chrono::milliseconds headTimeout{10'000};
    // A head must come at `minHeadRate` bytes a second at least once
    // `headGrace` has passed since its first byte (a browser sends it in one
    // packet); a slower one is closed before its deadline.  0: no minimum.
    std::size_t minHeadRate = 1024;
    std::chrono::milliseconds headGrace{2'000};
    std::chrono::milliseconds bodyTimeout{30'000};
    std::chrono::milliseconds writeTimeout{60'000};
    std::chrono::milliseconds idleTimeout{15'000};
    // The address of a TLS-terminating proxy in front of the server (canonical
    // text, empty: none).  Its connections carry the client's address in a
    // forwarded header, and every Set-Cookie gets Secure.
    std::string trustedProxy;
    // The one address to listen on (canonical text); empty: every interface.
    std::string bindAddress;
    // Told of every answer and refusal, from the connections' threads at once
    // (metrics); none: nobody is told.
    std::function<void(const struct Seen&)> observe;
};

// One answer as the server saw it.  `route` is the pattern of the route that
// served it, empty for a path that matched none or a request refused before
// its route was known; `refusedBy` names the limit that refused it (empty:
// none): "connections_per_address", "large_bodies", "head_size", "body_size",
// "form_pairs", "response_size".
struct Seen {
    std::string_view route;
    int status = 0;
    std::chrono::nanoseconds took{0};
    std::string_view refusedBy;
    // The client: the peer's address, or behind the trusted proxy the one it
    // forwarded; the request's method and path (empty when the head was
    // never read whole).
    std::string_view clientAddress;
    std::string_view method;
    std::string_view path;
};

// Where the server reports what went wrong, one whole line at a time: a
// handler's exception (its text), a connection that failed.  Called from the
// connections' threads at once.
using ErrorLog = std::function<void(std::string_view line)>;

// One thread per connection, keep-alive, responses built in memory and sent
// whole.  A handler that throws (an abandoned request) has its text reported
// to the error log; the connection then sends nothing further and closes.
//
// Memory per connection is bounded: the head by headerLimit, the body by its
// route's RouteOptions (1 MiB, a form 128 KiB and 256 pairs; a larger upload
// limit for at most largeBodies requests at once), the response by
// responseLimit; a client that reads slowly holds its response at most for
// writeTimeout.
class Server {
public:
    Server(const Router& router, ServerOptions opt, ErrorLog log);
    ~Server();
    // Opens the listening socket (on all interfaces, unless bindAddress); throws std::runtime_error
    // with the error's text when the port cannot be opened.
    void listen();
    // Serves until the process ends.
    void run();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace http
