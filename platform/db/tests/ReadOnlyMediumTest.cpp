// A database that cannot be written, on a read-only mount or as a file without write permission (each
// made in a child process, see support/ReadOnlyFolder.h): it opens to be read, the connection says so,
// and every write fails with a text that says why, the file left as it was.
#include "DbFixture.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "support/ReadOnlyFolder.h"

#include <QCryptographicHash>
#include <QFile>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

using platform::db::Connection;
using platform::db::DbError;

QByteArray digestOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
               : QByteArray();
}

// Ends the child process with the reason, which the test's failure shows.
[[noreturn]] void fail(const char* reason) {
    std::fputs(reason, stderr);
    std::fflush(stderr);
    _exit(1);
}

class ReadOnlyMedium : public ::testing::TestWithParam<testsupport::ReadOnlyWay> {};

TEST_P(ReadOnlyMedium, OpensToBeReadAndRefusesEveryWriteWithTheReason) {
    const QString folder = testsupport::freshDir(QStringLiteral("read-only-medium"));
    const QString path = folder + QStringLiteral("/plan.mdb");
    dbtest::makeDatabase(path, QStringLiteral("k3y"), dbtest::kBudgetsScript);
    {
        Connection writable;
        writable.open(dbtest::connectionString(path, QStringLiteral("k3y")));
        EXPECT_FALSE(writable.isReadOnly());
        EXPECT_FALSE(Connection::fileIsReadOnly(path));
    }
    if (GetParam().mounts && !testsupport::canMountPrivateFileSystem(folder))
        GTEST_SKIP() << "this machine lets no process mount a file system of its own";
    const QByteArray before = digestOf(path);
    EXPECT_EXIT(
        {
            // The handles opened on the writable file are let go first, as a program started on the
            // read-only medium has none.
            Connection::releaseIdleHandles(path);
            if (!GetParam().make(path))
                fail("the database could not be made read-only");
            if (!Connection::fileIsReadOnly(path))
                fail("the file is not seen as read-only before it is opened");
            Connection cnn;
            cnn.open(dbtest::connectionString(path, QStringLiteral("k3y")));
            if (!cnn.isReadOnly())
                fail("the connection does not say that it cannot write");
            if (cnn.scalar(QStringLiteral("SELECT count(*) FROM Budgets")).toInt() != 3)
                fail("the rows cannot be read");
            for (const char* write :
                 {"UPDATE Budgets SET Note = 'x'", "CREATE INDEX Budgets_Note ON Budgets (Note)",
                  "INSERT INTO Budgets (Budget_Name) VALUES ('Delta')"}) {
                try {
                    cnn.execute(QString::fromLatin1(write));
                    fail(write);
                } catch (const DbError& error) {
                    if (error.number() != DbError::kCannotOpen ||
                        !error.description().contains(
                            QStringLiteral("cannot be written: it is read-only, "
                                           "or on a disk that is.  Nothing was saved.")))
                        fail(qPrintable(error.description()));
                }
            }
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(digestOf(path), before);
}

// A medium that can be written again (remounted so) is written: the handle opened to read it while it
// could not be written is not lent again.
TEST(ReadOnlyMediumAgain, AMediumThatCanBeWrittenAgainIsWritten) {
    const QString folder = testsupport::freshDir(QStringLiteral("read-only-medium"));
    const QString path = folder + QStringLiteral("/plan.mdb");
    dbtest::makeDatabase(path, QStringLiteral("k3y"), dbtest::kBudgetsScript);
    if (!testsupport::canMountPrivateFileSystem(folder))
        GTEST_SKIP() << "this machine lets no process mount a file system of its own";
    EXPECT_EXIT(
        {
            if (!testsupport::makeFolderReadOnly(folder))
                fail("the folder could not be made read-only");
            {
                Connection cnn;
                cnn.open(dbtest::connectionString(path, QStringLiteral("k3y")));
                if (!cnn.isReadOnly())
                    fail("the connection does not say that it cannot write");
            }
            if (!testsupport::makeFolderWritableAgain(folder))
                fail("the folder could not be made writable again");
            Connection cnn;
            cnn.open(dbtest::connectionString(path, QStringLiteral("k3y")));
            if (cnn.isReadOnly())
                fail("the handle opened read-only was lent again");
            try {
                cnn.execute(QStringLiteral("UPDATE Budgets SET Note = 'x'"));
            } catch (const DbError& error) {
                fail(qPrintable(error.description()));
            }
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    Connection cnn;
    cnn.open(dbtest::connectionString(path, QStringLiteral("k3y")));
    EXPECT_EQ(cnn.scalar(QStringLiteral("SELECT count(*) FROM Budgets WHERE Note = 'x'")).toInt(), 3);
}

INSTANTIATE_TEST_SUITE_P(Ways, ReadOnlyMedium, ::testing::ValuesIn(testsupport::kReadOnlyWays),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
