// See UpdateRunReport.h. The errors rows of the run are those written after it began for the
// budget context; each file is named once, for the first reason its rows give. A file the run
// left waiting without a row of its own is named for the refusal of its version written at an
// earlier run, for its master's row, or for how the run ended.
#include "workbooks/UpdateRunReport.h"

#include "core/cDB3.h"
#include "core/cOptions.h"
#include "platform/db/Names.h"
#include "platform/db/Recordset.h"
#include "platform/sys/FileFacts.h"
#include "platform/ui/StatusLine.h"

#include <QStringList>
#include <vector>

namespace workbooks {

namespace {

using platform::db::Recordset;

const QString kVersionMark = QStringLiteral(" (the file as written ");
const QString kOutsideBlockWaitsText = QStringLiteral(
    " not merged: its value at %1 lies outside the cut block, so the whole file waits; the next update "
    "run asks about it again");

// A reason as the status line gives it: the first sentence of the row's own text, kept short.
QString shortReason(const QString& text) {
    QString reason = text.section(kVersionMark, 0, 0).trimmed();
    if (reason.endsWith(u'.'))
        reason.chop(1);
    return reason.size() > 120 ? reason.left(117) + QStringLiteral("...") : reason;
}

bool flagged(const Recordset& row, const char* column) {
    return row.value(QString::fromLatin1(column)).toInt() != 0;
}

// One file named on the line: what befell it, and (for the cells that kept the master's value)
// how many more cells did.
struct Note {
    QString file;
    QString text; // follows the file's name
    bool keptCells = false;
    int moreCells = 0;
    QString outsideCell{}; // the first value outside the cut block, when that is what befell it
    QString line() const {
        return file + text +
               (moreCells > 0 ? QStringLiteral(" (%1 more in the errors table)")
                                    .arg(platform::ui::countOf(moreCells, QStringLiteral("cell"),
                                                               QStringLiteral("cells")))
                              : QString());
    }
};

// The file an errors row is about and what befell it; an empty file for a row that says nothing
// of the sort.
Note noteOf(const Recordset& row) {
    const QString userFile = row.value(QStringLiteral("UF_name")).toString();
    const QString masterFile = row.value(QStringLiteral("MF_Name")).toString();
    const QString cell = row.value(QStringLiteral("A1Style")).toString();
    const QString change = row.value(QStringLiteral("Change_Value")).toString();
    if (flagged(row, "File_In_Use"))
        return {userFile.isEmpty() ? masterFile : userFile,
                QStringLiteral(" skipped: it is open in Lumisheet or another program")};
    if (flagged(row, "File_Missing"))
        return {userFile, QStringLiteral(" skipped: it is missing")};
    if (flagged(row, "UFPassArrayFailed"))
        return {userFile, QStringLiteral(" not merged: ") + shortReason(change)};
    if (flagged(row, "Corrupt_Error"))
        return {userFile,
                QStringLiteral(" not merged: its cell %1 was refused (the question named why)").arg(cell)};
    if (flagged(row, "Protected_Error") && userFile.isEmpty())
        return {masterFile, QStringLiteral(" skipped: its file passwords are not stored")};
    if (flagged(row, "Protected_Error"))
        return {userFile, QStringLiteral(": the locked cell %1 of the master was not written").arg(cell)};
    if (flagged(row, "Formula_Error"))
        return {userFile, QStringLiteral(": the master's formula at %1 was kept").arg(cell)};
    // A cell both changed, kept at the administrator's word, or one typed during the review.
    if (flagged(row, "Sync_Error"))
        return {userFile,
                QStringLiteral(": %1 kept the master's %2; the user's %3 is in the errors table")
                    .arg(cell, row.value(QStringLiteral("MF_Value")).toString(), change),
                true};
    if (flagged(row, "RecordLength_Error"))
        return {userFile,
                QStringLiteral(": the value at %1, outside the cut block, was not merged").arg(cell), false,
                0, cell};
    if (userFile.isEmpty() && !masterFile.isEmpty() && !change.isEmpty())
        return {masterFile, QStringLiteral(" not saved: ") + shortReason(change)};
    return {};
}

// The user files of the scope that wait to be merged after the run: picked, cut, flagged, not
// locked out, not missing; refused when the run (or one before) kept the whole file out.
struct WaitingFile {
    QString file;
    QString path;
    QString master;
    bool refused = false;
};
std::vector<WaitingFile> waitingFiles(platform::db::Connection& cnn, const QString& budget,
                                      const UpdateRunReport::Scope& scope) {
    std::vector<WaitingFile> files;
    for (Recordset rows = Recordset::open(
             cnn,
             QStringLiteral(
                 "SELECT w.User_Filename, w.UFNPath, w.Master_File, w.Corrupt_Error FROM Worksheets w "
                 "INNER JOIN "
                 "UserFileTablesData u ON (w.User_Filename = u.User_Filename COLLATE NOCASE_U AND "
                 "w.Budget_Name = u.Budget_Name COLLATE NOCASE_U) WHERE w.Select_By_User = 1 AND "
                 "w.UF_Create_Date IS NOT NULL AND w.File_Missing = 0 AND u.Lockout_User_Updates = 0 AND "
                 "u.UserFile_Update = 1 AND w.Budget_Name = ? COLLATE NOCASE_U AND "
                 "(? = '' OR w.Master_File = ? COLLATE NOCASE_U) AND (? = '' OR w.Folder_Name = ? COLLATE "
                 "NOCASE_U) ORDER BY w.rowid"),
             {budget, scope.masterFile, scope.masterFile, scope.folder, scope.folder});
         !rows.eof(); rows.moveNext())
        files.push_back({rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString(),
                         rows.value(3).toInt() != 0});
    return files;
}

// The refusal of the file's version on disk, written at this run or an earlier one (a file is
// refused once per version); empty when there is none.
QString refusalOfVersion(platform::db::Connection& cnn, const QString& budget, const WaitingFile& file) {
    const QDateTime written = platform::sys::GetFileModifiedText(file.path);
    if (!written.isValid())
        return {};
    const QString version = kVersionMark + written.toString(Qt::ISODate) + u')';
    const platform::db::SqlCondition ofFile = platform::db::sameNames(
        {{QStringLiteral("UF_name"), file.file}, {QStringLiteral("Budget_Name"), budget}});
    for (Recordset rows = Recordset::open(
             cnn,
             QStringLiteral("SELECT Change_Value FROM Errors WHERE UFPassArrayFailed = 1 AND ") + ofFile.sql +
                 QStringLiteral(" ORDER BY ID DESC"),
             ofFile.values);
         !rows.eof(); rows.moveNext())
        if (rows.value(0).toString().endsWith(version))
            return shortReason(rows.value(0).toString());
    return {};
}

Note* noteFor(std::vector<Note>& notes, const QString& file) {
    for (Note& note : notes)
        if (platform::db::compareNames(note.file, file) == 0)
            return &note;
    return nullptr;
}

} // namespace

UpdateRunReport::UpdateRunReport(Scope scope)
    : scope_(std::move(scope))
    , before_(UpdateTallySoFar()) {
    try {
        core::cDB3 query;
        query.SetConnection();
        lastErrorId_ = query.Cnn().scalar(QStringLiteral("SELECT MAX(ID) FROM Errors")).toLongLong();
    } catch (const std::exception&) {
        lastErrorId_ = 0; // no errors table: every row the run writes is new
    }
}

QString UpdateRunReport::text() const {
    QString summary = UpdateSummaryText(before_);
    const UpdateTally now = UpdateTallySoFar();
    const bool cancelled = now.runsCancelled > before_.runsCancelled;
    const bool previewed = now.userFilesPreviewed > before_.userFilesPreviewed;
    if (now.masterFilesLeftReviewed > before_.masterFilesLeftReviewed)
        summary +=
            QStringLiteral("; the reviewed values are in ") +
            (scope_.masterFile.isEmpty() ? QStringLiteral("the open master workbook") : scope_.masterFile) +
            QStringLiteral(", not saved");
    const QString budget = core::gOptions ? core::gOptions->BudgetNameContext : QString();
    std::vector<Note> notes;
    try {
        core::cDB3 query;
        query.SetConnection();
        for (Recordset rows = Recordset::open(
                 query.Cnn(),
                 QStringLiteral(
                     "SELECT * FROM Errors WHERE ID > ? AND Budget_Name = ? COLLATE NOCASE_U ORDER BY ID"),
                 {lastErrorId_, budget});
             !rows.eof(); rows.moveNext()) {
            const Note note = noteOf(rows);
            if (note.file.isEmpty())
                continue;
            if (Note* named = noteFor(notes, note.file)) {
                if (named->keptCells && note.keptCells)
                    ++named->moreCells;
                continue;
            }
            notes.push_back(note);
        }
        for (const WaitingFile& file : waitingFiles(query.Cnn(), budget, scope_)) {
            if (Note* named = noteFor(notes, file.file)) {
                // Kept out at the question about the values outside the block: the whole file waits.
                if (!named->outsideCell.isEmpty() && file.refused)
                    named->text = kOutsideBlockWaitsText.arg(named->outsideCell);
                continue;
            }
            if (const QString refusal = refusalOfVersion(query.Cnn(), budget, file); !refusal.isEmpty())
                notes.push_back({file.file, QStringLiteral(" not merged: ") + refusal});
            else if (noteFor(notes, file.master))
                notes.push_back(
                    {file.file, QStringLiteral(" waits with its master workbook ") + file.master});
            else if (cancelled)
                notes.push_back(
                    {file.file, QStringLiteral(" waits: the run was cancelled before it was merged")});
            else if (!previewed) // a preview leaves every file waiting, as its summary says
                notes.push_back({file.file, QStringLiteral(" waits: it was not merged in this run")});
        }
    } catch (const std::exception&) {
        return summary; // the summary alone, when the errors table cannot be read
    }
    QStringList named;
    for (const Note& note : notes)
        if (named.size() < kFilesNamed)
            named << note.line();
    const int more = int(notes.size()) - int(named.size());
    if (more > 0)
        named << QStringLiteral("%1 more in the errors table and the status grid")
                     .arg(platform::ui::countOf(more, QStringLiteral("file"), QStringLiteral("files")));
    return named.isEmpty() ? summary : summary + QStringLiteral("; ") + named.join(QStringLiteral("; "));
}

} // namespace workbooks
