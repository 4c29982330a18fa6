// Internal helpers over the engine's C interface; see Engine.h.
#include "platform/db/Engine.h"

#include "platform/db/Connection.h"
#include "platform/db/HandleCache.h"
#include "platform/db/Names.h"
#include "platform/db/SqlText.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStringView>
#include <QTime>
#include <atomic>
#include <cerrno>
#include <unistd.h>

namespace platform::db::engine {

namespace {

// Text of a CHECK failure: "CHECK constraint failed: <name>". The project names its checks
// "size:<column>" (a text longer than its column) and "yesno:<column>".
DbError checkError(const QString& message, int native) {
    // The prefix is matched literally; a message without it leaves the name empty, so neither
    // project rule matches and the engine's own text is kept as a plain integrity violation.
    const QString prefix = QStringLiteral("CHECK constraint failed: ");
    const QString name = message.startsWith(prefix) ? message.mid(prefix.size()) : QString();
    if (name.startsWith(QLatin1String("size:"))) {
        // Example: "CHECK constraint failed: size:Title" gives the name "size:Title"; mid(5) drops
        // the five characters of "size:", so the text names the field Title.
        return DbError(DbError::kValueTooLong,
                       QStringLiteral("The value is too long for the field '%1'.").arg(name.mid(5)), native);
    }
    // "yesno:" is six characters long, hence mid(6) below.
    if (name.startsWith(QLatin1String("yesno:"))) {
        return DbError(DbError::kIntegrityViolation,
                       QStringLiteral("The field '%1' holds only Yes (1) or No (0).").arg(name.mid(6)),
                       native);
    }
    return DbError(DbError::kIntegrityViolation, message, native);
}

// NOCASE_U: names compared as Names.h says.
int compareNoCase(void*, int length1, const void* text1, int length2, const void* text2) {
    // openHandle registers this collation as SQLITE_UTF16_ALIGNED, so the engine passes UTF-16
    // text with lengths in bytes; halving them gives QChar counts, e.g. 8 bytes is 4 characters.
    return compareNames(QStringView(static_cast<const QChar*>(text1), length1 / 2),
                        QStringView(static_cast<const QChar*>(text2), length2 / 2));
}

// Only date and time types reach here from bindValue. A date alone is written as its midnight, so
// dates and date-times share kDateTimeFormat; a time alone keeps hours, minutes and seconds.
QString dateText(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(kDateTimeFormat);
    case QMetaType::QDate:
        return value.toDate().startOfDay().toString(kDateTimeFormat);
    default:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    }
}

// A disk with less room than this cannot take a page and its journal.
constexpr qint64 kFullDiskRoom = 64 * 1024;

// The transactions that wrote, counted by the engine's commit hook (0 lets the commit go on).
std::atomic<qint64> gCommits{0};

// Installed as each handle's commit hook in openHandle; a nonzero result would turn the commit
// into a rollback, so it always returns 0. Relaxed order suffices because the counter guards no
// other data.
int countCommit(void*) {
    gCommits.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

// Whether the failure rc of a statement on db comes of a full disk: the engine says so, or it
// could not write its file or journal while the disk that holds them has no room left.
bool diskIsFull(sqlite3* db, int rc) {
    // The low byte of an extended result code is its primary code, so SQLITE_FULL is caught in any
    // of its extended forms.
    if ((rc & 0xff) == SQLITE_FULL)
        return true;
    // Only I/O and open failures are tested against free space; other codes never count as a full
    // disk, and without a handle there is no file to look at.
    if (!db || ((rc & 0xff) != SQLITE_IOERR && (rc & 0xff) != SQLITE_CANTOPEN))
        return false;
    // Without a file name there is no disk to measure.
    const char* file = sqlite3_db_filename(db, "main");
    if (!file || !*file)
        return false;
    // The folder is measured because it holds both the file and its rollback journal.
    const QStorageInfo disk(QFileInfo(QString::fromUtf8(file)).absolutePath());
    return disk.isValid() && disk.bytesAvailable() < kFullDiskRoom;
}

// The text of a write refused because the database cannot be written.
DbError readOnlyError(sqlite3* db, int native) {
    // The path is quoted with a trailing space, so with no path the message still reads "The
    // database cannot be written".
    const char* path = db ? sqlite3_db_filename(db, "main") : nullptr;
    const QString file = path && *path ? QStringLiteral("'%1' ").arg(QString::fromUtf8(path)) : QString();
    return DbError(DbError::kCannotOpen,
                   QStringLiteral("The database %1cannot be written: it is read-only, or on a disk that is.  "
                                  "Nothing was saved.")
                       .arg(file),
                   native);
}

// A path this process may not write: refused for want of permission or on a read-only medium.
bool writeRefused(const QString& path) {
    // access() sets errno only when it fails, and && reads errno only after a refusal; other
    // failures, such as a missing file, are not counted as refused.
    return ::access(QFile::encodeName(path).constData(), W_OK) != 0 &&
           (errno == EROFS || errno == EACCES || errno == EPERM);
}

// Built on first use; while it stays empty, Statement calls nothing.
std::function<void(const QString&)>& statementObserver() {
    static std::function<void(const QString&)> observer;
    return observer;
}

} // namespace

DbError error(sqlite3* db, int rc) {
    // openHandle turns on extended codes, so the handle's last error is in extended form; without
    // a handle, rc itself is kept.
    const int native = db ? sqlite3_extended_errcode(db) : rc;
    const QString message =
        db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    // A full disk is tested before the switch because it also arrives as SQLITE_IOERR or
    // SQLITE_CANTOPEN, which would otherwise be reported as kCannotOpen.
    if (diskIsFull(db, rc)) {
        const char* path = db ? sqlite3_db_filename(db, "main") : nullptr;
        return DbError(DbError::kDiskFull,
                       path && *path ? QStringLiteral("The disk that holds the database '%1' is full.")
                                           .arg(QString::fromUtf8(path))
                                     : QStringLiteral("The disk that holds the database is full."),
                       native);
    }
    switch (rc & 0xff) {
    // This is also how openHandle's first read reports a key that does not open the file.
    case SQLITE_NOTADB:
        return DbError(DbError::kAuthenticationFailed,
                       QStringLiteral("Not a valid password, or the file is not a database."), native);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbError(
            DbError::kLocked,
            QStringLiteral("The database is locked by another user; try again later (%1).").arg(message),
            native);
    case SQLITE_CONSTRAINT:
        // The extended code is compared, so only CHECK failures go through the project's naming
        // rules; NOT NULL, UNIQUE and other failures keep the engine's text.
        if (native == SQLITE_CONSTRAINT_CHECK)
            return checkError(message, native);
        return DbError(DbError::kIntegrityViolation, message, native);
    case SQLITE_CORRUPT:
        return DbError(DbError::kCorrupt, QStringLiteral("The database is damaged (%1).").arg(message),
                       native);
    case SQLITE_READONLY:
        // SQLITE_READONLY_DBMOVED means the file under an open handle was replaced or unlinked; it
        // shares its number with the replaced-file report of ConnectionState::handle.
        if (native == SQLITE_READONLY_DBMOVED) {
            return DbError(
                DbError::kPasswordChanged,
                QStringLiteral("The database file was replaced by another user while this work was "
                               "under way (as when its password is changed); nothing was written."),
                native);
        }
        return readOnlyError(db, native);
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
        return DbError(DbError::kCannotOpen, message, native);
    // The generic error code covers syntax errors and missing tables alike, so only the message
    // text tells them apart.
    case SQLITE_ERROR:
        if (message.startsWith(QLatin1String("no such table")) ||
            message.startsWith(QLatin1String("no such view")))
            return DbError(DbError::kTableMissing, message, native);
        return DbError(DbError::kCommandError, message, native);
    default:
        return DbError(DbError::kGeneral, message, native);
    }
}

void check(sqlite3* db, int rc) {
    // ROW and DONE are the normal results of sqlite3_step, so step results can be passed here too.
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw error(db, rc);
}

void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value) {
    int rc = SQLITE_OK;
    // QVariant(QString()) is null but typed QString, so it binds as empty text; an invalid
    // QVariant or a null of any other type binds as SQL NULL.
    if (!value.isValid() || value.isNull()) {
        // A null QString is still text: only an empty QVariant is Null.
        if (value.typeId() == QMetaType::QString)
            rc = sqlite3_bind_text16(stmt, index, u"", 0, SQLITE_STATIC);
        else
            rc = sqlite3_bind_null(stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            // Booleans are stored as the integers 1 and 0, the values the yesno checks accept.
            rc = sqlite3_bind_int64(stmt, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            // Each integer type is widened to 64 bits and stored as an engine integer.
            rc = sqlite3_bind_int64(stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes the engine copy the bytes, which is needed because the array
            // is destroyed at the end of this case.
            rc = sqlite3_bind_blob64(stmt, index, bytes.constData(),
                                     static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDateTime:
        case QMetaType::QDate:
        case QMetaType::QTime: {
            const QString text = dateText(value);
            // UTF-16 lengths are given in bytes: a 19-character date text is bound as 38 bytes.
            rc = sqlite3_bind_text16(stmt, index, text.utf16(), static_cast<int>(text.size() * 2),
                                     SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QString text = value.toString();
            // A null string has no data pointer, so u"" is passed instead, and the value is stored
            // as empty text, not NULL.
            rc = sqlite3_bind_text16(stmt, index,
                                     text.isNull() ? static_cast<const void*>(u"")
                                                   : static_cast<const void*>(text.utf16()),
                                     static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    // Any bind failure, such as an index out of range, is mapped through error() with the
    // statement's own handle.
    check(sqlite3_db_handle(stmt), rc);
}

QVariant columnValue(sqlite3_stmt* stmt, int index) {
    // Values are read by their stored type, so one column can yield different variant types from
    // row to row.
    switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qint64>(sqlite3_column_int64(stmt, index)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, index));
    case SQLITE_TEXT: {
        const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(stmt, index));
        const int bytes = sqlite3_column_bytes16(stmt, index);
        // Empty text comes back as an empty, non-null QString, which stays distinct from NULL (the
        // invalid QVariant of the default case).
        if (bytes == 0)
            return QVariant(QStringLiteral(""));
        // The byte count is read after the text pointer, since asking for text16 may convert the
        // value; halving the count gives UTF-16 units.
        return QVariant(QString::fromUtf16(text, bytes / 2));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, index));
        // The QByteArray copies the blob, which the engine frees on the next step or reset.
        return QVariant(QByteArray(data, sqlite3_column_bytes(stmt, index)));
    }
    default:
        return QVariant();
    }
}

// cache::take returns null when the handle keeps no statement of this text or its statement is
// already lent out; a new one is then prepared below.
Statement::Statement(sqlite3* db, const QString& sql, Reuse reuse)
    : db_(db)
    , stmt_(reuse == Reuse::Kept ? cache::take(db, sql) : nullptr) {
    // The observer is told of every statement text, kept or fresh, before it is prepared or run.
    if (statementObserver())
        statementObserver()(sql);
    if (stmt_) {
        kept_ = true;
        return;
    }
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    // Passing the exact byte length bounds the parse, and tail then points at whatever follows the
    // first statement.
    const int rc = sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &stmt_, &tail);
    check(db, rc);
    // Text holding only blanks or comments prepares without error but yields no statement.
    if (!stmt_)
        throw DbError(DbError::kCommandError, QStringLiteral("The command text is empty."));
    const QString rest = tail ? QString::fromUtf8(tail).trimmed() : QString();
    // Anything after the first statement other than blanks or a lone semicolon is a second
    // statement. The statement is finalized here because a destructor does not run when its
    // constructor throws.
    if (!rest.isEmpty() && rest != QLatin1String(";")) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw DbError(DbError::kCommandError, QStringLiteral("Characters found after end of SQL statement."));
    }
    // keep refuses when the cache already holds this text or every slot is busy; the statement
    // then stays private and the destructor finalizes it.
    kept_ = reuse == Reuse::Kept && cache::keep(db, sql, stmt_);
}

Statement::~Statement() {
    // A kept statement goes back to the cache, which resets it and clears its bindings for the
    // next user.
    if (kept_)
        cache::giveBack(db_, stmt_);
    else
        sqlite3_finalize(stmt_);
}

void Statement::bind(const QVariantList& params) {
    // Counts the statement's placeholders. A mismatch throws before anything is bound, e.g. two
    // "?" given three values.
    const int expected = sqlite3_bind_parameter_count(stmt_);
    if (expected != params.size()) {
        throw DbError(DbError::kCommandError, QStringLiteral("The statement takes %1 parameter(s); %2 given.")
                                                  .arg(expected)
                                                  .arg(params.size()));
    }
    // Engine parameters are numbered from 1.
    for (int i = 0; i < expected; ++i)
        bindValue(stmt_, i + 1, params[i]);
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw error(db_, rc);
}

qint64 Statement::run() {
    while (step()) {
    }
    // sqlite3_changes reports the handle's last write, so a read-only statement returns 0 instead
    // of a previous write's count.
    return sqlite3_stmt_readonly(stmt_) ? 0 : sqlite3_changes(db_);
}

int Statement::columnCount() const {
    return sqlite3_column_count(stmt_);
}

QVariant Statement::value(int column) const {
    return columnValue(stmt_, column);
}

qint64 exec(sqlite3* db, const QString& sql, const QVariantList& params) {
    Statement statement(db, sql);
    statement.bind(params);
    return statement.run();
}

QVariant scalar(sqlite3* db, const QString& sql, const QVariantList& params) {
    Statement statement(db, sql);
    statement.bind(params);
    // The result is invalid both when there is no row and when the first value is NULL.
    if (!statement.step() || statement.columnCount() == 0)
        return QVariant();
    return statement.value(0);
}

QStringList columnNames(sqlite3* db, const QString& table) {
    // Fresh: the engine writes a table's columns into this statement when it prepares it.
    Statement info(db, QStringLiteral("PRAGMA table_info(") + quoteIdentifier(table) + QLatin1Char(')'),
                   Statement::Reuse::Fresh);
    QStringList names;
    // Column 1 of table_info is the column name; a missing table yields no rows.
    while (info.step())
        names << info.value(1).toString();
    return names;
}

qint64 commitsSoFar() {
    return gCommits.load(std::memory_order_relaxed);
}

void observeStatements(std::function<void(const QString&)> observer) {
    statementObserver() = std::move(observer);
}

bool cannotBeWritten(const QString& path) {
    const QFileInfo file(path);
    // A missing file is not a file, so the result is false. The folder is tested too because the
    // rollback journal is created beside the file.
    return file.isFile() && (writeRefused(file.absoluteFilePath()) || writeRefused(file.absolutePath()));
}

sqlite3* openHandle(const QString& path, const QString& password, OpenMode mode) {
    // The mode is lowered before the flags are chosen, so such a file is never opened for writing.
    if (mode == OpenMode::ExistingReadWrite && cannotBeWritten(path))
        mode = OpenMode::ExistingReadOnly;
    // FULLMUTEX makes the engine serialise calls on one handle across threads.
    int flags = SQLITE_OPEN_FULLMUTEX;
    switch (mode) {
    case OpenMode::ExistingReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case OpenMode::ExistingReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    case OpenMode::CreateNew:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    }
    sqlite3* db = nullptr;
    // A failed open can still hand back a handle, which must be closed.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The error is read before the handle is closed, because its message comes from the
        // handle.
        DbError failure = error(db, rc);
        closeHandle(db);
        throw DbError(
            DbError::kCannotOpen,
            QStringLiteral("Could not open the database '%1' (%2).").arg(path, failure.description()),
            failure.nativeError());
    }
    try {
        // Extended codes are needed by error(), which tests SQLITE_CONSTRAINT_CHECK and
        // SQLITE_READONLY_DBMOVED.
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, Connection::kBusyTimeoutMs);
        sqlite3_commit_hook(db, countCommit, nullptr);
        // An empty password means a plain file, so no key is set.
        if (!password.isEmpty()) {
            const QByteArray key = password.toUtf8();
            check(db, sqlite3_key(db, key.constData(), static_cast<int>(key.size())));
        }
        // The first read is where the engine finds out whether the key fits.
        scalar(db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
        // Only handles that may write set the journal mode; DELETE mode keeps the journal beside
        // the file and removes it after each transaction.
        if (mode != OpenMode::ExistingReadOnly)
            scalar(db, QStringLiteral("PRAGMA journal_mode = DELETE"));
        check(db, sqlite3_create_collation_v2(db, "NOCASE_U", SQLITE_UTF16_ALIGNED, nullptr, compareNoCase,
                                              nullptr));
    } catch (const DbError& failure) {
        // The handle is closed before rethrowing, so a failed open leaks no handle.
        closeHandle(db);
        // The refused key is reported again with the path in its text.
        if (failure.number() == DbError::kAuthenticationFailed) {
            throw DbError(DbError::kAuthenticationFailed,
                          QStringLiteral("Not a valid password, or '%1' is not a database.").arg(path),
                          failure.nativeError());
        }
        throw;
    }
    return db;
}

