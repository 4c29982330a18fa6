// See OpenAnswers.h.
#include "mail/OpenAnswers.h"

#include "platform/sheet/CellAddress.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "workbooks/AnswerOrder.h"
#include "workbooks/CellTexts.h"
#include "workbooks/SheetTexts.h"

#include <algorithm>
#include <memory>

namespace mail {

namespace {

std::unique_ptr<platform::sheet::Workbook> openVersion(const QByteArray& bytes) {
    try {
        return platform::sheet::Workbook::openBytes(bytes, QStringLiteral("version.xlsx"));
    } catch (const std::exception&) {
        return nullptr; // no workbook that opens: no cells to compare
    }
}

} // namespace

std::vector<QStringList> DifferingCells(const QByteArray& held, const std::vector<QByteArray>& others,
                                        int limit) {
    std::vector<QStringList> cells(others.size());
    const std::unique_ptr<platform::sheet::Workbook> first = openVersion(held);
    if (!first)
        return cells;
    std::vector<std::pair<QString, workbooks::CellTexts>> heldSheets;
    for (const platform::sheet::Worksheet* sheet : first->worksheets())
        heldSheets.emplace_back(sheet->name(), workbooks::SheetTexts(*sheet, true));
    for (std::size_t n = 0; n < others.size(); ++n) {
        const std::unique_ptr<platform::sheet::Workbook> second = openVersion(others[n]);
        if (!second)
            continue;
        for (const auto& [name, a] : heldSheets) {
            for (const platform::sheet::Worksheet* sheet : second->worksheets()) {
                if (sheet->name() != name)
                    continue;
                const workbooks::CellTexts b = workbooks::SheetTexts(*sheet, true);
                const int rows = std::max(a.rows(), b.rows());
                const int columns = std::max(a.columns(), b.columns());
                for (int row = 1; row <= rows && cells[n].size() <= limit; ++row)
                    for (int column = 1; column <= columns && cells[n].size() <= limit; ++column) {
                        const QString left = a.contains(row, column) ? a.at(row, column) : QString();
                        const QString right = b.contains(row, column) ? b.at(row, column) : QString();
                        if (left == right)
                            continue;
                        cells[n] << (cells[n].size() == limit
                                         ? QStringLiteral("...")
                                         : name + u'!' + platform::sheet::CellAddress::toA1({row, column}));
                    }
            }
        }
    }
    return cells;
}

QString FlaggedTime(const QDateTime& time, const QDateTime& arrivedAt, const QDateTime& notBefore) {
    if (!time.isValid())
        return {};
    QString text = workbooks::AnswerTimeText(time);
    if (arrivedAt.isValid() && time > arrivedAt)
        text += QStringLiteral(" (in the future)");
    else if (notBefore.isValid() && time < notBefore)
        text += QStringLiteral(" (before the cut)");
    return text;
}

} // namespace mail
