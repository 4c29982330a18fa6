// Rows and columns that moved between two readings of a sheet: insertions and deletions found by
// their labels and said as the refusal says them, and the changes that are no move (a label
// changed in place, a line added under the last, labels that repeat down the sheet).
#include "workbooks/MovedLines.h"

#include <gtest/gtest.h>

namespace {

using workbooks::CellTexts;

// A sheet from rows of texts: a number or a formula is a value, anything else a label.
CellTexts sheet(std::initializer_list<std::initializer_list<const char*>> rows) {
    int columns = 0;
    for (const auto& row : rows)
        columns = std::max(columns, int(row.size()));
    CellTexts texts(int(rows.size()), columns);
    int r = 1;
    for (const auto& row : rows) {
        int c = 1;
        for (const char* cell : row) {
            const QString text = QString::fromUtf8(cell);
            bool number = false;
            text.toDouble(&number);
            if (!text.isEmpty())
                texts.set(r, c, text,
                          number || text.startsWith(u'=') ? CellTexts::Kind::Other : CellTexts::Kind::Text);
            ++c;
        }
        ++r;
    }
    return texts;
}

const CellTexts kHeads =
    sheet({{"Team", "Heads"}, {"Sales", "12"}, {"Support", "8"}, {"Ops", "5"}, {"Finance", "3"}});

const CellTexts kQuarters = sheet({{"Item", "Q1", "Q2", "Total"},
                                   {"North", "100", "110", "=B2+C2"},
                                   {"South", "200", "210", "=B3+C3"},
                                   {"Total", "=SUM(B2:B3)", "=SUM(C2:C3)", "=SUM(D2:D3)"}});

TEST(MovedLinesTest, InsertedDeletedAndReorderedLinesAreFoundAndSaid) {
    const struct {
        const char* name;
        const CellTexts& reference;
        CellTexts changed;
        const char* said; // "" for no move
    } cases[] = {
        {"unchanged", kHeads, kHeads, ""},
        {"a labelled row inserted", kHeads,
         sheet({{"Team", "Heads"},
                {"Sales", "12"},
                {"Legal", "4"},
                {"Support", "8"},
                {"Ops", "5"},
                {"Finance", "3"}}),
         "a row was inserted at row 3"},
        {"two rows inserted", kHeads,
         sheet({{"Team", "Heads"},
                {"Sales", "12"},
                {"Support", "8"},
                {"A", "1"},
                {"B", "2"},
                {"Ops", "5"},
                {"Finance", "3"}}),
         "2 rows were inserted at row 4"},
        {"an empty row inserted", kHeads,
         sheet({{"Team", "Heads"},
                {"Sales", "12"},
                {"", "4"},
                {"Support", "8"},
                {"Ops", "5"},
                {"Finance", "3"}}),
         "a row was inserted at row 3"},
        {"a row deleted", kHeads, sheet({{"Team", "Heads"}, {"Sales", "12"}, {"Ops", "5"}, {"Finance", "3"}}),
         "a row was deleted at row 3"},
        {"a row appended", kHeads,
         sheet({{"Team", "Heads"},
                {"Sales", "12"},
                {"Support", "8"},
                {"Ops", "5"},
                {"Finance", "3"},
                {"Legal", "4"}}),
         ""},
        {"a label changed in place", kHeads,
         sheet({{"Team", "Heads"}, {"Sales", "12"}, {"Support", "8"}, {"Operations", "5"}, {"Finance", "3"}}),
         ""},
        {"rows sorted", kHeads,
         sheet({{"Team", "Heads"}, {"Finance", "3"}, {"Ops", "5"}, {"Sales", "12"}, {"Support", "8"}}),
         "the rows were put in another order from row 2"},
        {"a column inserted with a heading", kQuarters,
         sheet({{"Item", "Q0", "Q1", "Q2", "Total"},
                {"North", "1", "100", "110", "=C2+D2"},
                {"South", "2", "200", "210", "=C3+D3"},
                {"Total", "=SUM(B2:B3)", "=SUM(C2:C3)", "=SUM(D2:D3)", "=SUM(E2:E3)"}}),
         "a column was inserted at column B"},
        {"a column deleted", kQuarters,
         sheet({{"Item", "Q2", "Total"},
                {"North", "110", "=B2"},
                {"South", "210", "=B3"},
                {"Total", "=SUM(B2:B3)", "=SUM(C2:C3)"}}),
         "a column was deleted at column B"},
        {"a row inserted above the totals", kQuarters,
         sheet({{"Item", "Q1", "Q2", "Total"},
                {"North", "100", "110", "=B2+C2"},
                {"South", "200", "210", "=B3+C3"},
                {"West", "5", "6", "=B4+C4"},
                {"Total", "=SUM(B2:B4)", "=SUM(C2:C4)", "=SUM(D2:D4)"}}),
         "a row was inserted at row 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<workbooks::MovedLines> moved = workbooks::FindMovedLines(c.reference, c.changed);
        EXPECT_EQ(moved ? workbooks::MovedLinesText(*moved) : QString(), QString::fromUtf8(c.said));
    }
}

// Labels that repeat down the sheet (Budget, Actual, Budget, ...) fit any even offset: a label
// changed in place is still no move, and a row inserted still one.
TEST(MovedLinesTest, RepeatedLabelsAreNoMoveUnlessTheLinesMoved) {
    const auto pairs = [](int inserted, const char* changedLabel) {
        CellTexts texts(24, 2);
        int row = 1;
        for (int n = 0; n < 12; ++n) {
            if (n == 6 && inserted > 0)
                for (int i = 0; i < inserted; ++i)
                    texts.set(row++, 2, QStringLiteral("1"), CellTexts::Kind::Other);
            const QString label = n == 6 && changedLabel ? QString::fromUtf8(changedLabel)
                                  : n % 2 == 0           ? QStringLiteral("Budget")
                                                         : QStringLiteral("Actual");
            texts.set(row, 1, label, CellTexts::Kind::Text);
            texts.set(row++, 2, QString::number(n), CellTexts::Kind::Other);
        }
        return texts;
    };
    const CellTexts reference = pairs(0, nullptr);
    EXPECT_FALSE(workbooks::FindMovedLines(reference, pairs(0, "Forecast")).has_value());
    const std::optional<workbooks::MovedLines> moved =
        workbooks::FindMovedLines(reference, pairs(1, nullptr));
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(workbooks::MovedLinesText(*moved), "a row was inserted at row 7");
}

} // namespace
