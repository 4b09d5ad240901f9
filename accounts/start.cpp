#include "server/handlers.h"

namespace sztanga {

void start(App&, http::Response&, http::Request&) {}

}  // namespace sztanga
