#pragma once
// Inside the database layer: a prepared statement of one handle, kept on its
// connection (connection.h) and read by a Result.  Only the handle's own files
// include this.
#include <mysql.h>

#include <vector>

#include "db/baza.h"

namespace db {

// One prepared statement, kept by its text for the lifetime of its handle.
// While a Result reads its stored rows the slot is busy and is not reused.
struct PreparedStatement {
    MYSQL_STMT* stmt = nullptr;
    MYSQL_RES* meta = nullptr;  // column types and names while busy
    bool busy = false;
    bool onRow = false;  // a row has been fetched and not yet passed
    bool detached = false;  // its connection broke: never call the server again
    // The current row as the fetch saw it, every column bound to a
    // zero-length text buffer: its true length, null and error flags.
    std::vector<MYSQL_BIND> out;
    std::vector<unsigned long> length;
    std::vector<my_bool> isNull;
    std::vector<my_bool> error;

    ~PreparedStatement();
    // Frees the stored rows; the statement stays prepared.
    void release();
};

}  // namespace db
