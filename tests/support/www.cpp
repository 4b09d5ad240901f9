/*
 * Gives a test its own copy of the site's files under the system temp directory, for the lifetime
 * of one object.
 */
#include "tests/support/www.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>

namespace sztanga::test {

namespace fs = std::filesystem;

TempWww::TempWww(const std::string& secret) {
    static std::atomic<int> counter{0};
    // The pid separates test processes and the counter separates instances within one, as in
    // sztanga-www-4321-0 and sztanga-www-4321-1.
    dir = fs::temp_directory_path() / ("sztanga-www-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A reused pid can meet an old directory, and copy_file fails on a file that exists.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path src = SZTANGA_SOURCE_DIR;
    for (const auto& e : fs::directory_iterator(src / "templates"))
        if (e.path().extension() == ".html") fs::copy_file(e.path(), dir / e.path().filename());
    fs::copy(src / "static", dir / "static", fs::copy_options::recursive);
    std::ofstream(dir / "sekret.txt") << secret;
}

TempWww::~TempWww() {
    std::error_code ec;
    fs::remove_all(dir, ec);
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace sztanga::test
