#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "db/baza.h"

namespace db {

namespace {

// The variable's value, or nullptr when it is unset or empty.
const char* env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

std::string required(const char* name, const char* what) {
    const char* v = env(name);
    if (!v) {
        throw std::runtime_error(std::string(name) + " is not set: the database " + what +
                                 " has no built-in value");
    }
    return v;
}

unsigned number(const char* name, unsigned fallback, unsigned lo, unsigned hi) {
    const char* v = env(name);
    if (!v) return fallback;
    std::string_view s(v);
    unsigned n = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc{} || end != s.data() + s.size() || n < lo || n > hi) {
        throw std::runtime_error(std::string(name) + " must be a whole number from " + std::to_string(lo) +
                                 " to " + std::to_string(hi) + ", not \"" + std::string(s) + "\"");
    }
    return n;
}

}  // namespace

Settings Settings::fromEnv() {
    Settings s;
    s.user = required("SZTANGA_DB_USER", "user name");
    s.password = required("SZTANGA_DB_PASSWORD", "password");
    if (const char* h = env("SZTANGA_DB_HOST")) s.host = h;
    s.port = number("SZTANGA_DB_PORT", s.port, 1, 65535);
    s.maxConnections = number("SZTANGA_DB_MAX_CONNECTIONS", s.maxConnections, 1, 100000);
    s.readTimeoutSec = number("SZTANGA_DB_READ_TIMEOUT_SEC", s.readTimeoutSec, 1, 3600);
    return s;
}

}  // namespace db
