#pragma once
// "/planer/": the training type, the progression settings and new plan rows.
#include "http/http.h"
#include "server/app.h"

namespace sztanga {

void planowanieTreningu(App& app, http::Response& w, http::Request& r);

}  // namespace sztanga
