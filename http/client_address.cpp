// The client's address, from the peer or from the trusted proxy's header.
#include "http/client_address.h"

#include <boost/asio/ip/address.hpp>

#include "base/ascii.h"

namespace http {
namespace {

using base::asciiLower;
using base::iequals;
using base::trimBlanks;

std::string_view lastElement(std::string_view list) {
    std::size_t comma = list.rfind(',');
    return trimBlanks(comma == std::string_view::npos ? list : list.substr(comma + 1));
}

// The node of a Forwarded element's for= parameter: for=192.0.2.1,
// for="[2001:db8::1]:4711", for="192.0.2.1:80".
std::optional<std::string> forwardedFor(std::string_view element) {
    while (!element.empty()) {
        std::size_t semi = element.find(';');
        std::string_view pair = trimBlanks(element.substr(0, semi));
        element.remove_prefix(semi == std::string_view::npos ? element.size() : semi + 1);
        std::size_t eq = pair.find('=');
        if (eq == std::string_view::npos || !iequals(trimBlanks(pair.substr(0, eq)), "for")) continue;
        std::string_view v = trimBlanks(pair.substr(eq + 1));
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (!v.empty() && v.front() == '[') {
            std::size_t close = v.find(']');
            if (close == std::string_view::npos) return std::nullopt;
            return canonicalAddress(v.substr(1, close - 1));
        }
        if (std::size_t colon = v.find(':'); colon != std::string_view::npos && v.find(':', colon + 1) == std::string_view::npos)
            v = v.substr(0, colon);  // IPv4 with a port
        return canonicalAddress(v);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> canonicalAddress(std::string_view text) {
    boost::system::error_code ec;
    auto a = boost::asio::ip::make_address(std::string(text), ec);
    if (ec) return std::nullopt;
    if (a.is_v6()) {
        auto v6 = a.to_v6();
        // A scope id means something only on the machine that uses it, so it cannot name a client.
        if (v6.scope_id() != 0) return std::nullopt;
        if (v6.is_v4_mapped()) return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6).to_string();
    }
    return a.to_string();
}

std::string clientAddress(const std::string& peer, const std::string& trustedProxy, const Pairs& headers) {
    // Compared as text: `peer` must be spelled the same canonical way as trustedProxy, or the
    // headers are ignored.
    if (trustedProxy.empty() || peer != trustedProxy) return peer;
    const std::string* xff = nullptr;
    const std::string* fwd = nullptr;
    for (const auto& [k, v] : headers) {
        if (iequals(k, "X-Forwarded-For")) xff = &v;
        if (iequals(k, "Forwarded")) fwd = &v;
    }
    std::optional<std::string> a;
    // X-Forwarded-For wins by being present: when its last element is not an address the result is
    // `peer`, and Forwarded is not tried.
    if (xff) {
        a = canonicalAddress(lastElement(*xff));
    } else if (fwd) {
        a = forwardedFor(lastElement(*fwd));
    }
    return a ? *a : peer;
}

// Searches a lowercased copy but cuts the original, which works because lowering keeps every
// offset. In "id=1; SameSite=Lax" samesite is at 6, so the result is "id=1; Secure; SameSite=Lax".
std::string withSecure(std::string_view c) {
    // Attributes are matched case-insensitively, after a "; ".
    std::string lower;
    for (char ch : c) lower.push_back(asciiLower(ch));
    auto attr = [&lower](std::string_view name) {
        // A hit inside a longer word is passed over: in "id=1; securely=x; Secure" the first is
        // followed by "l", the second ends the string and counts.
        for (std::size_t at = lower.find(name); at != std::string::npos; at = lower.find(name, at + 1)) {
            std::size_t end = at + name.size();
            bool endsOk = end == lower.size() || lower[end] == ';' || lower[end] == '=' || lower[end] == ' ';
            if (at > 0 && lower[at - 1] == ' ' && endsOk) return at;
        }
        return std::string::npos;
    };
    if (attr("secure") != std::string::npos) return std::string(c);
    std::size_t same = attr("samesite");
    if (same == std::string::npos) return std::string(c) + "; Secure";
    std::string out(c.substr(0, same));
    out += "Secure; ";
    out.append(c.substr(same));
    return out;
}

}  // namespace http
