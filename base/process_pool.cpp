/*
 * Hands requests to forked child processes and takes back their answers. The constructor forks a
 * spawner, which forks a child for each 'S' packet on the control socket and passes back the
 * parent's end of that child's socket pair. `call` first refills places that are due, then takes
 * an index from `free_`, exchanges one message with that child, and either returns the index or
 * ends the child and sets its back-off. `m_` guards the places and the free list, `spawnM_` the
 * exchange with the spawner; where both are held, `spawnM_` is taken first.
 */
#include "base/process_pool.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <set>
#include <stdexcept>

namespace base {

namespace {

// Messages are a 4-byte length and the bytes.
constexpr std::uint32_t kMostBytes = 16u << 20;

// A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a peer that has gone
// into an error here, where SIGPIPE would by default end the process.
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

// The length is in the host's byte order, as both ends run on one machine.
bool writeMessage(int fd, std::string_view m) {
    std::uint32_t n = static_cast<std::uint32_t>(m.size());
    char head[4];
    std::memcpy(head, &n, 4);
    return writeAll(fd, head, 4) && writeAll(fd, m.data(), m.size());
}

// Reads exactly n bytes; with a deadline, waits for each piece until then.
bool readAll(int fd, char* p, std::size_t n, std::chrono::steady_clock::time_point deadline, bool timed) {
    while (n > 0) {
        if (timed) {
            // Worked out anew on each pass, so an answer trickling in cannot stretch the deadline.
            // Less than a millisecond left rounds to 0 and counts as expired; a negative value
            // must not reach `poll`, which would wait without end.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd pf{fd, POLLIN, 0};
            int r = ::poll(&pf, 1, static_cast<int>(left.count()));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
        }
        ssize_t k = ::read(fd, p, n);
        if (k < 0 && errno == EINTR) continue;
        // End of stream fails too, even after some of the bytes have come.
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

// A child's whole life. It leaves by `_exit`, which skips the exit handlers and static destructors
// copied from the parent. A handler that throws gives no answer: the parent reads end of stream
// and `call` returns nullopt.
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

// The spawner's requests are one packet each: 'S' (fork a child; the answer
// is its pid in 4 bytes with the parent's end of its socket pair attached) or
// 'K' and a pid (end that child; no answer).
bool sendChild(int fd, pid_t pid, int childFd) {
    // The pid is also the ordinary data that carries the descriptor. With `childFd` negative no
    // descriptor goes along, which `receiveChild` takes as a failure.
    std::int32_t p = pid;
    iovec iov{&p, sizeof p};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))]{};
    if (childFd >= 0) {
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        cmsghdr* c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &childFd, sizeof(int));
    }
    for (;;) {
        ssize_t k = ::sendmsg(fd, &msg, MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR) continue;
        return k == static_cast<ssize_t>(sizeof p);
    }
}

// The answer to 'S', waited for at most `wait`: the pid and the descriptor.
bool receiveChild(int fd, pid_t& pid, int& childFd, std::chrono::milliseconds wait) {
    pollfd pf{fd, POLLIN, 0};
    int r;
    do r = ::poll(&pf, 1, static_cast<int>(wait.count()));
    while (r < 0 && errno == EINTR);
    if (r <= 0) return false;
    std::int32_t p = -1;
    iovec iov{&p, sizeof p};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))]{};
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ssize_t k;
    do k = ::recvmsg(fd, &msg, MSG_CMSG_CLOEXEC);
    while (k < 0 && errno == EINTR);
    childFd = -1;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) std::memcpy(&childFd, CMSG_DATA(c), sizeof(int));
    }
    if (k != static_cast<ssize_t>(sizeof p) || p <= 0 || childFd < 0) {
        // A descriptor that came with a bad answer is already open in this process and would leak.
        if (childFd >= 0) ::close(childFd);
        return false;
    }
    pid = p;
    return true;
}

