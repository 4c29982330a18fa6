// The bases kept beside a user file: what is kept comes back cell for cell under its cut, the
// latest cuts are kept and older ones go, a damaged or foreign file counts as no base (and is told
// from none at all), what a base claims is checked before anything is made of it, and nothing of
// it is readable by anyone but its owner.
#include "workbooks/UserFileBase.h"

#include "support/TestEnvironment.h"
#include "workbooks/fuzz/FuzzBaseRead.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using workbooks::CellTexts;
using workbooks::UserFileBase;
using workbooks::UserFileBases;
using Found = workbooks::UserFileBases::Found;

// The keys of a database that made its key an hour ago, and of another database.
const workbooks::BaseKeys& keys() {
    static const workbooks::BaseKeys made =
        workbooks::BaseKeysFor(QByteArray(32, 'k'), QDateTime::currentDateTimeUtc().addSecs(-3600));
    return made;
}
const workbooks::BaseKeys& otherKeys() {
    static const workbooks::BaseKeys made =
        workbooks::BaseKeysFor(QByteArray(32, 'o'), QDateTime::currentDateTimeUtc().addSecs(-3600));
    return made;
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// Little-endian numbers as the base file holds them.
QByteArray le(quint64 value, int bytes) {
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
    return out;
}

mode_t modeOf(const QString& path) {
    struct stat facts {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &facts), 0) << path.toStdString();
    return facts.st_mode & 0777;
}

UserFileBase baseOf(const QString& cutId, const QString& b2) {
    UserFileBase base{cutId, true, CellTexts(40, 3)};
    base.cells.set(1, 1, QStringLiteral("Item"), CellTexts::Kind::Text);
    base.cells.set(2, 2, b2, CellTexts::Kind::Other);
    base.cells.set(40, 3, QStringLiteral("Ärger \u20ac"), CellTexts::Kind::Text);
    base.cells.set(3, 3, QStringLiteral("#DIV/0!"), CellTexts::Kind::Error);
    return base;
}

TEST(UserFileBaseTest, KeepsTheLatestCutsCellForCellAndOwnerOnly) {
    const QString userFile = testsupport::freshDir(QStringLiteral("North")) + QStringLiteral("/Sales.xlsx");
    for (int cut = 1; cut <= UserFileBases::kCutsKept + 1; ++cut)
        workbooks::KeepUserFileBase(userFile, keys(),
                                    baseOf(QStringLiteral("cut-%1").arg(cut), QString::number(cut * 100)));
    workbooks::KeepUserFileBase(userFile, keys(), baseOf(QStringLiteral("cut-3"), QStringLiteral("333")));

    const UserFileBases kept = UserFileBases::read(userFile, keys());
    EXPECT_EQ(kept.found(), Found::Ours);
    EXPECT_EQ(kept.find(QStringLiteral("cut-1")), nullptr) << "the oldest cut is no longer kept";
    const UserFileBase* third = kept.find(QStringLiteral("cut-3"));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->cells.at(2, 2), "333") << "a base replaces the one of its cut";
    const UserFileBase* last = kept.find(QStringLiteral("cut-%1").arg(UserFileBases::kCutsKept + 1));
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->values);
    EXPECT_EQ(last->cells.rows(), 40);
    EXPECT_EQ(last->cells.columns(), 3);
    EXPECT_EQ(last->cells.at(40, 3), QStringLiteral("Ärger \u20ac"));
    EXPECT_EQ(last->cells.kindAt(40, 3), CellTexts::Kind::Text);
    EXPECT_EQ(last->cells.kindAt(3, 3), CellTexts::Kind::Error);
    EXPECT_EQ(last->cells.at(2, 3), "");

    const QString path = workbooks::UserFileBasePath(userFile);
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_EQ(modeOf(QFileInfo(path).path()), 0700);
}

