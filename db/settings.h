#pragma once
// Where the database is and how long to wait for it.
#include <string>

namespace db {

struct Settings {
    std::string host = "127.0.0.1";
    unsigned port = 3306;
    // A Unix socket of a server on this machine: when set, connections go
    // through it and host and port are not used.
    std::string socket;
    std::string user;
    std::string password;
    std::string database = "baza";
    unsigned maxConnections = 64;
    unsigned connectTimeoutSec = 5;
    unsigned readTimeoutSec = 30;
    unsigned writeTimeoutSec = 30;
    // How long a handle waits for a free connection slot before it gives up.
    unsigned slotWaitSec = 30;
    // On a MariaDB server, the first use of a statement text prepares and
    // executes it in one round trip.  Off: prepare, then execute, as for MySQL.
    bool directExecute = true;

    // SZTANGA_DB_USER and SZTANGA_DB_PASSWORD (required), SZTANGA_DB_HOST,
    // SZTANGA_DB_PORT, SZTANGA_DB_SOCKET, SZTANGA_DB_MAX_CONNECTIONS, SZTANGA_DB_READ_TIMEOUT_SEC
    // (how long a statement waits for the server's answer).  Throws std::runtime_error
    // with a clear message when a required setting is missing or bad.
    static Settings fromEnv();
};

}  // namespace db
