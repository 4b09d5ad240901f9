#include "server/handlers.h"

namespace sztanga {

void planowanieTreningu(App&, http::Response&, http::Request&) {}

}  // namespace sztanga
