#include "base/console.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <shared_mutex>

namespace base {
namespace {

void writeAll(int fd, std::string_view s) {
    while (!s.empty()) {
        ssize_t n = ::write(fd, s.data(), s.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        s.remove_prefix(static_cast<std::size_t>(n));
    }
}

// One line, whatever the text holds: control bytes (a newline in a posted
// field, say) are written as \xNN so that no input can forge further lines.
std::string oneLine(std::string_view text) {
    static const char* hex = "0123456789abcdef";
    std::string s;
    s.reserve(text.size() + 1);
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f) {
            s += "\\x";
            s += hex[c >> 4];
            s += hex[c & 15];
        } else {
            s += ch;
        }
    }
    return s;
}

std::string withNewline(std::string_view text) {
    std::string s = oneLine(text);
    s.push_back('\n');
    return s;
}

}  // namespace

// A write of at most PIPE_BUF bytes goes out whole by itself (a pipe
// promises it; a file, a terminal or a local socket does so too), so such
// lines share the lock and only a longer line, which a pipe may split, waits
// for the others.  Writers of short lines then no longer queue on the lock
// for each other's system calls.
void StdoutConsole::line(std::string_view text) {
    std::string s = withNewline(text);
    if (s.size() <= PIPE_BUF) {
        std::shared_lock lock(m_);
        writeAll(1, s);
    } else {
        std::unique_lock lock(m_);
        writeAll(1, s);
    }
}

void MemoryConsole::line(std::string_view text) {
    std::lock_guard lock(m_);
    lines_.push_back(oneLine(text));
}

std::vector<std::string> MemoryConsole::take() {
    std::lock_guard lock(m_);
    std::vector<std::string> out;
    out.swap(lines_);
    return out;
}

void errorLine(std::string_view text) {
    static std::mutex m;  // serialises stderr lines only; holds no state
    std::string s = withNewline(text);
    std::lock_guard lock(m);
    writeAll(2, s);
}

}  // namespace base
