#include "base/console.h"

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
        {"\u202a\u202d|\u2066\u2069|\u2029\u206a", "\\xe2\\x80\\xaa\\xe2\\x80\\xad|\\xe2\\x81\\xa6\\xe2\\x81\\xa9|\u2029\u206a"},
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

}  // namespace
}  // namespace base
