#include "server/handlers.h"

namespace sztanga {

void opisCwiczenia(App&, http::Response&, http::Request&) {}

}  // namespace sztanga
