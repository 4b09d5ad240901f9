#pragma once
// Work done in child processes, each serving one request at a time over a
// socket pair.  Made for password hashing: its 64 MiB are mapped and unmapped
// for every hash, and in the server's own address space that contends with
// every thread being started and every allocation; in a child it touches
// nobody.
//
// Build the pool before any thread starts: it forks a spawner then, a process
// with one thread that stays so, and every child is forked by the spawner, at
// start-up and whenever a child has to be replaced (forking the server itself
// once it runs threads could copy a lock some other thread holds).  A child
// that fails (dies, garbles, takes longer than the timeout) is ended; its
// place is filled again by a fresh child after a back-off that doubles with
// each failure in a row (from `firstBackOff` to a minute), so that a child
// that dies on every request is not forked in a tight loop (a child that died
// while idle is found out when a call would use it).  Meanwhile `call`
// answers nullopt for it, and the caller does the work itself.  Children end
// with the pool, or with the parent.
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace base {

class ProcessPool {
public:
    using Handler = std::function<std::string(std::string_view request)>;

    // Forks the spawner and through it `n` children, each answering requests
    // with `handler`, at `niceness` (added to the parent's: work in the
    // background of the parent's own).  Throws std::runtime_error when the
    // system refuses.
    ProcessPool(std::size_t n, Handler handler, int niceness = 0,
                std::chrono::milliseconds firstBackOff = std::chrono::milliseconds(100));
    ~ProcessPool();
    ProcessPool(const ProcessPool&) = delete;
    ProcessPool& operator=(const ProcessPool&) = delete;

    // The answer of a free child, or nullopt when none is free or it failed.
    std::optional<std::string> call(std::string_view request, std::chrono::milliseconds timeout);

    std::size_t live();        // children in place now
    std::size_t replaced();    // children forked to replace a failed one, since start

private:
    using Clock = std::chrono::steady_clock;
    struct Child {
        pid_t pid = -1;
        int fd = -1;
        unsigned failures = 0;     // in a row, reset by an answer
        Clock::time_point retry;   // when a failed one may be replaced
    };
    void end(Child& c);            // with m_ held
    void replaceDue();             // forks replacements whose back-off is over
    bool spawn(Child& c);          // with spawnM_ held

    std::chrono::milliseconds firstBackOff_;
    pid_t spawner_ = -1;
    int control_ = -1;             // to the spawner
    std::mutex spawnM_;            // one request to the spawner at a time
    std::mutex m_;
    std::vector<Child> children_;
    std::vector<std::size_t> free_;  // indexes of idle live children
    std::size_t replaced_ = 0;
};

}  // namespace base
