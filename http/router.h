#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "http/http.h"

namespace http {

// Patterns ending in "/" match their whole subtree, others match exactly; the
// longest match wins.  Unclean paths and a subtree's path without its slash
// are redirected (301); everything else that matches nothing is 404.
class Router {
public:
    void handle(std::string pattern, Handler h);

    // Routes one request into `w`: runs the handler, or writes a 301 or a 404.
    // Exceptions of the handler (an abandoned request) pass through.
    void dispatch(Response& w, Request& r) const;

    // The handler pattern that a clean path matches, or nullptr.
    const std::string* match(std::string_view cleanPath) const;

private:
    struct Route {
        std::string pattern;
        Handler handler;
    };
    const Route* find(std::string_view cleanPath) const;
    std::vector<Route> routes_;
};

}  // namespace http
