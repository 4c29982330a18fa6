// A worksheet read as the cell comparison reads it: a table of cell texts (values, or formulas
// with a constant as itself) with the kind of value behind each text. The update run reads its
// master sheet and the returned user file this way, and the cut reads the user file it made, so
// that the base it keeps compares with a returned file text for text.
#pragma once

#include "workbooks/CellTexts.h"

namespace platform::sheet {
struct CellValue;
class Worksheet;
struct CellRef;
} // namespace platform::sheet

namespace workbooks {

// Puts one cell into the table: its value's text in a table of values, else its formula.
void PutCellText(CellTexts& table, platform::sheet::CellRef at, const platform::sheet::CellValue& value,
                 const QString& formula, bool values);

// The sheet's block from A1 to its last used cell; reading costs what the sheet holds. A table of
// formulas calculates nothing: the kind behind a formula's text is that of its value as last
// calculated (only the kinds of constants, the labels, are looked at).
CellTexts SheetTexts(const platform::sheet::Worksheet& sheet, bool values);

} // namespace workbooks
