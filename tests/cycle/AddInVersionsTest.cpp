// The versions of a user file kept from the mail, in Lumisheet with the real add-in on the budget of
// registerAndCut: Run Budget's Status tab opens the versions window, which puts a version set aside
// back in place of Ann's Sales.xlsx (the file it replaces kept as a version), and the next update
// run of the add-in merges it into the master on disk. Clear Records asks about a version kept and
// not decided yet as about an answer not merged, naming how many, and Enter keeps the records.
#include "AddInCycleFixture.h"
#include "lumicell/frmRun.h"
#include "mail/frmVersions.h"
#include "workbooks/AnswerVersions.h"
#include "workbooks/UserFileBase.h"

namespace {

using namespace cycletest;
using platform::ui::Answer;

class AddInVersions : public AddInCycleFixture {
protected:
    void SetUp() override {
        AddInCycleFixture::SetUp();
        configureWithoutMail();
        ASSERT_NE(registerAndCut(), nullptr);
        sales_ = userFilePath("North", "Sales");
    }

    // Ann's answer as she mailed it: her Sales.xlsx as cut, with the cells typed (openpyxl).
    QByteArray annsAnswer(const Typing& typed) const {
        const QString copy = testsupport::freshDir(QStringLiteral("ann")) + QStringLiteral("/Sales.xlsx");
        EXPECT_TRUE(QFile::copy(sales_, copy));
        typeInto(copy, typed);
        return readAll(copy);
    }

    // Keeps bytes beside Sales.xlsx as a version of its cut from Ann's mail; setAside says why it
    // is not the file in place ("" for not decided yet).
    void keepVersion(const QByteArray& bytes, const QString& setAside) const {
        workbooks::VersionFacts facts;
        facts.cutId = scalar("SELECT Cut_ID FROM UserFileCuts WHERE UFNPath = ?", {sales_}).toString();
        facts.mailedAt = QDateTime::currentDateTimeUtc().addSecs(-3600);
        facts.arrivedAt = facts.mailedAt.addSecs(60);
        facts.sender = kAnn.address;
        facts.subject = QStringLiteral("RE: Budget 2025");
        facts.setAside = setAside;
        workbooks::AnswerVersions versions = workbooks::AnswerVersions::read(sales_, keys());
        ASSERT_EQ(versions.keep(sales_, bytes, facts, {}), workbooks::AnswerVersions::Kept::New);
    }

    static workbooks::BaseKeys keys() {
        platform::db::Connection cnn = openMaster();
        return workbooks::BaseKeysOf(cnn);
    }

    QStringList records() {
        return rows("SELECT Worksheet_Name, User_Filename, MasterFiles_ID FROM Worksheets ORDER BY "
                    "Worksheet_Name") +
               rows("SELECT User_Filename, Users FROM UserFileTablesData ORDER BY User_Filename");
    }

