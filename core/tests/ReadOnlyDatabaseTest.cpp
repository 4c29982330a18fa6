// A master database that cannot be written (on a read-only mount, or a file without write permission,
// each made in a child process): one of an earlier version is read as it is, the tables it lacks
// empty; the start-up's notice; every command that changes it is refused with the reason, while
// those that go over to another database are not. The file is left as it was.
#include "core/ReadOnlyDatabase.h"

#include "MasterDbFixture.h"
#include "core/ErrorsTable.h"
#include "core/MasterDatabaseTables.h"
#include "core/RunGuard.h"
#include "support/ReadOnlyFolder.h"
#include "support/ScriptedUi.h"

#include <QCryptographicHash>
#include <cstdio>

namespace {

using platform::db::Connection;

QByteArray digestOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
               : QByteArray();
}

// Ends the child process with the reason, which the test's failure shows.
[[noreturn]] void fail(const QString& reason) {
    std::fputs(qPrintable(reason), stderr);
    std::fflush(stderr);
    _exit(1);
}

class ReadOnlyMasterDatabase : public coretest::MasterDbFixture,
                               public ::testing::WithParamInterface<testsupport::ReadOnlyWay> {
protected:
    // Runs check in a child process on the master database made read-only there; the file is the
    // same afterwards.
    void onReadOnlyMaster(const std::function<void()>& check) {
        if (GetParam().mounts &&
            !testsupport::canMountPrivateFileSystem(QFileInfo(masterPath()).absolutePath()))
            GTEST_SKIP() << "this machine lets no process mount a file system of its own";
        const QByteArray before = digestOf(masterPath());
        EXPECT_EXIT(
            {
                Connection::releaseIdleHandles(masterPath());
                if (!GetParam().make(masterPath()))
                    fail(QStringLiteral("the database could not be made read-only"));
                check();
                _exit(0);
            },
            ::testing::ExitedWithCode(0), "");
        EXPECT_EQ(digestOf(masterPath()), before);
    }
};

// A database made before the program kept its own tables cannot take them on a read-only medium:
// it is read as it is, each table it lacks an empty one, every time it is asked for them.
TEST_P(ReadOnlyMasterDatabase, AnEarlierVersionIsReadAsItIsWithTheTablesItLacksEmpty) {
    const QStringList added{QStringLiteral("UserFileCuts"), QStringLiteral("CollectedMessages"),
                            QStringLiteral("ReportedMessages"), QStringLiteral("BaseKeys"),
                            QStringLiteral("MasterSaves")};
    {
        Connection cnn = openMaster();
        for (const QString& table : added)
            cnn.dropTable(table);
        cnn.execute(QStringLiteral("INSERT INTO Budgets (Budget_Name) VALUES ('Kept')"));
    }
    onReadOnlyMaster([&] {
        for (int use = 0; use < 2; ++use) {
            Connection cnn = openMaster();
            try {
                core::AddMissingTables(cnn);
            } catch (const std::exception& error) {
                fail(QStringLiteral("the tables could not be added: ") + QString::fromUtf8(error.what()));
            }
            if (core::AddMissingIndexes(cnn))
                fail(QStringLiteral("the indexes were said to be made"));
            for (const QString& table : added)
                if (cnn.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt() != 0)
                    fail(table + QStringLiteral(" is not empty"));
            if (cnn.scalar(QStringLiteral("SELECT count(*) FROM Budgets WHERE Budget_Name = 'Kept'"))
                    .toInt() != 1)
                fail(QStringLiteral("the budget is not read"));
        }
    });
}

TEST_P(ReadOnlyMasterDatabase, ACommandThatWouldChangeItIsRefusedWithTheReason) {
    {
        testsupport::ScopedScriptedUi ui;
        core::SayWhenMasterDatabaseReadOnly();
        EXPECT_FALSE(core::RunGuard::refuseDuringRun());
        EXPECT_TRUE(ui->messageTexts().isEmpty()) << "a database that can be written is not spoken of";
    }
    const QString path = masterPath();
    onReadOnlyMaster([&] {
        testsupport::ScopedScriptedUi ui;
        ui->acceptUnscriptedMessages();
        core::SayWhenMasterDatabaseReadOnly();
        core::ResetErrorsTable();
        if (core::RunGuard::refuseDuringRun(core::appTitle(), core::RunGuard::Command::LeavesMasterDatabase))
            fail(QStringLiteral("a command that goes over to another database was refused"));
        const QStringList expected{core::kReadOnlyDatabaseText.arg(path),
                                   core::kReadOnlyRefusalText.arg(path)};
        if (ui->messageTexts() != expected)
            fail(ui->messageTexts().join(QStringLiteral(" | ")));
    });
}

INSTANTIATE_TEST_SUITE_P(Ways, ReadOnlyMasterDatabase, ::testing::ValuesIn(testsupport::kReadOnlyWays),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
