// Rows or columns that moved between two readings of one sheet: a row or column inserted or
// deleted, or rows sorted into another order, in a returned user file or in the master since the
// file was cut. A sheet whose lines moved is never merged cell by cell: every cell below the move
// would land on another line of the master (and the last line would be lost).
//
// Lines are known by all their cells, whatever they hold (texts, numbers, dates, formulas), and
// the lines of the two readings are aligned as a diff aligns the lines of two texts. A move is
// seen only where it explains the changed lines: lines found unchanged at one new offset (two of
// them, or one line of three cells or more), or changed lines that hold each other's contents in
// another order. Values or labels changed in place are no move, whatever they now equal.
#pragma once

#include "workbooks/CellTexts.h"

#include <QString>
#include <optional>

namespace workbooks {

struct MovedLines {
    enum class Direction { Rows, Columns };
    enum class Change { Inserted, Deleted, Reordered };
    Direction direction = Direction::Rows;
    Change change = Change::Inserted;
    int at = 0;    // the first row or column, as the reference numbers it, that is not on its line
    int count = 0; // how many were inserted or deleted (1 when reordered)
};

// How the lines of `changed` moved against `reference` (the first move, rows before columns);
// nothing when no move explains the changes (lines added after the last, or cells changed in
// place, are no move).
std::optional<MovedLines> FindMovedLines(const CellTexts& reference, const CellTexts& changed);

// "a row was inserted at row 3", "2 columns were deleted at column C", "the rows were put in
// another order from row 4".
QString MovedLinesText(const MovedLines& moved);

} // namespace workbooks
