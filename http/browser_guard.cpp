/*
 * Judges from request headers whether a browser sent the request for another site, and completes a
 * response's protective headers. The judgement takes Sec-Fetch-Site first, then compares Origin
 * with Host, both lowercased and without the scheme's default port. No state is kept between
 * calls.
 */
#include "http/browser_guard.h"

#include <string>

#include "base/ascii.h"

namespace http {
namespace {

std::string lower(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) out.push_back(base::asciiLower(c));
    return out;
}

// host[:port] without a port that is the scheme's default.
std::string authority(std::string_view hostPort, std::string_view scheme) {
    std::string a = lower(hostPort);
    auto strip = [&a](std::string_view port) {
        // The strict size test keeps a bare ":80" whole, so a nonempty input never becomes empty.
        // Under https, "Example.org:443" gives "example.org"; under http the port stays.
        if (a.size() > port.size() && a.compare(a.size() - port.size(), port.size(), port) == 0)
            a.resize(a.size() - port.size());
    };
    if (scheme == "http") strip(":80");
    if (scheme == "https") strip(":443");
    return a;
}

bool has(const Pairs& headers, std::string_view name) {
    for (const auto& [k, v] : headers)
        if (base::iequals(k, name)) return true;
    return false;
}

}  // namespace

bool fromAnotherSite(const Request& r) {
    if (auto site = r.header("Sec-Fetch-Site")) {
        const std::string s = lower(*site);
        // Other values, such as "same-origin", settle nothing: Origin is still checked.
        if (s == "cross-site" || s == "same-site") return true;
    }
    auto origin = r.header("Origin");
    if (!origin) return false;
    const std::string o = lower(*origin);
    const std::size_t sep = o.find("://");
    if (sep == std::string::npos) return true;  // "null", or nothing we know
    const std::string scheme = o.substr(0, sep);
    std::string_view rest = std::string_view(o).substr(sep + 3);
    if (rest.empty() || rest.find('/') != std::string_view::npos) return true;
    const std::string host = r.header("Host").value_or("");
    // The Host we were given never names the scheme: compare both defaults.
    return authority(rest, scheme) != authority(host, scheme);
}

void addSecurityHeaders(Pairs& headers, bool cacheable) {
    auto add = [&headers](const char* name, const char* value) {
        // Names match in any letter case, so a handler's "cache-control" also prevents a second
        // one.
        if (!has(headers, name)) headers.emplace_back(name, value);
    };
    add("Content-Security-Policy", kContentSecurityPolicy);
    add("X-Frame-Options", "DENY");
    add("Referrer-Policy", "same-origin");
    add("X-Content-Type-Options", "nosniff");
    if (!cacheable) add("Cache-Control", "no-store");
}

}  // namespace http
