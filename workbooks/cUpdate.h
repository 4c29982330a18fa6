// The update engine cUpdate and its program-wide instance gUpdate. The update run creates a
// fresh engine, sets its change mode and counters, and has it test each returned user file on
// disk (TestWS), compare it with its master worksheet and write, show or let the administrator
// edit the changes (UpdateWBWS). Like the query objects it has a database connection of its
// own with GetRecordset, so the user-file cut uses it as its query object too.
//
// A user file is merged whole or not at all: every change is checked before the first write
// (the master cell writable, a formula to be written one the workbook takes and that does not
// read its own result), so a master is never saved half merged. A file stamped for another
// worksheet row (another budget, master, sheet or cut: UserFileStamp.h) is refused. The file's
// sheet of the master sheet's name is compared: never a sheet the user added, nor the one sheet
// of another name of a file without a stamp; a file stamped for this row may have its one sheet
// renamed. A file that cannot be read, or has no such sheet, is named in its message and logged
// once per version. A changed cell whose value is an error, or a circular formula, stops the
// file as a corrupted formula does, its question saying which it is (an error value, a formula
// on a sheet the file lacks, a deleted reference, a circle); a formula the workbook cannot take
// is refused naming the user's cell. Values a values-only file holds beside the block it was cut
// from are left out at the administrator's word. A text of the user file is written as text,
// never read as a number or date. Values beside the block cut from the master (a row appended
// under the table) are left out at the administrator's word, whole sheet or values only.
//
// A returned file is compared with its base (UserFileBase.h), what its user was last given or
// last gave: only the cells she changed since are merged, so a value the administrator decided
// meanwhile stays. A cell she changed that the master changed too since the base is asked about,
// once per file (No, the default, keeps the master's value and writes hers to the errors table;
// a preview lists it with both values). A sheet whose rows or columns moved -- against the base,
// or without one against the master's labels -- or whose master sheet moved its lines since the
// base, is refused whole, saying what was seen. A file without a base (cut before bases were
// kept) is compared with the master sheet, cell by cell. A file whose cut is known but whose base
// is missing, damaged or not the program's is compared with the master sheet too, and every cell
// it changes is asked about as one both changed, the question saying that the base could not be
// read. An answer to an earlier cut is compared with what that cut gave the user. Changes that cannot be
// taken over are left, and reported in the errors table when the file's other cells are merged: a locked cell
// of a protected master sheet (Protected_Error) and, for a user file of values only, a master cell that holds
// a formula (Formula_Error), which a value must never replace.
//
// The review of the preview and edit modes lets window events through, so the administrator
// may type into the master meanwhile: before the first write every changed cell is read again,
// and one whose text is no longer the one compared is not written over. The run says so, with
// an errors row per cell (Sync_Error), and writes the file's other changes; the typed value stays
// at later runs too, since the base then holds the user's. The master sheet is written whether it
// is shown or hidden: a hidden sheet is never activated.
#pragma once

#include "core/QueryObject.h"
#include "workbooks/CellComparison.h"
#include "workbooks/MasterWrites.h"
#include "workbooks/UserFileBase.h"
#include "workbooks/UserFilesReadAhead.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

namespace platform::sheet {
class Workbook;
}

namespace workbooks {

inline const QString kAcceptChanges = QStringLiteral("Accept changes");
inline const QString kPreviewChanges = QStringLiteral("Preview changes");
inline const QString kEditChanges = QStringLiteral("Edit changes");

// The start of every refusal of a user file: %1 its path.
inline const QString kNotMergedText = QStringLiteral("The user file '%1' is not merged: ");
// After the refusal of a file stamped by a cut its path never had.
inline const QString kForeignFileAdvice =
    QStringLiteral(". Ask the user to answer in the file she received for this sheet, under its own name.");
// A file that carries no stamp, on a path whose cut is recorded: %1 the user file, %2 what its
// labels show (one of the two texts below, or ""), %3 the sheet. Default No.
inline const QString kUnstampedQuestion = QStringLiteral(
    "The User file [%1] carries no mark of the cut it answers: the program it was saved with dropped "
    "it, or its sheet was copied into another workbook.%2\nMerge it as the answer to the sheet '%3'?");
inline const QString kUnstampedLabelsMatchText =
    QStringLiteral(" Its rows and columns carry the labels of the sheet as cut on %1.");
inline const QString kUnstampedLabelsDifferText =
    QStringLiteral(" Its rows and columns do not carry the labels of the sheet as cut on %1.");
inline const QString kUnstampedDeclinedText =
    QStringLiteral("it carries no mark of the cut it answers, and was not taken as this user file's answer");
// A file of an earlier cut of the same path: %1 the user file, %2 that cut's time, %3 the sheet.
inline const QString kEarlierCutQuestion = QStringLiteral(
    "The User file [%1] answers an earlier cut of %2 of the sheet '%3'; the sheet was cut again since.\n"
    "Merge it against what that cut gave the user? The cells she did not change stay as the master "
    "holds them.");
inline const QString kEarlierCutDeclinedText = QStringLiteral(
    "it answers an earlier cut of %1, and was not taken. Ask the user to answer in the file of "
    "the latest cut.");
inline const QString kEarlierCutLayoutText = QStringLiteral(
    "it answers an earlier cut of %1, whose rows and columns are not those of the master sheet now. Ask "
    "the user to answer in the file of the latest cut.");
// A version of the answer older than the one taken last: %1 what decided (AnswerOrder), %2 when
// the one taken last was made, " (saved at ...)", or "" when %1 names that time already.
inline const QString kOlderVersionText = QStringLiteral(
    "it is an older version of the answer than the one taken last%2: it is %1. The master keeps the "
    "newer answer.");

// The base of a file whose cut is known could not be read: every cell where the file differs from
// the master is asked about as one both changed. %1 the user file, %2 the sheet, %3 the cells, one
// kBaseLostCellLine each. Default No.
inline const QString kBaseLostQuestion = QStringLiteral(
    "The base of %1 could not be read: what its user was last given or last gave is not known, so the "
    "cells where it differs from the sheet '%2' may have been decided in the master since:\n%3\n"
    "Do you want to write the user file's values over the master's?\n"
    "No keeps the master's values; the user file's values are written to the errors table.");
// %1 the cell, %2 the master's value, %3 the user file's.
inline const QString kBaseLostCellLine = QStringLiteral("%1: %2 in the master, %3 in the user file");

class cUpdate : public core::QueryObject {
public:
    using core::QueryObject::QueryObject;

