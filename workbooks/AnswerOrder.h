// Which of two versions of one user file's answer is the newer, acting only on evidence that holds.
//
// Certain: a version known already -- the same bytes as the file held, or as a version taken
// before -- is not newer; the file held being the one the cut wrote (its digest recorded then)
// makes any answer newer.
//
// Hints: the Dates of the mails that brought them, and the times their writers saved them. A Date
// counts only when it lies between the cut (on a path with no recorded cut, the user file's register
// row) and the moment its version reached the program (when Get Mail first listed its message): a
// Date after that, or before the cut, is no evidence, then or later, so a verdict made once stays.
// Plausible, different Dates order the versions. A save time counts only beside a Date that counts,
// and only where it agrees with it: it lies after the cut and no later than that Date. So a save
// time never counts alone -- not for a file put on the path by hand, not for a mail without a Date
// that counts --, and LibreOffice's local time marked as UTC counts only where it agrees with its
// mail. Save times that count order two versions only when one writer saved both and their Dates
// are equal; where they disagree with the Dates, the order is unknown. Where nothing decides, the
// order is unknown, and neither version may replace the other unasked. A file held that the program
// never cut nor took is of unknown order as far as the hints go: never taken for the file as cut.
#pragma once

#include "workbooks/AnswerVersions.h"
#include "workbooks/TakenVersions.h"
#include "workbooks/UserFileBase.h"

#include <QString>
#include <functional>

namespace workbooks {

struct AnswerOrder {
    enum class Verdict { Newer, NotNewer, Unknown };
    Verdict verdict = Verdict::Unknown;
    QString rule;         // what decided, in words: "the same as the file held", "mailed at ..., after ..."
    bool certain = false; // decided by certain evidence (bytes, the cut), not by hints
};

// Where `answer` stands against `held` (the file on the user file's path now), both versions of
// one cut whose versions taken so far are `taken`. notBefore: the cut's time, or the register
// row's creation on a path with no recorded cut; invalid when neither is known.
AnswerOrder OrderAgainstHeld(const VersionFacts& answer, const VersionFacts& held, const TakenVersions& taken,
                             const QDateTime& notBefore);

// The earliest time that may order answers of the cut: the cut's own time when its identifier
// holds one, else what `registered` answers (when the user file's register row was made; invalid
// if unknown), asked only then.
QDateTime AnswersNotBefore(const QString& cutId, const std::function<QDateTime()>& registered);

// The facts of a taken version as the base keeps them, with those kept beside it (`kept`, null
// when none) filling what the base lacks.
VersionFacts FactsOf(const TakenVersion& taken, const VersionFacts* kept);

// "2025-03-01 09:15", in local time.
QString AnswerTimeText(const QDateTime& time);
// When a version was made, as far as it is known: "saved at ...", "mailed at ...", "as cut", "no
// save time or mail date".
QString VersionTimeText(const TakenVersion& version);
QString VersionTimeText(const VersionFacts& version);

} // namespace workbooks
