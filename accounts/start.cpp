#include "pages/records.h"
#include "server/handlers.h"
#include "server/render.h"

namespace sztanga {

// The start page, for everybody: no session, no database, nothing printed.
void start(App&, http::Response& w, http::Request&) {
    Uzytkownicy strona;
    strona.Url = "/start";
    renderFile(w, "start.html", tmpl::value(strona));
}

}  // namespace sztanga
