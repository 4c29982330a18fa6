// The schema work of a connection: listing tables and views with their columns, creating a
// table in the project's column convention, adding a column at the end and dropping one by
// rebuilding its table.
#include "platform/db/Connection.h"
#include "platform/db/ConnectionState.h"
#include "platform/db/DbError.h"
#include "platform/db/Engine.h"
#include "platform/db/SqlText.h"
#include "platform/db/SqlTokens.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace platform::db {

namespace {

// Whether the definition of the column in the CREATE TABLE text carries AUTOINCREMENT.
bool isAutoIncrement(const QString& createSql, const QString& column) {
    // Without a readable definition the column is reported as not AutoNumber. Names are compared
    // without regard to case, and table constraints are skipped because they define no column.
    const auto definition = sql::splitCreateTable(createSql);
    if (!definition)
        return false;
    for (const QString& part : definition->parts) {
        if (sql::isTableConstraint(part) ||
            sql::definedColumn(part).compare(column, Qt::CaseInsensitive) != 0)
            continue;
        for (const sql::Token& t : sql::tokenize(part)) {
            if (t.is("AUTOINCREMENT"))
                return true;
        }
    }
    return false;
}

// A column definition "name INTEGER PRIMARY KEY ...", whose column is the row id itself.
bool isRowIdAlias(const QString& part) {
    // The smallest such part is "id INTEGER PRIMARY KEY", four tokens. Only the type written
    // exactly as INTEGER makes the column an alias of the row id, so "id INT PRIMARY KEY" gives
    // false.
    const QList<sql::Token> tokens = sql::tokenize(part);
    if (tokens.size() < 4 || !tokens[1].is("INTEGER"))
        return false;
    return std::any_of(tokens.begin(), tokens.end(), [](const sql::Token& t) { return t.is("PRIMARY"); });
}

// The table_info rows are read by position: 1 is the name, 2 the declared type, 3 the not-null
// flag and 5 the column's place in the primary key (0 when it is not part of it). Key columns
// count as not nullable even without NOT NULL. The definition text is parsed for AUTOINCREMENT
// only for key columns.
QList<ColumnInfo> readColumns(sqlite3* db, const QString& table, const QString& createSql) {
    QList<ColumnInfo> columns;
    // Fresh: the engine writes a table's columns into this statement when it prepares it.
    engine::Statement info(db,
                           QStringLiteral("PRAGMA table_info(") + quoteIdentifier(table) + QLatin1Char(')'),
                           engine::Statement::Reuse::Fresh);
    while (info.step()) {
        ColumnInfo column;
        column.name = info.value(1).toString();
        column.declaredType = info.value(2).toString();
        column.size = sql::declaredSize(column.declaredType);
        column.primaryKey = info.value(5).toLongLong() > 0;
        column.nullable = info.value(3).toLongLong() == 0 && !column.primaryKey;
        column.autoIncrement = column.primaryKey && isAutoIncrement(createSql, column.name);
        columns.push_back(column);
    }
    return columns;
}

// A Text column of size 50 named Name becomes VARCHAR(50) with a CHECK that its length is at most
// 50, held in a constraint named "size:Name". The declared size alone limits nothing in the
// engine. YesNo is always NOT NULL with default 0 and is checked to be 0 or 1, whatever nullable
// says. AutoNumber ignores nullable. A kind not listed yields the bare name.
QString columnDefinition(const ColumnSpec& spec) {
    const QString name = quoteIdentifier(spec.name);
    const QString notNull = spec.nullable ? QString() : QStringLiteral(" NOT NULL");
    switch (spec.kind) {
    case ColumnKind::AutoNumber:
        return name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    case ColumnKind::Text: {
        const QString size = QString::number(spec.size);
        return name + QStringLiteral(" VARCHAR(") + size + QLatin1Char(')') + notNull +
               QStringLiteral(" CONSTRAINT ") + quoteIdentifier(QStringLiteral("size:") + spec.name) +
               QStringLiteral(" CHECK (length(") + name + QStringLiteral(") <= ") + size + QLatin1Char(')');
    }
    case ColumnKind::Long:
        return name + QStringLiteral(" INTEGER") + notNull;
    case ColumnKind::Double:
        return name + QStringLiteral(" REAL") + notNull;
    case ColumnKind::YesNo:
        return name + QStringLiteral(" YESNO NOT NULL DEFAULT 0 CONSTRAINT ") +
               quoteIdentifier(QStringLiteral("yesno:") + spec.name) + QStringLiteral(" CHECK (") + name +
               QStringLiteral(" IN (0, 1))");
    case ColumnKind::Date:
        return name + QStringLiteral(" DATETIME") + notNull;
    case ColumnKind::Memo:
        return name + QStringLiteral(" TEXT") + notNull;
    }
    return name;
}

// Runs before any SQL is built: a blank or whitespace-only name, or a Text size below 1, is
// refused with kInvalidOperation.
void checkSpec(const ColumnSpec& spec) {
    if (spec.name.trimmed().isEmpty())
        throw DbError(DbError::kInvalidOperation, QStringLiteral("A column needs a name."));
    if (spec.kind == ColumnKind::Text && spec.size < 1) {
        throw DbError(DbError::kInvalidOperation, QStringLiteral("The text column '") + spec.name +
                                                      QStringLiteral("' needs a size of at least 1."));
    }
}

// Only tables are matched, not views, and the name is compared without regard to case; no match
// throws kTableMissing.
QString createSqlOf(sqlite3* db, const QString& table) {
    const QVariant text = engine::scalar(
        db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
        {table});
    if (!text.isValid())
        throw DbError(DbError::kTableMissing, QStringLiteral("The table '%1' does not exist.").arg(table));
    return text.toString();
}

} // namespace

