#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "server/router.h"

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

// One thread per connection, keep-alive, responses built in memory and sent
// whole.  An abandoned request (sztanga::Abandoned) is logged to stderr as one
// line and its connection closed.
class Server {
public:
    Server(const Router& router, ServerOptions opt);
    ~Server();
    // Opens the listening socket on all interfaces; throws std::runtime_error
    // with the error's text when the port cannot be opened.
    void listen();
    // Serves until the process ends.
    void run();

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace http

namespace http {
// ServerOptions with the deadlines and limits overridable from the environment
// (for tests): see server/server_options.cpp.
ServerOptions optionsFromEnv();
}  // namespace http
