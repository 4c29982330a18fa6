// What small workbooks that once took gigabytes cost now (make_hostile_workbooks.py writes them,
// a few kilobytes each but for the large ones of shared texts and number formats): formulas over
// whole columns and the whole grid of a sheet whose cells lie far apart give their values and
// cost what the sheet holds; styles and texts beyond what a spreadsheet program allows are
// refused saying so, and large lists within it open. Each workbook is opened and calculated by a
// helper program of its own, whose peak memory is the measure.
#include "SheetTestSupport.h"
#include "support/LargeWorkbook.h"
#include "support/PeakMemory.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// What the helper said of each cell asked for: "F!A1=3".
QStringList valuesSaid(const testsupport::PeakRun& run) {
    QStringList values;
    for (const QString& line : run.said.split(u'\n', Qt::SkipEmptyParts))
        if (line.contains(u'='))
            values << line;
    return values;
}

struct Formula {
    const char* cell;
    const char* value; // as the helper prints it; " stale" after a formula left to the program
};

void expectValues(const QString& workbook, const std::vector<Formula>& formulas, double peakMb) {
    QStringList cells;
    QStringList expected;
    for (const Formula& f : formulas) {
        cells << QString::fromLatin1(f.cell);
        expected << QStringLiteral("%1=%2").arg(QString::fromLatin1(f.cell), QString::fromLatin1(f.value));
    }
    const testsupport::PeakRun run =
        testsupport::runPeak(QStringLiteral(SHEET_OPEN_PEAK), QStringList{workbook} + cells);
    EXPECT_EQ(valuesSaid(run), expected) << run.said.toStdString();
    EXPECT_GT(run.peakMb, 0) << run.said.toStdString();
    EXPECT_LT(run.peakMb, peakMb);
}

// S!A1, S!C3 and S!XFD1048576 hold 1, 2 and 1: a block of the whole grid is seventeen billion
// cells, three of them filled. Every formula costs those three, also the grid found by INDIRECT
// in R1C1 style; only an array IF over the grid, which would have to hold an answer for every
// cell, is left to the spreadsheet program.
TEST(HostileWorkbooks, FormulasOverTheWholeGridCostWhatTheSheetHolds) {
    expectValues(testsupport::hostileWorkbook(QStringLiteral("grid")),
                 {{"F!A1", "3"},        // COUNTIF(grid,">0")
                  {"F!A2", "4"},        // SUM
                  {"F!A3", "3"},        // COUNTA
                  {"F!A4", "2"},        // SUMIF(grid,">1")
                  {"F!A5", "2"},        // COUNTIFS(grid,">0",grid,"<2")
                  {"F!A6", "3"},        // SUMPRODUCT((grid>0)*1)
                  {"F!A7", "3"},        // MATCH(2,S!C:C,0)
                  {"F!A8", "4"},        // SUM(INDIRECT("S!C1:C16384",FALSE))
                  {"F!A9", "2"},        // COUNTA(INDIRECT("S!R1:R2",FALSE))+COUNT(INDIRECT("S!R3",FALSE))
                  {"F!A10", " stale"}}, // {=SUM(IF(grid>0,1,0))}: left to the program, no result
                 100);
}

// 100 rows in S!A:CV (A the row number, B ten times it, the others 1) and a stray 1 in
// S!CV1048576: the used block is a hundred million cells, ten thousand of them filled.
TEST(HostileWorkbooks, FormulasOverWholeColumnsCostWhatTheSheetHolds) {
    expectValues(testsupport::hostileWorkbook(QStringLiteral("column")),
                 {{"F!A1", "500"},    // VLOOKUP(50,S!A:CV,2,FALSE)
                  {"F!A2", "500"},    // VLOOKUP(50.5,S!A:CV,2,TRUE)
                  {"F!A3", "50"},     // MATCH(50,S!A:A,0)
                  {"F!A4", "37750"},  // SUMIF(S!A:A,">50",S!B:B)
                  {"F!A5", "50"},     // COUNTIFS(S!A:A,">0",S!B:B,"<=500")
                  {"F!A6", "5050"},   // SUM(S!A:A)
                  {"F!A7", "65351"}}, // SUM(S!A:CV): 5050 + 50500 + 98 x 100 + the stray 1
                 100);
}

