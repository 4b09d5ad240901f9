#include "server/handlers.h"

namespace sztanga {

void wynikiHandler(App&, http::Response&, http::Request&) {}

}  // namespace sztanga
