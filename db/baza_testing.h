#pragma once
// What the database-layer tests share: the test server's settings from the
// environment, and a few probes that run on a connection of their own.
#include <gtest/gtest.h>
#include <mysql.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "db/baza.h"

namespace db::testing {

inline bool haveServer() {
    const char* u = std::getenv("SZTANGA_DB_USER");
    return u && *u;
}

inline Settings serverSettings() {
    static const bool init = mysql_library_init(0, nullptr, nullptr) == 0;
    (void)init;
    return Settings::fromEnv();
}

#define SKIP_WITHOUT_SERVER() \
    if (!::db::testing::haveServer()) GTEST_SKIP() << "SZTANGA_DB_USER is not set: no test database"

// One value read as text through a connection of its own.
inline std::string probe(std::string_view sql, std::initializer_list<Param> params = {}) {
    Connector c(serverSettings());
    Baza b(c);
    Result r = b.query(sql, params);
    if (!r.next()) return "";
    std::string v = r.text(r.columns() - 1);
    while (r.next()) {
    }
    return v;
}

// The server's count of client connections, this probe's own excluded.
inline long serverConnections() { return std::stol(probe("SHOW GLOBAL STATUS LIKE 'Threads_connected'")) - 1; }

// Waits a little for the server to see closed connections go.
inline long settledConnections(long want) {
    long n = serverConnections();
    for (int i = 0; i < 100 && n != want; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        n = serverConnections();
    }
    return n;
}

// A session counter of the handle's own connection (Com_stmt_prepare, ...).
inline std::int64_t sessionStatus(Baza& b, std::string_view name) {
    Result r = b.query("SHOW SESSION STATUS WHERE Variable_name = ?", {text(name)});
    std::int64_t v = r.next() ? r.int64(1) : -1;
    r.release();
    return v;
}

}  // namespace db::testing
