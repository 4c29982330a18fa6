// Which of two versions of one user file's answer is the newer: decided from the workbooks, not
// from the mail that carried them. A version known already -- the same bytes as the file held, or
// as a version taken before -- is not newer. A file held that is the one the cut wrote, or one
// never taken as an answer that no spreadsheet program ever saved (it carries no save time), is
// older than any answer to that cut. Otherwise the times their writers saved them decide, and failing
// those the dates of the mails that brought them; a time counts only when it lies between the cut
// and now (a clock set wrong proves nothing), and equal times decide nothing. Where nothing
// decides, the order is unknown, and neither version may replace the other unasked.
#pragma once

#include "workbooks/UserFileBase.h"

#include <QString>

namespace workbooks {

struct AnswerOrder {
    enum class Verdict { Newer, NotNewer, Unknown };
    Verdict verdict = Verdict::Unknown;
    QString rule; // what decided, in words: "the same as the file held", "saved at ..., after ..."
};

// Where `answer` stands against `held` (the file on the user file's path now), both versions of
// the cut `cutId`, whose taken versions `base` keeps (null: none kept).
AnswerOrder OrderAgainstHeld(const TakenVersion& answer, const TakenVersion& held, const UserFileBase* base,
                             const QString& cutId);

// "2025-03-01 09:15", in local time.
QString AnswerTimeText(const QDateTime& time);
// When a version was made, as far as it is known: "saved at ...", "mailed at ...", "as cut", "no
// save time or mail date".
QString VersionTimeText(const TakenVersion& version);

} // namespace workbooks
