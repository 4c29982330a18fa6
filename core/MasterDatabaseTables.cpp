// See MasterDatabaseTables.h. The scripts create each table and index only where it is missing,
// so running them on a current database changes nothing. The added tables' script is not even run
// then: the names it creates are looked up first, a read, where the script's transaction would
// take the write lock for nothing each time a routine about to use the tables calls it (once for
// every returned user file).
#include "core/MasterDatabaseTables.h"

#include "core/AddedTablesScript.h"
#include "core/IndexesScript.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/db/Transaction.h"

#include <QRegularExpression>
#include <QStringList>
#include <exception>

namespace core {

namespace {

// The names of what the script creates ("... IF NOT EXISTS <name>"), folded to lower case, each
// once.
const QStringList& createdNames() {
    static const QStringList names = [] {
        static const QRegularExpression created(QStringLiteral(R"(IF\s+NOT\s+EXISTS\s+"?(\w+))"),
                                                QRegularExpression::CaseInsensitiveOption);
        QStringList found;
        for (auto match = created.globalMatch(QString::fromUtf8(kAddedTablesScript)); match.hasNext();)
            found << match.next().captured(1).toLower();
        found.removeDuplicates();
        return found;
    }();
    return names;
}

// One count of the names present (the stand-ins of a read-only database among them): the
// routines that call this before each use of the tables do so for every returned user file.
bool nothingMissing(platform::db::Connection& cnn) {
    static const QString query = [] {
        QStringList marks;
        for (qsizetype i = 0; i < createdNames().size(); ++i)
            marks << QStringLiteral("?");
        return QStringLiteral("SELECT count(DISTINCT lower(name)) FROM (SELECT name FROM sqlite_master "
                              "UNION ALL SELECT name FROM sqlite_temp_master) WHERE lower(name) IN (") +
               marks.join(u',') + u')';
    }();
    QVariantList names;
    for (const QString& name : createdNames())
        names << name;
    return cnn.scalar(query, names).toLongLong() == createdNames().size();
}

// The statements that drop the indexes an earlier version made in the collation only the program
// registers (NOCASE_U): no other SQLite tool could read, check or write a table that has one. The
// indexes script makes them again, under the same names, in the engine's own collations.
QString programOnlyIndexDrops(platform::db::Connection& cnn) {
    QString drops;
    for (platform::db::Recordset rows = platform::db::Recordset::open(
             cnn,
             QStringLiteral(
                 "SELECT name FROM sqlite_master WHERE type = 'index' AND instr(upper(sql), ?) > 0"),
             {platform::db::kNoCaseCollation});
         !rows.eof(); rows.moveNext())
        drops += QStringLiteral("DROP INDEX ") + platform::db::quoteIdentifier(rows.value(0).toString()) +
                 QStringLiteral(";\n");
    return drops;
}

bool tableMissing(platform::db::Connection& cnn, const QString& name) {
    return cnn.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                     "lower(name) = lower(?)"),
                      {name})
               .toLongLong() == 0;
}

// A database that cannot be written keeps its schema until it can: each table it lacks is an
// empty temporary table of this connection instead (with its indexes), so that what reads the
// tables finds them empty, as the database's own would be.
void addStandIns(platform::db::Connection& cnn) {
    static const QRegularExpression comment(QStringLiteral("--[^\n]*"));
    static const QRegularExpression table(QStringLiteral(R"(^CREATE\s+TABLE\s+IF\s+NOT\s+EXISTS\s+(\w+))"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression index(
        QStringLiteral(R"(^CREATE\s+INDEX\s+IF\s+NOT\s+EXISTS\s+\w+\s+ON\s+(\w+))"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList standIns;
    QString script;
    for (QString statement : QString::fromUtf8(kAddedTablesScript).remove(comment).split(u';')) {
        statement = statement.trimmed();
        if (const auto created = table.match(statement); created.hasMatch()) {
            if (!tableMissing(cnn, created.captured(1)))
                continue;
            standIns << created.captured(1).toLower();
            script += statement.replace(0, 6, QStringLiteral("CREATE TEMP")) + QStringLiteral(";\n");
        } else if (const auto indexed = index.match(statement);
                   indexed.hasMatch() && standIns.contains(indexed.captured(1).toLower())) {
            script += statement + QStringLiteral(";\n");
        }
    }
    cnn.executeScript(script);
}

} // namespace

void AddMissingTables(platform::db::Connection& cnn) {
    if (nothingMissing(cnn))
        return;
    if (cnn.isReadOnly()) {
        addStandIns(cnn);
        return;
    }
    platform::db::WriteStep step(cnn, QStringLiteral("added_tables"));
    cnn.executeScript(QString::fromUtf8(kAddedTablesScript));
    step.commit();
}

bool AddMissingIndexes(platform::db::Connection& cnn) {
    try {
        if (cnn.isReadOnly())
            return false;
        return cnn.tryExecuteScript(programOnlyIndexDrops(cnn) + QString::fromUtf8(kIndexesScript),
                                    kIndexWaitMs);
    } catch (const std::exception&) {
        // A database this script does not fit (a table or column it names is missing) works on
        // without the indexes, as it did before them.
        return false;
    }
}

} // namespace core
