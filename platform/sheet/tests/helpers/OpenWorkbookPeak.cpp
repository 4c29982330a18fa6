// Test helper: opens a workbook file read-only, as a look at one sheet when a sheet name is
// given, and says what came of it -- "opened" or the layer's refusal -- then the values of the
// cells asked for ("F!A1=3", with " stale" for a formula left to the spreadsheet program),
// calculated as a reader of the cell calculates them, and last the peak memory the process took
// ("peak <megabytes>"), which the limits tests hold to what a workbook needs.
//   sheet_open_peak PATH [SHEET] [SHEET!CELL ...]
#include "platform/sheet/CellAddress.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "support/PeakMemory.h"

#include <QCoreApplication>
#include <cstdio>

using namespace platform::sheet;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2)
        return 2;
    OpenOptions options = OpenOptions::readOnlyAccess();
    QStringList cells;
    for (const QString& arg : args.mid(2)) {
        if (arg.contains(u'!'))
            cells << arg;
        else
            options.onlySheet = arg;
    }
    try {
        const std::unique_ptr<Workbook> book = Workbook::open(args[1], options);
        std::printf("opened\n");
        for (const QString& cell : cells) {
            const QString address = cell.section(u'!', 1);
            const std::optional<CellRef> at = CellAddress::parseA1(address);
            if (!at)
                return 2;
            const Worksheet& sheet = book->sheet(cell.section(u'!', 0, 0));
            std::printf("%s=%s%s\n", qPrintable(cell), qPrintable(sheet.value(*at).toText()),
                        sheet.isStale(*at) ? " stale" : "");
        }
    } catch (const SheetError& error) {
        std::printf("refused: %s\n", qPrintable(error.description()));
    }
    std::printf("peak %.1f\n", testsupport::peakMegabytes());
    return 0;
}