void closeHandle(sqlite3* db) {
    // Null is accepted, so a failed open can call this without testing.
    if (!db)
        return;
    // Forgotten first, so idle kept statements are finalized; sqlite3_close_v2 waits for any
    // statement still lent out before the handle is fully closed.
    cache::forget(db);
    sqlite3_close_v2(db);
}

bool fileHasMoved(sqlite3* db) {
    int moved = 0;
    // If the file control fails, the file counts as not moved.
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

void quickCheck(sqlite3* db, const QString& path) {
    const QString result = scalar(db, QStringLiteral("PRAGMA quick_check")).toString();
    // quick_check returns "ok" in its first row, or else the text of the first problem found.
    if (result != QLatin1String("ok")) {
        throw DbError(DbError::kCorrupt,
                      QStringLiteral("The database '%1' is damaged (%2).").arg(path, result));
    }
}

QString checkedDatabasePath(const QString& path) {
    if (path.trimmed().isEmpty())
        throw DbError(DbError::kInvalidPath, QStringLiteral("No database file is named."));
    const QFileInfo info(path);
    if (!info.exists())
        throw DbError(DbError::kFileNotFound, QStringLiteral("Could not find file '%1'.").arg(path));
    if (!info.isFile())
        throw DbError(DbError::kInvalidPath, QStringLiteral("'%1' is not a valid path.").arg(path));
    // An empty file would open as a new, empty database: it is no database file of ours.
    if (info.size() == 0) {
        // Reported as a refused password, the same as a file that is no database.
        throw DbError(DbError::kAuthenticationFailed,
                      QStringLiteral("Not a valid password, or '%1' is not a database.").arg(path));
    }
    // The canonical path resolves links and relative parts, so two spellings of one file give one
    // path.
    return info.canonicalFilePath();
}

void backup(sqlite3* source, sqlite3* destination) {
    // A failed init leaves its error on the destination handle.
    sqlite3_backup* run = sqlite3_backup_init(destination, "main", source, "main");
    if (!run)
        throw error(destination, sqlite3_errcode(destination));
    int waited = 0;
    int rc = SQLITE_OK;
    while (true) {
        // -1 copies every remaining page in one step.
        rc = sqlite3_backup_step(run, -1);
        // Locks are retried in 50 ms steps until the total wait reaches the busy timeout.
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited < Connection::kBusyTimeoutMs) {
            sqlite3_sleep(50);
            waited += 50;
            continue;
        }
        break;
    }
    // Finish is always called, so the backup object is released even after a failure.
    const int finish = sqlite3_backup_finish(run);
    // The step's own error wins; finish's code is used only when the step gave none.
    if (rc != SQLITE_DONE)
        throw error(destination, rc == SQLITE_OK ? finish : rc);
    // After a completed copy, finish can still report a failure.
    check(destination, finish);
}

} // namespace platform::db::engine
