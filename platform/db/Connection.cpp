// Opening, closing, statements and transactions of a connection; the schema work is in
// ConnectionSchema.cpp, the work on whole files (compaction, backup, password) in
// ConnectionFiles.cpp.
#include "platform/db/Connection.h"

#include "platform/db/ConnectionState.h"
#include "platform/db/DbError.h"
#include "platform/db/Engine.h"
#include "platform/db/HandlePool.h"

namespace platform::db {

// Starts with a null state_, so isOpen() is false and every call that goes through live() throws
// kObjectClosed until open() has run.
Connection::Connection() = default;

// A moved-from connection has a null state_, so close() returns at once and only the connection
// that still holds the state hands the handle back.
Connection::~Connection() {
    close();
}

Connection::Connection(Connection&& other) noexcept = default;

// Closes this connection's own handle before taking the other's state, so the handle goes back to
// the pool instead of being dropped with the state it replaces. The self check stops a self-move
// from closing the handle it would then keep.
Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        close();
        state_ = std::move(other.state_);
    }
    return *this;
}

void Connection::open(const QString& connectionString) {
    open(ConnectionString::parse(connectionString));
}

// Closes first, so reopening never keeps the previous handle out of the pool. A new
// ConnectionState is made rather than the old one reused, so recordsets opened before keep the old
// shared state, whose handle is null, and fail with kObjectClosed instead of writing into the
// newly opened database.
void Connection::open(const ConnectionString& connectionString) {
    close();
    const QString path = engine::checkedDatabasePath(connectionString.databasePath());
    const QString password = connectionString.password();
    sqlite3* db = HandlePool::instance().acquire(path, password);
    auto state = std::make_shared<ConnectionState>();
    state->db = db;
    state->path = path;
    state->password = password;
    state->connectionString = connectionString.toString();
    state_ = std::move(state);
}

// Only the handle is cleared; the state object stays shared with the recordsets, which then find
// it closed. Nulling the handle before release makes a second close() do nothing.
void Connection::close() {
    if (!state_ || !state_->db)
        return;
    sqlite3* db = state_->db;
    state_->db = nullptr;
    HandlePool::instance().release(db);
}

bool Connection::isOpen() const {
    return state_ && state_->db;
}

int Connection::state() const {
    return isOpen() ? kStateOpen : kStateClosed;
}

ConnectionState& Connection::live() const {
    if (!isOpen())
        throw DbError(DbError::kObjectClosed,
                      QStringLiteral("Operation is not allowed when the object is closed."));
    return *state_;
}

// sqlite3_db_readonly gives 1 for read-only, 0 for writable and -1 when "main" names no database,
// so only 1 counts as read-only.
bool Connection::isReadOnly() const {
    return sqlite3_db_readonly(live().handle(), "main") == 1;
}

bool Connection::fileIsReadOnly(const QString& path) {
    return engine::cannotBeWritten(path);
}

QString Connection::databasePath() const {
    return isOpen() ? state_->path : QString();
}

QString Connection::connectionString() const {
    return isOpen() ? state_->connectionString : QString();
}

qint64 Connection::execute(const QString& sql, const QVariantList& params) {
    refuseWriteWhileReading();
    return engine::exec(live().handle(), sql, params);
}

void Connection::executeScript(const QString& sql) {
    refuseWriteWhileReading();
    sqlite3* db = live().handle();
    char* message = nullptr;
    // sqlite3_exec runs the statements one after another and stops at the first failure. Its
    // message is freed at once because engine::check reads the error from the handle and the
    // result code.
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    sqlite3_free(message);
    engine::check(db, rc);
}

namespace {

// Failures that say the database cannot be written now, not that the script is wrong.
bool cannotWriteNow(int rc) {
    // Masking with 0xff reduces an extended result code to its primary one, so every variant of
    // SQLITE_BUSY or SQLITE_IOERR, for example, counts as that code.
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_IOERR:
    case SQLITE_FULL:
        return true;
    default:
        return false;
    }
}

int run(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

} // namespace

