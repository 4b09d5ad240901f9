/*
 * Starts the transaction before the locking read, so the row lock outlasts that statement.
 */
#include "server/account_lock.h"

namespace sztanga {

AccountLock::AccountLock(db::Baza& b, const std::string& userId) : tx_(b) {
    b.query("SELECT id_uzytkownik FROM baza.uzytkownicy WHERE id_uzytkownik=? FOR UPDATE", {db::text(userId)});
}

}  // namespace sztanga
