// Test helpers for the indexes of the master database: the names of those a database holds, a
// database made as an earlier version made it, without them, and the indexes as the version
// before this one made them, in the collation that only the program registers.
#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QStringList>

namespace coretest {

// The indexes made by a script (not those the engine makes for a UNIQUE column), by name.
inline QStringList indexNames(platform::db::Connection& cnn) {
    QStringList names;
    platform::db::Recordset rows = platform::db::Recordset::open(
        cnn, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                            "ORDER BY name"));
    for (; !rows.eof(); rows.moveNext())
        names << rows.value(0).toString();
    return names;
}

inline void dropIndexes(platform::db::Connection& cnn) {
    for (const QString& name : indexNames(cnn))
        cnn.execute(QStringLiteral("DROP INDEX \"") + name + QLatin1Char('"'));
}

// The indexes of the master database's own tables as the version before this one made them.
inline const char* const kEarlierIndexes =
    "CREATE INDEX Worksheets_UserFile ON Worksheets (User_Filename COLLATE NOCASE_U, Budget_Name COLLATE "
    "NOCASE_U);"
    "CREATE INDEX Worksheets_Path ON Worksheets (UFNPath);"
    "CREATE INDEX Worksheets_Sheet ON Worksheets (Worksheet_Name COLLATE NOCASE_U, Budget_Name COLLATE "
    "NOCASE_U);"
    "CREATE INDEX Worksheets_MasterId ON Worksheets (MasterFiles_ID, Budget_Name COLLATE NOCASE_U);"
    "CREATE INDEX Worksheets_MasterFile ON Worksheets (Master_File COLLATE NOCASE_U, Budget_Name COLLATE "
    "NOCASE_U);"
    "CREATE INDEX UserFileTablesData_UserFile ON UserFileTablesData (User_Filename COLLATE NOCASE_U, "
    "Budget_Name COLLATE NOCASE_U);"
    "CREATE INDEX MasterFiles_MasterFile ON MasterFiles (Master_File COLLATE NOCASE_U, Budget_Name COLLATE "
    "NOCASE_U);"
    "CREATE INDEX UsersData_User ON UsersData (Users);"
    "CREATE INDEX Errors_UserFile ON Errors (UF_name COLLATE NOCASE_U, Budget_Name COLLATE NOCASE_U);";

} // namespace coretest
