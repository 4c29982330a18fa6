// See OpenAnswers.h.
#include "mail/OpenAnswers.h"

#include "workbooks/AnswerOrder.h"
#include "workbooks/PutBackVersion.h"

namespace mail {

std::vector<QStringList> DifferingCells(const QByteArray& held, const std::vector<QByteArray>& others,
                                        int limit) {
    std::vector<QStringList> cells;
    for (const QByteArray& other : others) {
        bool more = false;
        cells.push_back(workbooks::DifferingCells(held, other, limit, &more));
        if (more)
            cells.back() << QStringLiteral("...");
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
