#pragma once
// The server's limits and deadlines from the environment.
#include "http/server.h"

namespace http {

// ServerOptions with the port, the connection cap and the deadlines taken
// from the environment where set (SZTANGA_HTTP_PORT, SZTANGA_HTTP_MAX_CONNECTIONS,
// SZTANGA_*_TIMEOUT_MS), so that tests need not wait for the real deadlines.
// Throws std::runtime_error for a value that is not a number in range.
ServerOptions optionsFromEnv();

}  // namespace http
