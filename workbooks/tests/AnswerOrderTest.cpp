// Which of two versions of an answer is the newer, on the evidence each carries, and the versions
// kept beside a user file: ended by a later cut of it, and put back only where nothing is lost.
#include "workbooks/AnswerOrder.h"

#include "platform/sheet/Workbook.h"
#include "platform/sys/FileFacts.h"
#include "support/TestEnvironment.h"
#include "workbooks/AnswerVersions.h"
#include "workbooks/PutBackVersion.h"
#include "workbooks/TakenVersions.h"
#include "workbooks/UserFileBase.h"
#include "workbooks/UserFileStamp.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using workbooks::AnswerOrder;
using workbooks::VersionFacts;
using Verdict = AnswerOrder::Verdict;

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QDateTime at(int day, int hour) {
    return QDateTime(QDate(2025, 3, day), QTime(hour, 0), Qt::UTC);
}

// The key the versions' index is checked and written with, as a database would hold it.
const workbooks::BaseKeys& testKeys() {
    static const workbooks::BaseKeys keys = workbooks::BaseKeysFor(QByteArray(32, 'k'), {});
    return keys;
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
    const workbooks::TakenVersions taken(&base, {}, base.cutId);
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
        {"later Date, one writer's save times the other way", version('a', at(3, 9), at(2, 6), writer),
         version('h', at(2, 9), at(2, 8), writer), Verdict::Unknown},
        {"later Date, a save time after its own mail's Date", version('a', at(3, 9), at(2, 8), writer),
         version('h', at(2, 9), at(3, 8), writer), Verdict::Newer},
        {"no Dates, one writer's save times", version('a', {}, at(3, 8), writer),
         version('h', {}, at(2, 8), writer), Verdict::Unknown},
        {"one Date, one writer's save times", version('a', at(3, 9), at(3, 8), writer),
         version('h', {}, at(2, 8), writer), Verdict::Unknown},
        {"equal Dates, one writer's save times", version('a', at(3, 9), at(2, 8), writer),
         version('h', at(3, 9), at(3, 8), writer), Verdict::NotNewer},
        {"no Dates, two writers' save times", version('a', {}, at(3, 8), other),
         version('h', {}, at(2, 8), writer), Verdict::Unknown},
        {"a Date after the version arrived", version('a', at(11, 9), {}, {}), version('h', at(3, 9), {}, {}),
         Verdict::Unknown},
        {"a Date before the cut", version('a', QDateTime(QDate(1980, 1, 1), QTime(10, 0), Qt::UTC), {}, {}),
         version('h', at(3, 9), {}, {}), Verdict::Unknown},
        {"equal Dates, a save time after them", version('a', at(3, 9), at(3, 10), writer),
         version('h', at(3, 9), at(2, 8), writer), Verdict::Unknown},
        {"a file held no base knows, without times", version('a', at(3, 9), {}, {}), version('h', {}, {}, {}),
         Verdict::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(workbooks::OrderAgainstHeld(c.answer, c.held, taken, cut).verdict, c.verdict);
    }
    // A held Date whose arrival is not known is no evidence.
    VersionFacts unknownArrival = version('h', at(2, 9), {}, {});
    unknownArrival.arrivedAt = {};
    EXPECT_EQ(workbooks::OrderAgainstHeld(version('a', at(3, 9), {}, {}), unknownArrival, taken, cut).verdict,
              Verdict::Unknown);
}

