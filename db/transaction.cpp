#include "db/transaction.h"

namespace db {

Transaction::Transaction(Baza& b) : b_(b) {
    b_.query("START TRANSACTION");
    b_.pinConnection(true);
    open_ = true;
}

Transaction::~Transaction() {
    if (!open_) return;
    // On a lost connection this fails at once; the server has rolled back.
    Error ignored;
    b_.tryQuery("ROLLBACK", {}, ignored);
    b_.pinConnection(false);
}

void Transaction::commit() {
    open_ = false;
    Error err;
    b_.tryQuery("COMMIT", {}, err);
    if (err) {
        Error ignored;
        b_.tryQuery("ROLLBACK", {}, ignored);
        b_.pinConnection(false);
        throw base::Abandoned(err.text);
    }
    b_.pinConnection(false);
}

}  // namespace db
