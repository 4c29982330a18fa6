// Fuzz target of what calculating a workbook costs: opens a workbook from arbitrary bytes and
// calculates it -- the formulas its file holds without a result, then again after a number is
// written into the first cell of each worksheet, which the formulas that read a block of it
// follow -- and reads every result. The layer's own errors are expected answers to bad input; a
// crash, a sanitizer report or an input that takes more than kMaxCalculateMegabytes is a finding
// (the memory counted through the sanitizer's hooks in the fuzz build, InputMemory.h). Its seeds
// are small workbooks whose formulas name whole columns and the whole grid of sheets with a stray
// cell far away, and whose styles and texts go past what a workbook holds.
#include "platform/sheet/SheetError.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/sheet/fuzz/FuzzTargets.h"
#include "platform/sheet/fuzz/InputMemory.h"

#include <QByteArray>
#include <algorithm>
#include <cstdio>

using namespace platform::sheet;

namespace {

void calculate(Workbook& wb) {
    wb.calculate();
    for (Worksheet* sheet : wb.worksheets())
        if (sheet->canWrite({1, 1}))
            sheet->setValue({1, 1}, CellValue::fromNumber(2));
    wb.calculate();
    for (const StaleCell& stale : wb.staleCells())
        stale.sheet->value(stale.cell);
    for (Worksheet* sheet : wb.worksheets()) {
        const CellRef last = sheet->lastCell();
        for (int row = 1; row <= std::min(last.row, 50); ++row)
            for (int col = 1; col <= std::min(last.col, 20); ++col)
                sheet->value({row, col});
    }
}

} // namespace

namespace platform::sheet::fuzz {

double workbookCalculate(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const InputMemory memory;
    try {
        auto wb = Workbook::openBytes(bytes, QStringLiteral("fuzz.xlsx"));
        calculate(*wb);
    } catch (const SheetError&) {
    }
    return memory.peakMegabytes();
}

} // namespace platform::sheet::fuzz

#ifdef LUMIVANE_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const double peak = platform::sheet::fuzz::workbookCalculate(data, size);
    if (peak > platform::sheet::fuzz::kMaxCalculateMegabytes) {
        std::fprintf(stderr, "calculating took %.0f MB\n", peak);
        __builtin_trap();
    }
    return 0;
}
#endif
