// The folder of the master database on a full disk (see FullFolderDisk.h), for the tests of what
// the program does when it cannot write its records.
#pragma once

#include "platform/db/Connection.h"
#include "support/FullFolderDisk.h"

#include <QFileInfo>
#include <QString>

namespace testsupport {

// In the calling process alone: the folder of the database file on a full disk. The idle
// handles on the file, opened on the disk below, are let go first.
inline bool fillDatabaseDisk(const QString& databasePath) {
    platform::db::Connection::releaseIdleHandles(databasePath);
    return fillFolderDisk(QFileInfo(databasePath).absolutePath());
}

} // namespace testsupport
