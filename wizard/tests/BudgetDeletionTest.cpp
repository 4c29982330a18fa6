// Deleting a budget's dependent rows on a real master database: only the rows of exactly that
// budget (ignoring case) go, never those of a budget whose name holds it; the placeholder and an
// empty name delete nothing; inside a caller's transaction the deletion is the caller's to keep
// or take back.
#include "wizard/BudgetDeletion.h"

#include "core/tests/MasterDbFixture.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "support/ScriptedUi.h"
#include "workbooks/AnswerVersions.h"
#include "workbooks/BaseKeys.h"
#include "workbooks/UserFileBase.h"
#include "workbooks/UserFileIdentity.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using platform::db::Connection;

class BudgetDeletion : public coretest::MasterDbFixture {
protected:
    void SetUp() override {
        MasterDbFixture::SetUp();
        makeDatabase();
    }

    // A fresh master database with two budgets, one name holding the other.
    void makeDatabase() {
        cnn_.close();
        const QString path =
            testsupport::freshDir(QStringLiteral("db%1").arg(++made_)) + QStringLiteral("/lumimaster.mdb");
        copyBuiltMaster(path);
        cnn_.open(QStringLiteral("Data Source=") + path);
        cnn_.executeScript(QStringLiteral(
            "INSERT INTO Budgets (Budget_Name) VALUES ('Sales'), ('Sales 2004');"
            "INSERT INTO MasterFiles (ID_MasterFiles, Master_File, Budget_Name) VALUES "
            "  (11, 'Plan.xlsx', 'Sales'), (12, 'Plan.xlsx', 'Sales 2004');"
            "INSERT INTO Worksheets (Worksheet_Name, Master_File, Budget_Name, MasterFiles_ID) VALUES "
            "  ('North', 'Plan.xlsx', 'SALES', 11), ('North', 'Plan.xlsx', 'Sales 2004', 12);"
            "INSERT INTO UserFileTablesData (User_Filename, Master_File, Budget_Name) VALUES "
            "  ('North.xlsx', 'Plan.xlsx', 'Sales'), ('North.xlsx', 'Plan.xlsx', 'Sales 2004');"));
    }

    // The budget names of the dependent rows, table by table.
    QStringList dependentRows() {
        QStringList rows;
        for (const char* table : {"UserFileTablesData", "Worksheets", "MasterFiles"}) {
            platform::db::Recordset rst = platform::db::Recordset::open(
                cnn_, QStringLiteral("SELECT Budget_Name FROM %1 WHERE Budget_Name <> '<Dummy record>' "
                                     "ORDER BY Budget_Name")
                          .arg(QLatin1String(table)));
            for (; !rst.eof(); rst.moveNext())
                rows << QLatin1String(table) + QLatin1Char(':') + rst.value(0).toString();
        }
        return rows;
    }

    Connection cnn_;
    int made_ = 0;
};

const QStringList kAll = {"UserFileTablesData:Sales", "UserFileTablesData:Sales 2004",
                          "Worksheets:SALES",         "Worksheets:Sales 2004",
                          "MasterFiles:Sales",        "MasterFiles:Sales 2004"};
const QStringList kWithoutSales = {"UserFileTablesData:Sales 2004", "Worksheets:Sales 2004",
                                   "MasterFiles:Sales 2004"};

TEST_F(BudgetDeletion, DeletesTheRowsOfExactlyThatBudgetOrNothing) {
    const struct {
        const char* name;
        bool deleted;
        QStringList left;
    } cases[] = {
        {"", false, kAll},
        {"<dummy RECORD>", false, kAll},
        {"Sal", true, kAll}, // nothing of that name was there, and nothing else went
        {"sales", true, kWithoutSales},
    };
    for (const auto& c : cases) {
        makeDatabase();
        EXPECT_EQ(c.deleted, wizard::DeleteBudgetData(QString::fromUtf8(c.name), cnn_)) << c.name;
        EXPECT_EQ(c.left, dependentRows()) << c.name;
        EXPECT_FALSE(cnn_.inTransaction()) << c.name;
    }
}

TEST_F(BudgetDeletion, InsideTheCallersTransactionItIsTheCallersToKeep) {
    {
        platform::db::Transaction transaction(cnn_);
        ASSERT_TRUE(wizard::DeleteBudgetData(QStringLiteral("Sales"), cnn_));
        EXPECT_TRUE(cnn_.inTransaction());
        EXPECT_EQ(kWithoutSales, dependentRows());
    } // not committed: taken back
    EXPECT_EQ(kAll, dependentRows());
}

