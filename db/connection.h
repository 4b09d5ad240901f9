#pragma once
// Inside the database layer: the connections of one handle.  Only the
// handle's own files include this.
//
// A handle takes one slot of the Connector's cap with its first statement
// and connects.  A connection that breaks (server gone, lost, out of sync)
// is dropped and the next statement connects once more; after a second loss,
// or a failed connect, every further statement fails at once.
#include <mysql.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/baza.h"
#include "db/prepared_statement.h"

namespace db {

// Errors after which the connection can no longer be trusted.
bool brokenConnection(unsigned code);

// The connection's last error, with a text and a code even when the library
// gave none.
Error connError(MYSQL* m);

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// One connection of a handle and the statements prepared on it.
struct Connection {
    MYSQL* mysql = nullptr;
    bool direct = false;  // MariaDB: a new statement prepares and executes at once
    std::unordered_map<std::string, std::vector<std::unique_ptr<PreparedStatement>>, TextHash, std::equal_to<>> slots;

    // A Result still reads stored rows of one of its statements.
    bool busy() const;
};

// The handle's link to the server: its slot of the cap, the live connection,
// and lost connections whose stored results are still being read.
class Link {
public:
    explicit Link(Connector& c) : c_(c) {}
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // The live connection, connecting first when there is none; null (with
    // the reason) when the handle may not or cannot connect.
    Connection* get(Error& err);

    // Drops the live connection after `why` broke it.  Its statements are
    // detached: a Result that still reads one keeps its stored rows, and the
    // connection is closed with the handle.
    void discard(const Error& why);

    // Closes the connections and gives the slot back, unless a Result still
    // reads one of them.  A connection closed so does not count as lost.
    void disconnect();

    // While pinned, a lost connection is not replaced (an open transaction
    // went with it): get() fails with the loss.
    void pin(bool pinned) { pinned_ = pinned; }

private:
    bool connect(Connection& cn, Error& err);
    void close(std::unique_ptr<Connection>& cn);

    Connector& c_;
    bool haveSlot_ = false;
    bool pinned_ = false;
    bool connectFailed_ = false;  // later statements fail at once
    unsigned connects_ = 0;
    Error lost_;  // why the last connection went away, for later statements
    std::unique_ptr<Connection> live_;
    std::vector<std::unique_ptr<Connection>> dead_;
};

}  // namespace db
