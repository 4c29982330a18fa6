// See WaitingAnswers.h.
#include "workbooks/WaitingAnswers.h"

#include "platform/db/Connection.h"
#include "platform/db/Names.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/sys/FileFacts.h"
#include "workbooks/AnswerVersions.h"
#include "workbooks/PutBackVersion.h"
#include "workbooks/UserFileBase.h"
#include "workbooks/UserFileStamp.h"

#include <algorithm>

namespace workbooks {

// Returns false when the path holds no file or holds a folder.
bool ReplacingLosesAnswer(platform::db::Connection& cnn, const QString& userFilePath, const QString& budget) {
    const platform::sys::FindData found = platform::sys::GetFindData(userFilePath);
    if (!found.found || found.isFolder)
        return false;
    // The budget is compared with the NOCASE_U collation. Only rows with a create date, meaning
    // cut files, are looked at.
    for (platform::db::Recordset rows = platform::db::Recordset::open(
             cnn,
             QStringLiteral("SELECT UF_Modified_Date FROM Worksheets WHERE UFNPath = ? AND Budget_Name = ? "
                            "COLLATE NOCASE_U AND UF_Create_Date IS NOT NULL"),
             {userFilePath, budget});
         !rows.eof(); rows.moveNext())
        if (found.modified == platform::db::parseDateTime(rows.value(0).toString()))
            return false;
    const std::optional<QDateTime> cut = RecordedCutDate(cnn, userFilePath);
    // Worked example: a cut recorded at 10:00:05 and a file written at 10:00:05 counts as the
    // cut's own file, so nothing is lost.
    if (cut && found.modified <= *cut)
        return false;
    // The file a cut wrote and then could not record (a stop in between) is the program's own:
    // its digest is in its base.
    return !UserFileBases::read(userFilePath, BaseKeysOf(cnn)).wroteAsCut(FileDigest(userFilePath));
}

// With no versions kept, it returns 0 without reading the bases or hashing the file.
int UndecidedVersionCount(const QString& userFilePath, const BaseKeys& keys) {
    const AnswerVersions versions = AnswerVersions::read(userFilePath, keys);
    if (versions.versions().empty())
        return 0;
    const UserFileBases bases = UserFileBases::read(userFilePath, keys);
    const QByteArray inPlace = FileDigest(userFilePath);
    // A version counts only when it is undecided and either names no cut or names one whose base
    // is still found among the file's bases.
    return int(
        std::count_if(versions.versions().begin(), versions.versions().end(), [&](const VersionFacts& facts) {
            // A version of a cut whose base is gone answers a cut no longer kept: nothing takes it.
            return (facts.cutId.isEmpty() || bases.find(facts.cutId)) &&
                   StateOfVersion(facts, bases, versions, inPlace) == KeptVersion::State::Undecided;
        }));
}

// Worked examples: 0 gives the bare path, 1 gives the singular wording, and 3 gives "path (3
// versions kept from the mail, not decided yet)".
QString WaitingAnswerLine(const QString& userFilePath, int undecidedVersions) {
    if (undecidedVersions <= 0)
        return userFilePath;
    return undecidedVersions == 1
               ? QStringLiteral("%1 (1 version kept from the mail, not decided yet)").arg(userFilePath)
               : QStringLiteral("%1 (%2 versions kept from the mail, not decided yet)")
                     .arg(userFilePath, QString::number(undecidedVersions));
}

std::optional<QString> WaitingAnswerOf(platform::db::Connection& cnn, const QString& userFilePath,
                                       const QString& budget, const BaseKeys& keys) {
    const int undecided = UndecidedVersionCount(userFilePath, keys);
    // The || stops early, so when any version is undecided ReplacingLosesAnswer is not evaluated
    // and the file's times are not checked.
    if (undecided > 0 || ReplacingLosesAnswer(cnn, userFilePath, budget))
        return WaitingAnswerLine(userFilePath, undecided);
    return std::nullopt;
}

QStringList UserFilesWithWaitingAnswers(platform::db::Connection& cnn, const QString& masterFile,
                                        const QString& budget) {
    QStringList paths;
    QStringList lines;
    // The base keys are read once here and shared by every row.
    const BaseKeys keys = BaseKeysOf(cnn);
    const platform::db::SqlCondition master =
        platform::db::sameNames({{"Master_File", masterFile}, {"Budget_Name", budget}});
    for (platform::db::Recordset rows = platform::db::Recordset::open(
             cnn,
             QStringLiteral("SELECT UFNPath FROM Worksheets WHERE ") + master.sql +
                 QStringLiteral(" AND UF_Create_Date IS NOT NULL AND UFNPath IS NOT NULL ORDER BY rowid"),
             master.values);
         !rows.eof(); rows.moveNext()) {
        const QString path = rows.value(0).toString();
        // Several rows may share a path, and each path is judged only once. The match is
        // case-sensitive, so paths that differ only in letter case are each judged.
        if (paths.contains(path))
            continue;
        paths << path;
        if (const std::optional<QString> line = WaitingAnswerOf(cnn, path, budget, keys))
            lines << *line;
    }
    return lines;
}

} // namespace workbooks
