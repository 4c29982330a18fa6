// A transaction that rolls back unless committed: work that must be all or nothing opens one,
// commits at its end, and any exception on the way leaves the database as it was.
#pragma once

#include <QString>

namespace platform::db {

class Connection;

class Transaction {
public:
    explicit Transaction(Connection& connection); // begins the transaction
    ~Transaction();                               // rolls back when not committed
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Connection& connection_;
    bool done_ = false;
};

// One all-or-nothing step of writing that may run inside a caller's transaction: a savepoint of
// that name when a transaction is open (the caller's transaction stays the caller's to end),
// else a transaction of its own. Taken back unless committed.
class WriteStep {
public:
    WriteStep(Connection& connection, QString savepoint);
    ~WriteStep();
    WriteStep(const WriteStep&) = delete;
    WriteStep& operator=(const WriteStep&) = delete;

    void commit();

private:
    Connection& connection_;
    QString savepoint_;
    bool nested_;
    bool done_ = false;
};

// Reads that see one state of the database and lock it once rather than once per statement: a
// deferred transaction, which takes the shared lock at its first read and gives it back at end()
// or when it goes. Inside a transaction open already, the reads are that transaction's and this
// does nothing. While it is open no write may begin (a write step or transaction is refused with
// kInvalidOperation: it would be committed only with the reads), and other programs' writes wait
// for it: end it before a file is written, a server is asked or a box is shown.
class ReadTransaction {
public:
    explicit ReadTransaction(Connection& connection);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

    void end();

private:
    Connection& connection_;
    bool open_;
};

} // namespace platform::db
