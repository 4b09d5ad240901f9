#pragma once
// Defences that browsers apply when told: which requests come from another
// site, and the headers every response carries.
#include "http/http.h"

namespace http {

// The Content-Security-Policy of every response: scripts, styles, fonts and
// connections only from the site itself (no inline script or handler, no
// eval), no plugins, no <base>, forms posted only here, never framed.
// Pictures may come from anywhere: an exercise's picture address is shown to
// the user who typed it.
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src * data:; object-src 'none'; "
    "base-uri 'none'; form-action 'self'; frame-ancestors 'none'";

// A browser says the request was made by a page of another site: an Origin
// (other than the request's own Host, or "null") or a Sec-Fetch-Site of
// "cross-site" or "same-site" (a sibling host may belong to someone else).
// Requests without either (clients other than browsers) are not foreign.
bool fromAnotherSite(const Request& r);

// Adds the headers every response carries (CSP, X-Frame-Options,
// Referrer-Policy, X-Content-Type-Options), and Cache-Control: no-store
// unless `cacheable`; a header the handler set already is left as it is.
void addSecurityHeaders(Pairs& headers, bool cacheable);

}  // namespace http
