// A master workbook the program did not write last -- put back from a backup, replaced, saved by
// another program -- is noticed at every update run, whether or not user files wait for it: its
// digest is not the one recorded at the program's last save of it (MasterSaves.h). The answers
// merged before may be missing from it, while each user's base says they were taken: a user's next
// answer would then never bring them back. So each cell is compared with the last value the update
// run wrote there from a user file, whichever cut it came from (MasterWrites.h); the cells where the
// master holds another value are listed in one question for the master, naming the file, the cell
// and both values. A cell the administrator decided since (a correction, a refusal, a value typed
// in and saved by the program) is his: it is not offered.
//
// Write back puts the users' values into the master. Ask again, the default (Enter, Escape), keeps
// the master's values for now: the users' values are written to the errors table once and stay on
// offer, and the question comes again at each run until they are written back, typed into the
// master or forgotten. Forget keeps the master's values for good. A master put back in which no
// value is missing is said, once. The master's digest of now is recorded then, with the bookings of
// the master's turn, so that a master found put back is said once.
#pragma once

#include "workbooks/MasterWrites.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace platform::db {
class Connection;
}
namespace platform::sheet {
class Workbook;
}

namespace workbooks {

// %1 the master file, %2 when the program saved it last, %3 the cells, one kRestoredCellLine each.
inline const QString kRestoredMasterQuestion = QStringLiteral(
    "%1 is not the file the update run saved on %2: it was put back from a copy or changed by another "
    "program since, and these cells hold other values than the update run wrote there from their user "
    "files:\n%3\n");
// %1 the master file, %2 the cells: values kept on offer at an earlier run, still not in the master.
inline const QString kOfferedAgainQuestion = QStringLiteral(
    "%1 still holds other values than the update run wrote there from their user files, in these cells "
    "that you kept for later at an earlier update run:\n%2\n");
// Follows either question.
inline const QString kRestoredChoicesText = QStringLiteral(
    "Write back puts the users' values into the master. Ask again keeps the master's values for now and "
    "asks again at the next update run. Forget keeps the master's values for good.\n"
    "The users' values are written to the errors table.");
inline const QStringList kRestoredButtons{QStringLiteral("Write back"), QStringLiteral("Forget"),
                                          QStringLiteral("Ask again")};
// A master put back in which nothing is missing: %1 the master file, %2 when it was saved last.
inline const QString kRestoredNothingLostText = QStringLiteral(
    "%1 is not the file the update run saved on %2: it was put back from a copy or changed by another "
    "program since. Every value the update run wrote into it from user files is in it.");
// %1 the user file, %2 the sheet, %3 the cell, %4 the master's value, %5 the user's.
inline const QString kRestoredCellLine =
    QStringLiteral("%1, sheet '%2', %3: %4 in the master, %5 sent by the user");
inline constexpr int kRestoredCellsListed = 30;

// What the check of a master found, recorded with the turn's bookings (RecordMasterChecked).
struct RestoredMasterCheck {
    // The cells written back into the workbook: the turn then saves it, which records its digest.
    int written = 0;
    // The digest of the master's file as it is now, when it is to be recorded as the file the
    // users' values were measured against (the question, if any, was asked of it); empty when
    // nothing is to be recorded.
    QByteArray digestToRecord;
    std::vector<WrittenCell> offered;   // kept for later: asked about again
    std::vector<WrittenCell> settled;   // in the master again
    std::vector<WrittenCell> forgotten; // the administrator's decision
};

// Whether the master at masterPath is to be checked though no user file waits for it: put back
// since the program's last save, or holding cells on offer. Throws platform::db::DbError.
bool MasterWantsCheck(platform::db::Connection& cnn, const QString& masterPath);

// Checks the master workbook `book` (file masterPath) before its turn; no write transaction may be
// open. Writes nothing to the master database but the errors rows of the values kept. Throws on a
// failure of the database.
RestoredMasterCheck CheckRestoredMaster(platform::db::Connection& cnn, platform::sheet::Workbook& book,
                                        const QString& masterPath);

// Records what the check found, and digest (when not empty) as the master's last save, in the
// caller's transaction. Throws platform::db::DbError.
void RecordMasterChecked(platform::db::Connection& cnn, const QString& masterPath,
                         const RestoredMasterCheck& check, const QByteArray& digest);

// Forgets the cells where the master `book`, just saved by the program at masterPath, holds another
// value than the update run wrote: the administrator typed them in. Cells on offer stay. Throws
// platform::db::DbError.
void ForgetOverwrittenCells(platform::db::Connection& cnn, const platform::sheet::Workbook& book,
                            const QString& masterPath);

} // namespace workbooks
