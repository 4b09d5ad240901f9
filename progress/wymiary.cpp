#include "server/handlers.h"

namespace sztanga {

void wymiary(App&, http::Response&, http::Request&) {}

}  // namespace sztanga
