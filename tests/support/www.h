#pragma once
// A working directory of its own for a server process under test.
#include <filesystem>
#include <string>

namespace sztanga::test {

// Copies of the page templates and of static/, and a file beside static/
// holding `secret`, which must never be served.  Removed on destruction.
struct TempWww {
    explicit TempWww(const std::string& secret);
    ~TempWww();
    TempWww(const TempWww&) = delete;
    TempWww& operator=(const TempWww&) = delete;

    std::filesystem::path dir;
};

std::string readFile(const std::filesystem::path& p);

}  // namespace sztanga::test
