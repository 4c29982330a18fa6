// See AnswerOrder.h.
#include "workbooks/AnswerOrder.h"

#include "workbooks/UserFileIdentity.h"

namespace workbooks {

namespace {

using Verdict = AnswerOrder::Verdict;

// Whether a time read from a version or its mail is evidence: it lies between notBefore and
// `latest` (for a Date, the moment its version reached the program; for a save time, that Date).
bool isEvidence(const QDateTime& time, const QDateTime& latest, const QDateTime& notBefore) {
    return time.isValid() && latest.isValid() && time <= latest &&
           (!notBefore.isValid() || time >= notBefore);
}

AnswerOrder ordered(bool newer, const QString& what, const QDateTime& answer, const QDateTime& held) {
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

QString VersionTimeText(const VersionFacts& version) {
    return VersionTimeText(TakenVersion{version.digest, version.savedAt, version.mailedAt});
}

QDateTime AnswersNotBefore(const QString& cutId, const std::function<QDateTime()>& registered) {
    const QDateTime cut = CutTime(cutId);
    return cut.isValid() ? cut : registered();
}

VersionFacts FactsOf(const TakenVersion& taken, const VersionFacts* kept) {
    VersionFacts facts = kept ? *kept : VersionFacts{};
    facts.digest = taken.digest;
    if (!facts.savedAt.isValid())
        facts.savedAt = taken.savedAt;
    if (!facts.mailedAt.isValid())
        facts.mailedAt = taken.mailedAt;
    return facts;
}

AnswerOrder OrderAgainstHeld(const VersionFacts& answer, const VersionFacts& held, const TakenVersions& taken,
                             const QDateTime& notBefore) {
    if (!answer.digest.isEmpty() && answer.digest == held.digest)
        return {Verdict::NotNewer, QStringLiteral("the same as the file held"), true};
    if (const TakenVersion* known = taken.find(answer.digest))
        return {Verdict::NotNewer,
                QStringLiteral("the same as a version taken before (%1)").arg(VersionTimeText(*known)), true};
    const TakenVersion* heldKnown = taken.find(held.digest);
    if (heldKnown && heldKnown->asCut)
        return {Verdict::Newer, QStringLiteral("the file held is the one cut"), true};
    const bool answerDated = isEvidence(answer.mailedAt, answer.arrivedAt, notBefore);
    const bool heldDated = isEvidence(held.mailedAt, held.arrivedAt, notBefore);
    // A save time counts only where it agrees with its version's Date that counts: never alone, so
    // that one writer's clock, or its local time marked as UTC in another time zone, orders nothing
    // by itself. Two writers' save times never compare.
    const bool bySaveTimes = !answer.writer.isEmpty() && answer.writer == held.writer && answerDated &&
                             heldDated && isEvidence(answer.savedAt, answer.mailedAt, notBefore) &&
                             isEvidence(held.savedAt, held.mailedAt, notBefore) &&
                             answer.savedAt != held.savedAt;
    if (answerDated && heldDated && answer.mailedAt != held.mailedAt) {
        const bool newer = answer.mailedAt > held.mailedAt;
        if (bySaveTimes && (answer.savedAt > held.savedAt) != newer)
            return {Verdict::Unknown,
                    QStringLiteral("the dates of their mails and the times they were saved disagree")};
        return ordered(newer, QStringLiteral("mailed"), answer.mailedAt, held.mailedAt);
    }
    if (bySaveTimes)
        return ordered(answer.savedAt > held.savedAt, QStringLiteral("saved"), answer.savedAt, held.savedAt);
    return {};
}

} // namespace workbooks
