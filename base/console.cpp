#include "base/console.h"
#include "base/utf8.h"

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

// Characters a terminal obeys instead of showing, or that show as nothing:
// C1 controls; the line and paragraph separators, which some viewers break
// lines at; the bidirectional marks, overrides and isolates, which make text
// read in another order; and the zero-width spaces, joiners and the byte
// order mark, which make two different lines look the same.
bool hidden(char32_t cp) {
    return (cp >= 0x80 && cp <= 0x9f) || (cp >= 0x200b && cp <= 0x200f) || (cp >= 0x2028 && cp <= 0x202e) ||
           (cp >= 0x2060 && cp <= 0x2064) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0xfeff;
}

// One line, whatever the text holds: control bytes (a newline in a posted
// field, say), the hidden characters above, and bytes that are
// not UTF-8 are written as \xNN, so that no input can forge further lines or
// disguise one.
void appendLine(std::string& s, std::string_view text) {
    static const char* hex = "0123456789abcdef";
    s.reserve(s.size() + text.size() + 1);
    auto escape = [&s](unsigned char c) {
        s += "\\x";
        s += hex[c >> 4];
        s += hex[c & 15];
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f)
                escape(c);
            else
                s += static_cast<char>(c);
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t n = base::utf8At(text.substr(i), cp);
        if (n == 0) {
            escape(c);
            ++i;
            continue;
        }
        for (std::size_t k = 0; k < n; ++k) {
            if (hidden(cp))
                escape(static_cast<unsigned char>(text[i + k]));
            else
                s += text[i + k];
        }
        i += n;
    }
    s.push_back('\n');
}

// The GatheredLines open on this thread, innermost first (the request this
// thread serves now): a pointer to the caller's own stack, never shared.
thread_local GatheredLines* gathering = nullptr;

}  // namespace

void Console::line(std::string_view text) {
    for (GatheredLines* g = gathering; g; g = g->outer_) {
        if (&g->console_ == this) {
            appendLine(g->text_, text);
            return;
        }
    }
    std::string s;
    appendLine(s, text);
    write(s);
}

GatheredLines::GatheredLines(Console& console) : console_(console), outer_(gathering) { gathering = this; }

GatheredLines::~GatheredLines() {
    gathering = outer_;
    if (text_.empty()) return;
    try {
        for (GatheredLines* g = outer_; g; g = g->outer_) {
            if (&g->console_ == &console_) {
                g->text_ += text_;
                return;
            }
        }
        console_.write(text_);
    } catch (...) {
        // Out of memory while unwinding: the lines are lost, the process is not.
    }
}

// A write of at most PIPE_BUF bytes goes out whole by itself (a pipe
// promises it; a file, a terminal or a local socket does so too), so such
// lines share the lock and only a longer line, which a pipe may split, waits
// for the others.  Writers of short lines then no longer queue on the lock
// for each other's system calls.
void StdoutConsole::write(std::string_view s) {
    if (s.size() <= PIPE_BUF) {
        std::shared_lock lock(m_);
        writeAll(1, s);
    } else {
        std::unique_lock lock(m_);
        writeAll(1, s);
    }
}

void MemoryConsole::write(std::string_view s) {
    std::lock_guard lock(m_);
    while (!s.empty()) {
        const std::size_t nl = s.find('\n');
        lines_.emplace_back(s.substr(0, nl));
        s.remove_prefix(nl == std::string_view::npos ? s.size() : nl + 1);
    }
}

std::vector<std::string> MemoryConsole::take() {
    std::lock_guard lock(m_);
    std::vector<std::string> out;
    out.swap(lines_);
    return out;
}

void errorLine(std::string_view text) {
    static std::mutex m;  // serialises stderr lines only; holds no state
    std::string s;
    appendLine(s, text);
    std::lock_guard lock(m);
    writeAll(2, s);
}

}  // namespace base
