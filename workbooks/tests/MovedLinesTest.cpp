// Rows and columns that moved between two readings of a sheet: insertions, deletions and
// reorders found by all the cells of the lines and said as the refusal says them, whatever labels
// the lines carry (texts, numbers, dates, formulas, none), and the changes that are no move (cells
// changed in place, a line added under the last, labels that repeat down the sheet). A generated
// table of sheets, each moved once or edited in place, checks both at scale.
#include "workbooks/MovedLines.h"

#include "workbooks/CellComparison.h"

#include <gtest/gtest.h>
#include <random>
#include <set>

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

namespace {

// A sheet of years down the side, as budget sheets are labelled: Year, Budget, Actual.
CellTexts years(std::initializer_list<int> order, int budget = 0) {
    std::vector<std::vector<QString>> rows{{"Year", "Budget", "Actual"}};
    for (const int year : order)
        rows.push_back({QString::number(year), QString::number(budget ? budget : (year - 2000) * 10),
                        QString::number((year - 2000) * 7)});
    CellTexts texts(int(rows.size()), 3);
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < 3; ++c)
            texts.set(r + 1, c + 1, rows[std::size_t(r)][std::size_t(c)],
                      r == 0 ? CellTexts::Kind::Text : CellTexts::Kind::Other);
    return texts;
}

// A values-only sheet with a running balance: Date, Amount and Balance (the amounts so far) on each
// line, then the total; down the sheet, or across it.
CellTexts ledger(std::initializer_list<std::pair<int, int>> entries, bool across = false) {
    std::vector<std::vector<QString>> lines{{"Date", "Amount", "Balance"}};
    int balance = 0;
    for (const auto& [date, amount] : entries) {
        balance += amount;
        lines.push_back({QString::number(date), QString::number(amount), QString::number(balance)});
    }
    lines.push_back({"Total", QString::number(balance), ""});
    const int count = int(lines.size());
    CellTexts texts(across ? 3 : count, across ? count : 3);
    for (int l = 0; l < count; ++l)
        for (int c = 0; c < 3; ++c) {
            const QString& text = lines[std::size_t(l)][std::size_t(c)];
            if (!text.isEmpty())
                texts.set(across ? c + 1 : l + 1, across ? l + 1 : c + 1, text,
                          l == 0 || l == count - 1 ? CellTexts::Kind::Text : CellTexts::Kind::Other);
        }
    return texts;
}

