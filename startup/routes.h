#pragma once
// The route table.
#include "http/router.h"
#include "server/app.h"

namespace sztanga {

// Every route of the application, in registration order.
http::Router makeRouter(App& app);

}  // namespace sztanga