// The spawner: one thread, forking children on request until the parent goes.
[[noreturn]] void spawnChildren(int control, const ProcessPool::Handler& handler) {
    std::set<pid_t> children;
    const pid_t self = ::getpid();
    for (;;) {
        // Reaps children that died by themselves and drops their pids, so that a later 'K' or the
        // final sweep does not signal a number the system has since reused. It runs once per
        // packet, so a dead child may stay a zombie until the next one.
        for (pid_t p; (p = ::waitpid(-1, nullptr, WNOHANG)) > 0;) children.erase(p);
        char m[8];
        ssize_t k = ::recv(control, m, sizeof m, 0);
        if (k < 0 && errno == EINTR) continue;
        // Zero means the parent's end is closed, by the pool's destructor or by the parent's
        // death.
        if (k <= 0) {
            for (pid_t p : children) ::kill(p, SIGKILL);
            ::_exit(0);
        }
        if (m[0] == 'K' && k == 5) {
            std::int32_t p;
            std::memcpy(&p, m + 1, 4);
            // Only a pid still in the set is killed; the wait then returns soon, as SIGKILL cannot
            // be caught.
            if (children.erase(p)) {
                ::kill(p, SIGKILL);
                ::waitpid(p, nullptr, 0);
            }
            continue;
        }
        if (m[0] != 'S') continue;
        int sv[2];
        pid_t pid = -1;
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
            // A failure is answered as well, so the parent need not sit out `kSpawnWait`.
            sendChild(control, -1, -1);
            continue;
        }
        pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // Had the spawner died before `prctl` took effect, no signal would ever come; a
            // changed parent pid shows that case.
            if (::getppid() != self) ::_exit(0);
            ::close(control);
            ::close(sv[0]);
            serve(sv[1], handler);
        }
        ::close(sv[1]);
        if (pid > 0) children.insert(pid);
        // Sending duplicates the descriptor, so the spawner can close its own copy next. It has
        // to: a copy left open here would keep the child from seeing end of stream when the parent
        // closes its end.
        sendChild(control, pid, pid > 0 ? sv[0] : -1);
        ::close(sv[0]);
    }
}

constexpr auto kSpawnWait = std::chrono::seconds(5);
constexpr auto kMostBackOff = std::chrono::minutes(1);

// How long a place waits for its next child after `failures` in a row.
std::chrono::steady_clock::duration backOff(std::chrono::milliseconds first, unsigned failures) {
    // `failures` must be at least 1, so callers count the failure first. From 100 ms, one failure
    // waits 100 ms, two 200 ms, ten 51.2 s, and eleven would be 102.4 s and is cut to a minute.
    // The cap of 16 doublings keeps the shift within the type.
    const unsigned doublings = std::min(failures, 17u) - 1;
    return std::min<std::chrono::steady_clock::duration>(kMostBackOff, first * (1u << doublings));
}

}  // namespace

ProcessPool::ProcessPool(std::size_t n, Handler handler, int niceness, std::chrono::milliseconds firstBackOff)
    : firstBackOff_(firstBackOff), children_(n) {
    const pid_t parent = ::getpid();
    int sv[2];
    // SOCK_SEQPACKET keeps each packet whole, so the control socket needs no length prefix, and
    // still reports when the other end closes.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0) {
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
        if (::getppid() != parent) ::_exit(0);
        ::signal(SIGINT, SIG_IGN);  // a Ctrl-C ends the parent, and the parent ends us
        ::signal(SIGCHLD, SIG_DFL);
        // Set once here, since each child inherits it from the spawner.
        if (niceness != 0 && ::nice(niceness) == -1) {
            // Not allowed to: the work simply runs at the parent's priority.
        }
        ::close(sv[0]);
        spawnChildren(sv[1], handler);
    }
    ::close(sv[1]);
    spawner_ = pid;
    control_ = sv[0];
    std::lock_guard lock(spawnM_);
    for (std::size_t i = 0; i < n; ++i) {
        // On failure the children made so far are ended, and `end` does nothing for places not yet
        // filled. The destructor does not run for a constructor that throws, so the spawner is
        // closed off and reaped here.
        if (!spawn(children_[i])) {
            for (auto& c : children_) end(c);
            ::close(control_);
            ::waitpid(spawner_, nullptr, 0);
            throw std::runtime_error("cannot start a worker process");
        }
        free_.push_back(i);
    }
}

// No `call` may be running or come later. Closing the control socket is what ends the spawner, so
// it must precede the wait, which would otherwise hang.
ProcessPool::~ProcessPool() {
    for (auto& c : children_) {
        if (c.fd >= 0) ::close(c.fd);
    }
    // The spawner ends every child it forked when its parent goes.
    ::close(control_);
    ::waitpid(spawner_, nullptr, 0);
}

