/*
 * Builds the database settings from the process environment: the user name and password must be
 * given, while the other variables read here replace defaults set in the struct.
 */
#include "db/settings.h"

#include <stdexcept>
#include <string>

#include "base/env.h"

namespace db {

namespace {

std::string required(const char* name, const char* what) {
    const char* v = base::envText(name);
    // This check has to come before the return, because building a std::string from a null pointer
    // is undefined.
    if (!v) {
        throw std::runtime_error(std::string(name) + " is not set: the database " + what +
                                 " has no built-in value");
    }
    return v;
}

unsigned number(const char* name, unsigned fallback, unsigned lo, unsigned hi) {
    return static_cast<unsigned>(base::envNumber(name, fallback, lo, hi));
}

}  // namespace

Settings Settings::fromEnv() {
    Settings s;
    s.user = required("SZTANGA_DB_USER", "user name");
    s.password = required("SZTANGA_DB_PASSWORD", "password");
    if (const char* h = base::envText("SZTANGA_DB_HOST")) s.host = h;
    // The field's own default is passed as the fallback, so an unset variable leaves 3306.
    s.port = number("SZTANGA_DB_PORT", s.port, 1, 65535);
    if (const char* p = base::envText("SZTANGA_DB_SOCKET")) s.socket = p;
    s.maxConnections = number("SZTANGA_DB_MAX_CONNECTIONS", s.maxConnections, 1, 100000);
    s.readTimeoutSec = number("SZTANGA_DB_READ_TIMEOUT_SEC", s.readTimeoutSec, 1, 3600);
    return s;
}

}  // namespace db
