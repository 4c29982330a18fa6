// SHA-256 digests: the published values of the standard's examples, and a file's digest read
// piece by piece equal to that of its bytes, across the size of a piece.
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

} // namespace
