#include "server/handlers.h"

namespace sztanga {

void logowanieHandler(App&, http::Response&, http::Request&) {}

}  // namespace sztanga