// The versions of a cut taken so far are those its base notes and those Get Mail noted with the
// versions kept (read back from the index): the one taken last is Get Mail's latest take, unless the
// base names another version last than it did at that take (a file put by hand, merged since). A
// new take is noted after the others whatever the clock says.
TEST(TakenVersionsTest, ATakeNotedWithTheVersionsCountsAsTaken) {
    const QString cutId = QStringLiteral("20250301T090000Z-00c0ffee");
    const QString otherCut = QStringLiteral("20250201T090000Z-00000001");
    struct Take {
        const char* bytes;
        QString cut;
        int day;           // taken on that day of March
        const char* after; // the version the base named last then
    };
    const struct {
        const char* name;
        std::vector<const char*> merged; // noted in the base after the file as cut, "cut"
        std::vector<Take> takes;         // in the order the versions were kept
        const char* last;
        std::vector<const char*> taken;    // found as taken
        std::vector<const char*> notTaken; // kept, but not found as taken
    } cases[] = {
        {"only the base", {"A"}, {}, "A", {"cut", "A"}, {}},
        {"taken by Get Mail after the cut", {}, {{"A", cutId, 2, "cut"}}, "A", {"cut", "A"}, {}},
        {"merged, then another taken",
         {"A"},
         {{"A", cutId, 2, "cut"}, {"B", cutId, 3, "A"}},
         "B",
         {"A", "B"},
         {}},
        {"taken, then a file put by hand merged", {"X"}, {{"A", cutId, 2, "cut"}}, "X", {"A", "X"}, {}},
        {"taken in another order than kept",
         {},
         {{"B", cutId, 3, "cut"}, {"A", cutId, 2, "cut"}},
         "B",
         {"A", "B"},
         {}},
        {"taken for another cut", {}, {{"A", otherCut, 2, "cut"}}, "cut", {"cut"}, {"A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = testsupport::freshDir(QStringLiteral("taken")) + QStringLiteral("/Summary.xlsx");
        workbooks::UserFileBase base{cutId, false, {}};
        base.noteVersion({workbooks::BytesDigest("cut"), {}, {}, true});
        for (const char* merged : c.merged)
            base.noteVersion({workbooks::BytesDigest(merged), {}, {}});
        workbooks::AnswerVersions versions = workbooks::AnswerVersions::read(path, testKeys());
        for (const Take& take : c.takes) {
            VersionFacts facts;
            facts.cutId = take.cut;
            facts.taken = workbooks::TakenNote{take.cut, at(take.day, 9), workbooks::BytesDigest(take.after)};
            ASSERT_EQ(versions.keep(path, take.bytes, facts, {}), workbooks::AnswerVersions::Kept::New);
        }
        const workbooks::TakenVersions taken(&base, workbooks::AnswerVersions::read(path, testKeys()), cutId);
        ASSERT_NE(taken.last(), nullptr);
        EXPECT_EQ(taken.last()->digest, workbooks::BytesDigest(c.last));
        for (const char* bytes : c.taken)
            EXPECT_NE(taken.find(workbooks::BytesDigest(bytes)), nullptr) << bytes;
        for (const char* bytes : c.notTaken)
            EXPECT_EQ(taken.find(workbooks::BytesDigest(bytes)), nullptr) << bytes;
        EXPECT_TRUE(taken.find(workbooks::BytesDigest("cut"))->asCut);
        // The next take, on a clock set back before the takes so far, is still noted after them,
        // with the version the base names last.
        const workbooks::TakenNote next = taken.noteAt(at(1, 9));
        EXPECT_EQ(next.after, base.lastVersion()->digest);
        for (const Take& take : c.takes) {
            if (take.cut == cutId) {
                EXPECT_GT(next.at, at(take.day, 9)) << take.bytes;
            }
        }
    }
}

// The versions of a cut are kept as long as the cut lives: one of a later cut ends them, their
// files with them; the same bytes are kept once.
TEST(AnswerVersionsTest, AVersionOfALaterCutEndsThoseOfEarlierCuts) {
    const QString path = testsupport::freshDir(QStringLiteral("versions")) + QStringLiteral("/Summary.xlsx");
    const auto keep = [&](const QByteArray& bytes, const char* cut) {
        workbooks::AnswerVersions versions = workbooks::AnswerVersions::read(path, testKeys());
        VersionFacts facts;
        facts.cutId = QString::fromLatin1(cut);
        return versions.keep(path, bytes, facts, {});
    };
    using Kept = workbooks::AnswerVersions::Kept;
    EXPECT_EQ(keep("first", "20250301T090000Z-00000001"), Kept::New);
    EXPECT_EQ(keep("second", "20250301T090000Z-00000001"), Kept::New);
    EXPECT_EQ(keep("second", "20250301T090000Z-00000001"), Kept::Known);
    EXPECT_EQ(QDir(workbooks::AnswerVersionsFolder(path)).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(keep("third", "20250401T090000Z-00000002"), Kept::New);
    const workbooks::AnswerVersions kept = workbooks::AnswerVersions::read(path, testKeys());
    ASSERT_EQ(kept.versions().size(), 1u);
    EXPECT_EQ(kept.bytes(path, kept.versions().front().digest), QByteArray("third"));
    EXPECT_EQ(QDir(workbooks::AnswerVersionsFolder(path)).entryList(QDir::Files).size(), 2)
        << "the index and the one version";
}

// A version is not put back, and nothing changes (the user file, the versions kept), when the user
// file is open in a program, when the version answers an earlier cut than the file in place, or
// when the file in place cannot be kept since the versions have reached their bound (passed already
// by answers that went in place, with none held elsewhere to make room).
TEST(PutBackVersionTest, ARefusedPutBackChangesNothing) {
    const QString laterCut = QStringLiteral("20250401T090000Z-00000002");
    const struct {
        const char* name;
        const char* versionCut; // the cut the version put back answers
        bool lockFile;          // a spreadsheet program holds the file open
        bool full;              // the versions kept have reached their bound
        const char* told;
    } cases[] = {
        {"open in a program", "", true, false, "is open in a program"},
        {"an earlier cut than the file in place", "20250301T090000Z-00000001", false, false,
         "answers an earlier cut of the user file than the file in place"},
        {"the bound reached", "", false, true, "have reached their bound (32 versions or 64 MB)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = testsupport::freshDir(QStringLiteral("put-back"));
        const QString path = folder + QStringLiteral("/Summary.xlsx");
        // The file in place: a workbook of the later cut.
        std::unique_ptr<platform::sheet::Workbook> book =
            platform::sheet::Workbook::create(QStringLiteral("Summary"));
        workbooks::WriteUserFileStamp(*book, {QStringLiteral("Sales"), QStringLiteral("Plan.xlsx"),
                                              QStringLiteral("Summary.xlsx"), laterCut});
        book->saveCopyAs(path);
        book->close();
        QFile held(path);
        ASSERT_TRUE(held.open(QIODevice::ReadOnly));
        const QByteArray inPlace = held.readAll();
        held.close();

        workbooks::AnswerVersions versions = workbooks::AnswerVersions::read(path, testKeys());
        VersionFacts facts;
        facts.cutId = QString::fromLatin1(c.versionCut);
        ASSERT_EQ(versions.keep(path, "the version", facts, {}), workbooks::AnswerVersions::Kept::New);
        const workbooks::AnswerVersions::Room pastTheBound{{}, {}, true};
        for (std::size_t i = 0; c.full && i < workbooks::AnswerVersions::kMaxVersions; ++i)
            ASSERT_EQ(versions.keep(path, "another " + QByteArray::number(qulonglong(i)), {}, pastTheBound),
                      workbooks::AnswerVersions::Kept::New);
        if (c.lockFile) {
            QFile lock(platform::sys::WorkbookLockFilePath(path));
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
            lock.write("Ann,host,Ann,12.12.2026 10:00,file:///home/ann/.config/program;");
        }
        const QByteArray index =
            readAll(workbooks::AnswerVersionsFolder(path) + QStringLiteral("/index.json"));

        const workbooks::PutBackOutcome outcome =
            workbooks::PutBackVersion(path, workbooks::BytesDigest("the version"), testKeys());
        EXPECT_FALSE(outcome.done);
        EXPECT_TRUE(outcome.text.contains(QString::fromLatin1(c.told))) << outcome.text.toStdString();
        EXPECT_TRUE(outcome.text.endsWith(QStringLiteral("The user file was not changed.")))
            << outcome.text.toStdString();
        EXPECT_EQ(readAll(path), inPlace);
        EXPECT_EQ(readAll(workbooks::AnswerVersionsFolder(path) + QStringLiteral("/index.json")), index);
        QFile::remove(platform::sys::WorkbookLockFilePath(path));
    }
}

} // namespace
