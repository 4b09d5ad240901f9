// Reading the rows of a stored result, column by column.
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include "db/baza.h"
#include "db/prepared_statement.h"

namespace db {

namespace {

// Every refusal in this part ends here. Because the function never returns, a switch case or a
// value-returning function can end in a call to it without a break or a return.
[[noreturn]] void fail(std::string what) { throw base::Abandoned(std::move(what)); }

// Names a column for an error message: in quotes when the metadata has a name for it, such as
// 'age', otherwise its bare zero-based index, such as 3.
std::string columnName(const PreparedStatement& s, unsigned col) {
    MYSQL_FIELD* f = s.meta ? mysql_fetch_field_direct(s.meta, col) : nullptr;
    if (!f || !f->name || !*f->name) return std::to_string(col);
    std::string name(1, '\'');
    name.append(f->name).push_back('\'');
    return name;
}

// Fraction and range are kept apart from notNumber so that int64() can tell the caller why a value
// was refused.
enum class Parsed { ok, notNumber, fraction, range };

// A whole decimal number: an optional '-' and digits.  With zeroFraction, a
// '.' and only zeros may follow (DECIMAL 72.00 is the whole number 72).
Parsed parseInteger(std::string_view s, bool zeroFraction, std::int64_t& v) {
    // A lone "-" leaves digits equal to i and is no number, just like an empty text, a leading '+'
    // or a leading blank.
    std::size_t i = s.empty() || s[0] != '-' ? 0 : 1;
    std::size_t digits = i;
    while (digits < s.size() && s[digits] >= '0' && s[digits] <= '9') ++digits;
    if (digits == i) return Parsed::notNumber;
    if (digits < s.size()) {
        if (s[digits] != '.') return Parsed::notNumber;
        bool zeros = true;
        // The scan goes on past a nonzero digit, so "1.5x" is reported as notNumber and only a
        // well-formed "1.5" as a fraction.
        for (std::size_t k = digits + 1; k < s.size(); ++k) {
            if (s[k] < '0' || s[k] > '9') return Parsed::notNumber;
            zeros = zeros && s[k] == '0';
        }
        if (!zeroFraction || !zeros) return Parsed::fraction;
    }
    // The sign is part of the parsed range, so -9223372036854775808 is accepted while
    // 9223372036854775808 gives Parsed::range. Only the digits before the point are read.
    auto [end, ec] = std::from_chars(s.data(), s.data() + digits, v);
    if (ec == std::errc::result_out_of_range) return Parsed::range;
    return ec == std::errc{} && end == s.data() + digits ? Parsed::ok : Parsed::notNumber;
}

// The types whose value int64() may try to parse as digits. TEXT columns arrive under the BLOB
// types, so those belong here too.
bool textual(enum_field_types t) {
    switch (t) {
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET:
    case MYSQL_TYPE_JSON:
        return true;
    default:
        return false;
    }
}

// The current row's value of a non-NULL column as text, with its true length.
std::string fetchText(const PreparedStatement& s, unsigned col) {
    // The fetch in next() left the true length here although its buffers were empty, which lets
    // the buffer below be sized exactly. The caller must have ruled out NULL first, since a NULL
    // does not update the length.
    unsigned long len = s.length[col];
    std::string out;
    if (len == 0) return out;
    out.resize(len + 1);  // room for the terminator the library may add
    unsigned long got = 0;
    my_bool isNull = 0;
    my_bool error = 0;
    MYSQL_BIND b{};
    b.buffer_type = MYSQL_TYPE_STRING;
    b.buffer = out.data();
    b.buffer_length = len + 1;
    b.length = &got;
    b.is_null = &isNull;
    b.error = &error;
    // Offset 0 copies the value from its beginning and the row does not advance, so the same
    // column can be read again.
    if (mysql_stmt_fetch_column(s.stmt, &b, col, 0) != 0) fail(mysql_stmt_error(s.stmt));
    // A 5-byte value is read into 6 bytes and must report 5; any other length means the text is
    // not the one the fetch measured.
    if (error || got != len) fail("column " + columnName(s, col) + " could not be read as text");
    out.resize(len);
    return out;
}

}  // namespace

// The source loses its slot, so only one Result ever releases it; the counts are plain copies.
Result::Result(Result&& o) noexcept
    : slot_(std::exchange(o.slot_, nullptr)), ncols_(o.ncols_), affected_(o.affected_), matched_(o.matched_), insertId_(o.insertId_) {}

Result& Result::operator=(Result&& o) noexcept {
    if (this != &o) {
        // The slot held so far must be freed before it is overwritten, or it would stay busy and
        // its statement could not be reused.
        release();
        slot_ = std::exchange(o.slot_, nullptr);
        ncols_ = o.ncols_;
        affected_ = o.affected_;
        matched_ = o.matched_;
        insertId_ = o.insertId_;
    }
    return *this;
}

Result::~Result() { release(); }

void Result::release() {
    if (slot_) {
        // The slot belongs to its connection, so it is given back and not deleted. Clearing the
        // pointer makes a second release do nothing.
        slot_->release();
        slot_ = nullptr;
    }
}

bool Result::next() {
    if (!slot_) return false;
    int rc = mysql_stmt_fetch(slot_->stmt);
    // Every column is bound to an empty buffer, so a row with any non-empty
    // value reports truncation: that is the normal case.
    if (rc == 0 || rc == MYSQL_DATA_TRUNCATED) {
        slot_->onRow = true;
        return true;
    }
    // The error text is copied before release(), which clears slot_. After the last row or a
    // failure the slot is gone, so a further next() returns false.
    std::string why = rc == MYSQL_NO_DATA ? "" : mysql_stmt_error(slot_->stmt);
    release();
    if (rc != MYSQL_NO_DATA) fail(why.empty() ? "reading a result row failed" : why);
    return false;
}

// Picks the way to read by the column's type: integers and floating-point values through a typed
// buffer, decimals and texts through parseInteger(). A value that is not exactly a 64-bit integer
// throws and is never rounded.
std::int64_t Result::int64(unsigned col) {
    if (!slot_ || !slot_->onRow) fail("no current row to read column " + std::to_string(col) + " of");
    // Must come before isNull[col], which does no bounds check of its own.
    if (col >= ncols_) fail("column " + std::to_string(col) + " is past the " + std::to_string(ncols_) + " of the result");
    const PreparedStatement& s = *slot_;
    // A NULL leaves length and error as they were: look at is_null first.
    if (s.isNull[col]) fail("column " + columnName(s, col) + " is NULL, not an integer");
    MYSQL_FIELD* f = mysql_fetch_field_direct(s.meta, col);
    switch (f->type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR: {
        long long v = 0;
        my_bool isNull = 0;
        my_bool error = 0;
        // The zeroed bind makes the target signed, so an unsigned BIGINT above 9223372036854775807
        // does not fit.
        MYSQL_BIND b{};
        b.buffer_type = MYSQL_TYPE_LONGLONG;
        b.buffer = &v;
        b.is_null = &isNull;
        b.error = &error;
        if (mysql_stmt_fetch_column(s.stmt, &b, col, 0) != 0) fail(mysql_stmt_error(s.stmt));
        if (error) fail("column " + columnName(s, col) + " is out of the integer range");
        return v;
    }
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE: {
        double d = 0;
        my_bool isNull = 0;
        my_bool error = 0;
        MYSQL_BIND b{};
        b.buffer_type = MYSQL_TYPE_DOUBLE;
        b.buffer = &d;
        b.is_null = &isNull;
        b.error = &error;
        if (mysql_stmt_fetch_column(s.stmt, &b, col, 0) != 0) fail(mysql_stmt_error(s.stmt));
        if (error || !std::isfinite(d)) fail("column " + columnName(s, col) + " is not a finite number");
        if (std::trunc(d) != d) fail("column " + columnName(s, col) + " holds a fraction, not an integer");
        // 2^63 is exact as a double; every whole double below it fits.
        if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) {
            fail("column " + columnName(s, col) + " is out of the integer range");
        }
        return static_cast<std::int64_t>(d);
    }
    default:
        break;
    }
    // Decimals go through text because a double would lose digits beyond 2^53. A DECIMAL 72.00
    // gives 72 and 72.50 is a fraction, while a VARCHAR "72.00" is refused as a fraction too.
    bool isDecimal = f->type == MYSQL_TYPE_DECIMAL || f->type == MYSQL_TYPE_NEWDECIMAL;
    if (!isDecimal && !textual(f->type)) {
        fail("column " + columnName(s, col) + " is a date, time or other non-numeric value, not an integer");
    }
    std::int64_t v = 0;
    switch (parseInteger(fetchText(s, col), isDecimal, v)) {
    case Parsed::ok:
        return v;
    case Parsed::fraction:
        fail("column " + columnName(s, col) + " holds a fraction, not an integer");
    case Parsed::range:
        fail("column " + columnName(s, col) + " is out of the integer range");
    case Parsed::notNumber:
        break;
    }
    fail("column " + columnName(s, col) + " holds text, not an integer");
}

// Needs only the metadata, so it can be asked before the first next(). Once the slot is released,
// or for a column out of range, the answer is false.
bool Result::decimal(unsigned col) const {
    MYSQL_FIELD* f = slot_ && slot_->meta && col < ncols_ ? mysql_fetch_field_direct(slot_->meta, col) : nullptr;
    return f && (f->type == MYSQL_TYPE_DECIMAL || f->type == MYSQL_TYPE_NEWDECIMAL);
}

std::string Result::text(unsigned col) {
    if (!slot_ || !slot_->onRow) fail("no current row to read column " + std::to_string(col) + " of");
    if (col >= ncols_) fail("column " + std::to_string(col) + " is past the " + std::to_string(ncols_) + " of the result");
    // NULL throws while an empty value returns "", so the two cannot be confused.
    if (slot_->isNull[col]) fail("column " + columnName(*slot_, col) + " is NULL, not a text");
    return fetchText(*slot_, col);
}

}  // namespace db
