// The indexes of the master database on real database files: a database of an earlier version
// gets them, and one whose indexes the version before this one made in the program's own
// collation gets them again in the engine's, so that the plain SQLite library, without any of the
// program's collations, checks, reads and writes it; a database the indexes do not fit is left as
// it was. (Which lookups search through them: tests/cycle/PerFileQueriesTest.cpp, on the
// statements the program runs.)
#include "core/MasterDatabaseTables.h"
#include "core/tests/MasterIndexes.h"
#include "platform/db/Connection.h"
#include "platform/db/Engine.h"
#include "platform/db/Names.h"
#include "platform/db/Recordset.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

using platform::db::Connection;

namespace {

class MasterDatabaseIndexes : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = testsupport::freshDir(QStringLiteral("indexes")) + QStringLiteral("/lumimaster.mdb");
        ASSERT_TRUE(QFile::copy(QStringLiteral(LUMIVANE_MASTER_DB), path_));
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
        cnn_.open(QStringLiteral("Data Source=") + path_);
    }

    // The plan's lines for a lookup of a user file of a budget, as the program writes it.
    QString lookupPlan() const {
        namespace engine = platform::db::engine;
        const platform::db::SqlCondition where =
            platform::db::sameNames({{"User_Filename", "Ärger.xlsx"}, {"Budget_Name", "Sales"}});
        sqlite3* db = engine::openHandle(path_, {}, engine::OpenMode::ExistingReadOnly);
        QStringList lines;
        {
            engine::Statement explain(
                db, QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM Worksheets WHERE ") + where.sql);
            while (explain.step())
                lines << explain.value(explain.columnCount() - 1).toString();
        }
        engine::closeHandle(db);
        return lines.join(QStringLiteral(" | "));
    }

    // Statements run through the plain engine library, on a handle without the program's collation:
    // the first column of each one's first row.
    QStringList plainly(const QStringList& statements) const {
        sqlite3* db = nullptr;
        QStringList results;
        if (sqlite3_open_v2(path_.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return {QStringLiteral("cannot open")};
        }
        for (const QString& sql : statements) {
            sqlite3_stmt* stmt = nullptr;
            const QByteArray text = sql.toUtf8();
            if (sqlite3_prepare_v2(db, text.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
                results << QString::fromUtf8(sqlite3_errmsg(db));
                continue;
            }
            const int rc = sqlite3_step(stmt);
            results << (rc == SQLITE_ROW
                            ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)))
                        : rc == SQLITE_DONE ? QStringLiteral("done")
                                            : QString::fromUtf8(sqlite3_errmsg(db)));
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db);
        return results;
    }

    QString path_;
    Connection cnn_;
};

// A database of an earlier version has none of the indexes: a lookup reads the table whole
// until the database is brought up to date, then it searches; a second pass changes nothing.
TEST_F(MasterDatabaseIndexes, AnOlderDatabaseGetsTheIndexesAndKeepsItsRows) {
    const QStringList shipped = coretest::indexNames(cnn_);
    coretest::dropIndexes(cnn_);
    cnn_.execute(QStringLiteral("INSERT INTO Worksheets (Worksheet_Name, User_Filename, Budget_Name) "
                                "VALUES ('Ärger', 'ÄRGER.xlsx', 'Sales')"));
    EXPECT_TRUE(lookupPlan().contains("SCAN")) << lookupPlan().toStdString();

    for (int pass = 0; pass < 2; ++pass) {
        // As the start-up does: the added tables come with their indexes.
        core::AddMissingTables(cnn_);
        EXPECT_TRUE(core::AddMissingIndexes(cnn_));
        EXPECT_EQ(coretest::indexNames(cnn_), shipped);
        EXPECT_FALSE(cnn_.inTransaction());
    }
    EXPECT_TRUE(lookupPlan().contains("INDEX Worksheets_UserFile (")) << lookupPlan().toStdString();
    EXPECT_FALSE(lookupPlan().contains("SCAN")) << lookupPlan().toStdString();
    EXPECT_EQ(cnn_.scalar(QStringLiteral("SELECT COUNT(*) FROM Worksheets WHERE User_Filename = 'ärger.XLSX' "
                                         "COLLATE NOCASE_U"))
                  .toInt(),
              1);
    EXPECT_EQ(cnn_.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// The indexes the version before this one made in the program's own collation: the plain library
// cannot even count a table's rows. Brought up to date, the database holds the same indexes under
// the same names, in the engine's own collations, and the plain library checks, reads and writes it.
TEST_F(MasterDatabaseIndexes, IndexesInTheProgramsOwnCollationAreMadeAgainInTheEngines) {
    const QStringList shipped = coretest::indexNames(cnn_);
    for (const char* table : {"Worksheets", "UserFileTablesData", "MasterFiles", "UsersData", "Errors"})
        for (const QString& name : coretest::indexNames(cnn_))
            if (name.startsWith(QLatin1String(table) + u'_'))
                cnn_.execute(QStringLiteral("DROP INDEX ") + name);
    cnn_.executeScript(QString::fromLatin1(coretest::kEarlierIndexes));
    cnn_.close();
    Connection::releaseIdleHandles(path_);
    EXPECT_EQ(plainly({"SELECT count(*) FROM Worksheets"}),
              QStringList{"no such collation sequence: NOCASE_U"});

    cnn_.open(QStringLiteral("Data Source=") + path_);
    EXPECT_TRUE(core::AddMissingIndexes(cnn_));
    EXPECT_EQ(coretest::indexNames(cnn_), shipped);
    cnn_.close();
    Connection::releaseIdleHandles(path_);
    EXPECT_EQ(plainly({"PRAGMA integrity_check",
                       "INSERT INTO Worksheets (Worksheet_Name, User_Filename, Budget_Name) "
                       "VALUES ('Ärger', 'Ärger.xlsx', 'Sales')",
                       "SELECT count(*) FROM Worksheets WHERE User_Filename = 'Ärger.xlsx'"}),
              (QStringList{"ok", "done", "1"}));
}

// A database the script does not fit (here one without the program's tables) gets none of the
// indexes, not some of them, and the start-up goes on.
TEST_F(MasterDatabaseIndexes, ADatabaseTheIndexesDoNotFitIsLeftAsItWas) {
    cnn_.execute(QStringLiteral("DROP TABLE Errors"));
    coretest::dropIndexes(cnn_);
    EXPECT_FALSE(core::AddMissingIndexes(cnn_));
    EXPECT_TRUE(coretest::indexNames(cnn_).isEmpty());
    EXPECT_FALSE(cnn_.inTransaction());
}

} // namespace
