// The handle: a link to the server (connection.cpp) and a statement runner
// (statement.cpp).  A statement that breaks the connection drops it.
#include "db/baza.h"

#include "db/connection.h"
#include "db/statement.h"

namespace db {

// The members are destroyed in reverse order: the runner with its statements goes before the link
// whose connection they were prepared on.
struct Baza::Impl {
    explicit Impl(Connector& c) : connector(c), link(c) {}

    // False means that err is set and out must not be used.
    bool run(std::string_view sql, std::initializer_list<Param> params, Outcome& out, Error& err) {
        err = {};
        // Called before the connection is fetched, so it also sees statements that then fail to
        // connect.
        if (connector.statementSeen) connector.statementSeen(sql);
        Connection* cn = link.get(err);
        if (!cn) return false;
        if (runner.run(*cn, sql, params, out, err)) return true;
        // An ordinary refusal, such as a duplicate key, keeps the connection for the next
        // statement.
        if (brokenConnection(err.code)) link.discard(err);
        return false;
    }

    Connector& connector;
    Link link;
    Runner runner;
};

Baza::Baza(Connector& c) : impl_(std::make_unique<Impl>(c)) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
Baza::~Baza() = default;

void Baza::pinConnection(bool pinned) { impl_->link.pin(pinned); }

void Baza::disconnect() { impl_->link.disconnect(); }

Result Baza::tryQuery(std::string_view sql, std::initializer_list<Param> params, Error& err) {
    Outcome o;
    Result r;
    if (!impl_->run(sql, params, o, err)) return r;
    r.slot_ = o.slot;
    r.ncols_ = o.ncols;
    r.affected_ = o.affected;
    r.matched_ = o.matched;
    r.insertId_ = o.insertId;
    return r;
}

Result Baza::query(std::string_view sql, std::initializer_list<Param> params) {
    Error err;
    Result r = tryQuery(sql, params, err);
    if (err) throw base::Abandoned(err.text);
    return r;
}

bool Baza::insertUnlessDuplicate(std::string_view sql, std::initializer_list<Param> params, Result& out) {
    Error err;
    out = tryQuery(sql, params, err);
    // Tested before the general error, since a duplicate also sets err; out is an empty Result by
    // then.
    if (err.code == ER_DUP_ENTRY) return false;
    if (err) throw base::Abandoned(err.text);
    return true;
}

}  // namespace db
