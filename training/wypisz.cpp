#include "server/handlers.h"

namespace sztanga {

void wypiszHandler(App&, http::Response&, http::Request&) {}

}  // namespace sztanga
