// See FormulaCells.h.
#include "platform/sheet/formula/FormulaCells.h"

namespace platform::sheet {

FormulaCells::FormulaCells(std::vector<const CellStore*> stores, std::vector<Filled> filled)
    : stores_(std::move(stores))
    , filled_(std::move(filled))
    , sheets_(stores_.size()) {}

FormulaCells::Sheet& FormulaCells::filed(int sheet) {
    Sheet& s = sheets_[std::size_t(sheet)];
    if (s.filed)
        return s;
    s.filed = true;
    std::vector<std::pair<int, int>> cells; // (column, row)
    for (const CellStore::Row& row : storeAt(sheet)->rows())
        for (const CellStore::Cell& cell : row.cells)
            if (cell.formula)
                cells.emplace_back(cell.col, row.row);
    std::sort(cells.begin(), cells.end());
    for (const auto& [col, row] : cells) {
        if (s.columns.empty() || s.columns.back().col != col)
            s.columns.push_back(Column{col, {}, 0});
        s.columns.back().rows.push_back(row);
    }
    return s;
}

bool FormulaCells::settled(int sheet, const CellRange& block) {
    const CellStore* store = storeAt(sheet);
    if (!store || !store->mayHoldFormulas())
        return true;
    bool settled = true;
    forEachUnsettledRun(sheet, block, [&](const Column& column, auto from, auto to) {
        for (auto it = from; it != to && settled; ++it) {
            const CellStore::Cell* cell = store->find({*it, column.col});
            settled = !cell || isSettled(*cell);
        }
    });
    if (!settled)
        return false;
    for (const Filled& f : filled_) {
        if (f.sheet != sheet || f.block.first.row > block.last.row || block.first.row > f.block.last.row ||
            f.block.first.col > block.last.col || block.first.col > f.block.last.col)
            continue;
        const CellStore::Cell* cell = store->find(f.formula);
        if (cell && !isSettled(*cell))
            return false;
    }
    return true;
}

} // namespace platform::sheet
