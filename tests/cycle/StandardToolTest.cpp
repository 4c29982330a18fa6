// The master database stays the users' file: the standard SQLite tool (the sqlcipher command of
// Debian, in a process of its own, without any of the program's collations) checks it, reads it
// and writes into it -- the database the program ships, one after a whole cycle, and one made by
// the version before this one (its indexes in the program's own collation) once the program has
// opened it. The program then finds the row the tool wrote, by its name in other letter case
// beyond ASCII.
#include "CycleFixture.h"
#include "core/MasterDatabaseTables.h"
#include "core/QueryObject.h"
#include "core/tests/MasterIndexes.h"
#include "support/ChildProcess.h"
#include "workbooks/MasterFileRow.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

namespace cycletest {
namespace {

class StandardTool : public CycleFixture {
protected:
    // The tool's run of the statements on the master database: its output lines, and whether it
    // ended without an error (the error text then in err).
    struct Run {
        bool ok = false;
        QStringList lines;
        QString err;
    };
    Run tool(const QString& sql) const {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
        EXPECT_FALSE(program.isEmpty()) << "the sqlcipher command is missing: run scripts/install-deps.sh";
        const testsupport::ProgramResult result =
            testsupport::runProgram(program, {"-bail", masterPath(), sql});
        return {result.finished && result.exitCode == 0, result.out.split(u'\n', Qt::SkipEmptyParts),
                result.err.trimmed()};
    }

    // The tool checks the database, counts a table, and adds a worksheet and a master workbook of
    // a budget with letters beyond ASCII; the program finds the master workbook's row by its name
    // and its budget's in capitals.
    void toolChecksReadsAndWrites() {
        const Run run =
            tool("PRAGMA integrity_check; SELECT count(*) >= 0 FROM Worksheets; "
                 "INSERT INTO Worksheets (Worksheet_Name, User_Filename, Master_File, Budget_Name) "
                 "VALUES ('Ärger', 'Ärger.xlsx', 'Übersicht.xlsx', 'Bürobudget'); "
                 "INSERT INTO MasterFiles (Master_File, Path, Budget_Name) VALUES ('Übersicht.xlsx', '/x', "
                 "'Bürobudget'); "
                 "SELECT Master_File FROM MasterFiles WHERE Budget_Name = 'Bürobudget';");
        ASSERT_TRUE(run.ok) << run.err.toStdString();
        EXPECT_EQ(run.lines, (QStringList{"ok", "1", "Übersicht.xlsx"}));

        core::QueryObject query;
        platform::db::Recordset row;
        ASSERT_TRUE(workbooks::OpenMasterFileRow(query, "ÜBERSICHT.XLSX", "BÜROBUDGET", row));
        EXPECT_EQ(row.value("Master_File").toString(), "Übersicht.xlsx");
        EXPECT_EQ(
            scalar("SELECT COUNT(*) FROM Worksheets WHERE User_Filename = ? COLLATE NOCASE_U", {"ärger.XLSX"})
                .toInt(),
            1);
    }
};

TEST_F(StandardTool, ChecksReadsAndWritesTheDatabaseTheProgramShips) {
    toolChecksReadsAndWrites();
}

TEST_F(StandardTool, ChecksReadsAndWritesTheDatabaseAfterACycle) {
    startMailServers();
    const CycleUser ann{QStringLiteral("Ann"), QStringLiteral("ann@example.org")};
    configure({ann}, {QStringLiteral("North"), QStringLiteral("South")});
    buildBudget();
    execute("UPDATE UserFileTablesData SET Users = 'Ann', Attachment = 1");
    ui().acceptUnscriptedMessages();
    sendMail(QDate::currentDate().addDays(7));
    const std::map<QString, Delivered> mailed = delivered();
    ASSERT_EQ(mailed.size(), 4u) << ui().messageTexts().join(u'|').toStdString();
    for (const auto& [file, mail] : mailed)
        playUser(ann, file, mail.attachment, {{QStringLiteral("B2"), QStringLiteral("150")}});
    nextSecond();
    ui().answerMessages({platform::ui::Answer::Yes}); // Download now?
    collect();
    update(workbooks::kAcceptChanges, {});
    ASSERT_TRUE(pop3_->mailbox().isEmpty()) << ui().messageTexts().join(u'|').toStdString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM UserFileTablesData WHERE Email_Sent IS NOT NULL").toInt(), 4)
        << "every user file mailed and collected";
    toolChecksReadsAndWrites();
}

// A database the version before this one made: the tool cannot even check it. The program opens
// it as it starts, and makes its indexes again, under the same names, in the engine's own
// collations; the tool then checks, reads and writes it.
TEST_F(StandardTool, ChecksReadsAndWritesTheDatabaseOfTheVersionBeforeOnceTheProgramOpenedIt) {
    QStringList shipped;
    {
        platform::db::Connection cnn = openMaster();
        shipped = coretest::indexNames(cnn);
        coretest::dropIndexes(cnn);
        cnn.executeScript(QString::fromLatin1(coretest::kEarlierIndexes));
    }
    const Run before = tool("PRAGMA integrity_check;");
    EXPECT_FALSE(before.ok);
    EXPECT_TRUE(before.err.contains("no such collation sequence: NOCASE_U")) << before.err.toStdString();

    {
        // As both programs do at their start.
        platform::db::Connection cnn = openMaster();
        core::AddMissingTables(cnn);
        EXPECT_TRUE(core::AddMissingIndexes(cnn));
        EXPECT_EQ(coretest::indexNames(cnn), shipped);
        EXPECT_EQ(
            cnn.scalar("SELECT COUNT(*) FROM sqlite_master WHERE sql LIKE '%NOCASE!_U%' ESCAPE '!'").toInt(),
            0);
    }
    toolChecksReadsAndWrites();
}

} // namespace
} // namespace cycletest
