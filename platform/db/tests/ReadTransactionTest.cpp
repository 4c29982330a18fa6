// The read transaction: its reads lock the file once, so another connection's write cannot get
// in until it ends; no write of any kind runs inside it, nothing being written; inside a caller's
// transaction it leaves that transaction alone.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/db/tests/DbFixture.h"

#include <functional>
#include <gtest/gtest.h>

using namespace platform::db;
using dbtest::connectionString;
using dbtest::makeDatabase;

namespace {

class ReadTransactionTest : public testing::Test {
protected:
    void SetUp() override {
        path = testsupport::freshDir() + "/m.mdb";
        makeDatabase(path, "", dbtest::kBudgetsScript);
        reader.open(connectionString(path));
        writer.open(connectionString(path));
        start = rows(writer);
    }

    qint64 rows(Connection& cnn) { return cnn.scalar("SELECT count(*) FROM Budgets").toLongLong(); }
    // Whether the writer's row can be committed now, waiting for the reader's lock no longer than a
    // moment.
    bool writerGetsIn() {
        return writer.tryExecuteScript("INSERT INTO Budgets (Budget_Name) VALUES ('w')", 50);
    }

    QString path;
    qint64 start = 0; // the rows the database is made with
    Connection reader;
    Connection writer;
};

TEST_F(ReadTransactionTest, ItsReadsHoldOffOtherWritesUntilItEnds) {
    {
        ReadTransaction reads(reader);
        EXPECT_EQ(rows(reader), start);
        EXPECT_FALSE(writerGetsIn()) << "the read lock is held after the read";
        EXPECT_EQ(rows(reader), start);
        reads.end();
        EXPECT_FALSE(reader.inTransaction());
        EXPECT_TRUE(writerGetsIn());
    }
    {
        ReadTransaction reads(reader);
        EXPECT_EQ(rows(reader), start + 1);
    }
    EXPECT_FALSE(reader.inTransaction()) << "it ends when it goes";
    EXPECT_TRUE(writerGetsIn());
}

TEST_F(ReadTransactionTest, NoWriteRunsInsideIt) {
    struct Case {
        const char* name;
        std::function<void(Connection&)> write;
    };
    const Case cases[] = {
        {"a statement",
         [](Connection& cnn) { cnn.execute("INSERT INTO Budgets (Budget_Name) VALUES ('a')"); }},
        {"a script",
         [](Connection& cnn) { cnn.executeScript("INSERT INTO Budgets (Budget_Name) VALUES ('b')"); }},
        {"a write step",
         [](Connection& cnn) {
             WriteStep step(cnn, "step");
             cnn.execute("INSERT INTO Budgets (Budget_Name) VALUES ('c')");
             step.commit();
         }},
        {"a transaction", [](Connection& cnn) { Transaction transaction(cnn); }},
        {"a recordset's new row",
         [](Connection& cnn) {
             Recordset budgets = Recordset::open(cnn, "SELECT * FROM Budgets");
             budgets.addNew();
             budgets.setValue("Budget_Name", "d");
             budgets.update();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            ReadTransaction reads(reader);
            rows(reader);
            try {
                c.write(reader);
                ADD_FAILURE() << "the write ran";
            } catch (const DbError& error) {
                EXPECT_EQ(error.number(), DbError::kInvalidOperation);
            }
        }
        EXPECT_FALSE(reader.inTransaction());
        EXPECT_EQ(rows(writer), start) << "nothing was written";
    }
    reader.execute("INSERT INTO Budgets (Budget_Name) VALUES ('after')");
    EXPECT_EQ(rows(writer), start + 1) << "a write after it runs";
}

TEST_F(ReadTransactionTest, InsideACallersTransactionItChangesNothing) {
    reader.beginTransaction();
    {
        ReadTransaction reads(reader);
        reader.execute("INSERT INTO Budgets (Budget_Name) VALUES ('inside')");
        reads.end();
        EXPECT_TRUE(reader.inTransaction()) << "the caller's transaction stays the caller's";
    }
    EXPECT_TRUE(reader.inTransaction());
    reader.commit();
    EXPECT_EQ(rows(writer), start + 1);
}

} // namespace
