#include "db/baza.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <cstring>
#include <utility>

#include "db/slot.h"

namespace db {

namespace {

constexpr const char* kCollation = "utf8mb4_general_ci";
// A handle opens at most this many connections: the first, and one more after
// the first was lost.
constexpr unsigned kMaxConnects = 2;

// Errors after which the connection can no longer be trusted.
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

Error stmtError(MYSQL_STMT* st) {
    Error e{mysql_stmt_errno(st), mysql_stmt_error(st)};
    if (e.text.empty()) e.text = "database statement failed (error " + std::to_string(e.code) + ")";
    if (e.code == 0) e.code = CR_UNKNOWN_ERROR;
    return e;
}

Error connError(MYSQL* m) {
    Error e{mysql_errno(m), mysql_error(m)};
    if (e.text.empty()) e.text = "database connection failed (error " + std::to_string(e.code) + ")";
    if (e.code == 0) e.code = CR_UNKNOWN_ERROR;
    return e;
}

// The pieces of a Result that the handle fills in.
struct Outcome {
    Slot* slot = nullptr;
    unsigned ncols = 0;
    std::uint64_t affected = 0;
    std::uint64_t insertId = 0;
};

}  // namespace

void Connector::connected() {
    unsigned now = open_.fetch_add(1) + 1;
    unsigned peak = peak_.load();
    while (now > peak && !peak_.compare_exchange_weak(peak, now)) {
    }
}

Connector::Connector(Settings s) : s_(std::move(s)), slots_(s_.maxConnections) {}

Slot::~Slot() {
    if (meta) mysql_free_result(meta);
    if (stmt) mysql_stmt_close(stmt);
}

void Slot::release() {
    if (meta) {
        mysql_free_result(meta);
        meta = nullptr;
    }
    // Frees the stored rows in client memory only; nothing goes to the server.
    // On a broken connection even that waits for the close.
    if (!detached) mysql_stmt_free_result(stmt);
    busy = false;
    onRow = false;
}

bool Connection::busy() const {
    for (const auto& [sql, list] : slots) {
        for (const auto& s : list) {
            if (s->busy) return true;
        }
    }
    return false;
}

struct Baza::Impl {
    explicit Impl(Connector& c) : c(c) {}
    ~Impl();

    bool run(std::string_view sql, std::initializer_list<Param> params, Outcome& out, Error& err);
    void disconnect();

    bool pinned = false;  // no new connection while a transaction is open

private:
    Connection* connection(Error& err);
    bool connect(Connection& cn, Error& err);
    void discard(const Error& why);
    void close(std::unique_ptr<Connection>& cn);
    bool bindParams(MYSQL_STMT* st, std::initializer_list<Param> params, Error& err);
    bool execute(Connection& cn, std::string_view sql, std::initializer_list<Param> params, Slot*& slot,
                 bool& direct, Error& err);
    bool collect(Slot& s, Outcome& out, Error& err);

    Connector& c;
    bool haveSlot = false;
    bool connectFailed = false;  // later statements fail at once
    unsigned connects = 0;
    Error lost;  // why the last connection went away, for later statements
    std::unique_ptr<Connection> live;
    // Lost connections whose stored results are still being read; they are
    // closed with the handle.
    std::vector<std::unique_ptr<Connection>> dead;
    std::vector<MYSQL_BIND> binds;
    std::vector<long long> ints;
};

Baza::Impl::~Impl() {
    close(live);
    for (auto& d : dead) close(d);
    if (haveSlot) c.release();
}

void Baza::Impl::close(std::unique_ptr<Connection>& cn) {
    if (!cn) return;
    if (cn->mysql) {
        // Closing the connection first detaches its statements, so freeing
        // them afterwards sends nothing more to the server.
        mysql_close(cn->mysql);
        cn->mysql = nullptr;
        c.disconnected();
    }
    cn.reset();
}

void Baza::Impl::discard(const Error& why) {
    lost = why;
    if (!live) return;
    if (live->busy()) {
        for (auto& [sql, list] : live->slots) {
            for (auto& slot : list) slot->detached = true;
        }
        dead.push_back(std::move(live));
    } else {
        close(live);
    }
    live.reset();
}

Connection* Baza::Impl::connection(Error& err) {
    if (live) return live.get();
    if (pinned && connects > 0) {
        err = {lost.code ? lost.code : CR_SERVER_LOST, "the database connection was lost in a transaction: " + lost.text};
        return nullptr;
    }
    if (connectFailed) {
        err = lost;
        return nullptr;
    }
    if (connects >= kMaxConnects) {
        err = {lost.code, "the database connection was lost again: " + lost.text};
        return nullptr;
    }
    if (!haveSlot) {
        if (!c.acquireFor(std::chrono::seconds(c.settings().slotWaitSec))) {
            err = {CR_UNKNOWN_ERROR, "no free database connection slot within " +
                                         std::to_string(c.settings().slotWaitSec) + " s"};
            lost = err;
            connectFailed = true;
            return nullptr;
        }
        haveSlot = true;
    }
    ++connects;
    auto cn = std::make_unique<Connection>();
    if (!connect(*cn, err)) {
        lost = err;
        connectFailed = true;
        return nullptr;
    }
    live = std::move(cn);
    return live.get();
}

bool Baza::Impl::connect(Connection& cn, Error& err) {
    const Settings& s = c.settings();
    MYSQL* m = mysql_init(nullptr);
    if (!m) {
        err = {CR_OUT_OF_MEMORY, "out of memory for a database connection"};
        return false;
    }
    unsigned protocol = MYSQL_PROTOCOL_TCP;
    my_bool reconnect = 0;
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    mysql_options(m, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &s.connectTimeoutSec);
    mysql_options(m, MYSQL_OPT_READ_TIMEOUT, &s.readTimeoutSec);
    mysql_options(m, MYSQL_OPT_WRITE_TIMEOUT, &s.writeTimeoutSec);
    mysql_options(m, MYSQL_OPT_RECONNECT, &reconnect);
    if (!mysql_real_connect(m, s.host.c_str(), s.user.c_str(), s.password.c_str(), s.database.c_str(), s.port,
                            nullptr, 0)) {
        err = connError(m);
        mysql_close(m);
        return false;
    }
    c.connected();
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
            c.disconnected();
            return false;
        }
    }
    return true;
}

