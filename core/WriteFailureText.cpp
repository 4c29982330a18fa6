// See WriteFailureText.h.
#include "core/WriteFailureText.h"

namespace core {

QString NamesText(const QStringList& names) {
    const QString shown = names.mid(0, kNamesShown).join(QStringLiteral(", "));
    return names.size() > kNamesShown ? shown + QStringLiteral(" and %1 more").arg(names.size() - kNamesShown)
                                      : shown;
}

QString WriteFailureText(const WriteFailure& failure) {
    QString text = failure.step + QStringLiteral(" could not write everything: ") +
                   (failure.diskFull ? QStringLiteral("the disk is full.") : failure.reason);
    text += QStringLiteral("\n\nSaved: ") +
            (failure.saved.isEmpty() ? QStringLiteral("nothing") : failure.saved) + u'.';
    if (!failure.waiting.isEmpty())
        text += QStringLiteral("\nWaiting: ") + failure.waiting + u'.';
    text += QStringLiteral("\n\n") +
            (failure.diskFull ? QStringLiteral("Make room on the disk; then ") : QString()) + failure.next;
    return text;
}

} // namespace core
