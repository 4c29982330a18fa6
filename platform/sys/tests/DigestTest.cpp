// SHA-256 digests: the published values of the standard's examples, and a file's digest read
// piece by piece equal to that of its bytes, across the size of a piece. Keyed digests: the
// published test values, whatever the pieces the message comes in.
#include "platform/sys/Digest.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform::sys;

namespace {

TEST(Digest, BytesAndFilesGiveTheStandardsDigest) {
    EXPECT_EQ(Sha256("abc").toHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256("").toHex(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const qsizetype size : {qsizetype(0), qsizetype(65536), qsizetype(200001)}) {
        SCOPED_TRACE(size);
        QByteArray bytes(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char(i * 7 % 251);
        const QString path = folder.filePath(QStringLiteral("file%1").arg(size));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), size);
        file.close();
        EXPECT_EQ(FileSha256(path), Sha256(bytes));
    }
    EXPECT_TRUE(FileSha256(folder.filePath(QStringLiteral("missing"))).isEmpty());
}

// The published HMAC-SHA-256 test values (a short key, a key longer than a block, a message longer
// than a block), the message given whole and cut into pieces.
TEST(Digest, KeyedDigestsGiveThePublishedValues) {
    const struct {
        QByteArray key;
        QByteArray message;
        const char* digest;
    } cases[] = {
        {QByteArray(20, '\x0b'), "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {QByteArray(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(HmacSha256(c.key, {c.message}).toHex(), c.digest);
        const QByteArrayView whole(c.message);
        EXPECT_EQ(HmacSha256(c.key, {whole.first(3), QByteArrayView(), whole.sliced(3)}).toHex(), c.digest);
    }
}

} // namespace
