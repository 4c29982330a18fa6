// The store of the versions kept beside a user file: its bound, which makes room only from versions
// whose bytes are held elsewhere and lets the newest answer pass it, and its index, which is the
// program's own only when its keyed digest holds and it lies within its bounds -- else it is rebuilt
// from the version files, as is a version file it does not list, and what was mended is said.
#include "platform/sys/Digest.h"
#include "support/TestEnvironment.h"
#include "workbooks/AnswerVersions.h"
#include "workbooks/BaseKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>

namespace {

using workbooks::AnswerVersions;
using workbooks::VersionFacts;
using Kept = AnswerVersions::Kept;

const QByteArray kKey(32, 'k');

const workbooks::BaseKeys& keys() {
    static const workbooks::BaseKeys kept = workbooks::BaseKeysFor(kKey, {});
    return kept;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray digestOf(const QByteArray& bytes) {
    return platform::sys::Sha256(bytes);
}

// An index as the program writes it, its JSON `body` keyed for the user file of that name.
QByteArray keyedIndex(const QByteArray& body, const QString& userFileName = QStringLiteral("Summary.xlsx")) {
    return "LVIX 1 " + workbooks::KeyedDigest(kKey, userFileName, body).toHex() + '\n' + body;
}

// What makes room within the bound: the versions the bases note (here: those the predicate names),
// oldest first, never the one in place nor an answer only the store holds. The newest answer going
// in place passes the bound when nothing makes room; any other version is then not kept.
TEST(AnswerVersionsBoundTest, OnlyVersionsHeldElsewhereMakeRoomAndTheNewestPassesTheBound) {
    const QString path = testsupport::freshDir(QStringLiteral("bound")) + QStringLiteral("/Summary.xlsx");
    const auto bytesOf = [](int n) { return "answer " + QByteArray::number(n); };
    AnswerVersions versions = AnswerVersions::read(path, keys());
    // 32 versions, the first four merged (held elsewhere), the last in place of the user file.
    const QByteArray inPlace = digestOf(bytesOf(31));
    const auto merged = [&](const VersionFacts& facts) {
        for (int n = 0; n < 4; ++n)
            if (facts.digest == digestOf(bytesOf(n)))
                return true;
        return false;
    };
    for (int n = 0; n < 32; ++n)
        ASSERT_EQ(versions.keep(path, bytesOf(n), {}, {inPlace, merged, false}), Kept::New) << n;
    EXPECT_EQ(versions.keep(path, bytesOf(32), {}, {inPlace, merged, false}), Kept::New)
        << "the one in place counts not: room for one more";
    for (int n = 33; n < 36; ++n)
        EXPECT_EQ(versions.keep(path, bytesOf(n), {}, {inPlace, merged, false}), Kept::New) << n;
    const AnswerVersions afterRoom = AnswerVersions::read(path, keys());
    EXPECT_EQ(afterRoom.find(digestOf(bytesOf(0))), nullptr) << "the oldest merged made room";
    EXPECT_EQ(afterRoom.find(digestOf(bytesOf(2))), nullptr);
    EXPECT_NE(afterRoom.find(digestOf(bytesOf(3))), nullptr) << "only as much room as needed";
    EXPECT_FALSE(QFileInfo::exists(workbooks::AnswerVersionsFolder(path) + u'/' +
                                   QString::fromLatin1(digestOf(bytesOf(0)).toHex()) +
                                   QStringLiteral(".xlsx")))
        << "its file goes with it";

    // No room left but the last merged one; then none: an answer set aside is not kept.
    EXPECT_EQ(versions.keep(path, bytesOf(36), {}, {inPlace, merged, false}), Kept::New);
    EXPECT_EQ(versions.keep(path, bytesOf(37), {}, {inPlace, merged, false}), Kept::Full);
    EXPECT_EQ(versions.keep(path, bytesOf(37), {}, {inPlace, {}, false}), Kept::Full);
    EXPECT_EQ(AnswerVersions::read(path, keys()).versions().size(), 33u);
    // The newest answer goes in place whatever the count.
    EXPECT_EQ(versions.keep(path, bytesOf(37), {}, {digestOf(bytesOf(37)), merged, true}), Kept::New);
    EXPECT_EQ(versions.keep(path, bytesOf(38), {}, {digestOf(bytesOf(38)), merged, true}), Kept::New);
    const AnswerVersions passed = AnswerVersions::read(path, keys());
    EXPECT_EQ(passed.versions().size(), 35u);
    for (int n = 4; n < 39; ++n)
        EXPECT_EQ(passed.bytes(path, digestOf(bytesOf(n))), bytesOf(n)) << "no answer lost: " << n;
}

// Whatever became of the index -- damaged, forged without the key (a size that would fill the bound),
// another user file's, a time or a size beyond range under the key, past its bounds, of the format
// before keys written after the key -- it is rebuilt from the version files: every one listed with
// its own size, the one in place of the user file noted taken, and the rebuilding said. A version
// file the index does not list (a stop before it was written) is listed, the rest kept as noted.
TEST(AnswerVersionsIndexTest, AnIndexThatIsNotTheProgramsOwnIsRebuiltFromTheVersionFiles) {
    const QString folder = testsupport::freshDir(QStringLiteral("index"));
    const QString path = folder + QStringLiteral("/Summary.xlsx");
    const QString index = workbooks::AnswerVersionsFolder(path) + QStringLiteral("/index.json");
    const QList<QByteArray> kept{"first answer", "second answer", "the answer in place"};
    const auto makeStore = [&] {
        QDir(folder + QStringLiteral("/.lumivane")).removeRecursively();
        writeAll(path, kept.back());
        AnswerVersions versions = AnswerVersions::read(path, keys());
        for (const QByteArray& bytes : kept) {
            VersionFacts facts;
            facts.sender = QStringLiteral("ann@example.org");
            facts.setAside =
                bytes == kept.front() ? QStringLiteral("not newer than the file held") : QString();
            ASSERT_EQ(versions.keep(path, bytes, facts, {}), Kept::New);
        }
        ASSERT_TRUE(AnswerVersions::read(path, keys()).mended().isEmpty());
    };
    const auto body = [&]() { return readAll(index).mid(readAll(index).indexOf('\n') + 1); };
    const auto withEntry = [&](const char* field, const QJsonValue& value) {
        QJsonArray entries = QJsonDocument::fromJson(body()).array();
        QJsonObject first = entries[0].toObject();
        first.insert(QString::fromLatin1(field), value);
        entries[0] = first;
        return QJsonDocument(entries).toJson(QJsonDocument::Compact);
    };
    const struct {
        const char* name;
        std::function<void()> spoil;
    } cases[] = {
        {"a byte flipped",
         [&] {
             QByteArray bytes = readAll(index);
             bytes[bytes.size() - 10] = char(bytes[bytes.size() - 10] ^ 0x20);
             writeAll(index, bytes);
         }},
        {"forged without the key, a size filling the bound",
         [&] { writeAll(index, readAll(index).left(72) + withEntry("size", 1e15)); }},
        {"another user file's", [&] { writeAll(index, keyedIndex(body(), QStringLiteral("Costs.xlsx"))); }},
        {"a time beyond range under the key",
         [&] { writeAll(index, keyedIndex(withEntry("mailed", 1e300))); }},
        {"a negative size under the key", [&] { writeAll(index, keyedIndex(withEntry("size", -1))); }},
        {"past the bound of an index",
         [&] {
             QByteArray padded = body();
             padded.insert(1, QByteArray(int(AnswerVersions::kMaxIndexBytes), ' '));
             writeAll(index, keyedIndex(padded));
         }},
        {"of the format before keys, written after the key", [&] { writeAll(index, body()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeStore();
        c.spoil();
        const AnswerVersions read = AnswerVersions::read(path, keys());
        EXPECT_EQ(
            read.mended(),
            QStringLiteral("The index of the versions kept of Summary.xlsx was damaged or not the program's "
                           "own: it was rebuilt from its 3 version files, whose mails are not known any "
                           "more; the one in place of the user file is noted taken, the others not "
                           "decided."));
        ASSERT_EQ(read.versions().size(), 3u);
        for (const QByteArray& bytes : kept) {
            const VersionFacts* facts = read.find(digestOf(bytes));
            ASSERT_NE(facts, nullptr) << bytes.constData();
            EXPECT_EQ(facts->size, bytes.size());
            EXPECT_TRUE(facts->rebuilt);
            EXPECT_TRUE(facts->sender.isEmpty()) << "nothing of the spoilt index is taken";
            EXPECT_EQ(facts->taken.has_value(), bytes == kept.back());
            EXPECT_EQ(read.bytes(path, facts->digest), bytes);
        }
        // Written down with the key at once by a reader that mends.
        EXPECT_FALSE(AnswerVersions::readMending(path, keys()).mended().isEmpty());
        EXPECT_TRUE(AnswerVersions::read(path, keys()).mended().isEmpty());
    }

    // A version file the index does not list: listed, the others as the index notes them.
    makeStore();
    AnswerVersions versions = AnswerVersions::read(path, keys());
    ASSERT_EQ(versions.put(path, "an answer never noted", {}, {}), Kept::New); // its index never written
    const AnswerVersions read = AnswerVersions::read(path, keys());
    EXPECT_EQ(read.mended(),
              QStringLiteral("The index of the versions kept of Summary.xlsx did not list 1 of its "
                             "version files (the program stopped before it noted them): they "
                             "are listed now."));
    ASSERT_EQ(read.versions().size(), 4u);
    EXPECT_EQ(read.find(digestOf(kept.front()))->setAside, QStringLiteral("not newer than the file held"));
    EXPECT_EQ(read.find(digestOf(kept.front()))->sender, QStringLiteral("ann@example.org"));
    EXPECT_TRUE(read.find(digestOf("an answer never noted"))->rebuilt);
    EXPECT_FALSE(read.find(digestOf("an answer never noted"))->taken.has_value()) << "not in place";
}

} // namespace
