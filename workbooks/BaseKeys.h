// The keys that mark the files the program keeps beside the user files (their bases) as its own.
// They live in the master database (the table BaseKeys), so they travel with it: a backup and its
// restore, a migration and a budget moved to another database carry them. A base is written with
// the database's own key (its first) and read only when its keyed digest holds under one of the
// database's keys: a base written by anyone else, or for another user file, is no base.
//
// A database that has no key yet makes one when it is first asked. Bases written before that (of
// the format before keys, or keyed by a database whose key did not come along) are accepted while
// the file is older than the key, and are written again with the key at their next write: no base
// the program wrote is dropped for the want of a key, and none written since passes without one.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <vector>

namespace platform::db {
class Connection;
}

namespace workbooks {

struct BaseKeys {
    QByteArray own;                // the key bases are written with; empty: none can be written
    std::vector<QByteArray> known; // every key a base may carry, own first
    QDateTime since;               // when the database made its first key (UTC); invalid: never
};

// The database's keys, one made and recorded first when it has none. Throws platform::db::DbError.
BaseKeys BaseKeysOf(platform::db::Connection& cnn);

// Keys for a base read outside any database (tests, the fuzz target): the one key given, made at
// `since`.
BaseKeys BaseKeysFor(const QByteArray& key, const QDateTime& since);

// The digest that marks a file kept beside a user file (its bases, the index of its versions) as
// the program's own: keyed with `key` and bound to the name of the user file, so that a file copied
// beside another user file is not that file's.
QByteArray KeyedDigest(const QByteArray& key, const QString& userFileName, QByteArrayView body);
// Whether the digest holds for the body under one of the keys.
bool KeyedByOneOf(const BaseKeys& keys, const QString& userFileName, QByteArrayView body,
                  QByteArrayView digest);
// Whether a file last written at `modified` was written before the database had its key: a file of
// the format before keys is accepted then, once, and written with the key at its next write.
bool WrittenBeforeTheKey(const QDateTime& modified, const BaseKeys& keys);

} // namespace workbooks
