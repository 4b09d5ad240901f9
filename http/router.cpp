// Path routing: subtree and exact patterns, longest match, and the 301s that
// send unclean paths and slash-less subtree paths to their canonical form.
#include "http/router.h"

#include <algorithm>
#include <stdexcept>

namespace http {
namespace {

// Bytes a path may carry unescaped in a Location header.
bool pathSafe(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // The percent sign, '?' and '#' are left out of the list, so in a path they become %25, %3F
    // and %23 and cannot start a query or fragment in the Location.
    switch (c) {
    case '-': case '_': case '.': case '~': case '$': case '&': case '+':
    case ',': case '/': case ':': case ';': case '=': case '@':
        return true;
    default:
        return false;
    }
}

constexpr char kHex[] = "0123456789ABCDEF";

void escapeByte(std::string& out, unsigned char c) {
    out.push_back('%');
    // High half first, then low: 0xC5 gives kHex[12] and kHex[5], so "%C5". The unsigned parameter
    // keeps both indexes within 0 to 15.
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 15]);
}

std::string escapePath(std::string_view p) {
    std::string out;
    out.reserve(p.size());
    for (char ch : p) {
        auto c = static_cast<unsigned char>(ch);
        if (pathSafe(c))
            out.push_back(ch);
        else
            escapeByte(out, c);
    }
    return out;
}

// The raw query goes out as received, but never with bytes outside ASCII
// printable range.
std::string escapeQuery(std::string_view q) {
    std::string out;
    out.reserve(q.size());
    for (char ch : q) {
        auto c = static_cast<unsigned char>(ch);
        // Unlike in a path, '%' passes through, so escapes already in the query are not escaped
        // twice: "m=%20" stays as it is. Space, CR and LF are escaped, so the query cannot end the
        // header line.
        if (c <= 0x20 || c >= 0x7f)
            escapeByte(out, c);
        else
            out.push_back(ch);
    }
    return out;
}

std::string htmlEscape(std::string_view s) {
    std::string out;
    for (char c : s) {
        // Each input character is looked at once, so the '&' of an entity just written is not
        // escaped again.
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&#34;"; break;
        case '\'': out += "&#39;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

void redirect(Response& w, const Request& r, std::string_view path) {
    std::string location = escapePath(path);
    if (!r.rawQuery.empty()) {
        location.push_back('?');
        location += escapeQuery(r.rawQuery);
    }
    w.status = 301;
    w.body.clear();
    w.headers.emplace_back("Location", location);
    if (r.method == "GET" || r.method == "HEAD") {
        w.contentType = "text/html; charset=utf-8";
        // The query may still hold quotes and angle brackets, so the Location needs HTML escaping
        // of its own inside the attribute.
        if (r.method == "GET") w.body = "<a href=\"" + htmlEscape(location) + "\">Moved Permanently</a>.\n\n";
    } else {
        // With an empty type the server sends no Content-Type field.
        w.contentType.clear();
    }
}

void notFound(Response& w) {
    w.status = 404;
    w.contentType = "text/plain; charset=utf-8";
    w.headers.emplace_back("X-Content-Type-Options", "nosniff");
    w.body = "404 page not found\n";
}

}  // namespace

std::size_t RouteOptions::bodyFor(const Request& head) const {
    // A form gets the smaller of the two limits, so raising `body` alone leaves forms at
    // `formBody`.
    return hasFormBody(head) ? std::min(body, formBody) : body;
}

void Router::handle(std::string pattern, Handler h, RouteOptions limits) {
    // The lookup calls back() on every pattern, so an empty one must not get in.
    if (pattern.empty() || pattern.front() != '/') throw std::invalid_argument("route pattern must start with /: " + pattern);
    for (const auto& r : routes_)
        if (r.pattern == pattern) throw std::invalid_argument("route registered twice: " + pattern);
    // Growing the vector may move the routes, which leaves earlier Targets and pointers from
    // match() dangling: register everything before requests are resolved.
    routes_.push_back(Route{std::move(pattern), std::move(h), limits});
}

const Router::Route* Router::find(std::string_view path) const {
    const Route* best = nullptr;
    for (const auto& r : routes_) {
        const std::string& p = r.pattern;
        // For a path shorter than the pattern substr gives the whole path, so "/a" does not hit
        // "/a/".
        bool hit = p.back() == '/' ? path.substr(0, p.size()) == p : path == p;
        // Two different patterns of equal length cannot both hit one path, so the order of
        // registration does not matter.
        if (hit && (!best || p.size() > best->pattern.size())) best = &r;
    }
    return best;
}

std::vector<std::string> Router::patterns() const {
    std::vector<std::string> out;
    for (const auto& r : routes_) out.push_back(r.pattern);
    return out;
}

const std::string* Router::match(std::string_view path) const {
    const Route* r = find(path);
    return r ? &r->pattern : nullptr;
}

// Compares pattern text only: "/start/x" is not registered even where "/start/" serves it.
bool Router::registered(std::string_view p) const {
    for (const auto& route : routes_)
        if (route.pattern == p) return true;
    return false;
}

std::string_view Router::Target::pattern() const { return route_ ? std::string_view(route_->pattern) : std::string_view(); }

RouteOptions Router::Target::options() const { return route_ ? route_->limits : RouteOptions::none(); }

// The route that serves `path` as it stands; an unclean path, and a subtree's
// path without its slash, redirect instead.
Router::Target Router::resolve(std::string_view path) const {
    Target t;
    const std::string clean = cleanPath(path);
    // Checked before the unclean case so that "/x/../start" goes to "/start/" in one redirect, not
    // two. It also comes before find(): "/a/b" redirects to "/a/b/" although "/a/" would match it.
    if (clean.back() != '/' && !registered(clean) && registered(clean + "/"))
        t.redirectTo_ = clean + "/";
    else if (clean != path)
        t.redirectTo_ = clean;
    else
        t.route_ = find(clean);
    return t;
}

void Router::dispatch(Response& w, Request& r, const Target& target) const {
    if (!target.redirectTo_.empty()) {
        redirect(w, r, target.redirectTo_);
        return;
    }
    const Route* route = target.route_;
    if (!route) {
        notFound(w);
        if (otherwise_) {
            // Set before the handler runs, so the handler can still choose another type; the
            // nosniff header from notFound stays.
            w.contentType = "text/html; charset=utf-8";
            w.body.clear();
            otherwise_(w, r);
            // Set again because the handler may have changed it.
            w.status = 404;
        }
        return;
    }
    route->handler(w, r);
}

}  // namespace http
