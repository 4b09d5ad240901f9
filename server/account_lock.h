#pragma once
// One account's counted writes, one at a time.
//
// A quota is a count and then the insert it allows; two requests of one
// account counting at once would both find room and both insert.  An
// AccountLock opens a transaction on the handle and locks the account's row
// (a locking read), so that another request of the same account waits at its
// own lock until this one commits or rolls back, and whatever it counts after
// the lock includes this one's rows (the transaction's snapshot is taken by
// its first plain read, which comes after the lock).  Other accounts do not
// wait.  Take it before the count and commit after the insert.
#include <string>

#include "db/baza.h"
#include "db/transaction.h"

namespace sztanga {

class AccountLock {
public:
    // Throws base::Abandoned when the transaction or the lock fails (the
    // lock waits as long as the database's lock wait timeout allows).
    AccountLock(db::Baza& b, const std::string& userId);
    AccountLock(const AccountLock&) = delete;
    AccountLock& operator=(const AccountLock&) = delete;

    // Makes the writes since the lock durable and lets the next one in.
    void commit() { tx_.commit(); }

private:
    db::Transaction tx_;
};

}  // namespace sztanga
