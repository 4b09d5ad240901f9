/*
 * Gathers request counts and latencies in relaxed atomics and writes them, together with values
 * read on demand, as one text exposition. The constructor fixes the set of routes, `request` finds
 * its route and adds to that route's counters, and `render` walks the routes first and the
 * registered readings after them. Counters are loaded one at a time, so a scrape during traffic is
 * no snapshot: numbers in it may be a few requests apart.
 */
#include "base/metrics.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace base {

namespace {

// Whole numbers print as integers, so 3.0 gives "3". The bound of 1e15 also keeps the cast to long
// long in range. The rest takes the shortest form that reads back as the same double, which fits
// the 32 bytes.
void number(std::string& out, double v) {
    if (std::isnan(v)) {
        out += "NaN";
    } else if (std::isinf(v)) {
        out += v > 0 ? "+Inf" : "-Inf";
    } else if (v == std::floor(v) && std::fabs(v) < 1e15) {
        out += std::to_string(static_cast<long long>(v));
    } else {
        char buf[32];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
        out.append(buf, end);
    }
}

// The help text goes out unescaped, so it must hold no newline.
void head(std::string& out, std::string_view name, std::string_view type, std::string_view help) {
    out += "# HELP ";
    out += name;
    out += ' ';
    out += help;
    out += "\n# TYPE ";
    out += name;
    out += ' ';
    out += type;
    out += '\n';
}

}  // namespace

std::string labelValue(std::string_view v) {
    std::string s;
    for (char c : v) {
        if (c == '\\' || c == '"') s += '\\';
        // A newline becomes the two characters backslash and n; the `continue` keeps the raw one
        // out, as it would end the sample's line.
        if (c == '\n') {
            s += "\\n";
            continue;
        }
        s += c;
    }
    return s;
}

Metrics::Metrics(const std::vector<std::string>& routes) {
    for (const auto& p : routes) {
        if (byPattern_.count(p)) continue;
        routes_.push_back(std::make_unique<Route>());
        routes_.back()->pattern = p;
        // The key is a view into the Route's own string, not into `p`, which belongs to the
        // caller. The Route lives on the heap, so growth of `routes_` leaves the view valid.
        byPattern_.emplace(routes_.back()->pattern, routes_.back().get());
    }
    // Added last and kept out of the map: `route` falls back to `routes_.back()`, which therefore
    // exists even with no routes given.
    routes_.push_back(std::make_unique<Route>());
    routes_.back()->pattern = "-";
}

Metrics::Route& Metrics::route(std::string_view pattern) {
    auto it = byPattern_.find(pattern);
    return it == byPattern_.end() ? *routes_.back() : *it->second;
}

void Metrics::request(std::string_view pattern, int status, std::chrono::nanoseconds took) {
    Route& r = route(pattern);
    // A status outside 0 to 599 gets no status count but still enters the histogram, count and
    // sum.
    if (status >= 0 && status < static_cast<int>(r.statuses.size()))
        r.statuses[static_cast<std::size_t>(status)].fetch_add(1, std::memory_order_relaxed);
    const double sec = std::chrono::duration<double>(took).count();
    // Finds the first bound not below the time: 3 ms passes 0.001 and 0.0025 and lands in 0.005. A
    // time over 10 s lands in no bucket and shows up only through `count`.
    std::size_t b = 0;
    while (b < kBuckets.size() && sec > kBuckets[b]) ++b;
    if (b < kBuckets.size()) r.buckets[b].fetch_add(1, std::memory_order_relaxed);
    r.count.fetch_add(1, std::memory_order_relaxed);
    // A negative time adds 0; cast to unsigned it would add a huge number.
    r.nanos.fetch_add(static_cast<std::uint64_t>(took.count() < 0 ? 0 : took.count()), std::memory_order_relaxed);
}

