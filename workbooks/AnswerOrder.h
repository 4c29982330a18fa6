// Which of two versions of one user file's answer is the newer, acting only on evidence that holds.
//
// Certain: a version known already -- the same bytes as the file held, or as a version taken
// before -- is not newer; the file held being the one the cut wrote (its digest recorded then)
// makes any answer newer.
//
// Hints: the Dates of the mails that brought them, and the times their writers saved them. A time
// counts only when it lies between the cut (on a path with no recorded cut, the user file's register
// row) and the moment its version reached the program (a mail when Get Mail first listed it, a file
// on the path when it was put there): a time after that, or before the cut, is no evidence, then
// or later, so a verdict made once stays. Plausible, different mail Dates order the versions. A save
// time never overrules them: save times order two versions only when their Dates cannot (equal,
// missing or no evidence), and only when one writer saved both (two programs, or one in two time
// zones, do not write comparable times); the same writer's save times that disagree with the
// Dates leave the order unknown. Where nothing decides, the order is unknown, and neither version
// may replace the other unasked. A file held that the program never cut nor took is of unknown
// order as far as the hints go: never taken for the file as cut.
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
    QString rule; // what decided, in words: "the same as the file held", "mailed at ..., after ..."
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
