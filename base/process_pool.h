#pragma once
// Work done in child processes forked at start-up, each serving one request
// at a time over a socket pair.  Made for password hashing: its 64 MiB are
// mapped and unmapped for every hash, and in the server's own address space
// that contends with every thread being started and every allocation; in a
// child it touches nobody.
//
// Build the pool before any thread starts (a child is a fork of the process
// as it is then).  A child that fails (dies, garbles, takes longer than the
// timeout) is ended and not used again; `call` then answers nullopt, and the
// caller does the work itself.  Children end with the pool, or with the
// parent.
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

    // Forks `n` children, each answering requests with `handler`, at
    // `niceness` (added to the parent's: work in the background of the
    // parent's own).  Throws std::runtime_error when the system refuses.
    ProcessPool(std::size_t n, Handler handler, int niceness = 0);
    ~ProcessPool();
    ProcessPool(const ProcessPool&) = delete;
    ProcessPool& operator=(const ProcessPool&) = delete;

    // The answer of a free child, or nullopt when none is free or it failed.
    std::optional<std::string> call(std::string_view request, std::chrono::milliseconds timeout);

    std::size_t live();  // children still in use

private:
    struct Child {
        pid_t pid = -1;
        int fd = -1;
    };
    void end(Child& c);

    std::mutex m_;
    std::vector<Child> children_;
    std::vector<std::size_t> free_;  // indexes of idle live children
};

}  // namespace base
