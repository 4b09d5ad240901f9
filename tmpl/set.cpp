/*
 * Loads template text from disk or memory, turns it into one SetData on the heap, and serves
 * lookups and executions from it. Both parseFile and parse end in build, which fills the text
 * buffers, parses the shared text, then the page, and calls detail::finish last. A Set that was
 * default-constructed or moved from holds no SetData, so the query methods test d_ before using
 * it.
 */
#include <cerrno>
#include <system_error>
#include <fcntl.h>
#include <unistd.h>

#include "tmpl/analyse.h"
#include "tmpl/exec.h"
#include "tmpl/parse.h"
#include "tmpl/set_data.h"
#include "tmpl/tmpl.h"

namespace tmpl {
namespace {

// "web/koszyk.html" gives "koszyk.html"; a path without a slash comes back whole.
std::string baseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "no such file or directory", as the system says it but in lower case.
std::string reason(int err) {
    std::string s = std::generic_category().message(err);  // thread-safe, unlike strerror
    // A second capital marks an abbreviation, which keeps its case: "No such" becomes "no such",
    // but "RPC" stays.
    if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z' && !(s.size() > 1 && s[1] >= 'A' && s[1] <= 'Z'))
        s[0] = static_cast<char>(s[0] - 'A' + 'a');
    return s;
}

std::string readFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw LoadError("open " + path + ": " + reason(errno));
    std::string text;
    char buf[16384];
    while (true) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            text.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0) break;
        // A signal came before any byte was read, so the read is simply repeated.
        if (errno == EINTR) continue;
        // Saved first because close may overwrite errno.
        const int e = errno;
        ::close(fd);
        throw LoadError("read " + path + ": " + reason(e));
    }
    ::close(fd);
    return text;
}

std::unique_ptr<SetData> build(std::string name, std::string text, std::string sharedName, std::string sharedText) {
    // Moving a Set moves only this pointer. A short string keeps its characters inside the object,
    // so moving SetData itself would leave the views dangling.
    auto d = std::make_unique<SetData>();
    d->name = std::move(name);
    d->files[0] = d->name;
    d->files[1] = std::move(sharedName);
    // The views made while parsing point into these buffers, which stay put
    // for the life of the set.
    d->text = std::move(text);
    d->shared = std::move(sharedText);
    if (!d->shared.empty()) detail::parseInto(*d, 1, d->shared);
    detail::parseInto(*d, 0, d->text);
    detail::finish(*d);
    return d;
}

// name() returns a reference, so its fallback must outlive the call.
const std::string kNoName;

}  // namespace

// Defaulted here because unique_ptr needs the complete SetData to delete it, and tmpl.h only
// declares it.
Set::Set() = default;
Set::~Set() = default;
Set::Set(Set&&) noexcept = default;
Set& Set::operator=(Set&&) noexcept = default;

Set Set::parseFile(const std::string& file, const std::string& sharedFile) {
    std::string text = readFile(file);
    std::string shared;
    if (!sharedFile.empty()) shared = readFile(sharedFile);
    Set s;
    s.d_ = build(baseName(file), std::move(text), baseName(sharedFile), std::move(shared));
    return s;
}

Set Set::parse(const std::string& name, std::string text, std::string sharedText) {
    Set s;
    s.d_ = build(name, std::move(text), "shared", std::move(sharedText));
    return s;
}

const std::string& Set::name() const { return d_ ? d_->name : kNoName; }

bool Set::has(std::string_view templateName) const { return d_ && d_->find(templateName) >= 0; }

std::string Set::execute(std::string& out, std::string_view templateName, const Value& data) const {
    // -1 covers both a set without data and an unknown name.
    const int t = d_ ? d_->find(templateName) : -1;
    if (t < 0) {
        const std::string who = templateName.empty() ? "whole-file template" : "template \"" + std::string(templateName) + "\"";
        return (d_ ? d_->name : std::string("empty set")) + ": no " + who;
    }
    return detail::run(*d_, d_->templates[static_cast<std::size_t>(t)], data, out);
}

}  // namespace tmpl