void Metrics::httpLimits(const std::vector<std::string>& names) {
    limitNames_ = names;
    limitCounts_ = std::make_unique<std::atomic<std::uint64_t>[]>(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Each reading keeps a raw pointer into `limitCounts_`, so that array must stay in place
        // as long as the readings do: call this once.
        add(Kind::counter, "sztanga_refusals_total", "Requests and connections refused by a limit, by limit.",
            "limit=\"" + labelValue(names[i]) + "\"",
            [c = &limitCounts_[i]] { return static_cast<double>(c->load(std::memory_order_relaxed)); });
    }
}

void Metrics::refusedBy(std::string_view limit) {
    for (std::size_t i = 0; i < limitNames_.size(); ++i)
        if (limitNames_[i] == limit) limitCounts_[i].fetch_add(1, std::memory_order_relaxed);
}

// `render` calls `read` on whichever thread asks for the metrics, so the function must be fit for
// that and what it refers to must outlive this object.
void Metrics::add(Kind kind, std::string name, std::string help, std::string labels, std::function<double()> read) {
    readings_.push_back(Reading{kind, std::move(name), std::move(help), std::move(labels), std::move(read)});
}

std::string Metrics::render() const {
    std::string out;
    out.reserve(16 * 1024);

    head(out, "sztanga_http_requests_total", "counter", "HTTP requests answered, by route pattern and status.");
    for (const auto& r : routes_) {
        for (std::size_t s = 0; s < r->statuses.size(); ++s) {
            const auto n = r->statuses[s].load(std::memory_order_relaxed);
            // Without this each route would print 600 lines, nearly all zero.
            if (n == 0) continue;
            out += "sztanga_http_requests_total{route=\"" + labelValue(r->pattern) + "\",code=\"" + (s == 0 ? std::string("abandoned") : std::to_string(s)) +
                   "\"} ";
            number(out, static_cast<double>(n));
            out += '\n';
        }
    }

    head(out, "sztanga_http_request_duration_seconds", "histogram",
         "Time from a request's whole head and body to its answer built, by route pattern.");
    for (const auto& r : routes_) {
        const std::string route = "route=\"" + labelValue(r->pattern) + "\"";
        std::uint64_t cumulative = 0;
        for (std::size_t b = 0; b < kBuckets.size(); ++b) {
            // Buckets are stored apart and summed here: one request each at 1, 3 and 30 ms prints
            // 1 for le 0.001, 2 for 0.005 and 3 from 0.05 on.
            cumulative += r->buckets[b].load(std::memory_order_relaxed);
            out += "sztanga_http_request_duration_seconds_bucket{" + route + ",le=\"";
            number(out, kBuckets[b]);
            out += "\"} ";
            number(out, static_cast<double>(cumulative));
            out += '\n';
        }
        // Loaded once for both the +Inf bucket and `_count`, which the format wants equal.
        const auto count = r->count.load(std::memory_order_relaxed);
        out += "sztanga_http_request_duration_seconds_bucket{" + route + ",le=\"+Inf\"} ";
        number(out, static_cast<double>(count));
        out += "\nsztanga_http_request_duration_seconds_sum{" + route + "} ";
        number(out, static_cast<double>(r->nanos.load(std::memory_order_relaxed)) / 1e9);
        out += "\nsztanga_http_request_duration_seconds_count{" + route + "} ";
        number(out, static_cast<double>(count));
        out += '\n';
    }

    // Registered readings, grouped by name in the order of first appearance.
    std::vector<bool> done(readings_.size(), false);
    for (std::size_t i = 0; i < readings_.size(); ++i) {
        if (done[i]) continue;
        const Reading& first = readings_[i];
        head(out, first.name, first.kind == Kind::counter ? "counter" : "gauge", first.help);
        // Starting at `i` is enough: an earlier reading of this name would have marked this one
        // done.
        for (std::size_t j = i; j < readings_.size(); ++j) {
            if (done[j] || readings_[j].name != first.name) continue;
            done[j] = true;
            out += readings_[j].name;
            if (!readings_[j].labels.empty()) out += "{" + readings_[j].labels + "}";
            out += ' ';
            number(out, readings_[j].read());
            out += '\n';
        }
    }
    return out;
}

}  // namespace base
