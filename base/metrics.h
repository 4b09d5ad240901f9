#pragma once
// Counters for an operator, in Prometheus' text format (version 0.0.4).
//
// Requests are counted by route pattern (a fixed set, named before serving)
// and status, with a latency histogram per route; everything else is read
// when the metrics are asked for, through a function registered before
// serving (a gauge such as the sessions held, or a counter kept by whatever
// owns it, such as a limiter's refusals).  After serving starts nothing is
// registered any more, so reading needs no lock beyond the counters' own.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace base {

class Metrics {
public:
    // `routes`: every route pattern a request may be counted under; any
    // other (a path that matched nothing, a request refused before its route
    // was known) counts under "-".
    explicit Metrics(const std::vector<std::string>& routes);
    Metrics(const Metrics&) = delete;
    Metrics& operator=(const Metrics&) = delete;

    // One answered request.  Thread-safe, no lock.
    void request(std::string_view route, int status, std::chrono::nanoseconds took);
    // A request or connection refused by a limit of the HTTP layer (named
    // like "connections_per_address").  Only names given to `httpLimits` are
    // counted.
    void refusedBy(std::string_view limit);
    void httpLimits(const std::vector<std::string>& names);

    enum class Kind { counter, gauge };
    // A value read at every scrape.  `labels` is empty or a label set
    // without braces (limit="login_per_address"); one name may be
    // registered with several label sets, all of one kind and help text.
    void add(Kind kind, std::string name, std::string help, std::string labels, std::function<double()> read);

    // The whole exposition.
    std::string render() const;

    static constexpr std::array<double, 13> kBuckets{0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1,
                                                     0.25,  0.5,    1,     2.5,   5,     10};

private:
    struct Route {
        std::string pattern;
        std::array<std::atomic<std::uint64_t>, 600> statuses{};  // by status code
        std::array<std::atomic<std::uint64_t>, kBuckets.size()> buckets{};  // not cumulative
        std::atomic<std::uint64_t> count{0};
        std::atomic<std::uint64_t> nanos{0};
    };
    struct Reading {
        Kind kind;
        std::string name, help, labels;
        std::function<double()> read;
    };
    Route& route(std::string_view pattern);

    std::vector<std::unique_ptr<Route>> routes_;  // the last is "-"
    std::unordered_map<std::string_view, Route*> byPattern_;
    std::vector<std::string> limitNames_;
    std::unique_ptr<std::atomic<std::uint64_t>[]> limitCounts_;
    std::vector<Reading> readings_;
};

// A label value as the format wants it: backslash, quote and newline escaped.
std::string labelValue(std::string_view v);

}  // namespace base
