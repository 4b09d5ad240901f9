#include "base/console.h"

#include "base/abandon.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <unistd.h>

#include <thread>

namespace base {
namespace {

TEST(Console, EveryPrintIsOneLine) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"2", "2"},
        {"", ""},
        {"zażółć gęślą jaźń", "zażółć gęślą jaźń"},
        {"ala\nPOST", "ala\\x0aPOST"},
        {"a\r\nb", "a\\x0d\\x0ab"},
        {std::string("x\0y", 3), "x\\x00y"},
        // C1 controls (NEL, CSI) and bidirectional overrides and isolates;
        // their neighbours stay as they are.
        {"a\u0085b\u009bc", "a\\xc2\\x85b\\xc2\\x9bc"},
        {"\u00a0\u007f", "\u00a0\\x7f"},
        {"plik\u202egpj.exe", "plik\\xe2\\x80\\xaegpj.exe"},
        {"\u202a\u202d|\u2066\u2069|\u206a", "\\xe2\\x80\\xaa\\xe2\\x80\\xad|\\xe2\\x81\\xa6\\xe2\\x81\\xa9|\u206a"},
        // Line and paragraph separators, zero-width spaces, joiners and marks,
        // the word joiner and the byte order mark; their neighbours printed.
        {"\u2027\u2028\u2029\u202a", "\u2027\\xe2\\x80\\xa8\\xe2\\x80\\xa9\\xe2\\x80\\xaa"},
        {"a\u200ab\u200bc\u200cd\u200de\u200ef\u200fg\u2010", "a\u200ab\\xe2\\x80\\x8bc\\xe2\\x80\\x8cd\\xe2\\x80\\x8de\\xe2\\x80\\x8ef\\xe2\\x80\\x8fg\u2010"},
        {"\u205f\u2060\u2064\u2065", "\u205f\\xe2\\x81\\xa0\\xe2\\x81\\xa4\u2065"},
        {"\ufefeadmin\ufeff\uff01", "\ufefeadmin\\xef\\xbb\\xbf\uff01"},
        // Bytes that are not UTF-8 (a raw CSI among them), one by one.
        {"\x9b[2J\xc3(\xe2\x80", "\\x9b[2J\\xc3(\\xe2\\x80"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
    };
    MemoryConsole c;
    for (const auto& k : cases) c.line(k.in);
    auto lines = c.take();
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], cases[i].out);
}

// All 32 C1 controls, U+0080 to U+009F, are escaped byte by byte; the
// characters on either side of the range are printed.
TEST(Console, EveryC1ControlIsEscaped) {
    static const char* hex = "0123456789abcdef";
    MemoryConsole c;
    for (unsigned b = 0x80; b <= 0x9f; ++b) c.line(std::string("a\xc2") + static_cast<char>(b) + "b");
    c.line("\u007e\u00a0");
    auto lines = c.take();
    ASSERT_EQ(lines.size(), 33u);
    for (unsigned b = 0x80; b <= 0x9f; ++b)
        EXPECT_EQ(lines[b - 0x80], std::string("a\\xc2\\x") + hex[b >> 4] + hex[b & 15] + "b") << b;
    EXPECT_EQ(lines[32], "\u007e\u00a0");
}

// A request's lines are held until it ends, then go out in order; one that
// is abandoned (an exception unwinding) still prints what it printed.
TEST(Console, GatheredLinesGoOutWhenTheRequestEnds) {
    MemoryConsole c;
    MemoryConsole other;
    {
        GatheredLines request(c);
        c.line("tt");
        c.line("a\nb");
        other.line("elsewhere");  // another console is not gathered here
        {
            GatheredLines inner(c);
            c.line("inner");
        }
        EXPECT_TRUE(c.take().empty());
        c.line("last");
    }
    EXPECT_EQ(c.take(), (std::vector<std::string>{"tt", "a\\x0ab", "inner", "last"}));
    EXPECT_EQ(other.take(), std::vector<std::string>{"elsewhere"});

    try {
        GatheredLines request(c);
        c.line("klik zat");
        c.line("kl");
        throw Abandoned("database gone");
    } catch (const Abandoned&) {
        EXPECT_EQ(c.take(), (std::vector<std::string>{"klik zat", "kl"}));
    }
    {
        GatheredLines nothing(c);
    }
    c.line("at once");
    EXPECT_EQ(c.take(), std::vector<std::string>{"at once"});
}