// nested records whether the caller had a transaction open. Without one, the SAVEPOINT starts a
// transaction and releasing it commits, so the RELEASE is where a busy database or a full disk
// shows up.
bool Connection::tryExecuteScript(const QString& sql, int waitMs) {
    sqlite3* db = live().handle();
    const bool nested = !sqlite3_get_autocommit(db);
    // The script waits for other programs' locks only that long; the handle keeps its usual wait.
    sqlite3_busy_timeout(db, waitMs);
    int rc = run(db, "SAVEPOINT lv_try_script");
    if (rc == SQLITE_OK)
        rc = run(db, sql.toUtf8().constData());
    if (rc == SQLITE_OK)
        rc = run(db, "RELEASE lv_try_script");
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        return true;
    }
    // The error is taken before any rollback, which would replace the handle's error code and
    // message.
    const DbError failure = engine::error(db, rc);
    // Checked again because the engine may already have rolled the whole transaction back after
    // the failure, and then nothing is left to undo. ROLLBACK TO undoes the script's changes, and
    // the RELEASE takes the savepoint off the stack, so the caller's transaction goes on as
    // before.
    if (!sqlite3_get_autocommit(db)) {
        // Our own transaction is rolled back whole (its commit may be what failed); inside the
        // caller's, only the script's part is taken back.
        if (nested) {
            run(db, "ROLLBACK TO lv_try_script");
            run(db, "RELEASE lv_try_script");
        } else {
            run(db, "ROLLBACK");
        }
    }
    // The usual wait is restored on every path, before returning false or throwing.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (cannotWriteNow(rc))
        return false;
    throw failure;
}

QVariant Connection::scalar(const QString& sql, const QVariantList& params) {
    return engine::scalar(live().handle(), sql, params);
}

qint64 Connection::lastInsertId() const {
    return sqlite3_last_insert_rowid(live().handle());
}

// The engine has no nested BEGIN, so a second begin is refused here with kInvalidOperation, not
// left to fail in the engine.
void Connection::beginTransaction() {
    ConnectionState& state = live();
    if (inTransaction())
        throw DbError(DbError::kInvalidOperation, QStringLiteral("A transaction is already open."));
    // The write lock is taken at once, so two writers wait for each other instead of failing.
    engine::exec(state.handle(), QStringLiteral("BEGIN IMMEDIATE"));
}

void Connection::commit() {
    ConnectionState& state = live();
    if (!inTransaction())
        throw DbError(DbError::kInvalidOperation, QStringLiteral("No transaction is open."));
    engine::exec(state.handle(), QStringLiteral("COMMIT"));
}

void Connection::rollback() {
    ConnectionState& state = live();
    if (!inTransaction())
        throw DbError(DbError::kInvalidOperation, QStringLiteral("No transaction is open."));
    engine::exec(state.handle(), QStringLiteral("ROLLBACK"));
}

// reading is set only after the BEGIN succeeds, so a failed begin does not leave the connection
// refusing writes.
void Connection::beginReading() {
    ConnectionState& state = live();
    if (inTransaction())
        throw DbError(DbError::kInvalidOperation, QStringLiteral("A transaction is already open."));
    engine::exec(state.handle(), QStringLiteral("BEGIN DEFERRED"));
    state.reading = true;
}

void Connection::endReading() {
    ConnectionState& state = live();
    if (!state.reading)
        return;
    // Cleared before the commit, so writes are no longer refused even when the commit throws.
    state.reading = false;
    // A failed statement may already have ended the transaction; then there is nothing to commit.
    if (!inTransaction())
        return;
    try {
        engine::exec(state.handle(), QStringLiteral("COMMIT"));
    } catch (const DbError&) {
        // Left open, the transaction would take in the writes that follow, uncommitted.
        if (inTransaction())
            engine::exec(state.handle(), QStringLiteral("ROLLBACK"));
        throw;
    }
}

void Connection::refuseWriteWhileReading() const {
    if (live().reading)
        throw DbError(DbError::kInvalidOperation,
                      QStringLiteral("No write may run inside a read transaction."));
}

// Autocommit is off from BEGIN to COMMIT or ROLLBACK, so this is true for read transactions and
// write transactions alike.
bool Connection::inTransaction() const {
    return !sqlite3_get_autocommit(live().handle());
}

bool Connection::anyWriteTransactionOpen() {
    return HandlePool::instance().anyInTransaction();
}

qint64 Connection::commitCount() {
    return engine::commitsSoFar();
}

void Connection::observeStatements(std::function<void(const QString& sql)> observer) {
    engine::observeStatements(std::move(observer));
}

} // namespace platform::db