// The sheets budget administrators keep, each moved or edited as their users do: a move is said
// whatever labels the lines carry; an edit in place, whatever it now equals, is none.
TEST(MovedLinesTest, LinesLabelledByAnythingAreAlignedOnAllTheirCells) {
    const CellTexts itemsAcross = sheet({{"Item", "2024", "2025", "2026", "2027"},
                                         {"Rent", "100", "110", "120", "130"},
                                         {"Staff", "200", "210", "220", "230"},
                                         {"Travel", "30", "31", "32", "33"}});
    const CellTexts months = sheet({{"Item", "45292", "45323", "45352", "45383"},
                                    {"Rent", "100", "101", "102", "103"},
                                    {"Staff", "200", "201", "202", "203"}});
    const CellTexts accounts =
        sheet({{"4000", "500"}, {"4010", "600"}, {"4020", "700"}, {"4030", "800"}, {"4040", "900"}});
    const CellTexts labelFormulas = sheet({{"Rate", "Amount"},
                                           {"=Rates!A2", "10"},
                                           {"=Rates!A3", "20"},
                                           {"=Rates!A4", "30"},
                                           {"=Rates!A5", "40"}});
    const CellTexts roles = sheet({{"ID", "Role"}, {"101", ""}, {"102", ""}, {"103", ""}});
    const CellTexts statuses =
        sheet({{"Section A", ""}, {"Travel", "Pending"}, {"Section B", ""}, {"Travel", "Approved"}});
    const CellTexts starts = sheet({{"ID", "Start"}, {"1", "Jan"}, {"2", "Feb"}, {"3", "Mar"}, {"4", "Apr"}});
    const CellTexts labelled = sheet(
        {{"Item", "Q1", "Q2"}, {"Rent", "100", "110"}, {"Staff", "200", "210"}, {"Travel", "30", "31"}});
    const auto balances = [](bool across = false) {
        return ledger({{45292, 500},
                       {45299, -120},
                       {45306, -80},
                       {45313, 300},
                       {45320, -50},
                       {45327, -200},
                       {45334, 75}},
                      across);
    };
    const struct {
        const char* name;
        CellTexts reference;
        CellTexts changed;
        const char* said; // "" for no move
    } cases[] = {
        {"years down, a row inserted at row 4", years({2024, 2025, 2026, 2027, 2028, 2029, 2030}),
         [] {
             CellTexts t = years({2024, 2025, 2025, 2026, 2027, 2028, 2029, 2030});
             t.set(4, 2, "999", CellTexts::Kind::Other);
             return t;
         }(),
         "a row was inserted at row 4"},
        {"years down, a row deleted", years({2024, 2025, 2026, 2027, 2028}), years({2024, 2026, 2027, 2028}),
         "a row was deleted at row 3"},
        {"numbers only, a row inserted", sheet({{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}}),
         sheet({{"1", "2", "3"}, {"0", "0", "0"}, {"4", "5", "6"}, {"7", "8", "9"}}),
         "a row was inserted at row 2"},
        {"years across, a Note column inserted at C", itemsAcross,
         sheet({{"Item", "2024", "Note", "2025", "2026", "2027"},
                {"Rent", "100", "", "110", "120", "130"},
                {"Staff", "200", "", "210", "220", "230"},
                {"Travel", "30", "", "31", "32", "33"}}),
         "a column was inserted at column C"},
        {"months headed by dates, February deleted", months,
         sheet({{"Item", "45292", "45352", "45383"},
                {"Rent", "100", "102", "103"},
                {"Staff", "200", "202", "203"}}),
         "a column was deleted at column C"},
        {"account codes, a row deleted", accounts,
         sheet({{"4000", "500"}, {"4020", "700"}, {"4030", "800"}, {"4040", "900"}}),
         "a row was deleted at row 2"},
        {"label formulas, a row copied and inserted", labelFormulas,
         sheet({{"Rate", "Amount"},
                {"=Rates!A2", "10"},
                {"=Rates!A3", "20"},
                {"=Rates!A4", "20"},
                {"=Rates!A5", "30"},
                {"=Rates!A6", "40"}}),
         "a row was inserted at row 4"},
        {"label formulas read through the master workbook, a row inserted", labelFormulas,
         sheet({{"Rate", "Amount"},
                {"='/data/[Budget.xlsx]Rates'!A2", "10"},
                {"='/data/[Budget.xlsx]Rates'!A3", "20"},
                {"", "5"},
                {"='/data/[Budget.xlsx]Rates'!A5", "30"},
                {"='/data/[Budget.xlsx]Rates'!A6", "40"}}),
         "a row was inserted at row 4"},
        {"labels retyped in another case, a row inserted",
         sheet(
             {{"Posten", "Betrag"}, {"Übertrag", "10"}, {"Miete", "20"}, {"Straße", "30"}, {"Reise", "40"}}),
         sheet({{"POSTEN", "Betrag"},
                {"übertrag", "10"},
                {"Neu", "15"},
                {"MIETE", "20"},
                {"straße", "30"},
                {"reise", "40"}}),
         "a row was inserted at row 3"},
        {"label formulas naming a sheet in another case, a row deleted",
         sheet({{"Rate", "Amount"},
                {"='Zürich'!A2", "10"},
                {"='Zürich'!A3", "20"},
                {"=sum(Zürich!A2:A3)", "30"},
                {"='Zürich'!A5", "40"}}),
         sheet({{"Rate", "Amount"},
                {"='ZÜRICH'!A2", "10"},
                {"=SUM(ZÜRICH!A2:A3)", "30"},
                {"='zürich'!A5", "40"}}),
         "a row was deleted at row 3"},
        {"years sorted newest first", years({2024, 2025, 2026, 2027}), years({2027, 2026, 2025, 2024}),
         "the rows were put in another order from row 2"},
        {"years sorted newest first, one value edited too", years({2024, 2025, 2026, 2027, 2028}),
         [] {
             CellTexts t = years({2028, 2027, 2026, 2025, 2024});
             t.set(2, 3, "1", CellTexts::Kind::Other);
             return t;
         }(),
         "the rows were put in another order from row 2"},
        {"whole rows exchanged", labelled,
         sheet(
             {{"Item", "Q1", "Q2"}, {"Staff", "200", "210"}, {"Rent", "100", "110"}, {"Travel", "30", "31"}}),
         "the rows were put in another order from row 2"},
        {"the master's own row inserted, every budget equal", years({2024, 2025, 2026, 2027, 2028}, 100),
         years({2023, 2024, 2025, 2026, 2027, 2028}, 100), "a row was inserted at row 2"},
        {"IDs given their roles", roles,
         sheet({{"ID", "Role"}, {"101", "Manager"}, {"102", "Director"}, {"103", ""}}), ""},
        {"statuses moved on in two sections", statuses,
         sheet({{"Section A", ""}, {"Travel", "Approved"}, {"Section B", ""}, {"Travel", "Closed"}}), ""},
        {"statuses moved on in two rows side by side",
         sheet({{"Travel", "500", "Pending"}, {"Travel", "500", "Approved"}}),
         sheet({{"Travel", "500", "Approved"}, {"Travel", "500", "Closed"}}), ""},
        {"every start month a month later", starts,
         sheet({{"ID", "Start"}, {"1", "Feb"}, {"2", "Mar"}, {"3", "Apr"}, {"4", "May"}}), ""},
        {"labels exchanged, numbers left in place", labelled,
         sheet(
             {{"Item", "Q1", "Q2"}, {"Staff", "100", "110"}, {"Rent", "200", "210"}, {"Travel", "30", "31"}}),
         ""},
        {"running balance, a row inserted in the middle", balances(),
         ledger({{45292, 500},
                 {45299, -120},
                 {45306, -80},
                 {45310, -40},
                 {45313, 300},
                 {45320, -50},
                 {45327, -200},
                 {45334, 75}}),
         "a row was inserted at row 5"},
        {"running balance, a row inserted near the top", balances(),
         ledger({{45290, 1000},
                 {45292, 500},
                 {45299, -120},
                 {45306, -80},
                 {45313, 300},
                 {45320, -50},
                 {45327, -200},
                 {45334, 75}}),
         "a row was inserted at row 2"},
        {"running balance, a row deleted near the top", balances(),
         ledger({{45299, -120}, {45306, -80}, {45313, 300}, {45320, -50}, {45327, -200}, {45334, 75}}),
         "a row was deleted at row 2"},
        {"running balance, a row deleted in the middle", balances(),
         ledger({{45292, 500}, {45299, -120}, {45306, -80}, {45320, -50}, {45327, -200}, {45334, 75}}),
         "a row was deleted at row 5"},
        {"running balance across, a column inserted", balances(true),
         ledger({{45292, 500},
                 {45299, -120},
                 {45306, -80},
                 {45310, -40},
                 {45313, 300},
                 {45320, -50},
                 {45327, -200},
                 {45334, 75}},
                true),
         "a column was inserted at column E"},
        {"running balance, one amount changed in place", balances(),
         ledger({{45292, 500},
                 {45299, -100},
                 {45306, -80},
                 {45313, 300},
                 {45320, -50},
                 {45327, -200},
                 {45334, 75}}),
         ""},
        {"running balance, one amount changed and a line added under the total", balances(),
         [] {
             CellTexts t = ledger({{45292, 500},
                                   {45299, -100},
                                   {45306, -80},
                                   {45313, 300},
                                   {45320, -50},
                                   {45327, -200},
                                   {45334, 75}});
             CellTexts grown(t.rows() + 1, t.columns());
             t.forEachHeld([&](int row, int column, const QString& text, CellTexts::Kind kind) {
                 grown.set(row, column, text, kind);
             });
             grown.set(grown.rows(), 1, "Checked", CellTexts::Kind::Text);
             grown.set(grown.rows(), 2, "=B9", CellTexts::Kind::Other);
             return grown;
         }(),
         ""},
        {"one short line at another place by chance", sheet({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}),
         sheet({{"a", "1"}, {"c", "3"}, {"x", "9"}, {"d", "4"}}), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<workbooks::MovedLines> moved = workbooks::FindMovedLines(c.reference, c.changed);
        EXPECT_EQ(moved ? workbooks::MovedLinesText(*moved) : QString(), QString::fromUtf8(c.said));
    }
}

// A generated sheet: its cells by row, each a number, a text or a formula.
using Grid = std::vector<std::vector<QString>>;

CellTexts textsOf(const Grid& grid, bool transposed) {
    const int rows = int(grid.size());
    const int columns = int(grid.front().size());
    CellTexts texts(transposed ? columns : rows, transposed ? rows : columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const QString& text = grid[std::size_t(r)][std::size_t(c)];
            bool number = false;
            text.toDouble(&number);
            const auto kind =
                number || text.startsWith(u'=') ? CellTexts::Kind::Other : CellTexts::Kind::Text;
            if (!text.isEmpty())
                texts.set(transposed ? c + 1 : r + 1, transposed ? r + 1 : c + 1, text, kind);
        }
    return texts;
}

// The first line (from 1) where two generated sheets differ.
int firstDifference(const Grid& a, const Grid& b) {
    for (std::size_t r = 0; r < std::max(a.size(), b.size()); ++r)
        if (r >= a.size() || r >= b.size() || a[r] != b[r])
            return int(r) + 1;
    return 0;
}

// Several hundred sheets of the kinds budgets are made of (numbers only, labels that repeat, dates
// across, labels that are formulas, rows of equal values), each with one line inserted, deleted,
// sorted or exchanged at a random place, or with up to half the cells of random lines edited in
// place, by rows or (the sheet turned) by columns: every move is found and said as it happened,
// and every edit is no move and compares to exactly the cells edited.
TEST(MovedLinesTest, GeneratedSheetsMovedOrEditedInPlace) {
    std::mt19937 random(54);
    const auto below = [&](int n) { return int(random() % std::uint32_t(n)); };
    const auto fresh = [&] { return QString::number(10000 + below(90000)); };
    enum Kind { NumbersOnly, RepeatedLabels, DatesAcross, LabelFormulas, EqualRows, Kinds };
    enum Edit { Insert, Delete, Sort, Exchange, InPlace, Edits };
    int checked[Edits] = {};
    for (int n = 0; n < 600; ++n) {
        const Kind kind = Kind(n % Kinds);
        const int rows = 5 + below(8);
        const int columns = 3 + below(4);
        const bool header = kind != NumbersOnly && kind != EqualRows;
        Grid before = Grid(std::size_t(rows), std::vector<QString>(std::size_t(columns)));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                QString& cell = before[std::size_t(r)][std::size_t(c)];
                if (header && r == 0)
                    cell = c == 0                ? QStringLiteral("Item")
                           : kind == DatesAcross ? QString::number(45292 + 31 * c)
                                                 : QStringLiteral("Q%1").arg(c);
                else if (c == 0 && kind == RepeatedLabels)
                    cell = QStringList{"Budget", "Actual", "Travel"}[below(3)];
                else if (c == 0 && kind == LabelFormulas)
                    cell = QStringLiteral("=Rates!A%1").arg(r + 1);
                else if (c == 0 && kind == DatesAcross)
                    cell = QStringLiteral("Line %1").arg(r);
                else if (kind == EqualRows)
                    cell = below(4) == 0 ? fresh() : QStringLiteral("100");
                else
                    cell = QString::number(below(1000));
            }
        const int first = header ? 1 : 0; // the first line a move may touch (from 0)
        const Edit edit = Edit(below(Edits));
        Grid after = before;
        std::set<std::pair<int, int>> edited; // from 1
        switch (edit) {
        case Insert: {
            auto line = std::vector<QString>(std::size_t(columns));
            for (QString& cell : line)
                cell = fresh();
            after.insert(after.begin() + first + below(rows - first), line);
            break;
        }
        case Delete:
            after.erase(after.begin() + first + below(rows - first));
            break;
        case Sort: {
            const std::size_t by = std::size_t(below(columns));
            const bool down = below(2) == 0;
            std::stable_sort(after.begin() + first, after.end(), [&](const auto& x, const auto& y) {
                const double a = x[by].toDouble();
                const double b = y[by].toDouble();
                return down ? a > b : a < b;
            });
            break;
        }
        case Exchange:
            std::swap(after[std::size_t(first + below(rows - first))],
                      after[std::size_t(first + below(rows - first))]);
            break;
        default:
            for (int lines = 1 + below(std::max(1, rows / 2)); lines > 0; --lines) {
                const int r = below(rows);
                for (int cells = 1 + below(std::max(1, columns / 2)); cells > 0; --cells) {
                    const int c = below(columns);
                    if (after[std::size_t(r)][std::size_t(c)].startsWith(u'='))
                        continue;
                    after[std::size_t(r)][std::size_t(c)] = fresh();
                    edited.emplace(r + 1, c + 1);
                }
            }
        }
        // A move that leaves the sheet as it was, or that only touches its last line (which no
        // line after it can show), is no move to find.
        const int differs = firstDifference(before, after);
        const int lastShown = edit == Delete ? rows - 1 : rows;
        if (edit != InPlace && (differs == 0 || differs > lastShown))
            continue;
        const bool transposed = below(2) == 0;
        const CellTexts reference = textsOf(before, transposed);
        const CellTexts changed = textsOf(after, transposed);
        const QString line = transposed ? QStringLiteral("column") : QStringLiteral("row");
        const QString place = transposed ? QString(QChar(u'A' + differs - 1)) : QString::number(differs);
        QString said;
        if (edit == Insert)
            said = QStringLiteral("a %1 was inserted at %1 %2").arg(line, place);
        else if (edit == Delete)
            said = QStringLiteral("a %1 was deleted at %1 %2").arg(line, place);
        else if (edit != InPlace)
            said = QStringLiteral("the %1s were put in another order from %1 %2").arg(line, place);
        SCOPED_TRACE(QStringLiteral("sheet %1 (kind %2, edit %3)").arg(n).arg(kind).arg(edit).toStdString());
        const std::optional<workbooks::MovedLines> moved = workbooks::FindMovedLines(reference, changed);
        ASSERT_EQ(moved ? workbooks::MovedLinesText(*moved) : QString(), said);
        ++checked[edit];
        if (edit != InPlace)
            continue;
        const std::optional<workbooks::ChangeList> list =
            workbooks::CompareSheetArrays(reference, changed, reference.rows(), reference.columns(),
                                          "User.xlsx", "Budget.xlsx", &reference);
        ASSERT_TRUE(list.has_value());
        std::set<std::pair<int, int>> compared;
        for (const workbooks::ChangeRecord& change : *list) {
            compared.emplace(transposed ? change.column : change.row,
                             transposed ? change.row : change.column);
            EXPECT_EQ(change.changedValue, changed.at(change.row, change.column));
        }
        EXPECT_EQ(compared, edited);
    }
    for (const int count : checked)
        EXPECT_GE(count, 60) << "each kind of change is met often";
}

} // namespace
