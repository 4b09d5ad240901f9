#include "http/open_files.h"

#include <unistd.h>

#include <mutex>

namespace http {

OpenFile::~OpenFile() { ::close(fd_); }

namespace {

// The descriptor's file is still what was opened: not edited (time, size),
// not removed or replaced by another under its name (no links left).
bool unchanged(const OpenFile& f) {
    struct stat now {};
    if (::fstat(f.fd(), &now) != 0) return false;
    const struct stat& then = f.stat();
    return now.st_nlink > 0 && now.st_size == then.st_size && now.st_mtim.tv_sec == then.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == then.st_mtim.tv_nsec && now.st_ino == then.st_ino;
}

}  // namespace

SharedFile OpenFiles::get(const std::string& path) {
    const auto now = std::chrono::steady_clock::now();
    {
        std::shared_lock lock(m_);
        auto it = map_.find(path);
        if (it != map_.end() && now - it->second.opened < maxAge_ && unchanged(*it->second.file))
            return it->second.file;
    }
    const int fd = open_(path);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    auto file = std::make_shared<const OpenFile>(fd, st);
    std::unique_lock lock(m_);
    if (map_.size() >= capacity_ && map_.find(path) == map_.end()) map_.clear();
    map_[path] = Entry{file, now};
    return file;
}

}  // namespace http
