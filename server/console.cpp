/*
 * Writes whole lines to stdout, to stderr or into memory, with a lock around each so that lines
 * from different threads do not mix.
 */
#include "server/console.h"

#include <unistd.h>

#include <cerrno>

namespace sztanga {
namespace {

// write may take only part of the text, so the loop goes on with the rest. An interrupted call is
// repeated; another error drops what remains without telling the caller.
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

std::string withNewline(std::string_view text) {
    std::string s;
    s.reserve(text.size() + 1);
    s.append(text);
    s.push_back('\n');
    return s;
}

}  // namespace

void StdoutConsole::line(std::string_view text) {
    std::string s = withNewline(text);
    std::lock_guard lock(m_);
    writeAll(1, s);
}

void MemoryConsole::line(std::string_view text) {
    std::lock_guard lock(m_);
    lines_.emplace_back(text);
}

// Swapping leaves the console empty, so each line is handed out once.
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

}  // namespace sztanga
