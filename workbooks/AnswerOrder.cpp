// See AnswerOrder.h.
#include "workbooks/AnswerOrder.h"

#include "workbooks/UserFileIdentity.h"

namespace workbooks {

namespace {

using Verdict = AnswerOrder::Verdict;

// The order two plausible, different times give; Unknown otherwise.
AnswerOrder byTime(const QDateTime& answer, const QDateTime& held, const QString& cutId,
                   const QString& what) {
    if (!IsPlausibleAnswerTime(answer, cutId) || !IsPlausibleAnswerTime(held, cutId) || answer == held)
        return {};
    const bool newer = answer > held;
    return {newer ? Verdict::Newer : Verdict::NotNewer,
            QStringLiteral("%1 at %2, %3 the file held (%1 at %4)")
                .arg(what, AnswerTimeText(answer), newer ? QStringLiteral("after") : QStringLiteral("before"),
                     AnswerTimeText(held))};
}

} // namespace

QString AnswerTimeText(const QDateTime& time) {
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString VersionTimeText(const TakenVersion& version) {
    if (version.savedAt.isValid())
        return QStringLiteral("saved at ") + AnswerTimeText(version.savedAt);
    if (version.mailedAt.isValid())
        return QStringLiteral("mailed at ") + AnswerTimeText(version.mailedAt);
    return version.asCut ? QStringLiteral("as cut") : QStringLiteral("no save time or mail date");
}

AnswerOrder OrderAgainstHeld(const TakenVersion& answer, const TakenVersion& held, const UserFileBase* base,
                             const QString& cutId) {
    if (!answer.digest.isEmpty() && answer.digest == held.digest)
        return {Verdict::NotNewer, QStringLiteral("the same as the file held")};
    if (const TakenVersion* known = base ? base->version(answer.digest) : nullptr)
        return {Verdict::NotNewer,
                QStringLiteral("the same as a version taken before (%1)").arg(VersionTimeText(*known))};
    const TakenVersion* heldKnown = base ? base->version(held.digest) : nullptr;
    if (heldKnown && heldKnown->asCut)
        return {Verdict::Newer, QStringLiteral("the file held is the one cut")};
    const QDateTime heldSaved = held.savedAt.isValid() || !heldKnown ? held.savedAt : heldKnown->savedAt;
    const QDateTime heldMailed = held.mailedAt.isValid() || !heldKnown ? held.mailedAt : heldKnown->mailedAt;
    // Every spreadsheet program stamps the time it saves a workbook; the program's own cut does not.
    // A file held without that time that was never taken as an answer is one as cut: older than
    // any answer.
    if (!heldKnown && !heldSaved.isValid() && !heldMailed.isValid())
        return {Verdict::Newer, QStringLiteral("the file held was never saved by a spreadsheet program")};
    if (AnswerOrder saved = byTime(answer.savedAt, heldSaved, cutId, QStringLiteral("saved"));
        saved.verdict != Verdict::Unknown)
        return saved;
    return byTime(answer.mailedAt, heldMailed, cutId, QStringLiteral("mailed"));
}

} // namespace workbooks
