#pragma once
// A small blocking HTTP/1.1 client on a raw socket, for end-to-end tests: it
// sends exactly the bytes it is given and tells a response from a connection
// that closed without one.  Every wait has a timeout.
#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace sztanga::test {

struct HttpReply {
    enum class Kind {
        Response,  // a whole response was read
        Empty,     // the connection closed (or was reset) before any byte of one
        Timeout,   // nothing, or not all of it, came in time
        Broken,    // bytes came that are not a response, or it was cut short
    };
    Kind kind = Kind::Timeout;
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    bool ok() const { return kind == Kind::Response; }
    // First header of that name, case-insensitive; empty when missing.
    std::string header(std::string_view name) const;
    // How many headers of that name.
    std::size_t count(std::string_view name) const;
};

std::ostream& operator<<(std::ostream& os, HttpReply::Kind k);

class HttpClient {
public:
    using ms = std::chrono::milliseconds;

    // Connects to 127.0.0.1:port, from the loopback address `from` when one
    // is given ("127.0.0.2": another client); connected() tells whether it worked.
    explicit HttpClient(std::uint16_t port, ms timeout = ms(5000), const std::string& from = "");
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    bool connected() const { return fd_ >= 0; }

    // Sends raw bytes; false when the connection refused them.
    bool send(std::string_view bytes);
    // A whole request: method, target, Host, the given headers, and
    // Content-Length when there is a body.
    bool sendRequest(std::string_view method, std::string_view target,
                     const std::vector<std::pair<std::string, std::string>>& headers = {}, std::string_view body = "");

    // Reads one response.  `head` marks the answer to a HEAD request (no body
    // follows its headers).  An interim 1xx response is returned as it is.
    HttpReply read(bool head = false);
    HttpReply read(bool head, ms timeout);

    // Waits until the peer closes (EOF or reset) and nothing else arrives.
    // False on timeout or when bytes come instead.
    bool waitClosed(ms timeout);

    void shutdownWrite();

private:
    // Appends what arrives within the deadline; 0 on EOF, -1 on timeout, -2 on error.
    int fill(std::chrono::steady_clock::time_point deadline);

    int fd_ = -1;
    ms timeout_;
    std::string buf_;
};

// One request on a fresh connection.
HttpReply httpGet(std::uint16_t port, std::string_view target,
                  const std::vector<std::pair<std::string, std::string>>& headers = {});
HttpReply httpRequest(std::uint16_t port, std::string_view method, std::string_view target,
                      const std::vector<std::pair<std::string, std::string>>& headers = {},
                      std::string_view body = "");

// True when something accepts TCP connections on 127.0.0.1:port.
bool portAnswers(std::uint16_t port);

}  // namespace sztanga::test
