// The stamp of a user file: what it was cut from -- the budget, the master workbook, the sheet
// and the cut itself. The cut writes it into every user file it saves, as custom document
// properties (which LibreOffice keeps) and the cut once more as the document identifier (which
// openpyxl keeps too, where it drops custom properties), and records the cut's identifier for the
// file's path in the master database. The cut is what identifies a returned file
// (UserFileIdentity.h); the names are what it says about it.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace platform::db {
class Connection;
}
namespace platform::sheet {
class Workbook;
}

namespace workbooks {

struct UserFileStamp {
    QString budget;
    QString masterFile; // the master workbook's file name
    QString worksheet;
    QString cutId; // empty: not known (the database keeps no cut for the path)
};

// A new identifier for one cut of one user file: its time (UTC) and a random part.
QString NewCutId();

void WriteUserFileStamp(platform::sheet::Workbook& book, const UserFileStamp& stamp);
// The workbook's stamp; none when it carries none of the stamp's properties.
std::optional<UserFileStamp> ReadUserFileStamp(const platform::sheet::Workbook& book);

// Records the cut of the user file at path, replacing the cut recorded for it before and ending
// the answers declined against that one (DeclinedAnswers.h).
void RecordUserFileCut(platform::db::Connection& cnn, const QString& path, const QString& cutId);
// When the last cut of the user file at path was recorded (just after the file was saved); none
// when no cut is recorded for the path.
std::optional<QDateTime> RecordedCutDate(platform::db::Connection& cnn, const QString& path);
// The stamp that the user file of a worksheet row carries when it is that row's: the row's
// budget, master workbook and sheet, and the cut recorded for its path.
UserFileStamp StampOfRow(platform::db::Connection& cnn, const QString& budget, const QString& masterFile,
                         const QString& worksheet, const QString& path);
// When the register row of the user file of that budget and master workbook was made; invalid
// when that is not known.
QDateTime RegisteredAt(platform::db::Connection& cnn, const QString& budget, const QString& userFile,
                       const QString& masterFile);

// "" when the stamp found in the file fileName is the row's (its cut the one the database keeps for
// the path; without that, its names compared without regard to case, and the cut when the
// database keeps one for the path); otherwise why the file is not that row's user
// file, naming both, as in "Costs.xlsx was cut from the sheet 'Costs' of Plan.xlsx in the budget 'Other' (cut
// 20250301T091500Z-1f2e3d4c), not from the sheet 'Costs' of Plan.xlsx in the budget 'Sales' (cut
// 20250302T101500Z-5a6b7c8d)".
QString StampMismatch(const QString& fileName, const UserFileStamp& found, const UserFileStamp& row);

} // namespace workbooks
