// See PutBackVersion.h.
#include "workbooks/PutBackVersion.h"

#include "platform/sheet/CellAddress.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/sys/FileFacts.h"
#include "platform/sys/FileWriting.h"
#include "workbooks/AnswerOrder.h"
#include "workbooks/SheetTexts.h"
#include "workbooks/TakenVersions.h"
#include "workbooks/UserFileBase.h"
#include "workbooks/UserFileIdentity.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>

namespace workbooks {

namespace {

// %1 the user file's name, %2 the version (VersionLabel), %3 why.
const QString kDamagedText =
    QStringLiteral("The version of '%1' %2 cannot be put back: its kept file is missing or was changed "
                   "since it was kept. The user file was not changed.");
const QString kNotKeptText =
    QStringLiteral("The version chosen of '%1' is no longer kept. The user file was not changed.");
const QString kInPlaceText =
    QStringLiteral("The version of '%1' %2 is the file in place already. Nothing was changed.");
const QString kEarlierCutText =
    QStringLiteral("The version of '%1' %2 answers an earlier cut of the user file than the file in "
                   "place, and cannot be put back. The user file was not changed.");
const QString kInUseText = QStringLiteral(
    "The user file '%1' is open in a program. Close it, then put the version back. The user file was not "
    "changed.");
const QString kBoundText =
    QStringLiteral("The version of '%1' %2 was not put back: the file in place could not be kept as a "
                   "version, since the versions kept of the user file have reached their bound (%3 "
                   "versions or %4 MB). The user file was not changed.");
const QString kNotWrittenText =
    QStringLiteral("The version of '%1' %2 was not put back (%3). The user file was not changed.");
const QString kDoneText =
    QStringLiteral("The version of '%1' %2 is in place of the user file now, and the file it replaced is "
                   "kept as a version. The next update run merges it.");
const QString kNotNotedText =
    QStringLiteral("The version of '%1' %2 is in place of the user file now, and the file it replaced is "
                   "kept as a version, but the put-back could not be noted (%3): the next update run may "
                   "refuse it as an older version.");
// Why the file in place is set aside once a version replaced it: %1 the version put back.
const QString kReplacedByPutBackText = QStringLiteral("replaced by the version %1 put back");

// Any std::exception thrown while opening becomes nullptr, so bytes that are no workbook make
// DifferingCells return an empty list instead of throwing.
std::unique_ptr<platform::sheet::Workbook> openQuietly(const QByteArray& bytes) {
    try {
        return platform::sheet::Workbook::openBytes(bytes, QStringLiteral("version.xlsx"),
                                                    platform::sheet::OpenOptions::readOnlyAccess());
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The facts of the file in place, kept as a version before another replaces it.
VersionFacts factsOfFileInPlace(const QString& path, const QByteArray& bytes) {
    // The facts are read from the bytes, then arrivedAt is set to the file's last-write time in
    // UTC, since the file in place did not come by mail.
    VersionFacts facts = FactsOfWorkbook(bytes);
    facts.arrivedAt = QFileInfo(path).lastModified().toUTC();
    return facts;
}

// The cut the version answers is earlier than the one the file in place answers: a version of the
// later cut ends the versions of the earlier, which must not come back over it.
bool earlierCut(const QString& versionCut, const QString& inPlaceCut) {
    const QDateTime version = CutTime(versionCut);
    const QDateTime inPlace = CutTime(inPlaceCut);
    // A cut that CutTime cannot read gives an invalid time, and then the version never counts as
    // earlier, so the put-back is not refused on that ground.
    return version.isValid() && inPlace.isValid() && version < inPlace;
}

// The runs know a user file by its last-write time to the second: a version written within the
// second of the file it replaces (the time a run recorded for it) would read as that file, merged
// already. Such a version is dated the next second.
void dateAfter(const QString& path, const QDateTime& replacedAt) {
    // Whole seconds are compared. If the replaced file was written at 10:00:05.700 and the new
    // write is stamped 10:00:05.900, both fall in second 5, so the stamp is moved to 10:00:06. A
    // stamp at 10:00:06.100 is left as it is.
    const qint64 second = replacedAt.toSecsSinceEpoch();
    if (QFileInfo(path).lastModified().toSecsSinceEpoch() > second)
        return;
    QFile file(path);
    // If the file cannot be opened for writing, its date stays unchanged and nothing reports it.
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::fromSecsSinceEpoch(second + 1), QFileDevice::FileModificationTime);
}

} // namespace

QString VersionLabel(const VersionFacts& facts) {
    // The mail form is used when either the mail time or the sender is known, and the missing one
    // is shown as a placeholder.
    if (facts.mailedAt.isValid() || !facts.sender.isEmpty())
        return QStringLiteral("mailed at %1 by %2")
            .arg(facts.mailedAt.isValid() ? AnswerTimeText(facts.mailedAt) : QStringLiteral("(no date)"),
                 facts.sender.isEmpty() ? QStringLiteral("(no sender)") : facts.sender);
    return QStringLiteral("kept at ") + AnswerTimeText(facts.arrivedAt);
}

QString KeptVersionStateText(const KeptVersion& version) {
    switch (version.state) {
    case KeptVersion::State::InPlace:
        return QStringLiteral("in place");
    case KeptVersion::State::Taken:
        return QStringLiteral("taken");
    case KeptVersion::State::SetAside:
        return QStringLiteral("set aside: ") + version.facts.setAside;
    // Undecided falls through to the return below the switch, which also answers any value outside
    // the listed states.
    case KeptVersion::State::Undecided:
        break;
    }
    return QStringLiteral("not decided");
}

QStringList DifferingCells(const QByteArray& one, const QByteArray& other, int most, bool* more) {
    // More is cleared first, so it reads false when either workbook fails to open.
    if (more)
        *more = false;
    const std::unique_ptr<platform::sheet::Workbook> left = openQuietly(one);
    const std::unique_ptr<platform::sheet::Workbook> right = openQuietly(other);
    // An empty list here looks the same as two workbooks with no differing cells.
    if (!left || !right)
        return {};
    QStringList cells;
    // False once a cell past the most is met: it is only counted.
    const auto add = [&](const QString& cell) {
        // The lambda returns false once `most` cells are listed and marks `more`. With `most` at
        // 20, the 21st differing cell sets `more` and ends the whole scan, later sheets included.
        if (cells.size() < most) {
            cells << cell;
            return true;
        }
        if (more)
            *more = true;
        return false;
    };
    // The names are merged from both workbooks, the first workbook's order first, and the second's
    // extra names are appended. The names are compared without regard to case, so a sheet named in
    // both is listed once.
    QStringList names = left->sheetNames();
    for (const QString& name : right->sheetNames())
        if (!names.contains(name, Qt::CaseInsensitive))
            names << name;
    for (const QString& name : names) {
        platform::sheet::Worksheet* a = left->findSheet(name);
        platform::sheet::Worksheet* b = right->findSheet(name);
        // A sheet that only one workbook holds counts as one entry "Name!", not as each of its
        // cells.
        if (!a || !b) {
            if (!add(name + u'!'))
                return cells;
            continue;
        }
        // What was typed: a formula's result follows the cells it reads, and a writer may store
        // none (its file then reads as calculated afresh).
        const CellTexts x = SheetTexts(*a, false);
        const CellTexts y = SheetTexts(*b, false);
        // The scan covers the larger extent of the two sheets. A cell outside the smaller table
        // compares as an empty string, so an empty cell and a missing one do not differ.
        const int rows = std::max(x.rows(), y.rows());
        const int columns = std::max(x.columns(), y.columns());
        for (int row = 1; row <= rows; ++row)
            for (int column = 1; column <= columns; ++column) {
                const QString& p = x.contains(row, column) ? x.at(row, column) : QString();
                const QString& q = y.contains(row, column) ? y.at(row, column) : QString();
                if (p != q && !add(name + u'!' + platform::sheet::CellAddress::toA1({row, column})))
                    return cells;
            }
    }
    return cells;
}

KeptVersion::State StateOfVersion(const VersionFacts& facts, const UserFileBases& bases,
                                  const AnswerVersions& versions, const QByteArray& inPlaceDigest) {
    // The in-place test comes first, so a version that is both in place and taken reads as in
    // place.
    if (facts.digest == inPlaceDigest)
        return KeptVersion::State::InPlace;
    // The taken versions are found for this version's own cut, through the base recorded for that
    // cut.
    if (TakenVersions(bases.find(facts.cutId), versions, facts.cutId).find(facts.digest))
        return KeptVersion::State::Taken;
    return facts.setAside.isEmpty() ? KeptVersion::State::Undecided : KeptVersion::State::SetAside;
}

std::vector<KeptVersion> ListKeptVersions(const QString& userFilePath, const BaseKeys& keys) {
    const AnswerVersions versions = AnswerVersions::read(userFilePath, keys);
    const UserFileBases bases = UserFileBases::read(userFilePath, keys);
    QFile file(userFilePath);
    // If the user file cannot be read, both its bytes and its digest stay empty. Then no version
    // is in place and no differing cells are worked out.
    const QByteArray inPlace = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const QByteArray inPlaceDigest = file.isOpen() ? BytesDigest(inPlace) : QByteArray();
    std::vector<KeptVersion> listed;
    for (const VersionFacts& facts : versions.versions()) {
        KeptVersion version;
        version.facts = facts;
        version.state = StateOfVersion(facts, bases, versions, inPlaceDigest);
        // Bytes are absent when the kept file is missing or no longer matches its digest, which
        // marks the version as not intact.
        const std::optional<QByteArray> bytes = versions.bytes(userFilePath, facts.digest);
        version.intact = bytes.has_value();
        // Cells are compared only for intact versions that are not in place, and only when the
        // file in place was read.
        if (bytes && file.isOpen() && version.state != KeptVersion::State::InPlace)
            version.differsIn = DifferingCells(*bytes, inPlace, kMaxDifferingCells, &version.differsMore);
        listed.push_back(std::move(version));
    }
    return listed;
}

PutBackOutcome PutBackVersion(const QString& userFilePath, const QByteArray& digest, const BaseKeys& keys) {
    const QString name = QFileInfo(userFilePath).fileName();
    AnswerVersions versions = AnswerVersions::read(userFilePath, keys);
    const VersionFacts* chosen = versions.find(digest);
    if (!chosen)
        return {false, kNotKeptText.arg(name)};
    // A copy is taken because `chosen` points into `versions`, which keep and noteSetAside change
    // below.
    const VersionFacts facts = *chosen;
    const QString label = VersionLabel(facts);
    const std::optional<QByteArray> bytes = versions.bytes(userFilePath, digest);
    if (!bytes)
        return {false, kDamagedText.arg(name, label)};
    QFile file(userFilePath);
    // The file is read and closed before it is overwritten. Its last-write time is taken first,
    // because dateAfter later needs the time of the file being replaced.
    const bool held = file.open(QIODevice::ReadOnly);
    const QByteArray inPlace = held ? file.readAll() : QByteArray();
    file.close();
    const QDateTime replacedAt = QFileInfo(userFilePath).lastModified();
    // Without a readable file in place, this check and the keeping of the old file are skipped.
    if (held && BytesDigest(inPlace) == digest)
        return {false, kInPlaceText.arg(name, label)};
    // Every refusal up to here comes before anything is written, so the user file and the kept
    // versions stay unchanged.
    if (platform::sys::IsFileInUse(userFilePath))
        return {false, kInUseText.arg(name)};
    try {
        if (held) {
            VersionFacts replaced = factsOfFileInPlace(userFilePath, inPlace);
            // The earlier-cut test comes before keep, so this refusal leaves no new kept version
            // behind.
            if (earlierCut(facts.cutId, replaced.cutId))
                return {false, kEarlierCutText.arg(name, label)};
            replaced.setAside = kReplacedByPutBackText.arg(label);
            const UserFileBases bases = UserFileBases::read(userFilePath, keys);
            const AnswerVersions::Kept kept = versions.keep(userFilePath, inPlace, replaced,
                                                            AnswerVersions::RoomBeside(bases, digest, false));
            // The byte bound is shown in whole megabytes by integer division: 52,428,800 bytes
            // would read as 50.
            if (kept == AnswerVersions::Kept::Full)
                return {false, kBoundText.arg(name, label, QString::number(AnswerVersions::kMaxVersions),
                                              QString::number(AnswerVersions::kMaxBytes / (1024 * 1024)))};
            // Known means the bytes in place were kept already. The put-back reason is then noted
            // on that existing version.
            if (kept == AnswerVersions::Kept::Known)
                versions.noteSetAside(userFilePath, BytesDigest(inPlace), replaced.setAside);
        }
        // The file replaced may be left only among the versions: it lasts there first.
        if (held)
            versions.makeLasting(userFilePath, inPlace);
        // A FileError from keep, noteSetAside, makeLasting or this write is caught below and
        // reported, with `done` false.
        platform::sys::WriteFileChecked(userFilePath, *bytes);
    } catch (const platform::sys::FileError& error) {
        return {false, kNotWrittenText.arg(name, label, QString::fromLocal8Bit(error.what()))};
    }
    if (held)
        dateAfter(userFilePath, replacedAt);
    try {
        // The time noted is the final UTC last-write time, after dateAfter. IsPutBackInPlace later
        // compares it exactly.
        versions.notePutBack(userFilePath, digest, QFileInfo(userFilePath).lastModified().toUTC());
    } catch (const platform::sys::FileError& error) {
        // The user file has been replaced already, so the outcome is `done` even though the noting
        // failed.
        return {true, kNotNotedText.arg(name, label, QString::fromLocal8Bit(error.what()))};
    }
    return {true, kDoneText.arg(name, label)};
}

bool IsPutBackInPlace(const AnswerVersions& versions, const QByteArray& digest, const QString& userFilePath) {
    const VersionFacts* kept = versions.find(digest);
    // The times must match exactly. Any later write to the user file changes its last-write time
    // and ends the match, and a version never put back has an invalid putBackAt.
    return kept && kept->putBackAt.isValid() &&
           kept->putBackAt == QFileInfo(userFilePath).lastModified().toUTC();
}

} // namespace workbooks
