#include "server/handlers.h"

namespace sztanga {

void dodaj_cwiczenieHandler(App&, http::Response&, http::Request&) {}

}  // namespace sztanga
