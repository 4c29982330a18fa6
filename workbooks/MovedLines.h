// Rows or columns that moved between two readings of one sheet: a row or column the user
// inserted or deleted in a returned file, or rows sorted into another order. A sheet whose lines
// moved is never merged cell by cell: every cell below the move would land on another line of
// the master (and the last line would be lost).
//
// The lines are recognised by their labels: the texts (constants, not numbers or formulas) of
// each row, or of each column. A label that is no longer on its own line but on another, by one
// offset for most of those that left their line, is a move; a label changed in place is not.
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

// How the lines of `changed` moved against `reference`; nothing when every labelled line is on
// its own line (lines added after the last, or labels changed in place, are no move).
std::optional<MovedLines> FindMovedLines(const CellTexts& reference, const CellTexts& changed);

// "a row was inserted at row 3", "2 columns were deleted at column C", "the rows were put in
// another order from row 4".
QString MovedLinesText(const MovedLines& moved);

} // namespace workbooks
