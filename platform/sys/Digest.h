// SHA-256 digests of bytes and of files, computed by the system's cryptographic library, which
// uses the processor's own instructions for it where it has them: the update run and the
// collection take the digest of every user file they look at.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <initializer_list>

namespace platform::sys {

// The 32-byte SHA-256 digest of the bytes.
QByteArray Sha256(QByteArrayView bytes);
// The SHA-256 digest of the file's bytes, read piece by piece; empty when it cannot be read.
QByteArray FileSha256(const QString& path);
// The 32-byte HMAC-SHA-256 of the pieces, in order, under the key; empty when the library fails.
QByteArray HmacSha256(QByteArrayView key, std::initializer_list<QByteArrayView> pieces);

} // namespace platform::sys
