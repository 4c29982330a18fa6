// See BaseKeys.h. A key is 32 random bytes from the system's generator, kept as 64 hexadecimal
// digits.
#include "workbooks/BaseKeys.h"

#include "core/MasterDatabaseTables.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/sys/Digest.h"

#include <QRandomGenerator>
#include <algorithm>

namespace workbooks {

namespace {

constexpr int kKeyBytes = 32;

BaseKeys readKeys(platform::db::Connection& cnn) {
    BaseKeys keys;
    for (platform::db::Recordset rows = platform::db::Recordset::open(
             cnn, QStringLiteral("SELECT Base_Key, Made_Date FROM BaseKeys ORDER BY rowid"));
         !rows.eof(); rows.moveNext()) {
        const QByteArray key = QByteArray::fromHex(rows.value(0).toString().toLatin1());
        if (key.size() != kKeyBytes)
            continue;
        const QDateTime made = rows.value(1).toDateTime().toUTC();
        if (keys.known.empty()) {
            keys.own = key;
            keys.since = made;
        } else if (made.isValid() && (!keys.since.isValid() || made < keys.since)) {
            keys.since = made;
        }
        keys.known.push_back(key);
    }
    return keys;
}

QByteArray newKey() {
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(key.data()), kKeyBytes / 4);
    return key;
}

} // namespace

BaseKeys BaseKeysOf(platform::db::Connection& cnn) {
    core::AddMissingTables(cnn);
    BaseKeys keys = readKeys(cnn);
    if (!keys.known.empty())
        return keys;
    platform::db::WriteStep step(cnn, QStringLiteral("base_key"));
    // Another program may have made one meanwhile: the first made stays the own key.
    if (cnn.scalar(QStringLiteral("SELECT COUNT(*) FROM BaseKeys")).toLongLong() == 0)
        cnn.execute(QStringLiteral("INSERT INTO BaseKeys (Base_Key, Made_Date) VALUES (?, ?)"),
                    {QString::fromLatin1(newKey().toHex()),
                     QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)});
    step.commit();
    return readKeys(cnn);
}

BaseKeys BaseKeysFor(const QByteArray& key, const QDateTime& since) {
    return BaseKeys{key, {key}, since};
}

QByteArray KeyedDigest(const QByteArray& key, const QString& userFileName, QByteArrayView body) {
    return platform::sys::HmacSha256(key, {userFileName.toUtf8(), QByteArrayView("\0", 1), body});
}

bool KeyedByOneOf(const BaseKeys& keys, const QString& userFileName, QByteArrayView body,
                  QByteArrayView digest) {
    return std::any_of(keys.known.begin(), keys.known.end(), [&](const QByteArray& key) {
        return !key.isEmpty() && KeyedDigest(key, userFileName, body) == digest;
    });
}

bool WrittenBeforeTheKey(const QDateTime& modified, const BaseKeys& keys) {
    return keys.since.isValid() && modified.isValid() && modified < keys.since;
}

} // namespace workbooks
