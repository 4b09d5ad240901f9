#pragma once
// Inside the database layer: running one statement on a connection.  Only
// the handle's own files include this.
//
// A statement text prepared once on a connection is kept and reused; a
// second use while a Result still reads the first prepares another.  The
// whole result is stored before anything else may use the connection.
#include <mysql.h>

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "db/baza.h"
#include "db/connection.h"
#include "db/prepared_statement.h"

namespace db {

// What a Result is made of.
struct Outcome {
    PreparedStatement* slot = nullptr;  // set while stored rows wait to be read
    unsigned ncols = 0;
    std::uint64_t affected = 0;
    std::uint64_t matched = 0;
    std::uint64_t insertId = 0;
};

// Binds, executes and collects, keeping the parameter buffers for the next
// statement of the handle.
class Runner {
public:
    // False with the error; the caller decides what a broken connection means.
    bool run(Connection& cn, std::string_view sql, std::initializer_list<Param> params, Outcome& out, Error& err);

private:
    bool bind(MYSQL_STMT* st, std::initializer_list<Param> params, Error& err);
    bool execute(Connection& cn, std::string_view sql, std::initializer_list<Param> params, PreparedStatement*& slot,
                 bool& direct, Error& err);
    bool collect(PreparedStatement& s, Outcome& out, Error& err);

    std::vector<MYSQL_BIND> binds_;
    std::vector<long long> ints_;
};

}  // namespace db
