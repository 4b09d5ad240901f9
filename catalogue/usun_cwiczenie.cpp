#include "server/handlers.h"

namespace sztanga {

void usun_cwiczenieHandler(App&, http::Response&, http::Request&) {}

}  // namespace sztanga
