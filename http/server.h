#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "http/router.h"

namespace http {

struct ServerOptions {
    std::uint16_t port = 8099;
    std::size_t maxConnections = 1024;
    std::size_t headerLimit = 16 * 1024;
    std::size_t bodyLimit = 1024 * 1024;
    std::chrono::milliseconds headTimeout{10'000};
    std::chrono::milliseconds bodyTimeout{30'000};
    std::chrono::milliseconds writeTimeout{60'000};
    std::chrono::milliseconds idleTimeout{60'000};
    // The address of a TLS-terminating proxy in front of the server (canonical
    // text, empty: none).  Its connections carry the client's address in a
    // forwarded header, and every Set-Cookie gets Secure.
    std::string trustedProxy;
};

// Where the server reports what went wrong, one whole line at a time: a
// handler's exception (its text), a connection that failed.  Called from the
// connections' threads at once.
using ErrorLog = std::function<void(std::string_view line)>;

// One thread per connection, keep-alive, responses built in memory and sent
// whole.  A handler that throws (an abandoned request) has its text reported
// to the error log; the connection then sends nothing further and closes.
class Server {
public:
    Server(const Router& router, ServerOptions opt, ErrorLog log);
    ~Server();
    // Opens the listening socket on all interfaces; throws std::runtime_error
    // with the error's text when the port cannot be opened.
    void listen();
    // Serves until the process ends.
    void run();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace http