// Threads 0 to 5 write short lines, 6 and 7 lines of several pipe buffers.
std::size_t lineLength(int thread) {
    return thread < 6 ? 100u + static_cast<std::size_t>(thread) : 3u * PIPE_BUF + static_cast<std::size_t>(thread);
}

// Lines of many threads written to a pipe never interleave: short ones, and
// lines longer than a pipe writes whole (PIPE_BUF) among them.
TEST(Console, ConcurrentLinesStayWhole) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int saved = dup(1);
    dup2(fds[1], 1);
    std::string got;
    std::thread reader([&] {
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
    });
    {
        StdoutConsole c;
        std::vector<std::thread> ts;
        for (int t = 0; t < 8; ++t)
            ts.emplace_back([&c, t] {
                for (int i = 0; i < 200; ++i) c.line(std::string(lineLength(t), static_cast<char>('a' + t)));
            });
        for (auto& t : ts) t.join();
    }
    dup2(saved, 1);
    close(saved);
    close(fds[1]);
    reader.join();
    close(fds[0]);
    std::size_t lines = 0, pos = 0;
    while (pos < got.size()) {
        std::size_t nl = got.find('\n', pos);
        ASSERT_NE(nl, std::string::npos);
        std::string line = got.substr(pos, nl - pos);
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line, std::string(line.size(), line[0]));
        EXPECT_EQ(line.size(), lineLength(line[0] - 'a'));
        ++lines;
        pos = nl + 1;
    }
    EXPECT_EQ(lines, 8u * 200u);
}

// Requests on many threads, each printing lines short and long: every
// request's lines arrive together and in order, never mixed with another's.
TEST(Console, GatheredRequestsStayTogether) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int saved = dup(1);
    dup2(fds[1], 1);
    std::string got;
    std::thread reader([&] {
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
    });
    constexpr int kThreads = 8, kRequests = 100, kLines = 7;
    {
        StdoutConsole c;
        std::vector<std::thread> ts;
        for (int t = 0; t < kThreads; ++t)
            ts.emplace_back([&c, t] {
                for (int r = 0; r < kRequests; ++r) {
                    GatheredLines request(c);
                    for (int i = 0; i < kLines; ++i)
                        c.line(std::string(1, static_cast<char>('a' + t)) + std::to_string(r) + " " + std::to_string(i) +
                               std::string(i == 3 ? 2 * PIPE_BUF : 20, '.'));
                }
            });
        for (auto& t : ts) t.join();
    }
    dup2(saved, 1);
    close(saved);
    close(fds[1]);
    reader.join();
    close(fds[0]);
    std::vector<std::string> lines;
    for (std::size_t pos = 0, nl; (nl = got.find('\n', pos)) != std::string::npos; pos = nl + 1)
        lines.push_back(got.substr(pos, nl - pos));
    ASSERT_EQ(lines.size(), std::size_t{kThreads * kRequests * kLines});
    int next[kThreads] = {};
    for (std::size_t k = 0; k < lines.size(); k += kLines) {
        const int t = lines[k][0] - 'a';
        ASSERT_TRUE(t >= 0 && t < kThreads) << lines[k];
        for (int i = 0; i < kLines; ++i) {
            const std::string want = std::string(1, static_cast<char>('a' + t)) + std::to_string(next[t]) + " " +
                                     std::to_string(i) + std::string(i == 3 ? 2 * PIPE_BUF : 20, '.');
            ASSERT_EQ(lines[k + i], want);
        }
        ++next[t];
    }
}

}  // namespace
}  // namespace base
