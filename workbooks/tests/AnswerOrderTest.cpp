// Which of two versions of an answer is the newer, on the evidence each carries, and the versions
// kept beside a user file: ended by a later cut of it.
#include "workbooks/AnswerOrder.h"

#include "support/TestEnvironment.h"
#include "workbooks/AnswerVersions.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using workbooks::AnswerOrder;
using workbooks::VersionFacts;
using Verdict = AnswerOrder::Verdict;

QDateTime at(int day, int hour) {
    return QDateTime(QDate(2025, 3, day), QTime(hour, 0), Qt::UTC);
}

TEST(AnswerOrderTest, OnlyEvidenceThatHoldsOrdersTwoVersions) {
    const QDateTime cut = at(1, 9);
    const QString writer = QStringLiteral("Writer/1.0");
    const QString other = QStringLiteral("Other/2.0");
    // A version mailed on `mailed` and saved on `saved` by `by`, which reached the program on the 10th.
    const auto version = [&](char id, QDateTime mailed, QDateTime saved, QString by) {
        VersionFacts facts;
        facts.digest = QByteArray(32, id);
        facts.mailedAt = mailed;
        facts.arrivedAt = at(10, 12);
        facts.savedAt = saved;
        facts.writer = by;
        return facts;
    };
    workbooks::UserFileBase base{QStringLiteral("20250301T090000Z-00c0ffee"), false, {}};
    base.noteVersion({QByteArray(32, 'c'), {}, {}, true});
    base.noteVersion({QByteArray(32, 't'), at(2, 9), at(2, 9)});
    const struct {
        const char* name;
        VersionFacts answer;
        VersionFacts held;
        Verdict verdict;
    } cases[] = {
        {"the same bytes", version('a', at(3, 9), {}, {}), version('a', at(2, 9), {}, {}), Verdict::NotNewer},
        {"a version taken before", version('t', at(5, 9), {}, {}), version('h', at(4, 9), {}, {}),
         Verdict::NotNewer},
        {"the file held is the one cut", version('a', {}, {}, {}), version('c', {}, {}, {}), Verdict::Newer},
        {"later Date, two writers' save times the other way", version('a', at(3, 9), at(3, 4), other),
         version('h', at(2, 9), at(3, 8), writer), Verdict::Newer},
        {"earlier Date", version('a', at(2, 9), {}, {}), version('h', at(3, 9), {}, {}), Verdict::NotNewer},
        {"later Date, one writer's save times the other way", version('a', at(3, 9), at(2, 8), writer),
         version('h', at(2, 9), at(3, 8), writer), Verdict::Unknown},
        {"no Dates, one writer's save times", version('a', {}, at(3, 8), writer),
         version('h', {}, at(2, 8), writer), Verdict::Newer},
        {"equal Dates, one writer's save times", version('a', at(3, 9), at(2, 8), writer),
         version('h', at(3, 9), at(3, 8), writer), Verdict::NotNewer},
        {"no Dates, two writers' save times", version('a', {}, at(3, 8), other),
         version('h', {}, at(2, 8), writer), Verdict::Unknown},
        {"a Date after the version arrived", version('a', at(11, 9), {}, {}), version('h', at(3, 9), {}, {}),
         Verdict::Unknown},
        {"a Date before the cut", version('a', QDateTime(QDate(1980, 1, 1), QTime(10, 0), Qt::UTC), {}, {}),
         version('h', at(3, 9), {}, {}), Verdict::Unknown},
        {"a save time after the version arrived", version('a', {}, at(12, 8), writer),
         version('h', {}, at(2, 8), writer), Verdict::Unknown},
        {"a file held no base knows, without times", version('a', at(3, 9), {}, {}), version('h', {}, {}, {}),
         Verdict::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(workbooks::OrderAgainstHeld(c.answer, c.held, &base, cut).verdict, c.verdict);
    }
    // A held Date whose arrival is not known is no evidence.
    VersionFacts unknownArrival = version('h', at(2, 9), {}, {});
    unknownArrival.arrivedAt = {};
    EXPECT_EQ(workbooks::OrderAgainstHeld(version('a', at(3, 9), {}, {}), unknownArrival, &base, cut).verdict,
              Verdict::Unknown);
}

// The versions of a cut are kept as long as the cut lives: one of a later cut ends them, their
// files with them; the same bytes are kept once.
TEST(AnswerVersionsTest, AVersionOfALaterCutEndsThoseOfEarlierCuts) {
    const QString path = testsupport::freshDir(QStringLiteral("versions")) + QStringLiteral("/Summary.xlsx");
    const auto keep = [&](const QByteArray& bytes, const char* cut) {
        workbooks::AnswerVersions versions = workbooks::AnswerVersions::read(path);
        VersionFacts facts;
        facts.cutId = QString::fromLatin1(cut);
        return versions.keep(path, bytes, facts);
    };
    using Kept = workbooks::AnswerVersions::Kept;
    EXPECT_EQ(keep("first", "20250301T090000Z-00000001"), Kept::New);
    EXPECT_EQ(keep("second", "20250301T090000Z-00000001"), Kept::New);
    EXPECT_EQ(keep("second", "20250301T090000Z-00000001"), Kept::Known);
    EXPECT_EQ(QDir(workbooks::AnswerVersionsFolder(path)).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(keep("third", "20250401T090000Z-00000002"), Kept::New);
    const workbooks::AnswerVersions kept = workbooks::AnswerVersions::read(path);
    ASSERT_EQ(kept.versions().size(), 1u);
    EXPECT_EQ(kept.bytes(path, kept.versions().front().digest), QByteArray("third"));
    EXPECT_EQ(QDir(workbooks::AnswerVersionsFolder(path)).entryList(QDir::Files).size(), 2)
        << "the index and the one version";
}

} // namespace
