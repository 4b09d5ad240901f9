#pragma once
// Open descriptors of served files, kept by path so that a file asked for
// again is not looked up and opened again.  An entry is used only while its
// descriptor's file still has the modification time, size and name it had
// (fstat on every use: an edited, replaced or removed file is opened anew),
// and for at most `maxAge` after its open (a link changed meanwhile is then
// followed again).  At most `capacity` entries; past it the cache starts
// over.
#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace http {

// A regular file opened for reading; the descriptor closes with the last holder.
class OpenFile {
public:
    OpenFile(int fd, const struct stat& st) : fd_(fd), st_(st) {}
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int fd() const { return fd_; }
    const struct stat& stat() const { return st_; }
    std::size_t size() const { return static_cast<std::size_t>(st_.st_size); }

private:
    int fd_;
    struct stat st_;
};

using SharedFile = std::shared_ptr<const OpenFile>;

class OpenFiles {
public:
    // Opens a path: a descriptor, or -1 when there is none to serve.
    using Opener = std::function<int(const std::string& path)>;

    OpenFiles(Opener open, std::size_t capacity = 512, std::chrono::milliseconds maxAge = std::chrono::seconds(2))
        : open_(std::move(open)), capacity_(capacity), maxAge_(maxAge) {}

    // The regular file at `path`, or null (missing, not a regular file).
    SharedFile get(const std::string& path);

private:
    struct Entry {
        SharedFile file;
        std::chrono::steady_clock::time_point opened;
    };
    using Map = std::unordered_map<std::string, Entry>;

    Opener open_;
    const std::size_t capacity_;
    const std::chrono::milliseconds maxAge_;
    std::shared_mutex m_;
    Map map_;
};

}  // namespace http
