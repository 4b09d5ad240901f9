/*
 * Turns a database write's two result numbers into one braced text.
 */
#include "server/result_record.h"

namespace sztanga {

std::string resultRecord(const db::Result& r) {
    return "{" + std::to_string(r.affectedRows()) + " " + std::to_string(r.insertId()) + "}";
}

}  // namespace sztanga
