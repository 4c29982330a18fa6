// See SheetTexts.h.
#include "workbooks/SheetTexts.h"

#include "platform/sheet/CellAddress.h"
#include "platform/sheet/CellValue.h"
#include "platform/sheet/Worksheet.h"

namespace workbooks {

using platform::sheet::CellRange;
using platform::sheet::CellRef;
using platform::sheet::CellValue;
using platform::sheet::Worksheet;

void PutCellText(CellTexts& table, CellRef at, const CellValue& value, const QString& formula, bool values) {
    QString text = values ? value.toText() : formula;
    // An error value is Error. A text value whose chosen text does not start with "=" is Text.
    // Anything else is Other, so a formula read with values false is Other even when its result is
    // text.
    const CellTexts::Kind kind = value.type == CellValue::Type::Error ? CellTexts::Kind::Error
                                 : value.type == CellValue::Type::Text && !text.startsWith(u'=')
                                     ? CellTexts::Kind::Text
                                     : CellTexts::Kind::Other;
    table.set(at.row, at.col, std::move(text), kind);
}

CellTexts SheetTexts(const platform::sheet::Worksheet& sheet, bool values) {
    // The table spans A1 to the sheet's last cell, so its size follows the farthest held cell.
    const CellRange block({1, 1}, sheet.lastCell());
    CellTexts table(block.rows(), block.columns());
    // Formulas need no calculation: a formula's text starts with "=", whatever its value.
    sheet.forEachHeldCell(
        block,
        [&](CellRef at, const CellValue& value, const QString& formula) {
            PutCellText(table, at, value, formula, values);
        },
        values ? Worksheet::HeldValues::Calculated : Worksheet::HeldValues::AsStored);
    return table;
}

} // namespace workbooks
