// The update run over the sheets of helpers/EditedLayouts.h, each edited by its user with
// LibreOffice, whole-sheet and values-only cuts, with the base kept beside the file and without
// it: a file whose lines moved (rows and columns together, a line deleted and those after it typed
// again, rows exchanged then typed) is refused whole, saying what was seen in which file, with an
// errors row, and waits, its master sheet untouched; a file whose lines are not certain (a label
// changed, a column raised so that it reads as moved) is asked about, and Enter keeps it waiting;
// a file edited in place is merged exactly. Every question is answered by Enter. The master's own
// inserted row is found the same way.
#include "workbooks/UserFileBase.h"
#include "workbooks/cUpdate.h"
#include "workbooks/tests/PlanBudgetFixture.h"
#include "workbooks/tests/helpers/EditedLayouts.h"

#include <QDateTime>
#include <QDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace workbookstest;

class MovedLinesRunTest : public PlanBudgetFixture {
protected:
    // The files were cut before bases were kept (before the database had their key): without a
    // base they are compared with the master, as such files always were.
    static void cutBeforeBasesWereKept() {
        execute("UPDATE BaseKeys SET Made_Date = ?",
                {QDateTime::currentDateTimeUtc().addSecs(120).toString(Qt::ISODateWithMs)});
    }

    void SetUp() override {
        PlanBudgetFixture::SetUp();
        layouts_ = masters_ + QStringLiteral("/Layouts.xlsx");
        addMaster(21, QStringLiteral("Layouts.xlsx"), masters_, QStringLiteral("Plan"));
        for (const EditedLayout& layout : EditedLayouts())
            addWorksheet(QString::fromLatin1(layout.sheet), 21, QStringLiteral("Layouts.xlsx"),
                         QStringLiteral("Plan"), QStringLiteral("Team"));
        addWorksheet(QStringLiteral("Budgets"), 21, QStringLiteral("Layouts.xlsx"), QStringLiteral("Plan"),
                     QStringLiteral("Team"));
    }

    // The master of the layouts, written with openpyxl; the user files of the round before gone.
    void freshLayouts() {
        execute("DELETE FROM Errors");
        forgetMasters();
        QDir(masters_ + QStringLiteral("/Team")).removeRecursively();
        WriteLayoutsMaster(layouts_, {QStringLiteral("Budgets")});
    }

    QString teamFile(const char* sheet) const { return userFile("Team", sheet); }
    QString sheetTexts(const char* sheet) const {
        return SheetTextsOnDisk(layouts_, QString::fromLatin1(sheet));
    }

    QString layouts_;
};

TEST_F(MovedLinesRunTest, MovedFilesAreRefusedWholeAndEditsInPlaceMergedExactly) {
    for (const bool valuesOnly : {false, true})
        for (const bool withBase : {true, false}) {
            SCOPED_TRACE(std::string(valuesOnly ? "values only" : "whole sheet") +
                         (withBase ? ", with a base" : ", without a base"));
            freshLayouts();
            cut(QStringLiteral("Layouts.xlsx"), valuesOnly);
            std::map<std::string, QString> before;
            for (const EditedLayout& layout : EditedLayouts())
                before[layout.sheet] = sheetTexts(layout.sheet);
            EditLayoutsWithLibreOffice([this](const char* sheet) { return teamFile(sheet); });
            for (const EditedLayout& layout : EditedLayouts()) {
                markReturned(teamFile(layout.sheet));
                if (!withBase) {
                    ASSERT_TRUE(QFile::remove(workbooks::UserFileBasePath(teamFile(layout.sheet))));
                }
            }
            if (!withBase)
                cutBeforeBasesWereKept();

            testsupport::ScopedScriptedUi ui;
            ui->acceptUnscriptedMessages(); // every question answered by Enter
            run(workbooks::kAcceptChanges);
            const QStringList withErrors =
                rows("SELECT DISTINCT UF_name FROM Errors WHERE UFPassArrayFailed = 1 ORDER BY UF_name");
            qsizetype kept = 0; // refused or asked about
            for (const EditedLayout& layout : EditedLayouts()) {
                SCOPED_TRACE(layout.sheet);
                const QString sheet = QString::fromLatin1(layout.sheet);
                const QString fileName = sheet + QStringLiteral(".xlsx");
                if (layout.outcome == EditedLayout::Outcome::Merged) {
                    for (const auto& [address, value] : layout.merged)
                        EXPECT_EQ(CellOnDisk(layouts_, sheet, address), QString::fromUtf8(value)) << address;
                    EXPECT_EQ(state(sheet), "0|0|0|merged");
                    EXPECT_FALSE(withErrors.contains(fileName));
                    continue;
                }
                ++kept;
                if (layout.outcome == EditedLayout::Outcome::Refused) {
                    const QString said =
                        QStringLiteral("The user file '%1' is not merged: ").arg(teamFile(layout.sheet)) +
                        workbooks::kMovedLinesText.arg(QString::fromLatin1(layout.seen), fileName);
                    EXPECT_TRUE(ui->messageTexts().contains(said))
                        << ui->messageTexts().filter(fileName).join(u'\n').toStdString();
                    EXPECT_EQ(state(sheet), "1|1|0|as cut") << "the file waits";
                    EXPECT_TRUE(withErrors.contains(fileName));
                } else {
                    EXPECT_TRUE(std::any_of(ui->asked().begin(), ui->asked().end(), [&](const auto& asked) {
                        return AsksAboutUncertainLines(asked, fileName);
                    })) << ui->messageTexts().filter(fileName).join(u'\n').toStdString();
                    EXPECT_TRUE(state(sheet).startsWith(u"1|") && state(sheet).endsWith(u"|as cut"))
                        << "the file waits, flagged for the next run: " << state(sheet).toStdString();
                }
                EXPECT_EQ(sheetTexts(layout.sheet), before[layout.sheet]) << "nothing of the file is written";
            }
            EXPECT_EQ(ui->messageTexts().size(), kept) << ui->messageTexts().join(u'\n').toStdString();
        }
}

