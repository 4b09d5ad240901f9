#include "db/statement.h"

#include <errmsg.h>

#include <cstdio>
#include <memory>
#include <string>

namespace db {

namespace {

Error stmtError(MYSQL_STMT* st) {
    Error e{mysql_stmt_errno(st), mysql_stmt_error(st)};
    if (e.text.empty()) e.text = "database statement failed (error " + std::to_string(e.code) + ")";
    if (e.code == 0) e.code = CR_UNKNOWN_ERROR;
    return e;
}

Error paramMismatch(MYSQL_STMT* st, std::size_t given) {
    return {CR_INVALID_PARAMETER_NO, "the statement takes " + std::to_string(mysql_stmt_param_count(st)) +
                                         " parameters, " + std::to_string(given) + " given"};
}

// The rows an UPDATE matched, from the server's "Rows matched: 1  Changed: 0
// Warnings: 0"; `affected` for any statement without that text.
std::uint64_t matchedRows(MYSQL_STMT* st, std::uint64_t affected) {
    const char* info = mysql_info(st->mysql);
    unsigned long long matched = 0;
    if (info && std::sscanf(info, "Rows matched: %llu", &matched) == 1) return matched;
    return affected;
}

}  // namespace

PreparedStatement::~PreparedStatement() {
    if (meta) mysql_free_result(meta);
    if (stmt) mysql_stmt_close(stmt);
}

void PreparedStatement::release() {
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

bool Runner::bind(MYSQL_STMT* st, std::initializer_list<Param> params, Error& err) {
    if (params.size() == 0) return true;
    static char empty[1] = {0};
    binds_.assign(params.size(), MYSQL_BIND{});
    ints_.assign(params.size(), 0);
    std::size_t i = 0;
    for (const Param& p : params) {
        MYSQL_BIND& b = binds_[i];
        if (const auto* t = std::get_if<std::string_view>(&p)) {
            b.buffer_type = MYSQL_TYPE_STRING;
            // A null buffer would be sent as NULL: an empty text points at "".
            b.buffer = t->empty() ? empty : const_cast<char*>(t->data());
            b.buffer_length = t->size();
        } else {
            ints_[i] = std::get<std::int64_t>(p);
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &ints_[i];
        }
        ++i;
    }
    if (mysql_stmt_bind_param(st, binds_.data()) != 0) {
        err = stmtError(st);
        return false;
    }
    return true;
}

// Runs the statement on a free slot of its text, or on a new one.  `direct`
// tells that the parameter count is known only after the execution.
bool Runner::execute(Connection& cn, std::string_view sql, std::initializer_list<Param> params, PreparedStatement*& slot,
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
            if (!bind(s->stmt, params, err)) return false;
            if (mysql_stmt_execute(s->stmt) != 0) {
                err = stmtError(s->stmt);
                return false;
            }
            return true;
        }
    }

    auto fresh = std::make_unique<PreparedStatement>();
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
        ok = mysql_stmt_attr_set(st, STMT_ATTR_PREBIND_PARAMS, &n) == 0 && bind(st, params, err) &&
             mariadb_stmt_execute_direct(st, sql.data(), sql.size()) == 0;
        if (!ok && err.code == 0) err = stmtError(st);
    } else {
        ok = mysql_stmt_prepare(st, sql.data(), sql.size()) == 0;
        if (!ok) {
            err = stmtError(st);
        } else if (mysql_stmt_param_count(st) != params.size()) {
            ok = false;
            err = paramMismatch(st, params.size());
        } else if (!bind(st, params, err)) {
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
bool Runner::collect(PreparedStatement& s, Outcome& out, Error& err) {
    MYSQL_STMT* st = s.stmt;
    unsigned n = mysql_stmt_field_count(st);
    out.ncols = n;
    if (n == 0) {
        out.affected = mysql_stmt_affected_rows(st);
        out.matched = matchedRows(st, out.affected);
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

bool Runner::run(Connection& cn, std::string_view sql, std::initializer_list<Param> params, Outcome& out,
                 Error& err) {
    PreparedStatement* slot = nullptr;
    bool direct = false;
    if (!execute(cn, sql, params, slot, direct, err) || !collect(*slot, out, err)) return false;
    if (direct && mysql_stmt_param_count(slot->stmt) != params.size()) {
        // It ran all the same (the server took the extra values): refuse it.
        if (out.slot) out.slot->release();
        out = {};
        err = paramMismatch(slot->stmt, params.size());
        return false;
    }
    return true;
}

}  // namespace db
