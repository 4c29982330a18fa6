// Running a recordset's query and taking its rows; see Recordset.h and RecordsetImpl.h.
//
// The query is prepared once as written to learn where each result column comes from (table
// and column). Every table of the FROM clause that shows a column and appears there once, as
// a table, can be written to: for it the query is run again with hidden columns appended to
// its select list, the table's row id and every column of the table the query does not show,
// so that each row of the snapshot carries its row identity (row id and row image) in every
// table it can be written to. What the query's text and the schema say is learnt once and kept
// with the handle while the schema's version stays the same (a query run once for every user
// file of a run is prepared and described once).
#include "platform/db/ConnectionState.h"
#include "platform/db/DbError.h"
#include "platform/db/Engine.h"
#include "platform/db/HandleCache.h"
#include "platform/db/QueryShape.h"
#include "platform/db/RecordsetImpl.h"
#include "platform/db/SqlText.h"
#include "platform/db/SqlTokens.h"

#include <algorithm>

namespace platform::db {

namespace {

QString text16(const void* text) {
    return text ? QString::fromUtf16(static_cast<const char16_t*>(text)) : QString();
}

// Reads the fields of a prepared query and the base tables they come from.
void describeFields(sqlite3_stmt* stmt, int count, QueryPlan& d) {
    for (int i = 0; i < count; ++i) {
        Recordset::Field field;
        field.name = text16(sqlite3_column_name16(stmt, i));
        const QString database = text16(sqlite3_column_database_name16(stmt, i));
        const QString table = text16(sqlite3_column_table_name16(stmt, i));
        int tableIndex = -1;
        if (!table.isEmpty() && database == QLatin1String("main")) {
            field.baseTable = table;
            field.baseColumn = text16(sqlite3_column_origin_name16(stmt, i));
            field.declaredType = text16(sqlite3_column_decltype16(stmt, i));
            field.size = sql::declaredSize(field.declaredType);
            for (int t = 0; t < d.tables.size(); ++t) {
                if (d.tables[t].name == table)
                    tableIndex = t;
            }
            if (tableIndex < 0) {
                d.tables.push_back({table, QString(), false, {}});
                tableIndex = static_cast<int>(d.tables.size() - 1);
            }
        }
        d.fields.push_back(field);
        d.fieldTable.push_back(tableIndex);
    }
    // A name shown twice (a join of tables with a column of the same name) is told apart by
    // its table: "Budgets.Budget_Name".
    QList<bool> shared;
    for (int i = 0; i < d.fields.size(); ++i) {
        bool twice = false;
        for (int j = 0; j < d.fields.size(); ++j)
            twice = twice || (i != j && d.fields[i].name.compare(d.fields[j].name, Qt::CaseInsensitive) == 0);
        shared << (twice && !d.fields[i].baseTable.isEmpty());
    }
    for (int i = 0; i < d.fields.size(); ++i) {
        if (shared[i])
            d.fields[i].name = d.fields[i].baseTable + QLatin1Char('.') + d.fields[i].baseColumn;
    }
}

// Decides which base tables can be written: each must appear once in the FROM clause as a
// table (not a view or subquery).
void findWritableTables(sqlite3* db, const QueryShape& shape, QueryPlan& d) {
    if (!d.readOnlyReason.isEmpty())
        return;
    for (const auto& ref : shape.tables) {
        if (ref.derived) {
            d.readOnlyReason = QStringLiteral("it reads from a subquery");
            return;
        }
        const QVariant type = engine::scalar(
            db,
            QStringLiteral(
                "SELECT type FROM sqlite_master WHERE name = ? COLLATE NOCASE AND type IN ('table', 'view')"),
            {ref.table});
        if (type.toString() == QLatin1String("view")) {
            d.readOnlyReason = QStringLiteral("it reads from a view");
            return;
        }
    }
    for (auto& table : d.tables) {
        const QueryShape::TableRef* match = nullptr;
        int count = 0;
        for (const auto& ref : shape.tables) {
            if (ref.table.compare(table.name, Qt::CaseInsensitive) == 0) {
                match = &ref;
                ++count;
            }
        }
        if (count != 1)
            continue;
        table.writable = true;
        table.qualifier = match->qualifier;
        table.columns = engine::columnNames(db, table.name);
    }
}

// The query with the hidden identity columns of the writable tables appended to its select
// list ("" when there is none), and where each table's identity is found in its rows.
QString withIdentity(const QueryShape& shape, const QString& sql, int count, const QueryPlan& d,
                     std::vector<IdentitySource>& sources) {
    QStringList hidden;
    int next = count;
    sources.assign(d.tables.size(), {});
    for (int t = 0; t < d.tables.size(); ++t) {
        const Recordset::Impl::BaseTable& table = d.tables[t];
        if (!table.writable)
            continue;
        const QString qualifier = quoteIdentifier(table.qualifier) + QLatin1Char('.');
        hidden << qualifier + QStringLiteral("rowid AS __lv_rowid_") + QString::number(t);
        sources[t].key = next++;
        for (int c = 0; c < table.columns.size(); ++c) {
            int shown = -1;
            for (int i = 0; i < d.fields.size() && shown < 0; ++i) {
                if (d.fieldTable[i] == t &&
                    d.fields[i].baseColumn.compare(table.columns[c], Qt::CaseInsensitive) == 0)
                    shown = i;
            }
            if (shown < 0) {
                hidden << qualifier + quoteIdentifier(table.columns[c]) + QStringLiteral(" AS __lv_image_") +
                              QString::number(t) + QLatin1Char('_') + QString::number(c);
                shown = next++;
            }
            sources[t].image.push_back(shown);
        }
    }
    if (hidden.isEmpty())
        return {};
    return sql.left(shape.fromPosition).trimmed() + QStringLiteral(", ") + hidden.join(QStringLiteral(", ")) +
           QLatin1Char(' ') + sql.mid(shape.fromPosition);
}

// True when the engine agrees that every hidden column is what it was added for.
bool identityMatches(sqlite3_stmt* stmt, const QueryPlan& d, const std::vector<IdentitySource>& sources) {
    for (int t = 0; t < d.tables.size(); ++t) {
        if (!d.tables[t].writable)
            continue;
        const auto fromTable = [&](int column) {
            return column < sqlite3_column_count(stmt) &&
                   text16(sqlite3_column_table_name16(stmt, column)) == d.tables[t].name;
        };
        if (!fromTable(sources[t].key))
            return false;
        for (int c = 0; c < d.tables[t].columns.size(); ++c) {
            const int column = sources[t].image[c];
            if (!fromTable(column) || text16(sqlite3_column_origin_name16(stmt, column))
                                              .compare(d.tables[t].columns[c], Qt::CaseInsensitive) != 0)
                return false;
        }
    }
    return true;
}

// The schema's version: it changes with every change of a table, index or view, made here or
// by another program.
int schemaVersion(sqlite3* db) {
    return engine::scalar(db, QStringLiteral("PRAGMA schema_version")).toInt();
}

// Learns what the query's text and the schema say of its recordset.
std::shared_ptr<const QueryPlan> planOf(sqlite3* db, const QString& sql, int version) {
    auto plan = std::make_shared<QueryPlan>();
    plan->schemaVersion = version;
    const QueryShape shape = QueryShape::of(sql);
    plan->readOnlyReason = shape.readOnlyReason;
    engine::Statement plain(db, sql, engine::Statement::Reuse::Fresh);
    if (plain.columnCount() == 0)
        throw DbError(DbError::kCommandError, QStringLiteral("The command does not return rows."));
    // A first step makes the engine read the schema again when another connection changed it
    // (the statement is prepared anew then): its columns are described as they are now.
    plain.step();
    sqlite3_reset(plain.get());
    const int count = plain.columnCount();
    plan->count = count;
    describeFields(plain.get(), count, *plan);
    findWritableTables(db, shape, *plan);

    // The statement that is run: the query with the identity of its writable tables.
    std::vector<IdentitySource> sources;
    const QString withKeys = withIdentity(shape, sql, count, *plan, sources);
    if (!withKeys.isEmpty()) {
        bool matches = false;
        try {
            const engine::Statement keyed(db, withKeys, engine::Statement::Reuse::Fresh);
            matches = identityMatches(keyed.get(), *plan, sources);
            plan->runColumns = keyed.columnCount();
        } catch (const DbError&) {
            matches = false;
        }
        if (matches) {
            plan->run = withKeys;
            plan->sources = std::move(sources);
        } else {
            for (auto& table : plan->tables)
                table.writable = false;
        }
    }
    if (!plan->keyed()) {
        plan->run = sql;
        plan->runColumns = count;
    }
    if (plan->readOnlyReason.isEmpty() &&
        std::none_of(plan->tables.begin(), plan->tables.end(), [](const auto& t) { return t.writable; })) {
        plan->readOnlyReason = QStringLiteral("its rows cannot be matched to the rows of a table");
    }
    return plan;
}

// The handle's plan of the query, learnt anew when there is none or the schema has changed.
std::shared_ptr<const QueryPlan> planFor(sqlite3* db, const QString& sql) {
    const int version = schemaVersion(db);
    std::shared_ptr<const QueryPlan> plan = engine::cache::plan(db, sql);
    if (plan && plan->schemaVersion == version)
        return plan;
    plan = planOf(db, sql, version);
    engine::cache::keepPlan(db, sql, plan);
    return plan;
}

// Runs the plan's statement and takes its rows into d; false when the statement no longer gives
// the columns the plan expects (the schema changed between the plan's check and the run).
bool takeRows(sqlite3* db, const QueryPlan& plan, const QVariantList& params, Recordset::Impl& d) {
    engine::Statement run(db, plan.run);
    run.bind(params);
    const int count = plan.count;
    while (run.step()) {
        if (run.columnCount() != plan.runColumns)
            return false;
        Recordset::Impl::Row row;
        row.keys.resize(d.tables.size());
        row.images.resize(d.tables.size());
        for (int c = 0; c < count; ++c)
            row.values << run.value(c);
        for (int t = 0; plan.keyed() && t < d.tables.size(); ++t) {
            if (!d.tables[t].writable)
                continue;
            const IdentitySource& source = plan.sources[t];
            const QVariant key = run.value(source.key);
            if (key.isValid())
                row.keys[t] = key.toLongLong();
            for (const int column : source.image)
                row.images[t] << (column < count ? row.values[column] : run.value(column));
        }
        d.rows.push_back(std::move(row));
    }
    return run.columnCount() == plan.runColumns;
}

} // namespace

Recordset Recordset::open(Connection& connection, const QString& sql, const QVariantList& params) {
    ConnectionState& state = connection.live();
    sqlite3* db = state.handle();
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::shared_ptr<const QueryPlan> plan = planFor(db, sql);
        auto d = std::make_unique<Impl>();
        d->connection = connection.state_;
        d->fields = plan->fields;
        d->fieldTable = plan->fieldTable;
        d->tables = plan->tables;
        d->readOnlyReason = plan->readOnlyReason;
        if (takeRows(db, *plan, params, *d)) {
            d->pos = 0; // the first row, or EOF when there is none
            Recordset result;
            result.d_ = std::move(d);
            return result;
        }
        engine::cache::dropPlan(db, sql);
    }
    throw DbError(DbError::kGeneral,
                  QStringLiteral("The tables of the query were changed while it ran; try again."));
}

Recordset Recordset::forAppend(Connection& connection, const QString& table) {
    connection.live();
    const auto info = connection.table(table);
    if (!info)
        throw DbError(DbError::kTableMissing,
                      QStringLiteral("The table '") + table + QStringLiteral("' does not exist."));
    if (info->type == TableType::View)
        throw DbError(DbError::kReadOnly,
                      QStringLiteral("Rows cannot be added to the view '") + table + QStringLiteral("'."));
    auto d = std::make_unique<Impl>();
    d->connection = connection.state_;
    d->tables.push_back({info->name, info->name, true, {}});
    for (const ColumnInfo& column : info->columns) {
        d->fields.push_back({column.name, info->name, column.name, column.declaredType, column.size});
        d->fieldTable.push_back(0);
        d->tables[0].columns << column.name;
    }
    d->pos = 0;
    Recordset result;
    result.d_ = std::move(d);
    return result;
}

} // namespace platform::db