// The administrator inserts 2023 at the top of the master after the cut, every budget 100; the
// user raises her 2027 budget. With the base the master's move is seen and said; without it the
// file no longer matches the master's lines. Either way nothing is written.
TEST_F(MovedLinesRunTest, TheMastersOwnInsertedRowIsSeen) {
    for (const bool valuesOnly : {false, true})
        for (const bool withBase : {true, false}) {
            SCOPED_TRACE(std::string(valuesOnly ? "values only" : "whole sheet") +
                         (withBase ? ", with a base" : ", without a base"));
            freshLayouts();
            cut(QStringLiteral("Layouts.xlsx"), valuesOnly);
            const QString budgets = teamFile("Budgets");
            const int sheet = int(EditedLayouts().size()) + 1; // Budgets, after the layouts
            QJsonArray edits{QJsonArray{layouts_, QJsonArray{QJsonArray{"insert-rows", sheet, 2, 1},
                                                             QJsonArray{sheet, "A2", "2023"},
                                                             QJsonArray{sheet, "B2", "100"}}},
                             QJsonArray{budgets, QJsonDocument::fromJson(R"([[1, "B5", "120"]])").array()}};
            sheettest::runPythonFile(
                testsupport::fixturePath(QStringLiteral("lo_cells.py")),
                {QStringLiteral("edit-many"),
                 QString::fromUtf8(QJsonDocument(edits).toJson(QJsonDocument::Compact))});
            markReturned(budgets);
            if (!withBase) {
                ASSERT_TRUE(QFile::remove(workbooks::UserFileBasePath(budgets)));
                cutBeforeBasesWereKept();
            }
            const QString sheetBefore = sheetTexts("Budgets");

            testsupport::ScopedScriptedUi ui;
            ui->acceptUnscriptedMessages();
            run(workbooks::kAcceptChanges);
            const QString said =
                withBase ? workbooks::kMasterLinesMovedText.arg("Budgets", "a row was inserted at row 2",
                                                                "Budgets.xlsx")
                         : workbooks::kMovedLinesText.arg("a row was deleted at row 2", "Budgets.xlsx");
            ASSERT_EQ(ui->messageTexts().size(), 1) << ui->messageTexts().join('\n').toStdString();
            EXPECT_TRUE(ui->messageTexts().front().contains(said))
                << ui->messageTexts().front().toStdString();
            EXPECT_EQ(sheetTexts("Budgets"), sheetBefore);
            EXPECT_EQ(CellOnDisk(layouts_, QStringLiteral("Budgets"), "B6"), "100")
                << "2027's budget stays as the master had it";
            EXPECT_EQ(state(QStringLiteral("Budgets")), "1|1|0|as cut");
        }
}

} // namespace
