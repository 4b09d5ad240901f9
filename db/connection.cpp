/*
 * Opens, replaces and closes the server connections behind one database handle, and keeps the
 * connector's counts of them. A request for a connection reuses the live one, or else waits for a
 * slot, connects and counts the attempt. When a connection breaks, it is closed at once, or set
 * aside while a result still reads its stored rows. The saved error then explains later refusals.
 * The slot belongs to the handle rather than to a connection, so a replacement runs on the slot
 * already held.
 */
#include "db/connection.h"

#include <errmsg.h>
#include <mysqld_error.h>

#include <chrono>
#include <cstring>
#include <utility>

namespace db {

namespace {

constexpr const char* kCollation = "utf8mb4_general_ci";
// A handle opens at most this many connections: the first, and one more after
// the first was lost.
constexpr unsigned kMaxConnects = 2;

}  // namespace

// Out of sync counts as broken although the server may still be there: the protocol state no
// longer allows another statement.
bool brokenConnection(unsigned code) {
    switch (code) {
    case CR_SERVER_GONE_ERROR:       // 2006
    case CR_SERVER_LOST:             // 2013
    case CR_COMMANDS_OUT_OF_SYNC:    // 2014
    case CR_SERVER_LOST_EXTENDED:    // 2055
    case ER_CONNECTION_KILLED:       // 1927
        return true;
    default:
        return false;
    }
}

// Copies the text out of the handle, so it must run before mysql_close. With code 0 and no text,
// the message says "error 0" while the returned code becomes CR_UNKNOWN_ERROR.
Error connError(MYSQL* m) {
    Error e{mysql_errno(m), mysql_error(m)};
    if (e.text.empty()) e.text = "database connection failed (error " + std::to_string(e.code) + ")";
    if (e.code == 0) e.code = CR_UNKNOWN_ERROR;
    return e;
}

// The slot count is read from s_, not from the moved-from argument, so s_ must be declared before
// slots_.
Connector::Connector(Settings s) : s_(std::move(s)), slots_(s_.maxConnections) {}

void Connector::connected() {
    made_.fetch_add(1);
    unsigned now = open_.fetch_add(1) + 1;
    unsigned peak = peak_.load();
    // A failed exchange reloads peak. With now 3 and peak 2, if another thread stores 4 first, the
    // loop sees 4 and stops without lowering it.
    while (now > peak && !peak_.compare_exchange_weak(peak, now)) {
    }
}

bool Connection::busy() const {
    for (const auto& [sql, list] : slots) {
        for (const auto& s : list) {
            if (s->busy) return true;
        }
    }
    return false;
}

Link::~Link() {
    close(live_);
    for (auto& d : dead_) close(d);
    // The slot goes back last, so a waiting handle cannot take it while these connections are
    // still open.
    if (haveSlot_) c_.release();
}

void Link::close(std::unique_ptr<Connection>& cn) {
    if (!cn) return;
    if (cn->mysql) {
        // Closing the connection first detaches its statements, so freeing
        // them afterwards sends nothing more to the server.
        mysql_close(cn->mysql);
        cn->mysql = nullptr;
        c_.disconnected();
    }
    cn.reset();
}

void Link::discard(const Error& why) {
    // Recorded even without a live connection, since get() builds its later errors from it.
    lost_ = why;
    if (!live_) return;
    if (live_->busy()) {
        for (auto& [sql, list] : live_->slots) {
            for (auto& slot : list) slot->detached = true;
        }
        dead_.push_back(std::move(live_));
    } else {
        close(live_);
    }
    live_.reset();
}

void Link::disconnect() {
    // All checks come before the first close, so a busy connection leaves everything as it was.
    if (live_ && live_->busy()) return;
    for (const auto& d : dead_) {
        if (d->busy()) return;
    }
    for (auto& d : dead_) close(d);
    dead_.clear();
    if (live_) {
        close(live_);
        --connects_;  // closed in good order: it does not count as a lost one
    }
    if (haveSlot_) {
        c_.release();
        haveSlot_ = false;
    }
}

Connection* Link::get(Error& err) {
    if (live_) return live_.get();
    // A pinned handle that has not connected yet may still make its first connection.
    if (pinned_ && connects_ > 0) {
        err = {lost_.code ? lost_.code : CR_SERVER_LOST,
               "the database connection was lost in a transaction: " + lost_.text};
        return nullptr;
    }
    if (connectFailed_) {
        err = lost_;
        return nullptr;
    }
    // Two losses bring connects_ to 2, and the third attempt stops here; a disconnect() in between
    // takes one off again.
    if (connects_ >= kMaxConnects) {
        err = {lost_.code, "the database connection was lost again: " + lost_.text};
        return nullptr;
    }
    if (!haveSlot_) {
        if (!c_.acquireFor(std::chrono::seconds(c_.settings().slotWaitSec))) {
            err = {CR_UNKNOWN_ERROR, "no free database connection slot within " +
                                         std::to_string(c_.settings().slotWaitSec) + " s"};
            lost_ = err;
            connectFailed_ = true;
            return nullptr;
        }
        haveSlot_ = true;
    }
    ++connects_;
    auto cn = std::make_unique<Connection>();
    if (!connect(*cn, err)) {
        lost_ = err;
        connectFailed_ = true;
        return nullptr;
    }
    live_ = std::move(cn);
    return live_.get();
}

bool Link::connect(Connection& cn, Error& err) {
    const Settings& s = c_.settings();
    MYSQL* m = mysql_init(nullptr);
    if (!m) {
        err = {CR_OUT_OF_MEMORY, "out of memory for a database connection"};
        return false;
    }
    // A local server's socket spares both ends the TCP stack.
    const bool local = !s.socket.empty();
    unsigned protocol = local ? MYSQL_PROTOCOL_SOCKET : MYSQL_PROTOCOL_TCP;
    // A silent reconnect by the library would lose the session's prepared statements and any open
    // transaction without get() noticing.
    my_bool reconnect = 0;
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    mysql_options(m, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &s.connectTimeoutSec);
    mysql_options(m, MYSQL_OPT_READ_TIMEOUT, &s.readTimeoutSec);
    mysql_options(m, MYSQL_OPT_WRITE_TIMEOUT, &s.writeTimeoutSec);
    mysql_options(m, MYSQL_OPT_RECONNECT, &reconnect);
    if (!mysql_real_connect(m, local ? "localhost" : s.host.c_str(), s.user.c_str(), s.password.c_str(),
                            s.database.c_str(), local ? 0 : s.port, local ? s.socket.c_str() : nullptr, 0)) {
        err = connError(m);
        mysql_close(m);
        return false;
    }
    // Counted only once connected, so the failure path below has to take it back with
    // disconnected().
    c_.connected();
    cn.mysql = m;
    cn.direct = s.directExecute && mariadb_connection(m);
    // The handshake already carried the character set's default collation;
    // only a library that mapped it elsewhere needs the extra statement.
    MY_CHARSET_INFO cs{};
    mysql_get_character_set_info(m, &cs);
    if (!cs.name || std::strcmp(cs.name, kCollation) != 0) {
        static constexpr std::string_view names = "SET NAMES utf8mb4 COLLATE utf8mb4_general_ci";
        if (mysql_real_query(m, names.data(), names.size()) != 0) {
            err = connError(m);
            mysql_close(m);
            cn.mysql = nullptr;
            c_.disconnected();
            return false;
        }
    }
    return true;
}

}  // namespace db
