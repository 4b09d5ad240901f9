/*
 * Reads settings from the environment; numbers go through the same text lookup, so unset and empty
 * variables both give the fallback.
 */
#include "base/env.h"

#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace base {

const char* envText(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

long long envNumber(const char* name, long long fallback, long long lo, long long hi) {
    const char* v = envText(name);
    if (!v) return fallback;
    std::string_view s(v);
    long long n = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    // from_chars stops at the first character it cannot use: "12x" yields 12 without an error, and
    // only the end check rejects it.
    if (ec != std::errc{} || end != s.data() + s.size() || n < lo || n > hi) {
        throw std::runtime_error(std::string(name) + " must be a whole number from " + std::to_string(lo) +
                                 " to " + std::to_string(hi) + ", not \"" + std::string(s) + "\"");
    }
    return n;
}

}  // namespace base
