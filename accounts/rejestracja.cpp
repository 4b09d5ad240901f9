#include "server/handlers.h"

namespace sztanga {

void rejestracja(App&, http::Response&, http::Request&) {}

}  // namespace sztanga
