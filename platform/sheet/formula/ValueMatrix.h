// A block of values: an array constant ({1,2;3,4}), the values of a block of cells, or what an
// operation on whole blocks gives. Every value that is not held is one and the same `fill` (an
// empty cell for the cells of a block that hold nothing), so that a block costs what its filled
// cells cost, not its size. The values are held in one of two ways: dense, row by row for the
// top left part of the block that holds them all (a table, an array constant), or sparse, as a
// list of the values that are not `fill` with their places (a whole column or the whole grid of
// a sheet whose cells lie far apart). Callers read single values with at() and walk the held
// ones with forEachStored(), which costs what is held either way.
#pragma once

#include "platform/sheet/CellValue.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform::sheet {

struct ValueMatrix {
    // A held value of a sparse matrix.
    struct Entry {
        int row = 0;
        int col = 0;
        CellValue value;
    };

    int rows = 0;
    int columns = 0;
    // Dense: the held part; sparse: the smallest top left part that holds every entry.
    int storedRows = 0;
    int storedColumns = 0;
    std::vector<CellValue> values; // dense: storedRows x storedColumns
    std::vector<Entry> entries;    // sparse: in reading order (row by row)
    CellValue fill;
    bool sparse = false;
    // The part at() reads from `values`: the held part of a dense matrix, none of a sparse one (so
    // that reading a dense one costs no test of which it is).
    int tableRows = 0;
    int tableColumns = 0;

    ValueMatrix() = default;
    // Every value held.
    ValueMatrix(int r, int c)
        : ValueMatrix(r, c, r, c) {}
    // The top left sr x sc values held, the rest `fill`.
    ValueMatrix(int r, int c, int sr, int sc, CellValue rest = {})
        : rows(r)
        , columns(c)
        , storedRows(sr)
        , storedColumns(sc)
        , values(std::size_t(sr) * std::size_t(sc))
        , fill(std::move(rest))
        , tableRows(sr)
        , tableColumns(sc) {}

    // One value.
    static ValueMatrix single(CellValue value) { return ValueMatrix(1, 1, 0, 0, std::move(value)); }

    // A sparse matrix of the entries (in reading order), the rest `fill`.
    static ValueMatrix ofEntries(int r, int c, std::vector<Entry> held, CellValue rest = {}) {
        ValueMatrix m;
        m.rows = r;
        m.columns = c;
        m.sparse = true;
        m.fill = std::move(rest);
        for (const Entry& e : held) {
            m.storedRows = std::max(m.storedRows, e.row + 1);
            m.storedColumns = std::max(m.storedColumns, e.col + 1);
        }
        m.entries = std::move(held);
        return m;
    }

    // From 0.
    const CellValue& at(int row, int col) const {
        if (row < tableRows && col < tableColumns)
            return values[std::size_t(row) * std::size_t(storedColumns) + std::size_t(col)];
        if (!sparse)
            return fill;
        const auto it = std::lower_bound(entries.begin(), entries.end(), std::make_pair(row, col),
                                         [](const Entry& e, const std::pair<int, int>& p) {
                                             return e.row != p.first ? e.row < p.first : e.col < p.second;
                                         });
        return it != entries.end() && it->row == row && it->col == col ? it->value : fill;
    }
    // A held value of a dense matrix.
    CellValue& stored(int row, int col) {
        return values[std::size_t(row) * std::size_t(storedColumns) + std::size_t(col)];
    }
    double size() const { return double(rows) * double(columns); }
    // How many values are held (within the matrix's size).
    double heldCount() const {
        if (sparse)
            return double(entries.size());
        return double(std::min(storedRows, rows)) * double(std::min(storedColumns, columns));
    }

    // Visits the held values within the matrix's size in reading order, as visit(row, col,
    // value), until visit answers false; answers whether it went to the end.
    template <class F> bool forEachStored(F&& visit) const {
        if (sparse) {
            for (const Entry& e : entries)
                if (e.row < rows && e.col < columns && !visit(e.row, e.col, e.value))
                    return false;
            return true;
        }
        const int r = std::min(storedRows, rows);
        const int c = std::min(storedColumns, columns);
        for (int i = 0; i < r; ++i)
            for (int j = 0; j < c; ++j)
                if (!visit(i, j, values[std::size_t(i) * std::size_t(storedColumns) + std::size_t(j)]))
                    return false;
        return true;
    }

    // Visits the held values of one column (vertical) or row of the matrix in order, as
    // visit(place along it, value), until visit answers false; answers whether it went to the end.
    template <class F> bool forEachInLine(int line, bool vertical, F&& visit) const {
        const int length = vertical ? rows : columns;
        if (sparse) {
            for (const Entry& e : entries)
                if ((vertical ? e.col : e.row) == line && (vertical ? e.row : e.col) < length &&
                    !visit(vertical ? e.row : e.col, e.value))
                    return false;
            return true;
        }
        if (line >= (vertical ? storedColumns : storedRows))
            return true;
        const int held = std::min(vertical ? storedRows : storedColumns, length);
        for (int i = 0; i < held; ++i)
            if (!visit(i, vertical ? at(i, line) : at(line, i)))
                return false;
        return true;
    }

    // The places (row * columns + column) at which any of the matrices, all of one size, holds a
    // value, ascending.
    static std::vector<std::int64_t> heldPlaces(const std::vector<const ValueMatrix*>& matrices) {
        std::vector<std::int64_t> places;
        for (const ValueMatrix* m : matrices)
            m->forEachStored([&](int r, int c, const CellValue&) {
                places.push_back(std::int64_t(r) * m->columns + c);
                return true;
            });
        std::sort(places.begin(), places.end());
        places.erase(std::unique(places.begin(), places.end()), places.end());
        return places;
    }

    // Visits every value in reading order, `fill` included, as visit(row, col, value), until
    // visit answers false. Costs the matrix's size: for matrices whose fill matters.
    template <class F> bool forEachElement(F&& visit) const {
        if (!sparse) {
            for (int i = 0; i < rows; ++i)
                for (int j = 0; j < columns; ++j)
                    if (!visit(i, j, at(i, j)))
                        return false;
            return true;
        }
        auto next = entries.begin();
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < columns; ++j) {
                while (next != entries.end() && (next->row < i || (next->row == i && next->col < j)))
                    ++next;
                const bool held = next != entries.end() && next->row == i && next->col == j;
                if (!visit(i, j, held ? next->value : fill))
                    return false;
            }
        }
        return true;
    }
};

} // namespace platform::sheet
