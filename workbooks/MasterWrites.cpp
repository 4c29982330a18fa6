// See MasterWrites.h.
#include "workbooks/MasterWrites.h"

#include "core/MasterDatabaseTables.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QDateTime>
#include <QDir>

namespace workbooks {

namespace {

using platform::db::Recordset;

const QString kColumns = QStringLiteral(
    "Worksheet_Name, Cell_Row, Cell_Column, Written_Value, Value_Is_Text, Values_Only, User_Filename, "
    "On_Offer");
const QString kCellIs =
    QStringLiteral("MF_Path = ? AND Worksheet_Name = ? AND Cell_Row = ? AND Cell_Column = ?");

QVariantList cellKey(const QString& masterPath, const QString& sheet, int row, int column) {
    return {QDir::cleanPath(masterPath), sheet, row, column};
}

void insert(platform::db::Connection& cnn, const QString& masterPath, const WrittenCell& cell) {
    cnn.execute(QStringLiteral("INSERT OR REPLACE INTO MasterWrites (MF_Path, %1, Written_Date) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                    .arg(kColumns),
                {QDir::cleanPath(masterPath), cell.sheet, cell.row, cell.column, cell.value,
                 cell.isText ? 1 : 0, cell.values ? 1 : 0, cell.userFile, cell.onOffer ? 1 : 0,
                 QDateTime::currentDateTime()});
}

} // namespace

std::vector<WrittenCell> ReadMasterWrites(platform::db::Connection& cnn, const QString& masterPath) {
    core::AddMissingTables(cnn);
    std::vector<WrittenCell> cells;
    for (Recordset rows = Recordset::open(cnn,
                                          QStringLiteral("SELECT %1 FROM MasterWrites WHERE MF_Path = ? "
                                                         "ORDER BY Worksheet_Name, Cell_Row, Cell_Column")
                                              .arg(kColumns),
                                          {QDir::cleanPath(masterPath)});
         !rows.eof(); rows.moveNext())
        cells.push_back({rows.value(0).toString(), rows.value(1).toInt(), rows.value(2).toInt(),
                         rows.value(3).toString(), rows.value(4).toBool(), rows.value(5).toBool(),
                         rows.value(6).toString(), rows.value(7).toBool()});
    return cells;
}

bool AnyWriteOnOffer(platform::db::Connection& cnn, const QString& masterPath) {
    core::AddMissingTables(cnn);
    return cnn.scalar(QStringLiteral("SELECT COUNT(*) FROM MasterWrites WHERE MF_Path = ? AND On_Offer = 1"),
                      {QDir::cleanPath(masterPath)})
               .toLongLong() > 0;
}

void NoteSheetWrites(platform::db::Connection& cnn, const QString& masterPath, const SheetWrites& writes) {
    core::AddMissingTables(cnn);
    for (const quint64 cell : writes.decided)
        cnn.execute(QStringLiteral("DELETE FROM MasterWrites WHERE %1 AND On_Offer = 0").arg(kCellIs),
                    cellKey(masterPath, writes.sheet, int(cell >> 32), int(cell & 0xFFFFFFFFu)));
    for (const WrittenCell& cell : writes.written)
        insert(cnn, masterPath, cell);
}

void SetWriteOnOffer(platform::db::Connection& cnn, const QString& masterPath, const WrittenCell& cell,
                     bool onOffer) {
    QVariantList params{onOffer ? 1 : 0};
    params << cellKey(masterPath, cell.sheet, cell.row, cell.column);
    cnn.execute(QStringLiteral("UPDATE MasterWrites SET On_Offer = ? WHERE %1").arg(kCellIs), params);
}

void ForgetWrite(platform::db::Connection& cnn, const QString& masterPath, const WrittenCell& cell) {
    cnn.execute(QStringLiteral("DELETE FROM MasterWrites WHERE %1").arg(kCellIs),
                cellKey(masterPath, cell.sheet, cell.row, cell.column));
}

void CopyMasterWrites(platform::db::Connection& source, platform::db::Connection& target,
                      const QString& masterPath) {
    if (!source.table(QStringLiteral("MasterWrites")))
        return;
    const std::vector<WrittenCell> cells = ReadMasterWrites(source, masterPath);
    if (cells.empty())
        return;
    core::AddMissingTables(target);
    for (const WrittenCell& cell : cells)
        insert(target, masterPath, cell);
}

void ForgetMaster(platform::db::Connection& cnn, const QString& masterPath) {
    core::AddMissingTables(cnn);
    for (const QString& table : {QStringLiteral("MasterWrites"), QStringLiteral("MasterSaves")})
        cnn.execute(QStringLiteral("DELETE FROM %1 WHERE MF_Path = ?").arg(table),
                    {QDir::cleanPath(masterPath)});
}

} // namespace workbooks
