#include "http/compression.h"

#include <zlib.h>

#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

#include "base/ascii.h"
#include "http/static_encoding.h"

namespace http {
namespace {

// zlib's stream, ended on every path.
class Deflater {
public:
    Deflater() {
        // 15 bits of window, +16: a gzip header and trailer around the data.
        if (deflateInit2(&z_, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    ~Deflater() { deflateEnd(&z_); }
    void reset() { deflateReset(&z_); }
    z_stream* operator->() { return &z_; }
    z_stream* get() { return &z_; }

private:
    z_stream z_{};
};

// A few idle streams kept for the next pages: a fresh one is a quarter of a
// megabyte that the allocator hands back and faults in again on every page,
// which cost more than the compression itself.  Bounded: past kIdle streams
// the ones given back are freed.
class DeflaterPool {
public:
    std::unique_ptr<Deflater> take() {
        {
            std::lock_guard lock(m_);
            if (!idle_.empty()) {
                auto d = std::move(idle_.back());
                idle_.pop_back();
                return d;
            }
        }
        return std::make_unique<Deflater>();
    }
    void giveBack(std::unique_ptr<Deflater> d) {
        d->reset();
        std::lock_guard lock(m_);
        if (idle_.size() < kIdle) idle_.push_back(std::move(d));
    }

private:
    static constexpr std::size_t kIdle = 8;
    std::mutex m_;
    std::vector<std::unique_ptr<Deflater>> idle_;
};

DeflaterPool& pool() {
    static DeflaterPool p;
    return p;
}

// A stream of the pool for one page, given back on every path.
class PooledDeflater {
public:
    PooledDeflater() : d_(pool().take()) {}
    PooledDeflater(const PooledDeflater&) = delete;
    PooledDeflater& operator=(const PooledDeflater&) = delete;
    ~PooledDeflater() { pool().giveBack(std::move(d_)); }
    Deflater& operator*() { return *d_; }

private:
    std::unique_ptr<Deflater> d_;
};

bool textType(std::string_view type) {
    const std::size_t semi = type.find(';');
    const std::string_view media = type.substr(0, semi);
    if (media.size() >= 5 && base::iequals(media.substr(0, 5), "text/")) return true;
    for (std::string_view t : {"application/json", "application/javascript", "application/manifest+json",
                               "image/svg+xml"})
        if (base::iequals(media, t)) return true;
    return false;
}

bool hasHeader(const Pairs& headers, std::string_view name) {
    for (const auto& [k, v] : headers)
        if (base::iequals(k, name)) return true;
    return false;
}

bool noBody(int status) { return status == 204 || status == 304 || (status >= 100 && status < 200); }

}  // namespace

std::string gzipFast(std::string_view data) {
    PooledDeflater pooled;
    Deflater& z = *pooled;
    std::string out(deflateBound(z.get(), static_cast<uLong>(data.size())), '\0');
    z->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z->avail_in = static_cast<uInt>(data.size());
    z->next_out = reinterpret_cast<Bytef*>(out.data());
    z->avail_out = static_cast<uInt>(out.size());
    // The bound holds the whole member: one call finishes it.
    if (deflate(z.get(), Z_FINISH) != Z_STREAM_END) throw std::runtime_error("gzip: deflate did not finish");
    out.resize(z->total_out);
    return out;
}

void compressForClient(Response& w, const Request& r) {
    if (w.file || noBody(w.status) || w.body.size() <= kCompressAbove || !textType(w.contentType) ||
        hasHeader(w.headers, "Content-Encoding"))
        return;
    // Another client asking the same address may get it either way.
    if (!hasHeader(w.headers, "Vary")) w.headers.emplace_back("Vary", "Accept-Encoding");
    const auto accepted = r.header("Accept-Encoding");
    if (!accepted || !acceptsGzip(*accepted)) return;
    w.body = gzipFast(w.body);
    w.headers.emplace_back("Content-Encoding", "gzip");
}

}  // namespace http