// Whatever spoilt the file -- cut short, random bytes, one byte flipped, the base of another user
// file put in its place, one written with another database's key -- it is no base, and it is told
// from a file that is not there. A new base is kept over it.
TEST(UserFileBaseTest, ADamagedOrForeignFileIsNoBase) {
    const QString folder = testsupport::freshDir(QStringLiteral("South"));
    const QString userFile = folder + QStringLiteral("/Costs.xlsx");
    const QString other = folder + QStringLiteral("/Sales.xlsx");
    EXPECT_EQ(UserFileBases::read(userFile, keys()).found(), Found::Nothing);
    workbooks::KeepUserFileBase(userFile, keys(), baseOf(QStringLiteral("cut-1"), QStringLiteral("100")));
    workbooks::KeepUserFileBase(other, keys(), baseOf(QStringLiteral("cut-9"), QStringLiteral("900")));
    workbooks::KeepUserFileBase(folder + QStringLiteral("/Foreign.xlsx"), otherKeys(),
                                baseOf(QStringLiteral("cut-1"), QStringLiteral("100")));
    const QString path = workbooks::UserFileBasePath(userFile);
    const QByteArray whole = bytesOf(path);
    QByteArray flipped = whole;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x01);
    QByteArray random(whole.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) & 0xFF);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"truncated", whole.left(whole.size() / 2)},
        {"random bytes", random},
        {"a flipped byte", flipped},
        {"the mark alone", QByteArray("LVBS")},
        {"another user file's base", bytesOf(workbooks::UserFileBasePath(other))},
        {"another database's key",
         bytesOf(workbooks::UserFileBasePath(folder + QStringLiteral("/Foreign.xlsx")))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path, c.bytes);
        const UserFileBases read = UserFileBases::read(userFile, keys());
        EXPECT_TRUE(read.empty());
        EXPECT_EQ(read.found(), Found::NotOurs);
    }
    writeBytes(path, whole);
    EXPECT_EQ(UserFileBases::read(userFile, keys()).found(), Found::Ours) << "the file as written is ours";
    // A new base is kept over the damaged file.
    writeBytes(path, random);
    workbooks::KeepUserFileBase(userFile, keys(), baseOf(QStringLiteral("cut-2"), QStringLiteral("200")));
    ASSERT_NE(UserFileBases::read(userFile, keys()).find(QStringLiteral("cut-2")), nullptr);
}

