#pragma once
// Diagnostic lines.  Each line goes out whole with one write, under a lock,
// so lines of concurrent requests never interleave (lines short enough to be
// written whole by the system share the lock: see console.cpp).
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace base {

class Console {
public:
    virtual ~Console() = default;
    virtual void line(std::string_view text) = 0;
};

// Standard output, flushed at once also when it is a pipe or a file.
class StdoutConsole final : public Console {
public:
    void line(std::string_view text) override;

private:
    std::shared_mutex m_;
};

// Keeps the lines in memory (tests).
class MemoryConsole final : public Console {
public:
    void line(std::string_view text) override;
    std::vector<std::string> take();

private:
    std::mutex m_;
    std::vector<std::string> lines_;
};

// One whole line on standard error.
void errorLine(std::string_view text);

}  // namespace base
