// The page of a path that no route serves (the router keeps the 404).
//
// A page beside the original ones: none of its output is fixed for
// compatibility.
#include "server/nieznaleziono.h"

#include "pages/records.h"
#include "server/render.h"

namespace sztanga {

void nieZnaleziono(App&, http::Response& w, http::Request&) {
    renderFile(w, "nieznaleziono.html", tmpl::value(zakladka()));
}

}  // namespace sztanga