// Writes to `c` only on success. It can block for up to `kSpawnWait`, which is why `replaceDue`
// calls it without `m_`.
bool ProcessPool::spawn(Child& c) {
    const char s = 'S';
    if (::send(control_, &s, 1, MSG_NOSIGNAL) != 1) return false;
    pid_t pid;
    int fd;
    if (!receiveChild(control_, pid, fd, kSpawnWait)) return false;
    c.pid = pid;
    c.fd = fd;
    return true;
}

// Leaves the place empty, which `replaceDue` knows by its pid of -1. The caller sets `failures`
// and `retry`, and the index must not be in `free_`. No answer is awaited, so `spawnM_` is not
// needed.
void ProcessPool::end(Child& c) {
    if (c.fd >= 0) ::close(c.fd);
    if (c.pid > 0) {
        char m[5] = {'K'};
        const std::int32_t p = c.pid;
        std::memcpy(m + 1, &p, 4);
        (void)::send(control_, m, sizeof m, MSG_NOSIGNAL);  // one packet: never mixed with another's
    }
    c.pid = -1;
    c.fd = -1;
}

void ProcessPool::replaceDue() {
    const auto now = Clock::now();
    const auto due = [&](const Child& c) { return c.pid <= 0 && c.retry <= now; };
    {
        std::lock_guard lock(m_);
        if (std::none_of(children_.begin(), children_.end(), due)) return;
    }
    // Not waiting for the lock lets other calls go on with the children there are while one caller
    // forks.
    std::unique_lock spawning(spawnM_, std::try_to_lock);
    if (!spawning) return;  // another caller is replacing them
    for (std::size_t i = 0; i < children_.size(); ++i) {
        {
            // Looked at again, since another caller may have filled the place before `spawnM_` was
            // taken here.
            std::lock_guard lock(m_);
            if (!due(children_[i])) continue;
        }
        // Spawned into a local so that `m_` stays free meanwhile. The place cannot change under
        // it: an empty one is not in `free_`, and filling one takes `spawnM_`.
        Child fresh;
        const bool ok = spawn(fresh);
        std::lock_guard lock(m_);
        Child& c = children_[i];
        if (ok) {
            c.pid = fresh.pid;
            c.fd = fresh.fd;
            free_.push_back(i);
            ++replaced_;
        } else {
            ++c.failures;
            c.retry = now + backOff(firstBackOff_, c.failures);
        }
    }
}

std::optional<std::string> ProcessPool::call(std::string_view request, std::chrono::milliseconds timeout) {
    replaceDue();
    std::size_t i;
    int fd;
    {
        std::lock_guard lock(m_);
        for (;;) {
            if (free_.empty()) return std::nullopt;
            // Off the list, the child belongs to this call alone, so the exchange below needs no
            // lock. The index goes back only after a whole answer.
            i = free_.back();
            free_.pop_back();
            fd = children_[i].fd;
            // An idle child never writes: its socket readable is a child gone.
            pollfd pf{fd, POLLIN, 0};
            // A zero wait only asks; 0 means nothing to read, so the child is usable. Otherwise it
            // is ended and the next free one is tried.
            if (::poll(&pf, 1, 0) == 0) break;
            Child& c = children_[i];
            end(c);
            ++c.failures;
            c.retry = Clock::now() + backOff(firstBackOff_, c.failures);
        }
    }
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::optional<std::string> answer;
    if (request.size() <= kMostBytes && writeMessage(fd, request)) answer = readMessage(fd, deadline, true);
    std::lock_guard lock(m_);
    Child& c = children_[i];
    if (answer) {
        c.failures = 0;
        free_.push_back(i);
    } else {
        end(c);  // a half-read answer would come to the next caller
        ++c.failures;
        c.retry = Clock::now() + backOff(firstBackOff_, c.failures);
    }
    return answer;
}

std::size_t ProcessPool::live() {
    std::lock_guard lock(m_);
    std::size_t n = 0;
    // Busy children count too, as does one that died idle until a call finds it.
    for (auto& c : children_) n += c.pid > 0 ? 1 : 0;
    return n;
}

std::size_t ProcessPool::replaced() {
    std::lock_guard lock(m_);
    return replaced_;
}

}  // namespace base
