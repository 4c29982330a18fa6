// The formula cells of a workbook's sheets during one recalculation, filed by column, and which
// of them are settled: hold the result they keep for the rest of the recalculation (not to be
// recalculated, or recalculated already, and not stale). A cell once settled stays so, so each
// column keeps how far from its top its formula cells are all settled, and a block of a whole
// column is looked at through the formula cells it holds below that point, not cell by cell.
// The recalculation asks which formula cells of a block may still change before it evaluates a
// formula that reads it; the evaluator asks whether a block's values are final, so that a block
// read by many formulas is read, summed or indexed once. The cells are filed when a sheet is
// first asked about with a large block, and the formula cells of a sheet do not change during
// a recalculation (only their results do).
#pragma once

#include "platform/sheet/CellRange.h"
#include "platform/sheet/model/CellStore.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace platform::sheet {

class FormulaCells {
public:
    // The block an array formula fills beyond its own cell: its cells change with the formula.
    struct Filled {
        int sheet;
        CellRange block;
        CellRef formula;
    };
    // One store per sheet position (null for a sheet without cells).
    FormulaCells(std::vector<const CellStore*> stores, std::vector<Filled> filled);

    // Blocks of fewer cells than this are walked cell by cell.
    static constexpr double kSmallBlock = 64;

    // Visits the formula cells of the block on the sheet that are not known to be settled, in
    // reading order, as visit(row, cell).
    template <class Visit> void forEachUnsettled(int sheet, const CellRange& block, Visit&& visit);
    // Whether every cell of the block on the sheet holds its final value: none of its formula
    // cells, and no array formula filling part of it, is still to be recalculated or stale.
    bool settled(int sheet, const CellRange& block);

private:
    struct Column {
        int col = 0;
        std::vector<int> rows;     // of its formula cells, ascending
        std::size_t settledTo = 0; // rows[0 .. settledTo) are settled
    };
    struct Sheet {
        bool filed = false;
        std::vector<Column> columns; // by column
    };

    static bool isSettled(const CellStore::Cell& cell) {
        return !(cell.flags & (CellStore::kDirty | CellStore::kStale));
    }
    const CellStore* storeAt(int sheet) const {
        return sheet >= 0 && std::size_t(sheet) < stores_.size() ? stores_[std::size_t(sheet)] : nullptr;
    }
    Sheet& filed(int sheet);
    // The columns of the sheet within the block, each with the range of its rows in the block
    // that lie beyond its settled part: visit(column, from, to).
    template <class Visit> void forEachUnsettledRun(int sheet, const CellRange& block, Visit&& visit);

    std::vector<const CellStore*> stores_;
    std::vector<Filled> filled_;
    std::vector<Sheet> sheets_;
};

template <class Visit>
void FormulaCells::forEachUnsettledRun(int sheet, const CellRange& block, Visit&& visit) {
    const CellStore& store = *storeAt(sheet);
    std::vector<Column>& columns = filed(sheet).columns;
    auto column = std::lower_bound(columns.begin(), columns.end(), block.first.col,
                                   [](const Column& c, int col) { return c.col < col; });
    for (; column != columns.end() && column->col <= block.last.col; ++column) {
        while (column->settledTo < column->rows.size()) {
            const CellStore::Cell* cell = store.find({column->rows[column->settledTo], column->col});
            if (cell && !isSettled(*cell))
                break;
            ++column->settledTo;
        }
        const auto begin = column->rows.begin() + std::ptrdiff_t(column->settledTo);
        const auto from = std::lower_bound(begin, column->rows.end(), block.first.row);
        const auto to = std::upper_bound(from, column->rows.end(), block.last.row);
        if (from != to)
            visit(*column, from, to);
    }
}

template <class Visit> void FormulaCells::forEachUnsettled(int sheet, const CellRange& block, Visit&& visit) {
    const CellStore* store = storeAt(sheet);
    if (!store || !store->mayHoldFormulas())
        return;
    if (double(block.rows()) * block.columns() < kSmallBlock) {
        store->forEachIn(block, [&](int row, const CellStore::Cell& cell) {
            if (cell.formula)
                visit(row, cell);
        });
        return;
    }
    std::vector<std::pair<int, int>> cells; // (row, column)
    forEachUnsettledRun(sheet, block, [&](const Column& column, auto from, auto to) {
        for (auto it = from; it != to; ++it)
            cells.emplace_back(*it, column.col);
    });
    std::sort(cells.begin(), cells.end());
    for (const auto& [row, col] : cells)
        if (const CellStore::Cell* cell = store->find({row, col}))
            visit(row, *cell);
}

} // namespace platform::sheet
