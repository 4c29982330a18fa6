// What the update run wrote into each master workbook from its user files, cell by cell, kept in
// the master database (table MasterWrites) by the master's path: the user's own value as it went
// in, and the user file it came from. A master put back from a copy is measured against it
// (RestoredMaster.h): whichever cut an answer came from, its cells are known here until the user
// sends another value for them or the administrator decides them. A cell the check found lost and
// the administrator kept for later is on offer: it is asked about again at each run.
//
// The rows are written in the caller's transaction, with the digest of the master they describe.
#pragma once

#include <QString>
#include <vector>

namespace platform::db {
class Connection;
}

namespace workbooks {

// A cell of a master as the update run last wrote it from a user file.
struct WrittenCell {
    QString sheet;
    int row = 0;
    int column = 0;
    QString value;        // the user's text as compared: a formula, or a value (values only)
    bool isText = false;  // a text of the user file, written as text
    bool values = false;  // its sheet is compared by values (a user file of values only)
    QString userFile;     // the user file it came from
    bool onOffer = false; // found lost from the master and kept for later
};

// What one user file's merge left in its master sheet.
struct SheetWrites {
    QString sheet;
    std::vector<WrittenCell> written; // the cells that hold the user's own value as it went in
    std::vector<quint64> decided;     // where the master keeps another text, each row << 32 | column
};

// The cells written into the master at masterPath, by sheet, row and column. Throws DbError.
std::vector<WrittenCell> ReadMasterWrites(platform::db::Connection& cnn, const QString& masterPath);

// Whether a cell of the master is on offer. Throws platform::db::DbError.
bool AnyWriteOnOffer(platform::db::Connection& cnn, const QString& masterPath);

// Notes a merge: each cell written replaces the cell's row; a decided cell's row goes, unless it is
// on offer (a cell lost from the master stays asked about until the administrator decides it at the
// question). Throws platform::db::DbError.
void NoteSheetWrites(platform::db::Connection& cnn, const QString& masterPath, const SheetWrites& writes);

// Sets whether the cell is on offer. Throws platform::db::DbError.
void SetWriteOnOffer(platform::db::Connection& cnn, const QString& masterPath, const WrittenCell& cell,
                     bool onOffer);

// Forgets the cell: the administrator decided it. Throws platform::db::DbError.
void ForgetWrite(platform::db::Connection& cnn, const QString& masterPath, const WrittenCell& cell);

// Copies what was written into the master at masterPath from source to target, for a budget moved
// there. Throws platform::db::DbError.
void CopyMasterWrites(platform::db::Connection& source, platform::db::Connection& target,
                      const QString& masterPath);

// Forgets the master at masterPath: what the program recorded of its saves and writes, for a budget
// deleted for good. Throws platform::db::DbError.
void ForgetMaster(platform::db::Connection& cnn, const QString& masterPath);

} // namespace workbooks