    QString sales_;
};

// Ann's 150 was merged; her 175, mailed after it, was set aside. The administrator opens Versions
// on Run Budget's Status tab, chooses the 175 and puts it back: Sales.xlsx holds its bytes, the
// file with the 150 it replaced is kept as a version, and the next Update merges the 175.
TEST_F(AddInVersions, RunBudgetsVersionsPutsAVersionSetAsideBackAndTheNextUpdateMergesIt) {
    answerOnDisk(sales_, {{"B2", "150"}});
    const QByteArray merged = readAll(sales_);
    QWidget& form = runBudget();
    ui().acceptUnscriptedMessages();
    ui().clear();
    updateInRunBudget(form, workbooks::kAcceptChanges);
    ASSERT_EQ(cellOnDisk(plan_, "Sales", "B2"), "150");
    ASSERT_EQ(state(QStringLiteral("Sales.xlsx")), "0|0|booked");

    const QByteArray correction = annsAnswer({{"B2", "175"}});
    keepVersion(correction, QStringLiteral("not newer than the file held: mailed before it"));

    control<QTabWidget>(form, "SSTab1").setCurrentIndex(lumicell::frmRun::kStatusTab);
    // The window opens on the user file of the Status tab's current row, Sales.xlsx last.
    auto& status = control<platform::ui::DataGrid>(form, "dtViewBS");
    QWidget* window = nullptr;
    for (const auto& [chosen, label] :
         {std::pair{QStringLiteral("Costs.xlsx"), QStringLiteral("South/Costs.xlsx")},
          std::pair{QStringLiteral("Sales.xlsx"), QStringLiteral("North/Sales.xlsx")}}) {
        SCOPED_TRACE(chosen.toStdString());
        int row = -1;
        for (int at = 0; at < status.rowCount(); ++at)
            row = status.cellText(at, 0) == chosen ? at : row;
        ASSERT_GE(row, 0);
        status.setCurrentCell(row, 0);
        ui().clear();
        control<QPushButton>(form, "cmdVersions").click();
        EXPECT_TRUE(ui().asked().empty()) << ui().messageTexts().join(u'|').toStdString();
        // The add-in's own window (the add-in keeps its own record of the windows it loaded).
        window = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            window = top->objectName() == mail::frmVersions::kFormName && top->isVisible() ? top : window;
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->parentWidget(), &form);
        auto& files = control<platform::ui::ComboList>(*window, "cbxUserFile");
        ASSERT_EQ(files.entryCount(), 2) << "Sales.xlsx and Costs.xlsx";
        EXPECT_EQ(files.text(), label) << "named by its folder";
    }
    auto& grid = control<platform::ui::DataGrid>(*window, "dtVersions");
    ASSERT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.cellText(0, mail::frmVersions::kState),
              QStringLiteral("set aside: not newer than the file held: mailed before it"));
    EXPECT_TRUE(grid.cellText(0, mail::frmVersions::kDiffers).startsWith(QStringLiteral("Sales!B2")))
        << grid.cellText(0, mail::frmVersions::kDiffers).toStdString();

    grid.setCurrentCell(0, 0);
    ui().clear();
    ui().answerMessages({Answer::Ok, Answer::Ok}); // the question, then what was done
    control<QPushButton>(*window, "cmdPutBack").click();
    const QStringList told = ui().messageTexts();
    ASSERT_EQ(told.size(), 2) << told.join(u'|').toStdString();
    EXPECT_TRUE(told.back().contains(QStringLiteral("is in place of the user file now")))
        << told.back().toStdString();
    EXPECT_EQ(readAll(sales_), correction);
    const workbooks::AnswerVersions kept = workbooks::AnswerVersions::read(sales_, keys());
    const workbooks::VersionFacts* replaced = kept.find(workbooks::BytesDigest(merged));
    ASSERT_NE(replaced, nullptr) << "the file replaced is kept";
    EXPECT_TRUE(replaced->setAside.startsWith(QStringLiteral("replaced by the version mailed at ")))
        << replaced->setAside.toStdString();
    EXPECT_EQ(kept.bytes(sales_, replaced->digest), merged);
    EXPECT_TRUE(state(QStringLiteral("Sales.xlsx")).endsWith(QStringLiteral("|newer")))
        << "waiting to be merged: " << state(QStringLiteral("Sales.xlsx")).toStdString();
    EXPECT_EQ(grid.rowCount(), 2) << "the window lists the file replaced";
    window->close();

    ui().clear();
    updateInRunBudget(form, workbooks::kAcceptChanges);
    EXPECT_TRUE(ui().asked().empty()) << ui().messageTexts().join(u'|').toStdString();
    EXPECT_EQ(cellOnDisk(plan_, "Sales", "B2"), "175");
    EXPECT_EQ(state(QStringLiteral("Sales.xlsx")), "0|0|booked");
    form.close();
}

// Sales.xlsx is as cut, but a version of Ann's answer kept beside it from the mail waits to be
// decided: Clear Records asks about it, naming the version, and Enter keeps every record. Once the
// version is set aside (decided), Clear Records asks nothing and rebuilds the records.
TEST_F(AddInVersions, ClearRecordsCountsVersionsNotDecidedYetAsAnswersNotMerged) {
    keepVersion(annsAnswer({{"B2", "150"}}), QString());
    const QStringList before = records();

    QWidget& sync = syncDialog();
    ui().clear();
    ui().pressEnter();
    control<QPushButton>(sync, "cmdClearRec").click();
    EXPECT_EQ(
        ui().messageTexts(),
        QStringList{
            QStringLiteral("These user files of the workbook hold answers that have not been merged into it "
                           "yet:\n") +
            sales_ +
            QStringLiteral(" (1 version kept from the mail, not decided yet)\nClear Records deletes "
                           "their records and assignments, so that no update run merges those "
                           "answers. Do you want to clear the records all the same?")});
    EXPECT_EQ(records(), before);

    workbooks::AnswerVersions versions = workbooks::AnswerVersions::read(sales_, keys());
    ASSERT_EQ(versions.versions().size(), 1u);
    versions.noteSetAside(sales_, versions.versions().front().digest,
                          QStringLiteral("not newer than the file held: mailed before it"));
    ui().clear();
    control<QPushButton>(sync, "cmdClearRec").click();
    EXPECT_TRUE(ui().asked().empty()) << ui().messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(
        rows("SELECT User_Filename FROM UserFileTablesData WHERE Budget_Name = ?", {kBudget}).isEmpty())
        << "the records were rebuilt: " << rows("SELECT * FROM UserFileTablesData").join(u'|').toStdString();
}

} // namespace
