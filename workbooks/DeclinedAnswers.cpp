// See DeclinedAnswers.h.
#include "workbooks/DeclinedAnswers.h"

#include "core/MasterDatabaseTables.h"
#include "platform/db/Connection.h"

#include <QDateTime>

namespace workbooks {

bool AnswerDeclined(platform::db::Connection& cnn, const QString& path, const QByteArray& digest) {
    if (digest.isEmpty())
        return false;
    core::AddMissingTables(cnn);
    return cnn.scalar(QStringLiteral(
                          "SELECT count(*) FROM DeclinedAnswers WHERE UFNPath = ? AND Answer_Digest = ?"),
                      {path, QString::fromLatin1(digest.toHex())})
               .toLongLong() > 0;
}

void RecordDeclinedAnswer(platform::db::Connection& cnn, const QString& path, const QByteArray& digest) {
    if (digest.isEmpty() || AnswerDeclined(cnn, path, digest))
        return;
    cnn.execute(QStringLiteral(
                    "INSERT INTO DeclinedAnswers (UFNPath, Answer_Digest, Declined_Date) VALUES (?, ?, ?)"),
                {path, QString::fromLatin1(digest.toHex()), QDateTime::currentDateTime()});
}

void ForgetDeclinedAnswers(platform::db::Connection& cnn, const QString& path) {
    cnn.execute(QStringLiteral("DELETE FROM DeclinedAnswers WHERE UFNPath = ?"), {path});
}

} // namespace workbooks
