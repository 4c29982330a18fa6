// Answers waiting to be merged: a user file whose worksheet row records its cut (or its last
// merge) holds a user's answers that no update run has merged yet when the file at the
// recorded path was written after the time the row records. Whatever would replace such a file
// or drop its records (a second cut, rebuilding the records) asks first, naming the files.
#pragma once

#include "workbooks/BaseKeys.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace platform::db {
class Connection;
}

namespace workbooks {

// True when replacing the file at userFilePath would lose what it holds: the file is there, no
// worksheet row of the budget records it (cut or merged) with the last-write time it has now, and
// it was written after its last recorded cut (UserFileStamp.h) or no cut is recorded for it -- it
// was changed since its cut, or the records do not know it -- and its bytes are not those of a
// file a cut wrote (their digest kept in its base: a cut stopped before it recorded the file).
// (The cut is recorded to the second, after the file was saved: a file written in the same
// second as its cut counts as the cut's.)
bool ReplacingLosesAnswer(platform::db::Connection& cnn, const QString& userFilePath, const QString& budget);

// How many versions kept beside the user file (AnswerVersions.h) are not decided yet: neither
// taken, nor set aside, nor the file in place -- answers kept while the administrator decides --,
// of a cut whose base is still kept (or naming none).
// A cut that replaces the file asks about them as about waiting answers, keeping them by default.
int UndecidedVersionCount(const QString& userFilePath, const BaseKeys& keys);

// The user file's path as the question about waiting answers names it: with the number of
// undecided versions kept beside it, when there are any.
QString WaitingAnswerLine(const QString& userFilePath, int undecidedVersions);

// Whether the user file at userFilePath holds answers not merged yet, as every question about
// waiting answers judges it: versions kept beside it are not decided yet, or replacing the file
// would lose what it holds (ReplacingLosesAnswer). Its line for the question (WaitingAnswerLine)
// when it does.
std::optional<QString> WaitingAnswerOf(platform::db::Connection& cnn, const QString& userFilePath,
                                       const QString& budget, const BaseKeys& keys);

// The lines (WaitingAnswerOf) of the cut user files of the master workbook in the budget (names
// equal, letter case aside) that hold waiting answers, in the order of their rows.
QStringList UserFilesWithWaitingAnswers(platform::db::Connection& cnn, const QString& masterFile,
                                        const QString& budget);

} // namespace workbooks
