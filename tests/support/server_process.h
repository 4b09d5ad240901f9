#pragma once
// The real server binary as a child process, for end-to-end tests.
//
//   ServerProcess::Options o;
//   o.binary = SZTANGA_BINARY;          // given to test binaries by the build
//   ServerProcess s(o);                 // starts it and waits for its port
//   ASSERT_TRUE(s.listening()) << s.stderrText();
//   HttpReply r = httpGet(s.port(), "/start/");
//
// The child gets this process's environment (so the SZTANGA_DB_* settings of
// the test command), SZTANGA_HTTP_PORT set to a free port, and the changes in
// Options.  Its stdout and stderr go to files that can be read at any time.
// The destructor stops it: SIGTERM, then SIGKILL.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sztanga::test {

class ServerProcess {
public:
    struct Options {
        std::string binary;   // empty: the SZTANGA_BINARY environment variable
        std::string workDir;  // empty: the current directory
        std::vector<std::pair<std::string, std::string>> env;  // set or override
        std::vector<std::string> unset;                        // remove
        // Database settings missing from the environment are filled with
        // placeholders, so that pages that never reach the database work.
        bool placeholderDatabase = true;
        bool waitForPort = true;
        std::chrono::milliseconds startTimeout{15000};
        std::optional<std::uint16_t> port;  // default: a free one
    };

    explicit ServerProcess(Options o);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    std::uint16_t port() const { return port_; }
    pid_t pid() const { return pid_; }
    // The port answered before the start timeout (with waitForPort).
    bool listening() const { return listening_; }
    // Still running (not yet reaped).
    bool running();
    // Waits for the process to end; its exit status, 128+signal when killed,
    // or nullopt when it is still running at the timeout.
    std::optional<int> waitExit(std::chrono::milliseconds timeout);
    // SIGTERM, then SIGKILL after a grace period.
    void stop();

    std::string stdoutText() const;
    std::string stderrText() const;

private:
    Options opt_;
    std::filesystem::path logDir_;
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::uint16_t port_ = 0;
    bool listening_ = false;
};

// A TCP port that nothing listens on right now, below the range the kernel
// gives to outgoing connections (so none takes it before the server binds).
std::uint16_t freePort();

}  // namespace sztanga::test
