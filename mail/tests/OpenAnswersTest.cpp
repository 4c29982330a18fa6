// What the list of answers to decide shows of each version: the cells where it differs from the
// file held, at most so many, and its times flagged when they lie after its arrival or before the cut.
#include "mail/OpenAnswers.h"

#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "support/ChildProcess.h"
#include "support/TestEnvironment.h"
#include "workbooks/AnswerOrder.h"
#include "workbooks/PutBackVersion.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// A workbook of one sheet "Plan" holding the entries given, as its bytes.
QByteArray workbook(const QList<std::pair<platform::sheet::CellRef, QString>>& entries) {
    std::unique_ptr<platform::sheet::Workbook> book =
        platform::sheet::Workbook::create(QStringLiteral("Plan"));
    book->renameSheet(book->sheet(0), QStringLiteral("Plan"));
    for (const auto& [at, text] : entries)
        book->sheet(0).setEntry(at, text);
    const QString path = testsupport::freshDir(QStringLiteral("open-answers")) + QStringLiteral("/Plan.xlsx");
    book->saveCopyAs(path);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST(OpenAnswers, DifferingCellsNameTheCellsOfEachVersionUpToTheLimit) {
    const QByteArray held = workbook({{{1, 1}, "Item"}, {{2, 2}, "100"}, {{3, 2}, "200"}});
    const std::vector<QByteArray> versions{
        workbook({{{1, 1}, "Item"}, {{2, 2}, "150"}, {{3, 2}, "200"}}),
        workbook({{{1, 1}, "Item"}, {{2, 2}, "150"}, {{3, 2}, "250"}, {{4, 3}, "x"}}),
        held,
        QByteArray("no workbook"),
    };
    const std::vector<QStringList> cells = mail::DifferingCells(held, versions, 2);
    ASSERT_EQ(cells.size(), versions.size());
    EXPECT_EQ(cells[0], QStringList{"Plan!B2"});
    EXPECT_EQ(cells[1], (QStringList{"Plan!B2", "Plan!B3", "..."}));
    EXPECT_TRUE(cells[2].isEmpty());
    EXPECT_TRUE(cells[3].isEmpty());
}

// An answer typed into the file held and saved by a writer that stores no formula results
// (openpyxl): its formulas count as written, not by their results -- those of the totals change
// with the typed cells, and the writer stored none --, so only the two typed cells are named.
TEST(OpenAnswers, DifferingCellsNameWhatWasTypedNotTheResultsOfFormulas) {
    const QByteArray held = workbook({{{1, 1}, "Item"},
                                      {{2, 2}, "100"},
                                      {{3, 2}, "200"},
                                      {{4, 2}, "=SUM(B2:B3)"},
                                      {{2, 3}, "=B2*2"},
                                      {{5, 2}, "=1+1"}});
    const QString folder = testsupport::freshDir(QStringLiteral("open-answers-typed"));
    QFile heldFile(folder + QStringLiteral("/held.xlsx"));
    ASSERT_TRUE(heldFile.open(QIODevice::WriteOnly));
    heldFile.write(held);
    heldFile.close();
    const testsupport::ProgramResult typed =
        testsupport::runPython({QStringLiteral("-c"),
                                QStringLiteral("import sys, openpyxl\n"
                                               "wb = openpyxl.load_workbook(sys.argv[1])\n"
                                               "wb.active['B2'] = 150\n"
                                               "wb.active['B3'] = 250\n"
                                               "wb.save(sys.argv[2])\n"),
                                heldFile.fileName(), folder + QStringLiteral("/answer.xlsx")});
    ASSERT_TRUE(typed.finished && typed.exitCode == 0) << typed.err.toStdString();
    QFile answer(folder + QStringLiteral("/answer.xlsx"));
    ASSERT_TRUE(answer.open(QIODevice::ReadOnly));
    const QByteArray answerBytes = answer.readAll();
    ASSERT_FALSE(answerBytes.contains("<v>300</v>")) << "openpyxl stores no formula results";
    const std::vector<QStringList> cells = mail::DifferingCells(held, {answerBytes});
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells.front(), (QStringList{"Plan!B2", "Plan!B3"}));
    EXPECT_EQ(workbooks::DifferingCells(answerBytes, held, 20), (QStringList{"Plan!B2", "Plan!B3"}))
        << "the versions window names the same cells";
}

TEST(OpenAnswers, ATimeAfterTheArrivalOrBeforeTheCutIsFlagged) {
    const QDateTime cut(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
    const QDateTime arrived(QDate(2025, 3, 5), QTime(9, 0), Qt::UTC);
    const struct {
        const char* name;
        QDateTime time;
        const char* flag;
    } cases[] = {
        {"between", QDateTime(QDate(2025, 3, 2), QTime(9, 0), Qt::UTC), ""},
        {"after the arrival", arrived.addSecs(60), " (in the future)"},
        {"before the cut", cut.addSecs(-60), " (before the cut)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mail::FlaggedTime(c.time, arrived, cut),
                  workbooks::AnswerTimeText(c.time) + QString::fromLatin1(c.flag));
    }
    EXPECT_TRUE(mail::FlaggedTime({}, arrived, cut).isEmpty());
}

} // namespace