namespace {

// Tables and views (the engine's own tables left out) in the order they were made, all of
// them or the one of a name.
QList<TableInfo> listTables(sqlite3* db, const std::optional<QString>& name) {
    // The backslash escapes the underscore, so only names that begin with "sqlite_" are left out.
    // Unescaped, "_" would match any character and also hide a table named, for example,
    // "sqliteX". Views get their columns from table_info too.
    QString sql = QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE type IN ('table', 'view') "
                                 "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    QVariantList params;
    if (name) {
        sql += QStringLiteral(" AND name = ? COLLATE NOCASE");
        params << *name;
    }
    engine::Statement list(db, sql + QStringLiteral(" ORDER BY rowid"));
    list.bind(params);
    QList<TableInfo> result;
    while (list.step()) {
        TableInfo table;
        table.type = list.value(0).toString() == QLatin1String("view") ? TableType::View : TableType::Table;
        table.name = list.value(1).toString();
        table.columns = readColumns(db, table.name, list.value(2).toString());
        result.push_back(table);
    }
    return result;
}

} // namespace

QList<TableInfo> Connection::tables() const {
    return listTables(live().handle(), std::nullopt);
}

// The lookup ignores case, so the name returned is the one stored, which may differ in case from
// the one asked for.
std::optional<TableInfo> Connection::table(const QString& name) const {
    const QList<TableInfo> found = listTables(live().handle(), name);
    if (found.isEmpty())
        return std::nullopt;
    return found.front();
}

// An AutoNumber column carries its own PRIMARY KEY. Every other key column goes into one table
// constraint named PrimaryKey, so key columns A and B give PRIMARY KEY (A, B). The statement runs
// through execute(), which refuses it inside a read transaction.
void Connection::createTable(const QString& name, const QList<ColumnSpec>& columns) {
    if (name.trimmed().isEmpty() || columns.isEmpty())
        throw DbError(DbError::kInvalidOperation,
                      QStringLiteral("A table needs a name and at least one column."));
    QStringList parts;
    QStringList keys;
    for (const ColumnSpec& spec : columns) {
        checkSpec(spec);
        parts << columnDefinition(spec);
        if (spec.primaryKey && spec.kind != ColumnKind::AutoNumber)
            keys << spec.name;
    }
    if (!keys.isEmpty())
        parts << QStringLiteral("CONSTRAINT \"PrimaryKey\" PRIMARY KEY (") + identifierList(keys) +
                     QLatin1Char(')');
    execute(QStringLiteral("CREATE TABLE ") + quoteIdentifier(name) + QStringLiteral(" (") +
            parts.join(QStringLiteral(", ")) + QLatin1Char(')'));
}

void Connection::addColumn(const QString& table, const ColumnSpec& column) {
    checkSpec(column);
    // The engine's ADD COLUMN cannot add a PRIMARY KEY column, so key and AutoNumber columns are
    // refused before anything is written.
    if (column.kind == ColumnKind::AutoNumber || column.primaryKey) {
        throw DbError(DbError::kInvalidOperation,
                      QStringLiteral("A key column cannot be added to the existing table '") + table +
                          QStringLiteral("'."));
    }
    // Called only for the kTableMissing it throws, so a missing table is reported as such and not
    // as an engine error from ALTER TABLE.
    createSqlOf(live().handle(), table); // kTableMissing for a missing table
    execute(QStringLiteral("ALTER TABLE ") + quoteIdentifier(table) + QStringLiteral(" ADD COLUMN ") +
            columnDefinition(column));
}

void Connection::dropTable(const QString& name) {
    execute(QStringLiteral("DROP TABLE ") + quoteIdentifier(name));
}

