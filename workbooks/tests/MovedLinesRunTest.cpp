// The update run over sheets labelled the ways budget sheets are (years down and across, months
// headed by dates, account codes, numbers alone, label formulas, IDs, statuses, start months),
// each edited by its user with LibreOffice, whole-sheet and values-only cuts, with the base kept
// beside the file and without it: a file whose lines moved is refused whole, saying what was
// seen in which file, with an errors row, and waits, its master sheet untouched; a file edited in
// place is merged exactly. Every question is answered by Enter. The master's own inserted row is
// found the same way.
#include "workbooks/SheetTexts.h"
#include "workbooks/UserFileBase.h"
#include "workbooks/cUpdate.h"
#include "workbooks/tests/PlanBudgetFixture.h"

#include <QDateTime>
#include <QDir>
#include <gtest/gtest.h>

namespace {

using namespace workbookstest;

// One sheet of the master, what its user does to it, and what the run must do.
struct Layout {
    const char* sheet;
    const char* edit;                                  // lo_cells.py's operations on the user file, sheet 1
    const char* seen;                                  // the refusal's words; "" when the file is merged
    QList<std::pair<const char*, const char*>> merged; // the master's cells afterwards
};

const Layout kLayouts[] = {
    {"Years",
     R"([["insert-rows", 1, 4, 1], [1, "A4", "2025"], [1, "B4", "95"], [1, "C4", "85"]])",
     "a row was inserted at row 4",
     {}},
    {"Numbers", R"([["delete-rows", 1, 3, 1]])", "a row was deleted at row 3", {}},
    {"Across",
     R"([["insert-columns", 1, 3, 1], [1, "C1", "Note"]])",
     "a column was inserted at column C",
     {}},
    {"Months", R"([["delete-columns", 1, 3, 1]])", "a column was deleted at column C", {}},
    {"Accounts", R"([["delete-rows", 1, 3, 1]])", "a row was deleted at row 3", {}},
    {"Labels",
     R"([["insert-rows", 1, 4, 1], [1, "A4", "=Rates!A3"], [1, "B4", "20"]])",
     "a row was inserted at row 4",
     {}},
    {"Sorted",
     R"([["sort-rows", 1, "A2:C8", 0, true]])",
     "the rows were put in another order from row 2",
     {}},
    {"Swapped",
     R"([[1, "A2", "Staff"], [1, "B2", "200"], [1, "C2", "210"], [1, "A3", "Rent"], [1, "B3", "100"],
                    [1, "C3", "110"]])",
     "the rows were put in another order from row 2",
     {}},
    {"Exchanged",
     R"([[1, "A2", "Staff"], [1, "A3", "Rent"]])",
     "",
     {{"A2", "Staff"}, {"A3", "Rent"}, {"B2", "100"}}},
    {"Roles",
     R"([[1, "B2", "Manager"], [1, "B3", "Director"]])",
     "",
     {{"B2", "Manager"}, {"B3", "Director"}}},
    {"Statuses",
     R"([[1, "C3", "Approved"], [1, "C6", "Closed"]])",
     "",
     {{"C3", "Approved"}, {"C6", "Closed"}}},
    {"Starts",
     R"([[1, "B2", "Feb"], [1, "B3", "Mar"], [1, "B4", "Apr"], [1, "B5", "May"]])",
     "",
     {{"B2", "Feb"}, {"B3", "Mar"}, {"B4", "Apr"}, {"B5", "May"}}},
};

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
        for (const Layout& layout : kLayouts)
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
        sheettest::runPython(QStringLiteral(R"(
import sys, datetime, openpyxl
wb = openpyxl.Workbook()
wb.remove(wb.active)
def sheet(name, rows):
    ws = wb.create_sheet(name)
    for row in rows:
        ws.append(row)
years = [('Year', 'Budget', 'Actual')] + [(y, 100 + 10 * (y - 2024), 90 + 10 * (y - 2024)) for y in range(2024, 2031)]
sheet('Years', years)
sheet('Numbers', [(10 * r + 1, 10 * r + 2, 10 * r + 3) for r in range(1, 7)])
items = [('Rent', 100), ('Staff', 200), ('Travel', 30), ('IT', 40)]
sheet('Across', [('Item', 2024, 2025, 2026, 2027)] + [(n, v, v + 10, v + 20, v + 30) for n, v in items])
sheet('Months', [('Item',) + tuple(datetime.datetime(2025, m, 1) for m in range(1, 5))] +
      [(n, v, v + 1, v + 2, v + 3) for n, v in items])
sheet('Accounts', [(4000 + 10 * k, 500 + 100 * k, 450 + 100 * k) for k in range(6)])
sheet('Labels', [('Rate', 'Amount')] + [('=Rates!A%d' % r, 10 * (r - 1)) for r in range(2, 7)])
sheet('Sorted', years)
sheet('Swapped', [('Item', 'Q1', 'Q2')] + [(n, v, v + 10) for n, v in items])
sheet('Exchanged', [('Item', 'Q1', 'Q2')] + [(n, v, v + 10) for n, v in items])
sheet('Roles', [('ID', 'Role'), (101,), (102,), (103,)])
sheet('Statuses', [('Section A',), ('Hotel', 300, 'Approved'), ('Travel', 500, 'Pending'), ('Section B',),
                   ('Hotel', 200, 'Pending'), ('Travel', 500, 'Approved')])
sheet('Starts', [('ID', 'Start', 'Amount'), (1, 'Jan', 10), (2, 'Feb', 20), (3, 'Mar', 30), (4, 'Apr', 40)])
sheet('Budgets', [('Year', 'Budget')] + [(y, 100) for y in range(2024, 2031)])
sheet('Rates', [('Name',), ('Hotel',), ('Meals',), ('Car',), ('Train',), ('Air',), ('Bus',)])
wb.save(sys.argv[1])
)"),
                             {layouts_});
    }

    QString teamFile(const char* sheet) const { return userFile("Team", sheet); }

    // The master sheet's cells as the comparison reads them, formulas and values both.
    QString sheetTexts(const char* sheet) const {
        std::unique_ptr<platform::sheet::Workbook> book =
            platform::sheet::Workbook::open(layouts_, platform::sheet::OpenOptions::readOnlyAccess());
        QStringList cells;
        for (const bool values : {false, true}) {
            const workbooks::CellTexts texts =
                workbooks::SheetTexts(book->sheet(QString::fromLatin1(sheet)), values);
            for (int row = 1; row <= texts.rows(); ++row)
                for (int column = 1; column <= texts.columns(); ++column)
                    cells << texts.at(row, column);
        }
        book->close();
        return cells.join(u'|');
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
            QJsonArray edits;
            std::map<std::string, QString> before;
            for (const Layout& layout : kLayouts) {
                edits.append(QJsonArray{teamFile(layout.sheet),
                                        QJsonDocument::fromJson(QByteArray(layout.edit)).array()});
                before[layout.sheet] = sheetTexts(layout.sheet);
            }
            sheettest::runPythonFile(
                testsupport::fixturePath(QStringLiteral("lo_cells.py")),
                {QStringLiteral("edit-many"),
                 QString::fromUtf8(QJsonDocument(edits).toJson(QJsonDocument::Compact))});
            for (const Layout& layout : kLayouts) {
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
            QStringList refused;
            for (const Layout& layout : kLayouts) {
                SCOPED_TRACE(layout.sheet);
                const QString fileName = QString::fromLatin1(layout.sheet) + QStringLiteral(".xlsx");
                if (*layout.seen) {
                    refused << fileName;
                    const QString said =
                        QStringLiteral("The user file '%1' is not merged: ").arg(teamFile(layout.sheet)) +
                        workbooks::kMovedLinesText.arg(QString::fromLatin1(layout.seen), fileName);
                    EXPECT_TRUE(ui->messageTexts().contains(said))
                        << ui->messageTexts().join('\n').toStdString();
                    EXPECT_EQ(sheetTexts(layout.sheet), before[layout.sheet])
                        << "nothing of the file is written";
                    EXPECT_EQ(state(QString::fromLatin1(layout.sheet)), "1|1|0|as cut") << "the file waits";
                    continue;
                }
                for (const auto& [address, value] : layout.merged)
                    EXPECT_EQ(cell(layouts_, layout.sheet, address), QString::fromUtf8(value)) << address;
                EXPECT_EQ(state(QString::fromLatin1(layout.sheet)), "0|0|0|merged");
            }
            EXPECT_EQ(ui->messageTexts().size(), refused.size())
                << ui->messageTexts().join('\n').toStdString();
            refused.sort();
            EXPECT_EQ(rows("SELECT UF_name FROM Errors WHERE UFPassArrayFailed = 1 ORDER BY UF_name"),
                      refused);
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
            QJsonArray edits{QJsonArray{layouts_, QJsonDocument::fromJson(
                                                      R"([["insert-rows", 13, 2, 1], [13, "A2", "2023"],
                                                               [13, "B2", "100"]])")
                                                      .array()},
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
            EXPECT_EQ(cell(layouts_, "Budgets", "B6"), "100") << "2027's budget stays as the master had it";
            EXPECT_EQ(state(QStringLiteral("Budgets")), "1|1|0|as cut");
        }
}

} // namespace
