// The approximate search of VLOOKUP, HLOOKUP, MATCH (types 1 and -1) and LOOKUP: the one the
// spreadsheet programs run over a list of keys as it stands, sorted or not, so that a lookup over
// keys out of order gives the result the user's program stored. It halves the list as a binary
// search does, until the halves show that the keys are out of order (a key below the one sought
// that is below the last one taken); then it reads the list from its beginning instead. Either
// way it ends by reading on from where it stands while the keys are not above the one sought,
// so that of equal keys the last of a run is taken.
//
// Kinds order as the programs order them: numbers, then texts, then truth values (descending
// for MATCH's -1: the other way round). Empty cells and errors are no keys at all (LOOKUP's
// LOOKUP(2,1/(A1:A9="x"),B1:B9) finds the last "x"). Keys of the kind sought are compared as
// the formula operators compare (texts without regard to case). A key of another kind is passed
// over, but for these rules, which keep the programs' answers on mixed lists: leading keys of a
// kind that comes after the one sought are skipped (a heading over numbers), and so is a first
// text after the text sought; halving, a key of another kind counts as below the one sought when
// its kind comes before, else above; reading on, a key of a kind that comes before the one sought
// drops what was taken so far (ascending) or is passed over (descending), one of a kind after
// is passed over (ascending) or ends the reading (descending).
#pragma once

#include "platform/sheet/CellValue.h"
#include "platform/sheet/formula/ValueMatrix.h"

#include <vector>

namespace platform::sheet {

class SortedSearch {
public:
    // A key: its place along the line searched (from 0) and its value.
    struct Key {
        int place = 0;
        const CellValue* value = nullptr;
    };

    // The keys of one column (vertical) or row of a matrix, in order: the values that are
    // neither empty nor errors, the matrix's fill included where it is one. A line is at most a
    // column of the grid long, so this costs what the line holds.
    static std::vector<Key> keysOf(const ValueMatrix& matrix, int line, bool vertical);

    // The place of the key found for `sought` (an empty cell seeks 0), or -1 when there is none.
    static int find(const CellValue& sought, const std::vector<Key>& keys, bool descending);
};

} // namespace platform::sheet