// What a base claims -- its extent, the count of its cells, versions and cuts, the length of its
// texts -- is checked against a sheet's limits and the bytes that follow before anything is made:
// a few bytes claiming a sheet past the last row, 2^31 rows or more cells than the extent holds are
// no base, whatever key they carry.
TEST(UserFileBaseTest, WhatABaseClaimsIsCheckedBeforeAnythingIsMade) {
    const auto base = [](quint64 rows, quint64 columns, quint64 held, quint64 versions = 0) {
        QByteArray body = le(0x4C564253, 4) + le(2, 4) + le(1, 4);
        body += le(5, 4) + QByteArray("cut-1") + le(0, 1) + le(1, 1) + le(versions, 4);
        body += le(rows, 4) + le(columns, 4) + le(held, 4);
        for (quint64 i = 0; i < std::min<quint64>(held, 2); ++i)
            body += le(1, 4) + le(i + 1, 4) + le(0, 1) + le(1, 4) + QByteArray("7");
        return body + le(0, 1) + le(0, 4);
    };
    ASSERT_TRUE(UserFileBases::parse(base(2, 2, 2), 2).has_value()) << "the well-formed one is read";
    const struct {
        const char* name;
        QByteArray body;
    } cases[] = {
        {"rows past a sheet's", base(1048577, 2, 0)},
        {"2^31 rows", base(0x80000000ULL, 1, 0)},
        {"columns past a sheet's", base(2, 16385, 0)},
        {"a sheet's whole extent, cells claimed without their bytes", base(1048576, 16384, 200000000)},
        {"more cells than its extent", base(1, 1, 2)},
        {"versions past those kept", base(2, 2, 0, UserFileBase::kVersionsKept + 1)},
        {"a text past the file", le(0x4C564253, 4) + le(2, 4) + le(1, 4) + le(0xFFFFFFF0ULL, 4)},
        {"more cuts than kept", le(0x4C564253, 4) + le(2, 4) + le(UserFileBases::kCutsKept + 1, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(UserFileBases::parse(c.body, 2).has_value());
    }
}

// A base of the format before keys was written before the database made its key: it is read while
// it is older than the key, and written again with the key. One of that format written since the
// key was made is no base of ours.
TEST(UserFileBaseTest, ABaseOfTheFormatBeforeKeysIsReadOnceAndWrittenAgainWithTheKey) {
    const QString userFile = testsupport::freshDir(QStringLiteral("East")) + QStringLiteral("/Plan.xlsx");
    const QString path = workbooks::UserFileBasePath(userFile);
    workbooks::KeepUserFileBase(userFile, keys(), baseOf(QStringLiteral("cut-1"), QStringLiteral("100")));
    // The same bases in the format before: no cells as cut, no digest.
    QByteArray unkeyed = bytesOf(path);
    unkeyed.chop(32 + 1 + 4); // the digest, the cells as cut (none) and the decided cells (none)
    unkeyed.replace(4, 4, le(1, 4));
    writeBytes(path, unkeyed);
    EXPECT_EQ(UserFileBases::read(userFile, keys()).found(), Found::NotOurs) << "written after the key";

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(keys().since.addSecs(-60), QFileDevice::FileModificationTime));
    file.close();
    const UserFileBases before = UserFileBases::read(userFile, keys());
    ASSERT_EQ(before.found(), Found::Ours);
    ASSERT_NE(before.find(QStringLiteral("cut-1")), nullptr);
    EXPECT_EQ(before.find(QStringLiteral("cut-1"))->cells.at(2, 2), "100");

    workbooks::UpdateUserFileBases(userFile, keys(), [](UserFileBases&) {});
    EXPECT_EQ(bytesOf(path).mid(4, 4), le(2, 4)) << "written again in the keyed format";
    const UserFileBases after = UserFileBases::read(userFile, keys());
    ASSERT_EQ(after.found(), Found::Ours);
    EXPECT_EQ(after.find(QStringLiteral("cut-1"))->cells.at(2, 2), "100");
}

// A base keeps what its cut gave beside what the user last sent; versions beyond those kept drop
// the oldest answers, never the cut's own nor the one just noted, even when every other one is
// marked as the cut's.
TEST(UserFileBaseTest, KeepsWhatTheCutGaveAndTheVersionJustNoted) {
    const QString userFile = testsupport::freshDir(QStringLiteral("West")) + QStringLiteral("/Plan.xlsx");
    workbooks::KeepUserFileBase(userFile, keys(), baseOf(QStringLiteral("cut-1"), QStringLiteral("100")));
    for (const char* sent : {"150", "160"}) {
        workbooks::UpdateUserFileBases(userFile, keys(), [&](UserFileBases& kept) {
            kept.keepSent(QStringLiteral("cut-1"), true, baseOf(QStringLiteral("cut-1"), sent).cells,
                          {QByteArray(sent), {}, {}, false});
        });
    }
    const UserFileBases kept = UserFileBases::read(userFile, keys());
    const UserFileBase* base = kept.find(QStringLiteral("cut-1"));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->cells.at(2, 2), "160");
    EXPECT_EQ(base->cutCells().at(2, 2), "100");

    for (const bool asCut : {false, true}) {
        SCOPED_TRACE(asCut ? "every other version the cut's" : "answers");
        UserFileBase full{QStringLiteral("cut-1"), true, CellTexts(1, 1)};
        full.noteVersion({QByteArray("cut"), {}, {}, true});
        for (std::size_t i = 1; i < UserFileBase::kVersionsKept; ++i)
            full.noteVersion({QByteArray::number(qulonglong(i)), {}, {}, asCut});
        full.noteVersion({QByteArray("new"), {}, {}, false});
        EXPECT_EQ(full.versions.size(), UserFileBase::kVersionsKept);
        ASSERT_NE(full.lastVersion(), nullptr);
        EXPECT_EQ(full.lastVersion()->digest, "new");
        if (!asCut) {
            EXPECT_NE(full.version("cut"), nullptr) << "the cut's version stays while answers go";
            EXPECT_EQ(full.version("1"), nullptr) << "the oldest answer goes";
        }
    }
}

// What fuzzing the base reader found stays fixed, and its seeds stay readable: every reproducer
// (bases claiming what no sheet holds) is refused within its memory, every seed is read in its
// format and read back as written.
TEST(UserFileBaseTest, EveryReproducerAndSeedOfTheBaseReadTargetHolds) {
    const QString root = qEnvironmentVariable("LUMIVANE_SOURCE_DIR") + QStringLiteral("/workbooks/fuzz");
    for (const char* folder : {"reproducers", "corpus"}) {
        const QDir dir(root + u'/' + QString::fromLatin1(folder) + QStringLiteral("/base_read"));
        const QStringList found = dir.entryList(QDir::Files, QDir::Name);
        EXPECT_FALSE(found.isEmpty()) << dir.path().toStdString();
        for (const QString& name : found) {
            SCOPED_TRACE(name.toStdString());
            const QByteArray input = bytesOf(dir.filePath(name));
            QString why;
            EXPECT_TRUE(workbooks::fuzz::baseReadHolds(
                reinterpret_cast<const std::uint8_t*>(input.constData()), std::size_t(input.size()), &why))
                << why.toStdString();
            const quint32 format = quint32(quint8(input.at(4)));
            EXPECT_EQ(UserFileBases::parse(input, format).has_value(),
                      QString::fromLatin1(folder) == "corpus");
        }
    }
}

} // namespace
