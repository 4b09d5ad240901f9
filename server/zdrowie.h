#pragma once
// "/zdrowie": whether this instance can serve pages, for a load balancer's
// checks.  No session.  200 "ok" only when the database answers and its
// schema is the one this build was made for (db/schema_fit.h); otherwise 503
// with a short reason.  One statement, on a slot of the ordinary cap.
#include "http/http.h"
#include "server/app.h"

namespace sztanga {

void zdrowie(App& app, http::Response& w, http::Request& r);

}  // namespace sztanga
