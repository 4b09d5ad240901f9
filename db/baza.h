#pragma once
// The per-request database handle on MariaDB Connector/C.
//
//   db::Baza b(app.db);                       // connects to nothing yet
//   auto r = b.query("SELECT nazwa FROM baza.cwiczenie WHERE uzytkownik=?", {db::text(id)});
//   while (r.next()) { std::string n = r.text(0); }
//
// Every statement is a server-side prepared statement whose result is stored
// in full, so a handler may run further statements while reading an earlier
// result.  A failure throws base::Abandoned with the error's text, unless
// the caller uses tryQuery.  Results must be destroyed before their Baza
// (declare the Baza first).
//
// The first statement takes a slot of the Connector's cap (waiting up to
// slotWaitSec) and connects; the slot is held until the Baza goes.  A handle
// keeps its prepared statements by text, so a statement run once per row is
// prepared once per request.  A connection that breaks (server gone, lost,
// out of sync) is dropped; the next statement connects once more, and after
// a second loss, or a failed connect, every further statement fails at once.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <semaphore>
#include <string>
#include <string_view>
#include <variant>

#include "base/abandon.h"
#include "db/settings.h"
#include "base/fair_slots.h"

namespace db {

// Connection settings plus the process's cap on concurrent connections.
class Connector {
public:
    explicit Connector(Settings s);
    const Settings& settings() const { return s_; }
    void acquire() { slots_.acquire(); }
    bool acquireFor(std::chrono::milliseconds wait) { return slots_.acquireFor(wait); }
    void release() { slots_.release(); }
    // The cap's slots: held, waiting, waits and give-ups (metrics).
    base::FairSlots& slots() { return slots_; }

    // Connections open now, the most that were open at once, and how many
    // were ever made.
    unsigned openConnections() const { return open_.load(); }
    unsigned peakConnections() const { return peak_.load(); }
    unsigned long connectionsMade() const { return made_.load(); }
    void connected();
    void disconnected() { open_.fetch_sub(1); }

    // Tests: when set (before any handle runs), sees the text of every
    // statement of every handle before it runs, on the handle's thread.
    std::function<void(std::string_view sql)> statementSeen;

private:
    Settings s_;
    base::FairSlots slots_;  // first come, first served
    std::atomic<unsigned> open_{0};
    std::atomic<unsigned> peak_{0};
    std::atomic<unsigned long> made_{0};
};

// A bound parameter: text or integer.
using Param = std::variant<std::string_view, std::int64_t>;
inline Param text(std::string_view s) { return Param{s}; }
inline Param integer(std::int64_t i) { return Param{i}; }

struct Error {
    unsigned code = 0;  // server or client error number, 0 when none
    std::string text;
    explicit operator bool() const { return code != 0 || !text.empty(); }
};

class Baza;
struct PreparedStatement;  // a prepared statement owned by the handle

class Result {
public:
    Result() = default;
    Result(Result&&) noexcept;
    Result& operator=(Result&&) noexcept;
    ~Result();

    // Advances to the next row; false at the end (the result is then released).
    bool next();
    // Columns of the current row.  NULL, a fraction, text or an out-of-range
    // value read as an integer, and NULL read as text, throw Abandoned.
    // Integer columns, whole DECIMAL and DOUBLE values and text that is
    // exactly a decimal integer ("-12") read as integers; DATE reads as text
    // "2006-01-02".
    std::int64_t int64(unsigned col);
    std::string text(unsigned col);

    std::uint64_t affectedRows() const { return affected_; }
    // The rows an UPDATE's condition matched, changed or not (the server's
    // "Rows matched"); for any other statement the affected rows.
    std::uint64_t matchedRows() const { return matched_; }
    std::uint64_t insertId() const { return insertId_; }
    unsigned columns() const { return ncols_; }
    // True when the column is a DECIMAL (read as text "62.50").
    bool decimal(unsigned col) const;
    bool open() const { return slot_ != nullptr; }
    void release();

private:
    friend class Baza;
    PreparedStatement* slot_ = nullptr;
    unsigned ncols_ = 0;
    std::uint64_t affected_ = 0;
    std::uint64_t matched_ = 0;
    std::uint64_t insertId_ = 0;
};

class Baza {
public:
    explicit Baza(Connector& c);
    ~Baza();
    Baza(const Baza&) = delete;
    Baza& operator=(const Baza&) = delete;

    // Runs one statement; throws Abandoned with the error's text on failure.
    // Text parameters must stay valid for the call only.
    Result query(std::string_view sql, std::initializer_list<Param> params = {});
    // The same, but a failure is returned in `err` (with an empty Result).
    Result tryQuery(std::string_view sql, std::initializer_list<Param> params, Error& err);
    // For an insert that a unique key may refuse because a simultaneous
    // request stored the same row first: false when the key refused it (and
    // nothing was stored); any other failure throws Abandoned, as query does.
    bool insertUnlessDuplicate(std::string_view sql, std::initializer_list<Param> params, Result& out);
    // While pinned, a lost connection is not replaced: every later statement
    // fails with the loss, since an open transaction went with it (Transaction).
    void pinConnection(bool pinned);

    // Closes the connection and gives its slot back, so that the handle holds
    // nothing of the database while its request waits for something else (a
    // password hash).  Every Result must have been released; while one is
    // still being read nothing happens.  The next statement connects again.
    void disconnect();

private:
    struct Impl;  // the connection and the statement runner (baza.cpp)
    std::unique_ptr<Impl> impl_;
};

constexpr unsigned ER_DUP_ENTRY = 1062;

}  // namespace db
