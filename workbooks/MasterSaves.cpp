// See MasterSaves.h.
#include "workbooks/MasterSaves.h"

#include "core/MasterDatabaseTables.h"
#include "platform/db/Connection.h"
#include "platform/db/Names.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/sheet/Workbook.h"
#include "workbooks/MasterFileRow.h"
#include "workbooks/MasterWrites.h"
#include "workbooks/RestoredMaster.h"
#include "workbooks/UserFileBase.h"

#include <QDir>
#include <QFileInfo>

namespace workbooks {

std::optional<MasterSave> RecordedMasterSave(platform::db::Connection& cnn, const QString& path) {
    core::AddMissingTables(cnn);
    platform::db::Recordset row = platform::db::Recordset::open(
        cnn, QStringLiteral("SELECT MF_Digest, Saved_Date FROM MasterSaves WHERE MF_Path = ?"),
        {QDir::cleanPath(path)});
    if (row.eof())
        return std::nullopt;
    return MasterSave{QByteArray::fromHex(row.value(0).toString().toLatin1()), row.value(1).toDateTime()};
}

void RecordMasterSave(platform::db::Connection& cnn, const QString& path, const QByteArray& digest) {
    const QByteArray taken = digest.isEmpty() ? FileDigest(path) : digest;
    if (taken.isEmpty())
        return;
    core::AddMissingTables(cnn);
    cnn.execute(QStringLiteral(
                    "INSERT OR REPLACE INTO MasterSaves (MF_Path, MF_Digest, Saved_Date) VALUES (?, ?, ?)"),
                {QDir::cleanPath(path), QString::fromLatin1(taken.toHex()), QDateTime::currentDateTime()});
}

void RecordSaveIfMaster(platform::db::Connection& cnn, const platform::sheet::Workbook& book) {
    const QFileInfo file(book.fullName());
    const platform::db::SqlCondition named =
        platform::db::sameName(QStringLiteral("Master_File"), file.fileName());
    for (platform::db::Recordset rows = platform::db::Recordset::open(
             cnn, QStringLiteral("SELECT Path, Master_File FROM MasterFiles WHERE ") + named.sql,
             named.values);
         !rows.eof(); rows.moveNext()) {
        const QString registered =
            QDir::cleanPath(JoinPath(rows.value(0).toString(), rows.value(1).toString()));
        if (registered == QDir::cleanPath(file.absoluteFilePath())) {
            platform::db::WriteStep step(cnn, QStringLiteral("master_save"));
            RecordMasterSave(cnn, registered);
            ForgetOverwrittenCells(cnn, book, registered);
            step.commit();
            return;
        }
    }
}

void CopyMasterSaves(platform::db::Connection& source, platform::db::Connection& target,
                     const QString& budget) {
    if (!source.table(QStringLiteral("MasterSaves")))
        return;
    for (platform::db::Recordset rows = platform::db::Recordset::open(
             source,
             QStringLiteral(
                 "SELECT Path, Master_File FROM MasterFiles WHERE Budget_Name = ? COLLATE NOCASE_U"),
             {budget});
         !rows.eof(); rows.moveNext()) {
        const QString path = JoinPath(rows.value(0).toString(), rows.value(1).toString());
        if (const std::optional<MasterSave> saved = RecordedMasterSave(source, path)) {
            core::AddMissingTables(target);
            target.execute(
                QStringLiteral("INSERT OR REPLACE INTO MasterSaves (MF_Path, MF_Digest, Saved_Date) "
                               "VALUES (?, ?, ?)"),
                {QDir::cleanPath(path), QString::fromLatin1(saved->digest.toHex()), saved->savedAt});
        }
        CopyMasterWrites(source, target, path);
    }
}

} // namespace workbooks
