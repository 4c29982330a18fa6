// The versions of user files that answer an earlier cut and that the administrator did not take
// at the update run's question, by the user file's path and the digest of the version's bytes (the
// table DeclinedAnswers): the question comes once per version of the file, however often the file
// is touched, and again for a version whose bytes changed. A new cut of the path ends its rows.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform::db {
class Connection;
}

namespace workbooks {

// Whether the version of that digest at path was declined before; false for an empty digest.
// Throws platform::db::DbError.
bool AnswerDeclined(platform::db::Connection& cnn, const QString& path, const QByteArray& digest);

// Records the version of that digest at path as declined; nothing for an empty digest. Throws
// platform::db::DbError.
void RecordDeclinedAnswer(platform::db::Connection& cnn, const QString& path, const QByteArray& digest);

// Ends the declined versions of the path: it was cut anew. Throws platform::db::DbError.
void ForgetDeclinedAnswers(platform::db::Connection& cnn, const QString& path);

} // namespace workbooks