// A column times a row is worked out over the rows the sheet holds: over whole columns the
// header row's texts enter the product (#VALUE!, as the spreadsheet program says), over the
// filled rows the sum comes out, a column times the whole first row costs the same; a sum whose
// rows beyond the filled ones differ by column would be an array past the element limit, left
// to the program without being made.
TEST(HostileWorkbooks, AColumnTimesARowCostsWhatTheSheetHolds) {
    expectValues(testsupport::hostileWorkbook(QStringLiteral("broadcast")),
                 {{"F!A1", "#VALUE!"}, // SUMPRODUCT((S!A:A="x")*(S!B1:M1="Jan")*S!B:M)
                  {"F!A2", "7650"},    // SUMPRODUCT((S!A2:A101="x")*(S!B1:M1="Mar")*S!B2:M101)
                  {"F!A3", "50"},      // SUMPRODUCT((S!A:A="x")*(S!B1:XFD1="Jan"))
                  {"F!A4", " stale"}}, // SUMPRODUCT((S!A:A="x")+(S!B1:XFD1="Jan"))
                 100);
}

// 10,000 sheets of one formula each, every one reading the sheet before: the recalculation
// costs what the sheets hold, not the square of their number.
TEST(HostileWorkbooks, TenThousandSheetsOfOneFormulaCostWhatTheyHold) {
    expectValues(testsupport::hostileWorkbook(QStringLiteral("sheets"), 10000),
                 {{"S1!B1", "1"}, {"S10000!B1", "50005000"}}, 200);
}

// Styles and texts past a spreadsheet program's limits are refused before they are read into
// memory, with what they hold too much of; up to the limits the lists open.
TEST(HostileWorkbooks, StylesAndTextsBeyondASpreadsheetsLimitsAreRefusedAndWithinThemOpen) {
    const struct {
        const char* kind;
        long long count;
        const char* said; // the first line the helper prints
        const char* cell = nullptr;
        const char* value = nullptr;
    } cases[] = {
        {"formats", 7'500'000,
         "refused: The workbook holds more than 64,000 cell formats (the part xl/styles.xml)"},
        {"fonts", 1'000'000, "refused: The workbook holds more than 64,000 fonts (the part xl/styles.xml)"},
        {"numbers", 2'000'000,
         "refused: The workbook holds more than 64,000 number formats (the part xl/styles.xml)"},
        {"text", 250'000'000,
         "refused: The workbook holds a text longer than 32,767 characters, the most a cell holds (the part "
         "xl/sharedStrings.xml)"},
        // Texts are as long as they are once their escapes are read: 32,767 carriage returns
        // stored as _x000D_ (seven bytes each) open, one more is refused.
        {"escaped", 16'385, "opened", "F!A1", "16385"},
        {"escaped", 32'767, "opened", "F!A1", "32767"},
        {"escaped", 32'768,
         "refused: The workbook holds a text longer than 32,767 characters, the most a cell holds (the part "
         "xl/sharedStrings.xml)"},
        {"strings", 1'950'000, "opened", "S!A10", "Budget line 0000009"},
        {"styles", 64'000, "opened", "S!A100", "100"},
        // 64,000 formats of 28 extensions each: 117 MB of styles in a file of 0.7 MB.
        {"bulky", 28, "opened", "S!A100", "100"},
    };
    for (const auto& c : cases) {
        QStringList args{testsupport::hostileWorkbook(QString::fromLatin1(c.kind), c.count)};
        if (c.cell)
            args << QString::fromLatin1(c.cell);
        const testsupport::PeakRun run = testsupport::runPeak(QStringLiteral(SHEET_OPEN_PEAK), args);
        EXPECT_TRUE(run.said.startsWith(QLatin1String(c.said))) << c.kind << ": " << run.said.toStdString();
        if (c.cell) {
            EXPECT_EQ(valuesSaid(run),
                      QStringList{QStringLiteral("%1=%2").arg(QLatin1String(c.cell), QLatin1String(c.value))})
                << c.kind;
        }
        EXPECT_GT(run.peakMb, 0) << c.kind;
        EXPECT_LT(run.peakMb, 512) << c.kind;
    }
}

} // namespace
