/*
 * Forks worker processes and exchanges length-prefixed messages with them over socket pairs. A
 * call takes an idle child's index from the free list under the lock, talks to that child without
 * the lock, then returns the index or ends the child. A child loops over read, handler and write
 * until its socket closes.
 */
#include "base/process_pool.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace base {

namespace {

// Messages are a 4-byte length and the bytes.
constexpr std::uint32_t kMostBytes = 16u << 20;

bool writeAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k;
        n -= static_cast<std::size_t>(k);
    }
    return true;
}

bool writeMessage(int fd, std::string_view m) {
    // The length travels in the machine's own byte order, which suffices between a process and its
    // fork.
    std::uint32_t n = static_cast<std::uint32_t>(m.size());
    char head[4];
    std::memcpy(head, &n, 4);
    return writeAll(fd, head, 4) && writeAll(fd, m.data(), m.size());
}

// Reads exactly n bytes; with a deadline, waits for each piece until then.
bool readAll(int fd, char* p, std::size_t n, std::chrono::steady_clock::time_point deadline, bool timed) {
    while (n > 0) {
        if (timed) {
            // The time left is worked out anew for each piece, so an answer trickling in cannot
            // stretch the deadline.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd pf{fd, POLLIN, 0};
            int r = ::poll(&pf, 1, static_cast<int>(left.count()));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
        }
        ssize_t k = ::read(fd, p, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k;
        n -= static_cast<std::size_t>(k);
    }
    return true;
}

std::optional<std::string> readMessage(int fd, std::chrono::steady_clock::time_point deadline, bool timed) {
    char head[4];
    if (!readAll(fd, head, 4, deadline, timed)) return std::nullopt;
    std::uint32_t n;
    std::memcpy(&n, head, 4);
    // Checked before the string is made, so a garbled length cannot ask for up to 4 GiB.
    if (n > kMostBytes) return std::nullopt;
    std::string m(n, '\0');
    if (!readAll(fd, m.data(), n, deadline, timed)) return std::nullopt;
    return m;
}

// Leaves by _exit, which skips the exit handlers and static destructors the child inherited from
// the parent.
[[noreturn]] void serve(int fd, const ProcessPool::Handler& handler) {
    for (;;) {
        auto request = readMessage(fd, {}, false);
        if (!request) ::_exit(0);  // the parent went
        std::string answer;
        try {
            answer = handler(*request);
        } catch (...) {
            ::_exit(1);
        }
        if (!writeMessage(fd, answer)) ::_exit(0);
    }
}

}  // namespace

ProcessPool::ProcessPool(std::size_t n, Handler handler, int niceness) {
    const pid_t parent = ::getpid();
    for (std::size_t i = 0; i < n; ++i) {
        int sv[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
            throw std::runtime_error(std::string("cannot make a socket pair: ") + std::strerror(errno));
        }
        pid_t pid = ::fork();
        if (pid < 0) {
            ::close(sv[0]);
            ::close(sv[1]);
            throw std::runtime_error(std::string("cannot start a worker process: ") + std::strerror(errno));
        }
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // If the parent died between the fork and the prctl, no death signal will come; the
            // changed parent id reveals that.
            if (::getppid() != parent) ::_exit(0);
            ::signal(SIGINT, SIG_IGN);  // a Ctrl-C ends the parent, and the parent ends us
            if (niceness != 0 && ::nice(niceness) == -1) {
                // Not allowed to: the work simply runs at the parent's priority.
            }
            // The fork also copied the parent's ends of earlier children's sockets. Kept open
            // here, they would stop those children from seeing end of file when the parent closes
            // its own.
            for (auto& c : children_) ::close(c.fd);
            ::close(sv[0]);
            serve(sv[1], handler);
        }
        ::close(sv[1]);
        children_.push_back({pid, sv[0]});
        free_.push_back(i);
    }
}

ProcessPool::~ProcessPool() {
    for (auto& c : children_) end(c);
}

// The kill comes before the wait, so the wait cannot hang on a busy child. Resetting the slot
// makes a second call, such as the destructor's, do nothing, and the slot stays so that other
// indexes remain valid.
void ProcessPool::end(Child& c) {
    if (c.fd >= 0) ::close(c.fd);
    if (c.pid > 0) {
        ::kill(c.pid, SIGKILL);
        ::waitpid(c.pid, nullptr, 0);
    }
    c = Child{};
}

std::optional<std::string> ProcessPool::call(std::string_view request, std::chrono::milliseconds timeout) {
    std::size_t i;
    int fd;
    {
        std::lock_guard lock(m_);
        if (free_.empty()) return std::nullopt;
        // Once off the free list, the child belongs to this caller alone, so requests to different
        // children run side by side.
        i = free_.back();
        free_.pop_back();
        fd = children_[i].fd;
    }
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::optional<std::string> answer;
    if (request.size() <= kMostBytes && writeMessage(fd, request)) answer = readMessage(fd, deadline, true);
    std::lock_guard lock(m_);
    if (answer) {
        free_.push_back(i);
    } else {
        end(children_[i]);  // a half-read answer would come to the next caller
    }
    return answer;
}

std::size_t ProcessPool::live() {
    std::lock_guard lock(m_);
    std::size_t n = 0;
    // Ended children keep their slot with pid -1, so the vector's size would count too many.
    for (auto& c : children_) n += c.pid > 0 ? 1 : 0;
    return n;
}

}  // namespace base
