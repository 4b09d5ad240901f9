// Fixed for compatibility: "start.html" with the Url "/start" (no trailing
// slash), and no console line at all.
#include "accounts/start.h"

#include "pages/records.h"
#include "server/render.h"

namespace sztanga {

// The start page, for everybody: no session, no database, nothing printed.
void start(App&, http::Response& w, http::Request&) {
    Uzytkownicy strona;
    strona.Url = "/start";
    renderFile(w, "start.html", tmpl::value(strona));
}

}  // namespace sztanga
