// Limits and deadlines of the HTTP server, with overrides from the
// environment so that tests need not wait for the real deadlines.
#include "http/server_options.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "base/env.h"
#include "http/client_address.h"

namespace http {
namespace {

// A positive decimal from the environment, or `fallback` when unset; no
// deadline or cap here needs more than a day's milliseconds.
long long fromEnv(const char* name, long long fallback) {
    return base::envNumber(name, fallback, 1, 24LL * 3600 * 1000);
}

std::chrono::milliseconds ms(const char* name, std::chrono::milliseconds fallback) {
    return std::chrono::milliseconds(fromEnv(name, fallback.count()));
}

}  // namespace

ServerOptions optionsFromEnv() {
    ServerOptions o;
    o.port = static_cast<std::uint16_t>(base::envNumber("SZTANGA_HTTP_PORT", o.port, 1, 65535));
    o.maxConnections = static_cast<std::size_t>(fromEnv("SZTANGA_HTTP_MAX_CONNECTIONS", static_cast<long long>(o.maxConnections)));
    o.maxPerAddress = static_cast<std::size_t>(fromEnv("SZTANGA_HTTP_MAX_PER_ADDRESS", static_cast<long long>(o.maxPerAddress)));
    o.responseLimit = static_cast<std::size_t>(fromEnv("SZTANGA_HTTP_RESPONSE_LIMIT", static_cast<long long>(o.responseLimit)));
    o.largeBodies = static_cast<std::size_t>(fromEnv("SZTANGA_HTTP_LARGE_BODIES", static_cast<long long>(o.largeBodies)));
    o.largeBodyWait = std::chrono::milliseconds(fromEnv("SZTANGA_HTTP_LARGE_BODY_WAIT_MS", o.largeBodyWait.count()));
    o.headTimeout = ms("SZTANGA_HEAD_TIMEOUT_MS", o.headTimeout);
    o.minHeadRate = static_cast<std::size_t>(
        base::envNumber("SZTANGA_HTTP_MIN_HEAD_RATE", static_cast<long long>(o.minHeadRate), 0, 1LL << 30));
    o.headGrace = ms("SZTANGA_HTTP_HEAD_GRACE_MS", o.headGrace);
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
