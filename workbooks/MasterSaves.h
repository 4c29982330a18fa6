// The digest of each master workbook as the program last saved it, kept in the master database by
// the master's path (the table MasterSaves): the update run records it after each save, Lumisheet
// after each Save of a registered master. A master whose file has another digest is not the file
// the program saved last (RestoredMaster.h).
#pragma once

#include <QByteArray>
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

struct MasterSave {
    QByteArray digest; // SHA-256 of the file's bytes
    QDateTime savedAt; // when it was saved (local time)
};

// What was recorded for the master at path; none when nothing was. Throws platform::db::DbError.
std::optional<MasterSave> RecordedMasterSave(platform::db::Connection& cnn, const QString& path);

// Records the master file at path as saved now, with the digest of its bytes (digest, when given,
// already taken). Nothing when the file cannot be read. Throws platform::db::DbError.
void RecordMasterSave(platform::db::Connection& cnn, const QString& path, const QByteArray& digest = {});

// Records the workbook `book`, just saved, as saved when it is a master workbook of a budget; for
// Lumisheet's Save. The cells the administrator typed over values the update run wrote are his
// decisions from then on (RestoredMaster.h). Throws platform::db::DbError.
void RecordSaveIfMaster(platform::db::Connection& cnn, const platform::sheet::Workbook& book);

// Carries what source recorded of the budget's masters' saves, and what the update run wrote into
// them, into target, for a budget moved there: a master of it put back from a copy is still noticed. Throws
// platform::db::DbError.
void CopyMasterSaves(platform::db::Connection& source, platform::db::Connection& target,
                     const QString& budget);

} // namespace workbooks
