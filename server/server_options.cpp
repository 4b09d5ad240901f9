// Limits and deadlines of the HTTP server, with overrides from the
// environment so that tests need not wait for the real deadlines.
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "server/client_address.h"
#include "server/server.h"

namespace http {
namespace {

// A positive decimal from the environment, or `fallback` when unset.
long long fromEnv(const char* name, long long fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    errno = 0;
    long long n = std::strtoll(v, &end, 10);
    if (*end || errno || n <= 0) throw std::runtime_error(std::string(name) + " is not a positive number: " + v);
    return n;
}

std::chrono::milliseconds ms(const char* name, std::chrono::milliseconds fallback) {
    return std::chrono::milliseconds(fromEnv(name, fallback.count()));
}

}  // namespace

ServerOptions optionsFromEnv() {
    ServerOptions o;
    o.maxConnections = static_cast<std::size_t>(fromEnv("SZTANGA_HTTP_MAX_CONNECTIONS", static_cast<long long>(o.maxConnections)));
    o.headTimeout = ms("SZTANGA_HEAD_TIMEOUT_MS", o.headTimeout);
    o.bodyTimeout = ms("SZTANGA_BODY_TIMEOUT_MS", o.bodyTimeout);
    o.writeTimeout = ms("SZTANGA_WRITE_TIMEOUT_MS", o.writeTimeout);
    o.idleTimeout = ms("SZTANGA_IDLE_TIMEOUT_MS", o.idleTimeout);
    if (const char* p = std::getenv("SZTANGA_TRUSTED_PROXY"); p && *p) {
        auto a = canonicalAddress(p);
        if (!a) throw std::runtime_error(std::string("SZTANGA_TRUSTED_PROXY is not an IP address: ") + p);
        o.trustedProxy = *a;
    }
    return o;
}

}  // namespace http
