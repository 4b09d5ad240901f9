#pragma once
// One transaction of a handle, all or nothing:
//
//   db::Transaction tx(b);          // START TRANSACTION
//   b.query("INSERT ...", {...});
//   b.query("INSERT ...", {...});
//   tx.commit();                    // COMMIT
//
// A transaction that goes without commit() (an abandoned request: a failed
// statement throws past it) is rolled back.  While it is open the handle does
// not replace a lost connection, so no statement of the transaction can land
// on a fresh connection outside it; the server has rolled back the lost one.
#include "db/baza.h"

namespace db {

class Transaction {
public:
    // Throws base::Abandoned when the transaction cannot begin.
    explicit Transaction(Baza& b);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Throws base::Abandoned when the commit fails; the work is then undone.
    void commit();

private:
    Baza& b_;
    bool open_ = false;
};

}  // namespace db
