// A master workbook the program did not write last -- put back from a backup, replaced, saved by
// another program -- is noticed at the start of its turn in the update run: its digest is not the
// one recorded at the program's last save of it (MasterSaves.h). The answers merged since may be
// missing from it, while each user's base says they were taken: a user's next answer would then
// never bring them back. So the cells where the master differs from what each user last sent,
// and which the administrator did not decide at that merge (a correction, a refusal, a kept
// value), are listed in one question for the master, naming the file, the cell and both values.
// Yes writes the users' values back; No, the default, keeps the master's and writes the users'
// values to the errors table. The master's digest of now is recorded then, with the bookings of
// the master's turn, so that the question comes once.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform::db {
class Connection;
}
namespace platform::sheet {
class Workbook;
}

namespace workbooks {

struct BaseKeys;

// %1 the master file, %2 when the program saved it last, %3 the cells, one kRestoredCellLine each.
inline const QString kRestoredMasterQuestion = QStringLiteral(
    "%1 is not the file the update run saved on %2: it was put back from a copy or changed by another "
    "program since, and these cells of its user files hold other values than their users last sent:\n%3\n"
    "Do you want to write the users' values back into the master?\n"
    "No keeps the master's values; the users' values are written to the errors table.");
// %1 the user file, %2 the sheet, %3 the cell, %4 the master's value, %5 the user's.
inline const QString kRestoredCellLine =
    QStringLiteral("%1, sheet '%2', %3: %4 in the master, %5 sent by the user");
inline constexpr int kRestoredCellsListed = 30;

// What the check of a master found.
struct RestoredMasterCheck {
    // The cells written back into the workbook: the turn then saves it, which records its digest.
    int written = 0;
    // The digest of the master's file as it is now, when it is to be recorded as the file the
    // users' values were measured against (the question, if any, was asked of it); empty when
    // nothing is to be recorded. The turn records it with its own bookings, in the same commit.
    QByteArray digestToRecord;
};

// Checks the master workbook `book` (file masterPath, row masterId of MasterFiles) before its turn;
// no write transaction may be open. Writes nothing to the master database but the errors rows of
// the values kept. Throws on a failure of the database.
RestoredMasterCheck CheckRestoredMaster(platform::db::Connection& cnn, const BaseKeys& keys,
                                        platform::sheet::Workbook& book, const QString& masterPath,
                                        qint64 masterId);

} // namespace workbooks
