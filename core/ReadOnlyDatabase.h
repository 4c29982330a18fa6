// A master database that cannot be written (on a read-only medium, or a file or folder without
// write permission) is opened to be read: both programs start on it and say so once, and every
// command that would change it is refused with that reason before it does anything. The check
// is made anew each time, on the database in use (the local one, or the network one after a
// logon), so a database that can be written again is used as before.
#pragma once

#include "core/AppTitle.h"

#include <QString>

namespace core {

// Whether the master database of gCnn (LumiCnnPath) is there and cannot be written.
bool MasterDatabaseReadOnly();

// What the start-up says of such a database (%1 the file), and what a refused command says.
inline const QString kReadOnlyDatabaseText = QStringLiteral(
    "The database file %1 cannot be written: it is read-only, or on a disk that is.  Lumivane opens it to "
    "be read, and refuses every command that would change it until it can be written.");
inline const QString kReadOnlyRefusalText = QStringLiteral(
    "The database file %1 cannot be written: it is read-only, or on a disk that is.  This command would "
    "change it, so it was not run.");

// The start-up's notice, shown when the master database cannot be written; silent otherwise.
void SayWhenMasterDatabaseReadOnly();

// For a command that changes the master database: shows the refusal (title as given) and answers
// true when the database cannot be written; answers false without a word otherwise.
bool RefuseWhenMasterDatabaseReadOnly(const QString& title = appTitle());

} // namespace core