// All the checks and reads come before the first write. A refusal therefore leaves the table as it
// was.
void Connection::dropColumn(const QString& table, const QString& column) {
    ConnectionState& state = live();
    sqlite3* db = state.handle();
    const QString createSql = createSqlOf(db, table);
    const auto definition = sql::splitCreateTable(createSql);
    if (!definition)
        throw DbError(DbError::kGeneral,
                      QStringLiteral("The definition of '") + table + QStringLiteral("' cannot be read."));

    QStringList kept;
    QStringList keptNames;
    bool found = false;
    for (const QString& part : definition->parts) {
        // A table constraint that names the column (a key over several columns, a CHECK) refuses
        // the drop; any other constraint is kept as it is.
        if (sql::isTableConstraint(part)) {
            if (sql::mentions(part, column)) {
                throw DbError(
                    DbError::kInvalidOperation,
                    QStringLiteral("The column '%1' is part of a key or rule of '%2'.").arg(column, table));
            }
            kept << part;
            continue;
        }
        const QString name = sql::definedColumn(part);
        if (name.compare(column, Qt::CaseInsensitive) == 0) {
            found = true;
            continue;
        }
        // A kept column whose own rules, such as a CHECK or DEFAULT, name the dropped column also
        // refuses the drop.
        if (sql::mentions(sql::columnRules(part), column)) {
            throw DbError(DbError::kInvalidOperation,
                          QStringLiteral("The column '%1' is used by a rule of '%2'.").arg(column, name));
        }
        kept << part;
        keptNames << name;
    }
    if (!found) {
        throw DbError(DbError::kItemNotFound,
                      QStringLiteral("The table '%1' has no column '%2'.").arg(table, column));
    }
    // The part list is not empty here, but it may hold only table constraints, and a table cannot
    // be built from those alone.
    if (keptNames.isEmpty())
        throw DbError(DbError::kInvalidOperation,
                      QStringLiteral("The last column of a table cannot be dropped."));

    // The table's real name as stored, its indexes and triggers, and its AutoNumber counter.
    const QString realName =
        engine::scalar(
            db,
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
            {table})
            .toString();
    QStringList extras;
    {
        // Automatic indexes of UNIQUE and PRIMARY KEY constraints have no SQL and are left out,
        // because the kept constraints make them again. Triggers that name the column refuse the
        // drop; indexes that name it are not kept. DROP TABLE removes the rest, so they are run
        // again after the rebuild.
        engine::Statement others(
            db, QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = ? AND type IN "
                               "('index', 'trigger') AND sql IS NOT NULL ORDER BY rowid"));
        others.bind({realName});
        while (others.step()) {
            const QString text = others.value(0).toString();
            if (text.startsWith(QLatin1String("CREATE TRIGGER"), Qt::CaseInsensitive) &&
                sql::mentions(text, column)) {
                throw DbError(
                    DbError::kInvalidOperation,
                    QStringLiteral("The column '%1' is used by a trigger of '%2'.").arg(column, table));
            }
            if (!sql::mentions(text, column))
                extras << text;
        }
    }
    // sqlite_sequence exists only after some AUTOINCREMENT table has been made, so it is read only
    // when it is there.
    const bool hasSequence =
        engine::scalar(db,
                       QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_sequence'"))
            .toLongLong() > 0;
    const QVariant sequence =
        hasSequence
            ? engine::scalar(db, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {realName})
            : QVariant();
    // Rows keep their row ids, unless an INTEGER PRIMARY KEY column carries them already.
    bool keyColumnKept = false;
    // A kept INTEGER PRIMARY KEY column is the row id itself, so copying it keeps the ids. Without
    // one, rowid is copied explicitly: kept columns ID (such a key) and Name copy "ID, Name",
    // while Name and Note alone copy "rowid, Name, Note".
    for (const QString& part : kept) {
        if (!sql::isTableConstraint(part) && isRowIdAlias(part))
            keyColumnKept = true;
    }
    const QString columnsText = identifierList(keptNames);
    const QString copyColumns = keyColumnKept ? columnsText : QStringLiteral("rowid, ") + columnsText;
    const QString temporary = quoteIdentifier(QStringLiteral("lv_rebuild_") + realName);
    const QString quotedName = quoteIdentifier(realName);

    // The rebuild goes in this order: a new table under the temporary name with the kept parts and
    // the original tail, a copy of the rows, the drop of the old table and the rename. The old
    // table is dropped only after its rows are copied.
    atomically(state, [&] {
        engine::exec(db, QStringLiteral("CREATE TABLE ") + temporary + QStringLiteral(" (") +
                             kept.join(QStringLiteral(", ")) + QLatin1Char(')') +
                             (definition->tail.isEmpty() ? QString() : QLatin1Char(' ') + definition->tail));
        engine::exec(db, QStringLiteral("INSERT INTO ") + temporary + QStringLiteral(" (") + copyColumns +
                             QStringLiteral(") SELECT ") + copyColumns + QStringLiteral(" FROM ") +
                             quotedName);
        engine::exec(db, QStringLiteral("DROP TABLE ") + quotedName);
        engine::exec(db,
                     QStringLiteral("ALTER TABLE ") + temporary + QStringLiteral(" RENAME TO ") + quotedName);
        // The old counter is restored as a floor. If it was 10 and the copied rows end at 7,
        // max(7, 10) keeps it at 10, so the next AutoNumber is 11 and no id is handed out twice.
        if (sequence.isValid()) {
            engine::exec(db, QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"),
                         {sequence, realName});
        }
        for (const QString& text : extras)
            engine::exec(db, text);
    });
}

} // namespace platform::db
