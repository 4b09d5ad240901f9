#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "http/http.h"

namespace http {

// What a route accepts of a request body, and whether its answers may be
// cached.  The server reads the request head, finds the route (a path that is
// redirected or matches nothing gets `RouteOptions::none()`), and only then
// reads the body: a body longer than `body` (or, when it is urlencoded or
// multipart, longer than `formBody`) is refused with 413 before any of it is
// stored, and so is a form of more than `formPairs` pairs before any is
// decoded; the connection then closes.  Only with `parsesForm` is the form
// parsed at all (Request::form stays empty otherwise).  A route that takes
// large uploads raises its own limits and leaves every other route at the
// defaults:
//
//   RouteOptions upload;
//   upload.body = upload.formBody = 10 << 20;
//   router.handle("/import/", h, upload);
//
// Its handler finds the whole body in Request::body (parseMultipart gives the
// fields of a multipart body; a file part is for the handler to cut out).
// Answers get Cache-Control: no-store unless `cacheable` (static files),
// and are compressed unless not `compresses` (static files again).
struct RouteOptions {
    std::size_t body = 1024 * 1024;
    std::size_t formBody = kFormBodyLimit;
    std::size_t formPairs = kFormPairsLimit;
    bool parsesForm = true;
    bool cacheable = false;
    // The HTML page (UTF-8) of a 413 for a body over this route's limit;
    // without it, or when it throws, the refusal is a line of plain text.
    std::function<std::string()> tooLargePage;
    // Answers built in memory go out gzipped to clients that take it
    // (compression.h); static files bring copies of their own.
    bool compresses = true;

    // A route whose handler never reads the form.
    static RouteOptions noForm() {
        RouteOptions o;
        o.parsesForm = false;
        return o;
    }
    // Static files: no form, answers cacheable.
    static RouteOptions files() {
        RouteOptions o = noForm();
        o.cacheable = true;
        o.compresses = false;
        return o;
    }
    static RouteOptions none() { return noForm(); }
    // The longest body this route reads for a request with these headers.
    std::size_t bodyFor(const Request& head) const;
};

// Patterns ending in "/" match their whole subtree, others match exactly; the
// longest match wins.  Unclean paths and a subtree's path without its slash
// are redirected (301); everything else that matches nothing is 404.
class Router {
    struct Route;

public:
    // What a request path resolves to: the route that serves it, a redirect
    // (301) or nothing (404).  Resolved once per request: the server reads
    // the route's limits from it before the body, then dispatches it.
    class Target {
    public:
        // The route's pattern (the router's own string); empty when redirected or not found.
        std::string_view pattern() const;
        // The route's limits; none() when redirected or not found.
        RouteOptions options() const;

    private:
        friend class Router;
        const Route* route_ = nullptr;
        std::string redirectTo_;  // not empty: the clean path to redirect to
    };

    void handle(std::string pattern, Handler h, RouteOptions limits = {});

    Target resolve(std::string_view path) const;

    // Routes one request into `w`: runs the handler, or writes a 301 or a 404.
    // Exceptions of the handler (an abandoned request) pass through.
    void dispatch(Response& w, Request& r, const Target& target) const;
    void dispatch(Response& w, Request& r) const { dispatch(w, r, resolve(r.path)); }

    // What answers a path that matches no route: the handler writes the body
    // (an HTML page by default), the status stays 404.  Without one the body
    // is a line of plain text.
    void otherwise(Handler h) { otherwise_ = std::move(h); }

    // Every registered pattern, in the order of registration.
    std::vector<std::string> patterns() const;

    // The handler pattern that a clean path matches, or nullptr.
    const std::string* match(std::string_view cleanPath) const;

private:
    struct Route {
        std::string pattern;
        Handler handler;
        RouteOptions limits;
    };
    const Route* find(std::string_view cleanPath) const;
    bool registered(std::string_view pattern) const;
    std::vector<Route> routes_;
    Handler otherwise_;
};

}  // namespace http