bool Baza::Impl::bindParams(MYSQL_STMT* st, std::initializer_list<Param> params, Error& err) {
    if (params.size() == 0) return true;
    static char empty[1] = {0};
    binds.assign(params.size(), MYSQL_BIND{});
    ints.assign(params.size(), 0);
    std::size_t i = 0;
    for (const Param& p : params) {
        MYSQL_BIND& b = binds[i];
        if (const auto* t = std::get_if<std::string_view>(&p)) {
            b.buffer_type = MYSQL_TYPE_STRING;
            // A null buffer would be sent as NULL: an empty text points at "".
            b.buffer = t->empty() ? empty : const_cast<char*>(t->data());
            b.buffer_length = t->size();
        } else {
            ints[i] = std::get<std::int64_t>(p);
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &ints[i];
        }
        ++i;
    }
    if (mysql_stmt_bind_param(st, binds.data()) != 0) {
        err = stmtError(st);
        return false;
    }
    return true;
}

static Error paramMismatch(MYSQL_STMT* st, std::size_t given) {
    return {CR_INVALID_PARAMETER_NO, "the statement takes " + std::to_string(mysql_stmt_param_count(st)) +
                                         " parameters, " + std::to_string(given) + " given"};
}

// Runs the statement on a free slot of its text, or on a new one.  `direct`
// tells that the parameter count is known only after the execution.
bool Baza::Impl::execute(Connection& cn, std::string_view sql, std::initializer_list<Param> params, Slot*& slot,
                         bool& direct, Error& err) {
    direct = false;
    auto it = cn.slots.find(sql);
    if (it != cn.slots.end()) {
        for (auto& s : it->second) {
            if (s->busy) continue;
            slot = s.get();
            if (mysql_stmt_param_count(s->stmt) != params.size()) {
                err = paramMismatch(s->stmt, params.size());
                return false;
            }
            if (!bindParams(s->stmt, params, err)) return false;
            if (mysql_stmt_execute(s->stmt) != 0) {
                err = stmtError(s->stmt);
                return false;
            }
            return true;
        }
    }

    auto fresh = std::make_unique<Slot>();
    fresh->stmt = mysql_stmt_init(cn.mysql);
    if (!fresh->stmt) {
        err = connError(cn.mysql);
        return false;
    }
    MYSQL_STMT* st = fresh->stmt;
    bool ok;
    if (cn.direct) {
        // Prepares and executes in one round trip; the statement stays
        // prepared for the next use of the same text.
        direct = true;
        unsigned n = static_cast<unsigned>(params.size());
        ok = mysql_stmt_attr_set(st, STMT_ATTR_PREBIND_PARAMS, &n) == 0 && bindParams(st, params, err) &&
             mariadb_stmt_execute_direct(st, sql.data(), sql.size()) == 0;
        if (!ok && err.code == 0) err = stmtError(st);
    } else {
        ok = mysql_stmt_prepare(st, sql.data(), sql.size()) == 0;
        if (!ok) {
            err = stmtError(st);
        } else if (mysql_stmt_param_count(st) != params.size()) {
            ok = false;
            err = paramMismatch(st, params.size());
        } else if (!bindParams(st, params, err)) {
            ok = false;
        } else if (mysql_stmt_execute(st) != 0) {
            ok = false;
            err = stmtError(st);
        }
    }
    // A statement that never got prepared is freed now, which sends nothing
    // to the server.  Any other stays with the connection: reusable when it
    // is sound, and freed only after the connection is closed when it broke.
    if (!ok && !brokenConnection(err.code) && st->state < MYSQL_STMT_PREPARED) return false;
    slot = fresh.get();
    cn.slots[std::string(sql)].push_back(std::move(fresh));
    return ok;
}