TEST_F(BudgetDeletion, ARefusedDeletionIsReportedAndTakesNothing) {
    testsupport::ScopedScriptedUi ui;
    cnn_.executeScript(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON MasterFiles "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    EXPECT_FALSE(wizard::DeleteBudgetData(QStringLiteral("Sales"), cnn_));
    EXPECT_EQ(kAll, dependentRows()) << "the user-file and worksheet rows came back";
    ASSERT_EQ(1, ui->messageTexts().size());
    EXPECT_TRUE(ui->messageTexts().first().startsWith(QStringLiteral("Error ")))
        << ui->messageTexts().first().toStdString();
}

// A budget deleted for good ends the bases of its user files and the versions kept beside them:
// made again in the same folder, its new cut's lineage no longer holds the old cut, and an answer to
// that cut is another user file's, not "an earlier cut". A user file another budget records keeps
// its base and versions, and a budget deleted from a database it was moved out of (DeleteBudget
// alone) keeps them for the moved budget.
TEST_F(BudgetDeletion, ABudgetDeletedForGoodEndsItsBases) {
    QString own;
    QString shared;
    workbooks::BaseKeys keys;
    for (const bool forGood : {false, true}) {
        SCOPED_TRACE(forGood ? "deleted for good" : "moved out");
        // A fresh folder: what the budget moved out kept stays behind with the earlier one.
        const QString folder = testsupport::freshDir(QStringLiteral("files"));
        own = folder + QStringLiteral("/North.xlsx");
        shared = folder + QStringLiteral("/Shared.xlsx");
        makeDatabase();
        cnn_.execute(QStringLiteral("UPDATE Worksheets SET UFNPath = ? WHERE Budget_Name = 'SALES'"), {own});
        cnn_.execute(
            QStringLiteral("INSERT INTO Worksheets (Worksheet_Name, Master_File, Budget_Name, "
                           "MasterFiles_ID, UFNPath) VALUES ('Shared', 'Plan.xlsx', 'Sales', 11, ?), "
                           "('Shared', 'Plan.xlsx', 'Sales 2004', 12, ?)"),
            {shared, shared});
        keys = workbooks::BaseKeysOf(cnn_);
        for (const QString& path : {own, shared}) {
            workbooks::KeepUserFileBase(path, keys,
                                        {QStringLiteral("old-cut"), false, workbooks::CellTexts(2, 2)});
            workbooks::AnswerVersions versions = workbooks::AnswerVersions::read(path, keys);
            ASSERT_EQ(versions.keep(path, "an answer", {}, {}), workbooks::AnswerVersions::Kept::New);
        }
        if (forGood)
            ASSERT_TRUE(wizard::DeleteBudgetForGood(QStringLiteral("Sales"), cnn_));
        else
            ASSERT_TRUE(wizard::DeleteBudget(QStringLiteral("Sales"), cnn_));
        EXPECT_EQ(QFileInfo::exists(workbooks::UserFileBasePath(own)), !forGood);
        EXPECT_TRUE(QFileInfo::exists(workbooks::UserFileBasePath(shared))) << "another budget's file";
        EXPECT_EQ(QFileInfo::exists(workbooks::AnswerVersionsFolder(own)), !forGood)
            << "its versions with it";
        EXPECT_TRUE(QFileInfo::exists(workbooks::AnswerVersionsFolder(shared)));
    }

    // The budget made again in the folder, and cut: an answer to the old cut is another file's.
    workbooks::KeepUserFileBase(own, keys, {QStringLiteral("new-cut"), false, workbooks::CellTexts(2, 2)});
    const workbooks::ReturnedIdentity identity = workbooks::IdentifyReturnedFile(
        workbooks::UserFileStamp{QStringLiteral("Sales"), QStringLiteral("Plan.xlsx"),
                                 QStringLiteral("North"), QStringLiteral("old-cut")},
        workbooks::UserFileStamp{QStringLiteral("Sales"), QStringLiteral("Plan.xlsx"),
                                 QStringLiteral("North"), QStringLiteral("new-cut")},
        workbooks::UserFileBases::read(own, keys), QStringLiteral("North.xlsx"));
    EXPECT_EQ(identity.kind, workbooks::ReturnedIdentity::Kind::Foreign);
}

} // namespace
