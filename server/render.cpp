/*
 * Fills the response body from templates: renderFile parses its file anew on each call, while
 * renderIndex executes a set that was parsed earlier.
 */
#include "server/render.h"

#include "base/abandon.h"

namespace sztanga {

void renderFile(http::Response& w, const std::string& file, const tmpl::Value& data) {
    tmpl::Set set;
    try {
        set = tmpl::Set::parseFile(file, kUklad);
    } catch (const tmpl::LoadError& e) {
        throw base::Abandoned(e.what());
    }
    (void)set.execute(w.body, "", data);
}

void renderIndex(http::Response& w, const tmpl::Set& set, const tmpl::Value& data) {
    (void)set.execute(w.body, "Index", data);
}

}  // namespace sztanga