// Stores the whole result before anything else may use the connection.
bool Baza::Impl::collect(Slot& s, Outcome& out, Error& err) {
    MYSQL_STMT* st = s.stmt;
    unsigned n = mysql_stmt_field_count(st);
    out.ncols = n;
    if (n == 0) {
        out.affected = mysql_stmt_affected_rows(st);
        out.insertId = mysql_stmt_insert_id(st);
        return true;
    }
    s.out.assign(n, MYSQL_BIND{});
    s.length.assign(n, 0);
    s.isNull.assign(n, 0);
    s.error.assign(n, 0);
    for (unsigned i = 0; i < n; ++i) {
        MYSQL_BIND& b = s.out[i];
        b.buffer_type = MYSQL_TYPE_STRING;
        b.buffer = nullptr;
        b.buffer_length = 0;
        b.length = &s.length[i];
        b.is_null = &s.isNull[i];
        b.error = &s.error[i];
    }
    if (mysql_stmt_bind_result(st, s.out.data()) != 0 || mysql_stmt_store_result(st) != 0) {
        err = stmtError(st);
        mysql_stmt_free_result(st);
        return false;
    }
    if (mysql_stmt_more_results(st)) {
        // Several result sets (a procedure call): read them all off the
        // connection and refuse the statement.
        mysql_stmt_free_result(st);
        while (mysql_stmt_next_result(st) == 0) {
            if (mysql_stmt_field_count(st) > 0) {
                mysql_stmt_store_result(st);
                mysql_stmt_free_result(st);
            }
        }
        err = {CR_NOT_IMPLEMENTED, "a statement with several result sets is not supported"};
        return false;
    }
    out.affected = mysql_stmt_affected_rows(st);
    if (mysql_stmt_num_rows(st) == 0) {
        mysql_stmt_free_result(st);
        return true;
    }
    s.meta = mysql_stmt_result_metadata(st);
    if (!s.meta) {
        err = stmtError(st);
        mysql_stmt_free_result(st);
        return false;
    }
    s.busy = true;
    s.onRow = false;
    out.slot = &s;
    return true;
}

bool Baza::Impl::run(std::string_view sql, std::initializer_list<Param> params, Outcome& out, Error& err) {
    err = {};
    Connection* cn = connection(err);
    if (!cn) return false;
    Slot* slot = nullptr;
    bool direct = false;
    bool ok = execute(*cn, sql, params, slot, direct, err) && collect(*slot, out, err);
    if (ok && direct && mysql_stmt_param_count(slot->stmt) != params.size()) {
        // It ran all the same (the server took the extra values): refuse it.
        if (out.slot) out.slot->release();
        out = {};
        err = paramMismatch(slot->stmt, params.size());
        ok = false;
    }
    if (!ok && brokenConnection(err.code)) discard(err);
    return ok;
}

void Baza::Impl::disconnect() {
    if (live && live->busy()) return;
    for (const auto& d : dead) {
        if (d->busy()) return;
    }
    for (auto& d : dead) close(d);
    dead.clear();
    if (live) {
        close(live);
        --connects;  // closed in good order: it does not count as a lost one
    }
    if (haveSlot) {
        c.release();
        haveSlot = false;
    }
}

Baza::Baza(Connector& c) : impl_(std::make_unique<Impl>(c)) {}

void Baza::disconnect() { impl_->disconnect(); }

Baza::~Baza() = default;

void Baza::pinConnection(bool pinned) { impl_->pinned = pinned; }

Result Baza::tryQuery(std::string_view sql, std::initializer_list<Param> params, Error& err) {
    Outcome o;
    Result r;
    if (!impl_->run(sql, params, o, err)) return r;
    r.slot_ = o.slot;
    r.ncols_ = o.ncols;
    r.affected_ = o.affected;
    r.insertId_ = o.insertId;
    return r;
}

Result Baza::query(std::string_view sql, std::initializer_list<Param> params) {
    Error err;
    Result r = tryQuery(sql, params, err);
    if (err) throw base::Abandoned(err.text);
    return r;
}

}  // namespace db
