#pragma once
// The client's address as handlers see it (Request::clientAddress), and the
// cookie attribute that a TLS-terminating proxy in front of the server asks for.
#include <optional>
#include <string>
#include <string_view>

#include "http/http.h"

namespace http {

// An IP address in its canonical text ("192.0.2.1", "2001:db8::1"); an
// IPv4-mapped IPv6 address becomes its IPv4 form.  nullopt when `text` is
// not an address (ports, names and brackets are not accepted).
std::optional<std::string> canonicalAddress(std::string_view text);

// The address of the client behind the connection from `peer`.  Only when
// `peer` is the trusted proxy (trustedProxy non-empty, canonical) is the
// proxy's forwarded header read: the last element of the last
// X-Forwarded-For field (the hop the proxy itself added), else the last
// `for=` of the Forwarded fields.  A missing or malformed forwarded address
// leaves the proxy's own address.  From anyone else those headers are ignored.
std::string clientAddress(const std::string& peer, const std::string& trustedProxy, const Pairs& headers);

// A Set-Cookie value with the Secure attribute added (before SameSite, where
// there is one), unless it carries Secure already.
std::string withSecure(std::string_view setCookie);

}  // namespace http