    // Results of TestWS.
    static constexpr qint32 kUpdateIt = 0;   // changed since the recorded time and free
    static constexpr qint32 kMissing = 1;    // no file of the recorded name at the recorded path
    static constexpr qint32 kNothingNew = 2; // its last-write time is the recorded one
    static constexpr qint32 kInUse = 3;      // changed, but another program holds it

    // Results of UpdateWBWS.
    static constexpr qint32 kWritten = 0;       // changes written into the master sheet
    static constexpr qint32 kFailed = 2;        // a corrupted formula or an error: nothing written
    static constexpr qint32 kNoChange = 3;      // compared, nothing to take over
    static constexpr qint32 kNotWritten = 4;    // shown for review (or the edit cancelled): nothing written
    static constexpr qint32 kHandEditsKept = 5; // merged, but cells typed during the review were kept
    static constexpr qint32 kOlderVersion = 6;  // an older version of the answer than the one taken last:
                                                // not merged, and nothing new to wait for
    static constexpr qint32 kDeclined = 7;      // an answer to an earlier cut that the administrator did
                                                // not take: asked once per version of the file

    // The run's state, plain stored values.
    QString UpdateRequester;            // the program that started the run: "Lumi" or "LumiXL"
    QString ActiveWB;                   // file name of the master workbook in hand
    int WSRecords = 0;                  // user files selected for that master workbook
    int WSProcessed = 0;                // of those, handled so far
    bool MFOpen = false;                // the run has opened a master workbook
    QString UpChngeMode;                // kAcceptChanges, kPreviewChanges or kEditChanges (any other: accept)
    bool WriteReviewedOnCancel = false; // Cancel in the edit review still writes what was reviewed

    // The bases of the user file that UpdateWBWS last merged (kWritten, kNoChange, kHandEditsKept),
    // what she sent kept as her cut's base: the run writes them once the master holds the merge
    // on disk.
    std::optional<UserFileBases> SentBases;
    // What that merge left in the master sheet, noted once the master holds it on disk.
    std::optional<SheetWrites> Written;

    // The master database's keys of the bases, read once for the engine.
    const BaseKeys& baseKeys();

    // Tests the user file userFile recorded at userFilePath with the recorded last-write time.
    qint32 TestWS(const QString& userFile, const QString& userFilePath,
                  const QDateTime& recordedModified) const;

    // Compares the user file (read-only) with the worksheet of the open master workbook and
    // takes the changes over as the change mode says. The sheet password, when given, protects
    // the master sheet again after the writes. A failure shows the generic error message and
    // answers kFailed; the engine's connection stays open. The user file as read ahead, when it
    // was (UserFilesReadAhead.h); else it is read here.
    qint32 UpdateWBWS(platform::sheet::Workbook& master, const QString& worksheet, const QString& userFile,
                      const QString& sheetPassword, const QString& userFilePath, bool copyValues,
                      std::optional<ReadUserFile> read = std::nullopt);

    // Lists the changes in the wait window's changes grid and waits for Continue or Cancel
    // (letting window events through); in edit mode the changed values as the administrator
    // left them come back into the list. True after Continue, and after Cancel in edit mode
    // with WriteReviewedOnCancel (the run ends after this file all the same).
    bool PreviewChanges(ChangeList& list);

private:
    bool isMode(const QString& mode) const { return UpChngeMode.compare(mode, Qt::CaseInsensitive) == 0; }

    std::optional<BaseKeys> keys_;
};

// The program's one update engine; empty between runs and uses.
extern std::unique_ptr<cUpdate> gUpdate;

} // namespace workbooks
