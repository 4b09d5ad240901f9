/*
 * Starts the server binary with a prepared environment, sends its output to files in a private
 * temporary directory, and ends it when the object goes away. The constructor settles the port
 * first, since both the child's environment and the readiness check need it, then spawns and polls
 * until the port answers, the child dies or time runs out. Every question about the child's life
 * goes through running, which also collects the exit status that waitExit and stop rely on.
 */
#include "tests/support/server_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/http_client.h"

extern char** environ;

namespace sztanga::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The pid separates test processes and the counter separates servers within one. Removing the
// directory first clears leftovers of an earlier process that had the same pid.
fs::path makeLogDir() {
    static std::atomic<int> counter{0};
    fs::path d = fs::temp_directory_path() /
                 ("sztanga-proc-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// The first port the kernel hands out to outgoing connections: a port below
// it is never taken by a client's connection between our check and the
// server's bind (on a busy machine that happens within milliseconds).
int ephemeralLow() {
    std::ifstream in("/proc/sys/net/ipv4/ip_local_port_range");
    int low = 0;
    // The floor of 11000 leaves freePort more than 1000 ports above 10000; a lower or unreadable
    // value falls back to 32768.
    return in >> low && low > 11000 ? low : 32768;
}

// Binding to every local address makes the check fail when the port is taken on just one of them.
bool bindable(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(port);
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

// The pid sets the starting point, so that test processes running side by side tend to try
// different ports. With pid 1000 and a low end of 32768 the span is 22768, and 7919000 % 22768 =
// 18504 gives port 28504, then 28511. The port isn't reserved: the probe socket is closed again.
std::uint16_t freePort() {
    static std::atomic<unsigned> next{static_cast<unsigned>(::getpid()) * 7919u};
    const unsigned span = static_cast<unsigned>(ephemeralLow() - 10000);
    for (int i = 0; i < 2000; ++i) {
        const auto port = static_cast<std::uint16_t>(10000 + next.fetch_add(7) % span);
        if (bindable(port)) return port;
    }
    throw std::runtime_error("no free port");
}

ServerProcess::ServerProcess(Options o) : opt_(std::move(o)), logDir_(makeLogDir()) {
    if (opt_.binary.empty()) {
        const char* b = std::getenv("SZTANGA_BINARY");
        if (!b) throw std::runtime_error("ServerProcess: no binary given and SZTANGA_BINARY is not set");
        opt_.binary = b;
    }
    port_ = opt_.port ? *opt_.port : freePort();

    // The environment: ours, with the changes applied.
    std::vector<std::pair<std::string, std::string>> env;
    for (char** e = environ; *e; ++e) {
        std::string_view kv(*e);
        std::size_t eq = kv.find('=');
        if (eq == std::string_view::npos) continue;
        env.emplace_back(std::string(kv.substr(0, eq)), std::string(kv.substr(eq + 1)));
    }
    auto set = [&env](const std::string& k, const std::string& v) {
        for (auto& p : env)
            if (p.first == k) {
                p.second = v;
                return;
            }
        env.emplace_back(k, v);
    };
    // A variable that is set but empty counts as missing, so it gets the placeholder too.
    auto has = [&env](const std::string& k) {
        for (auto& p : env)
            if (p.first == k && !p.second.empty()) return true;
        return false;
    };
    if (opt_.placeholderDatabase) {
        if (!has("SZTANGA_DB_USER")) set("SZTANGA_DB_USER", "sztanga-test");
        if (!has("SZTANGA_DB_PASSWORD")) set("SZTANGA_DB_PASSWORD", "not-a-real-password");
    }
    set("SZTANGA_HTTP_PORT", std::to_string(port_));
    // Order decides here: the caller's values override the placeholders and the port variable, and
    // `unset` comes last, removing even what was just set.
    for (const auto& [k, v] : opt_.env) set(k, v);
    for (const auto& k : opt_.unset) std::erase_if(env, [&k](const auto& p) { return p.first == k; });

    std::vector<std::string> flat;
    for (const auto& [k, v] : env) flat.push_back(k + "=" + v);
    // Pointers are taken only once flat is complete, because growing it could move the strings.
    // flat and bin must outlive the spawn call.
    std::vector<char*> envp;
    for (auto& s : flat) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string bin = opt_.binary;
    char* argv[] = {bin.data(), nullptr};

    const std::string out = (logDir_ / "stdout").string();
    const std::string err = (logDir_ / "stderr").string();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The directory change applies before the binary is executed, so a relative binary path is
    // looked up from workDir.
    if (!opt_.workDir.empty()) posix_spawn_file_actions_addchdir_np(&fa, opt_.workDir.c_str());
    int rc = ::posix_spawn(&pid_, bin.c_str(), &fa, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&fa);
    // posix_spawn returns the error number itself, so strerror gets rc and not errno.
    if (rc != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + bin + ": " + std::strerror(rc));
    }

    if (opt_.waitForPort) {
        const auto deadline = Clock::now() + opt_.startTimeout;
        // Asking running on each round ends the wait early when the child exits during startup.
        while (Clock::now() < deadline && running()) {
            if (portAnswers(port_)) {
                listening_ = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
}

ServerProcess::~ServerProcess() {
    stop();
    std::error_code ec;
    fs::remove_all(logDir_, ec);
}

// waitpid can collect a child only once, so the result is kept and later calls return before
// reaching it. Exit code 3 is stored as 3, death by SIGKILL (9) as 137, and a failed waitpid as
// -1.
bool ServerProcess::running() {
    if (pid_ < 0 || status_) return false;
    int st = 0;
    pid_t r = ::waitpid(pid_, &st, WNOHANG);
    if (r == 0) return true;
    status_ = r == pid_ ? (WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st)) : -1;
    return false;
}

std::optional<int> ServerProcess::waitExit(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (running()) {
        // The child is probed before the deadline is checked, so a zero timeout still notices one
        // that has already ended.
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
}

void ServerProcess::stop() {
    // Once the child is reaped its pid may belong to another process; this check keeps the signals
    // from going there and makes a second stop harmless.
    if (!running()) return;
    ::kill(pid_, SIGTERM);
    if (!waitExit(std::chrono::milliseconds(3000))) {
        ::kill(pid_, SIGKILL);
        waitExit(std::chrono::milliseconds(5000));
    }
}

std::string ServerProcess::stdoutText() const { return readFile(logDir_ / "stdout"); }
std::string ServerProcess::stderrText() const { return readFile(logDir_ / "stderr"); }

}  // namespace sztanga::test
