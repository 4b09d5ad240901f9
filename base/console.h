#pragma once
// Diagnostic lines.  Each line goes out whole with one write, under a lock,
// so lines of concurrent requests never interleave (lines short enough to be
// written whole by the system share the lock: see console.cpp).  While a
// request runs, its lines are gathered (GatheredLines) and go out together,
// in order, in one write when it ends, also when it is abandoned.
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace base {

class Console {
public:
    virtual ~Console() = default;
    // One line (control characters and bytes that are not UTF-8 escaped, so
    // that it stays one).  Written at once, or, while a GatheredLines of this
    // console is open on the calling thread, kept there until it closes.
    void line(std::string_view text);
    // Whole lines, each ending in '\n', written together: never mixed with
    // any other write's.
    virtual void write(std::string_view lines) = 0;
};

// The lines one request prints on this thread, kept in memory and written
// to the console in one call when this goes out of scope: at the request's
// end, or while its abandonment unwinds.  Only the thread that made it adds
// to it.  One opened while another of the same console is open hands its
// lines to that one.
class GatheredLines {
public:
    explicit GatheredLines(Console& console);
    ~GatheredLines();
    GatheredLines(const GatheredLines&) = delete;
    GatheredLines& operator=(const GatheredLines&) = delete;

private:
    friend class Console;
    Console& console_;
    GatheredLines* outer_;
    std::string text_;
};

// Standard output, flushed at once also when it is a pipe or a file.
class StdoutConsole final : public Console {
public:
    void write(std::string_view lines) override;

private:
    std::shared_mutex m_;
};

// Keeps the lines in memory (tests).
class MemoryConsole final : public Console {
public:
    void write(std::string_view lines) override;
    std::vector<std::string> take();

private:
    std::mutex m_;
    std::vector<std::string> lines_;
};

// One whole line on standard error.
void errorLine(std::string_view text);

}  // namespace base
