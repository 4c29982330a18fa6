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

QStringList DifferingCells(const QByteArray& held, const QByteArray& other, int limit) {
    const std::unique_ptr<platform::sheet::Workbook> first = openVersion(held);
    const std::unique_ptr<platform::sheet::Workbook> second = openVersion(other);
    if (!first || !second)
        return {};
    QStringList cells;
    for (const platform::sheet::Worksheet* sheet : first->worksheets()) {
        const platform::sheet::Worksheet* match = nullptr;
        for (const platform::sheet::Worksheet* candidate : second->worksheets())
            if (candidate->name() == sheet->name())
                match = candidate;
        if (!match)
            continue;
        const workbooks::CellTexts a = workbooks::SheetTexts(*sheet, true);
        const workbooks::CellTexts b = workbooks::SheetTexts(*match, true);
        const int rows = std::max(a.rows(), b.rows());
        const int columns = std::max(a.columns(), b.columns());
        for (int row = 1; row <= rows; ++row)
            for (int column = 1; column <= columns; ++column) {
                const QString& left = a.contains(row, column) ? a.at(row, column) : QString();
                const QString& right = b.contains(row, column) ? b.at(row, column) : QString();
                if (left == right)
                    continue;
                if (cells.size() == limit)
                    return cells << QStringLiteral("...");
                cells << sheet->name() + u'!' + platform::sheet::CellAddress::toA1({row, column});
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
