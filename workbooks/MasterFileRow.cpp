// See MasterFileRow.h.
#include "workbooks/MasterFileRow.h"

#include "core/QueryObject.h"
#include "core/StringScrambling.h"
#include "platform/db/Names.h"

namespace workbooks {

bool OpenMasterFileRow(core::QueryObject& query, const QString& masterFile, const QString& budget,
                       platform::db::Recordset& rst) {
    const platform::db::SqlCondition row =
        platform::db::sameNames({{"Master_File", masterFile}, {"Budget_Name", budget}});
    if (query.GetRecordset(QStringLiteral("SELECT * FROM MasterFiles WHERE ") + row.sql, rst, row.values) !=
        core::QueryObject::kRows)
        return false;
    return rst.recordCount() == 1;
}

QString TextOf(const platform::db::Recordset& row, const QString& field) {
    return row.isNull(field) ? QString() : row.value(field).toString();
}

QString JoinPath(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

QString DecodedTextOf(const platform::db::Recordset& row, const QString& field) {
    const QString stored = TextOf(row, field);
    return stored.isEmpty() ? QString() : core::DecodeString(stored);
}

StoredPasswords StoredPasswordsOf(const platform::db::Recordset& row) {
    return {DecodedTextOf(row, QStringLiteral("WBOpen_Password")),
            DecodedTextOf(row, QStringLiteral("WBWrite_Password"))};
}

} // namespace workbooks
