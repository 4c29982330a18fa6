// Whose answer a returned workbook is, and to which cut. A user file is known by its cut: the
// stamp the cut writes into it (UserFileStamp.h) names the cut, and the cuts made at the file's
// path are known beside it (the lineage its bases keep, UserFileBase.h) and in the master
// database (the cut recorded for the path). Budget, workbook and sheet names are labels that may
// change: a renamed budget's answers are still its own.
//
//   - a file of the recorded cut is this user file's answer;
//   - a file of another cut of the same path: a later one (the database forgot it, or never
//     recorded it because the cut stopped between the file and its record) is taken, and its cut
//     recorded; an earlier one is asked about;
//   - a file stamped for a cut the path never had is another user file's (another budget's,
//     another sheet's) and is refused;
//   - a file without any stamp, on a path whose cut is recorded, is asked about: a writer dropped
//     the stamp, or the sheet was pasted into another workbook; a path without a recorded cut
//     (cut before cuts were recorded) takes it by its name, as it always did.
#pragma once

#include "workbooks/UserFileStamp.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace workbooks {

class UserFileBases;

struct ReturnedIdentity {
    enum class Kind {
        ThisCut,    // the recorded cut
        LaterCut,   // a later cut of the path, not recorded: taken, its cut recorded
        EarlierCut, // an earlier cut of the path: asked about
        Unstamped,  // no stamp on a path whose cut is recorded: asked about
        Foreign,    // another user file's: refused
        Unrecorded, // no stamp, and no cut recorded for the path: taken by its name
    };
    Kind kind = Kind::Unrecorded;
    QString cutId;        // the cut whose base the file is compared with
    QString refusal;      // Foreign: why the file is not this user file's
    bool advised = false; // the refusal says itself what the user is to do
};

// The refusal of a file of this user file's names stamped by a cut older than the cuts kept: %1
// the file, %2 that cut's time.
inline const QString kCutNoLongerKeptText = QStringLiteral(
    "%1 answers an earlier cut of %2 that is no longer kept: ask the user to answer the latest mail.");

// The time a cut was made, from its identifier (which begins with it); invalid when the
// identifier does not.
QDateTime CutTime(const QString& cutId);
// "2025-03-01 09:15" for a cut's time, or its identifier when that holds no time.
QString CutTimeText(const QString& cutId);

// The identity of a returned workbook stamped `found` (none: it carries no stamp) on the path of
// the worksheet row `row` (its names, and the cut recorded for the path), whose lineage is kept
// in `lineage`. fileName names the file in a refusal.
ReturnedIdentity IdentifyReturnedFile(const std::optional<UserFileStamp>& found, const UserFileStamp& row,
                                      const UserFileBases& lineage, const QString& fileName);

} // namespace workbooks
