// See AnswerVersions.h. The index is a first line "LVIX 1 <keyed digest in hex>" and then a small
// JSON document; times are kept as milliseconds since 1970 (UTC), digests in hex. The format before
// keys was the JSON document alone.
#include "workbooks/AnswerVersions.h"

#include "platform/sheet/Workbook.h"
#include "platform/sheet/package/ZipReader.h"
#include "platform/sys/Digest.h"
#include "platform/sys/FileFacts.h"
#include "platform/sys/FileWriting.h"
#include "workbooks/UserFileBase.h"
#include "workbooks/UserFileIdentity.h"
#include "workbooks/UserFileStamp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <utility>

namespace workbooks {

namespace {

const QString kIndexName = QStringLiteral("index.json");
const QByteArray kIndexMark = QByteArrayLiteral("LVIX 1 ");
constexpr qsizetype kDigestHexLength = 64;
// docProps/app.xml is a few hundred bytes; one claiming more is not read.
constexpr std::uint64_t kMaxAppPropertiesSize = 64 * 1024;
// The times an index may hold: from the year 1 to the year 9999, in milliseconds since 1970.
constexpr double kEarliestTime = -62135596800000.0;
constexpr double kLatestTime = 253402300799999.0;
// A size a double holds exactly; one past it is no size of a version.
constexpr double kLargestSize = 9007199254740992.0;
// A version file larger than this is not read when the index is rebuilt.
constexpr qint64 kMaxVersionFileBytes = 1024LL * 1024 * 1024;

// %1 the user file's name, %2 how many version files.
const QString kIndexRebuiltText = QStringLiteral(
    "The index of the versions kept of %1 was damaged or not the program's own: it was rebuilt from its "
    "%2 version files, whose mails are not known any more; the one in place of the user file is noted "
    "taken, the others not decided.");
// %1 the user file's name, %2 how many, %3 the note on the one in place (or "").
const QString kUnlistedText = QStringLiteral(
    "The index of the versions kept of %1 did not list %2 of its version files (the program stopped "
    "before it noted them): they are listed now%3.");
const QString kUnlistedInPlaceText = QStringLiteral(", the one in place of the user file as taken");

QString versionPath(const QString& folder, const QByteArray& digest) {
    return folder + u'/' + QString::fromLatin1(digest.toHex()) + QStringLiteral(".xlsx");
}

QJsonValue timeValue(const QDateTime& time) {
    return time.isValid() ? QJsonValue(double(time.toMSecsSinceEpoch())) : QJsonValue();
}

// A time of the index: none, or a whole number of milliseconds within range; anything else leaves
// `sound` false and is no time.
QDateTime timeOf(const QJsonValue& value, bool& sound) {
    if (value.isNull() || value.isUndefined())
        return {};
    const double ms = value.toDouble(std::nan(""));
    if (!value.isDouble() || !std::isfinite(ms) || ms != std::floor(ms) || ms < kEarliestTime ||
        ms > kLatestTime) {
        sound = false;
        return {};
    }
    return QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC);
}

QJsonValue takenValue(const std::optional<TakenNote>& taken) {
    if (!taken)
        return QJsonValue();
    return QJsonObject{{QStringLiteral("cut"), taken->cutId},
                       {QStringLiteral("at"), timeValue(taken->at)},
                       {QStringLiteral("after"), QString::fromLatin1(taken->after.toHex())}};
}

std::optional<TakenNote> takenOf(const QJsonValue& value, bool& sound) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    return TakenNote{object.value(QStringLiteral("cut")).toString(),
                     timeOf(object.value(QStringLiteral("at")), sound),
                     QByteArray::fromHex(object.value(QStringLiteral("after")).toString().toLatin1())};
}

QJsonObject toJson(const VersionFacts& facts) {
    QJsonObject object{{QStringLiteral("digest"), QString::fromLatin1(facts.digest.toHex())},
                       {QStringLiteral("cut"), facts.cutId},
                       {QStringLiteral("mailed"), timeValue(facts.mailedAt)},
                       {QStringLiteral("arrived"), timeValue(facts.arrivedAt)},
                       {QStringLiteral("sender"), facts.sender},
                       {QStringLiteral("subject"), facts.subject},
                       {QStringLiteral("saved"), timeValue(facts.savedAt)},
                       {QStringLiteral("writer"), facts.writer},
                       {QStringLiteral("setAside"), facts.setAside},
                       {QStringLiteral("size"), double(facts.size)},
                       {QStringLiteral("putBack"), timeValue(facts.putBackAt)},
                       {QStringLiteral("taken"), takenValue(facts.taken)}};
    if (facts.rebuilt)
        object.insert(QStringLiteral("rebuilt"), true);
    return object;
}

// One entry of the index; none when any of its values is out of range (the index is then no
// index of the program's).
std::optional<VersionFacts> fromJson(const QJsonObject& object) {
    VersionFacts facts;
    bool sound = true;
    facts.digest = QByteArray::fromHex(object.value(QStringLiteral("digest")).toString().toLatin1());
    if (facts.digest.size() != 32)
        return std::nullopt;
    facts.cutId = object.value(QStringLiteral("cut")).toString();
    facts.mailedAt = timeOf(object.value(QStringLiteral("mailed")), sound);
    facts.arrivedAt = timeOf(object.value(QStringLiteral("arrived")), sound);
    facts.sender = object.value(QStringLiteral("sender")).toString();
    facts.subject = object.value(QStringLiteral("subject")).toString();
    facts.savedAt = timeOf(object.value(QStringLiteral("saved")), sound);
    facts.writer = object.value(QStringLiteral("writer")).toString();
    facts.setAside = object.value(QStringLiteral("setAside")).toString();
    const QJsonValue size = object.value(QStringLiteral("size"));
    const double bytes = size.toDouble(-1);
    if (!size.isDouble() || !std::isfinite(bytes) || bytes != std::floor(bytes) || bytes < 0 ||
        bytes >= kLargestSize)
        return std::nullopt;
    facts.size = qint64(bytes);
    facts.putBackAt = timeOf(object.value(QStringLiteral("putBack")), sound);
    facts.taken = takenOf(object.value(QStringLiteral("taken")), sound);
    facts.rebuilt = object.value(QStringLiteral("rebuilt")).toBool();
    if (!sound)
        return std::nullopt;
    return facts;
}

// What was found of the index beside a user file.
struct IndexFound {
    enum class State {
        None,   // no index: nothing was ever kept, or the store was removed
        Ours,   // the program's own, read
        Legacy, // of the format before keys, written before the database had its key: read once
        Lost,   // damaged, written by anyone else, another file's, or beyond its bounds
    };
    State state = State::None;
    std::vector<VersionFacts> versions;
};

// The entries of a JSON document of the index; none when it is not one within the bounds.
std::optional<std::vector<VersionFacts>> entriesOf(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() ||
        std::size_t(document.array().size()) > AnswerVersions::kMaxListed)
        return std::nullopt;
    std::vector<VersionFacts> versions;
    QSet<QByteArray> seen;
    for (const QJsonValue& entry : document.array()) {
        std::optional<VersionFacts> facts = fromJson(entry.toObject());
        if (!facts || seen.contains(facts->digest))
            return std::nullopt;
        seen.insert(facts->digest);
        versions.push_back(std::move(*facts));
    }
    return versions;
}

IndexFound readIndex(const QString& path, const QString& userFileName, const BaseKeys& keys) {
    IndexFound found;
    QFile file(path);
    if (!file.exists())
        return found;
    found.state = IndexFound::State::Lost;
    if (!file.open(QIODevice::ReadOnly) || file.size() > AnswerVersions::kMaxIndexBytes)
        return found;
    const QByteArray bytes = file.readAll();
    const qsizetype bodyAt = kIndexMark.size() + kDigestHexLength + 1;
    std::optional<std::vector<VersionFacts>> entries;
    if (bytes.startsWith(kIndexMark) && bytes.size() >= bodyAt && bytes.at(bodyAt - 1) == '\n') {
        const QByteArray digest = QByteArray::fromHex(bytes.mid(kIndexMark.size(), kDigestHexLength));
        const QByteArrayView body = QByteArrayView(bytes).sliced(bodyAt);
        if (KeyedByOneOf(keys, userFileName, body, digest))
            entries = entriesOf(body.toByteArray());
        if (entries)
            found.state = IndexFound::State::Ours;
    } else if (bytes.startsWith('[') &&
               WrittenBeforeTheKey(file.fileTime(QFileDevice::FileModificationTime), keys)) {
        entries = entriesOf(bytes);
        if (entries)
            found.state = IndexFound::State::Legacy;
    }
    if (entries)
        found.versions = std::move(*entries);
    return found;
}

// Makes each missing folder of the chain below an existing one, readable by its owner only. When
// lasting, each new folder is synced into its parent, so that the folder -- and the versions it will
// hold, perhaps the only copy of an answer whose message leaves the server -- survives a crash.
void makeOwnerOnlyFolders(const QString& folder, bool lasting) {
    if (QFileInfo(folder).isDir())
        return;
    makeOwnerOnlyFolders(QFileInfo(folder).path(), lasting);
    platform::sys::MakeFolder(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (lasting)
        platform::sys::SyncFolder(QFileInfo(folder).path());
}

platform::sys::FileWriteOptions versionWriteOptions() {
    return platform::sys::FileWriteOptions().withPermissions(QFileDevice::ReadOwner |
                                                             QFileDevice::WriteOwner);
}

// The digest a version file's name gives; empty for a file of another name.
QByteArray digestOfName(const QString& fileName) {
    static const QRegularExpression named(QStringLiteral("^([0-9a-f]{64})\\.xlsx$"));
    const QRegularExpressionMatch match = named.match(fileName);
    return match.hasMatch() ? QByteArray::fromHex(match.captured(1).toLatin1()) : QByteArray();
}

} // namespace

QString WorkbookWriter(const QByteArray& bytes) {
    try {
        const platform::sheet::ZipReader zip(bytes);
        for (const platform::sheet::ZipReader::Entry& entry : zip.entries()) {
            if (entry.name != "docProps/app.xml" || entry.size > kMaxAppPropertiesSize)
                continue;
            const QString xml =
                QString::fromStdString(platform::sheet::ZipReader::unpack(zip.readStored(entry), entry));
            static const QRegularExpression application(
                QStringLiteral("<(?:\\w+:)?Application(?:\\s[^>]*)?>([^<]*)</(?:\\w+:)?Application>"));
            return application.match(xml).captured(1).trimmed();
        }
    } catch (const std::exception&) {
        // No package, or a damaged one: it names no writer.
    }
    return {};
}

VersionFacts FactsOfWorkbook(const QByteArray& bytes) {
    VersionFacts facts;
    facts.digest = platform::sys::Sha256(bytes);
    facts.size = bytes.size();
    facts.writer = WorkbookWriter(bytes);
    try {
        const std::unique_ptr<platform::sheet::Workbook> book = platform::sheet::Workbook::openBytes(
            bytes, QStringLiteral("version.xlsx"), platform::sheet::OpenOptions::readOnlyAccess());
        if (const std::optional<UserFileStamp> stamp = ReadUserFileStamp(*book))
            facts.cutId = stamp->cutId;
        facts.savedAt = book->lastSavedTime().value_or(QDateTime());
    } catch (const std::exception&) {
        // No workbook that opens: no save time, no cut.
    }
    return facts;
}

QString AnswerVersionsFolder(const QString& userFilePath) {
    const QFileInfo file(userFilePath);
    return file.path() + QStringLiteral("/.lumivane/versions/") + file.fileName();
}

void RemoveAnswerVersions(const QString& userFilePath) {
    QDir folder(AnswerVersionsFolder(userFilePath));
    if (folder.exists() && !folder.removeRecursively())
        throw platform::sys::FileError(
            QStringLiteral("The versions kept of the user file '%1' cannot be removed.")
                .arg(userFilePath)
                .toStdString());
}

AnswerVersions::Room AnswerVersions::RoomBeside(const UserFileBases& bases, const QByteArray& inPlace,
                                                bool pastTheBound) {
    return {inPlace, [&bases](const VersionFacts& facts) { return bases.notes(facts.digest); }, pastTheBound};
}

AnswerVersions AnswerVersions::read(const QString& userFilePath, const BaseKeys& keys) {
    AnswerVersions kept;
    kept.keys_ = keys;
    IndexFound index = readIndex(AnswerVersionsFolder(userFilePath) + u'/' + kIndexName,
                                 QFileInfo(userFilePath).fileName(), keys);
    kept.versions_ = std::move(index.versions);
    // One of the format before keys is written with the key at the next write.
    kept.changed_ = index.state == IndexFound::State::Legacy;
    kept.listUnlisted(userFilePath, index.state == IndexFound::State::Lost);
    return kept;
}

AnswerVersions AnswerVersions::readMending(const QString& userFilePath, const BaseKeys& keys) {
    AnswerVersions kept = read(userFilePath, keys);
    if (!kept.mended_.isEmpty())
        kept.saveIndex(userFilePath);
    return kept;
}

void AnswerVersions::listUnlisted(const QString& userFilePath, bool indexLost) {
    const QString folder = AnswerVersionsFolder(userFilePath);
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Time | QDir::Reversed);
    QByteArray inPlace;
    std::size_t listed = 0;
    bool inPlaceListed = false;
    for (const QFileInfo& file : files) {
        const QByteArray digest = digestOfName(file.fileName());
        if (digest.isEmpty() || find(digest) || file.size() > kMaxVersionFileBytes ||
            versions_.size() >= kMaxListed)
            continue;
        QFile version(file.filePath());
        if (!version.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = version.readAll();
        // A file changed by anyone else is no version of the program's.
        if (platform::sys::Sha256(bytes) != digest)
            continue;
        if (inPlace.isEmpty())
            inPlace = FileDigest(userFilePath);
        VersionFacts facts = FactsOfWorkbook(bytes);
        facts.arrivedAt = file.lastModified().toUTC();
        facts.rebuilt = true;
        // Only Get Mail writes a version file and then the user file: the one in place came so.
        if (digest == inPlace) {
            facts.taken = TakenNote{facts.cutId, QFileInfo(userFilePath).lastModified().toUTC(), {}};
            inPlaceListed = true;
        }
        versions_.push_back(std::move(facts));
        ++listed;
    }
    const QString name = QFileInfo(userFilePath).fileName();
    if (indexLost)
        mended_ = kIndexRebuiltText.arg(name).arg(listed);
    else if (listed > 0)
        mended_ = kUnlistedText.arg(name).arg(listed).arg(inPlaceListed ? kUnlistedInPlaceText : QString());
    if (indexLost || listed > 0)
        changed_ = true;
}

const VersionFacts* AnswerVersions::find(const QByteArray& digest) const {
    const auto found = std::find_if(versions_.begin(), versions_.end(),
                                    [&](const VersionFacts& facts) { return facts.digest == digest; });
    return found == versions_.end() ? nullptr : &*found;
}

AnswerVersions::Kept AnswerVersions::keep(const QString& userFilePath, const QByteArray& bytes,
                                          VersionFacts facts, const Room& room) {
    const Kept kept = put(userFilePath, bytes, std::move(facts), room, Copies::OnlyThisOne);
    saveIndex(userFilePath);
    return kept;
}

bool AnswerVersions::makeRoom(const QString& folder, const QByteArray& digest, qint64 size,
                              const Room& room) {
    std::size_t count = 0;
    qint64 total = 0;
    for (const VersionFacts& kept : versions_) {
        if (kept.digest != room.inPlace) {
            ++count;
            total += kept.size;
        }
    }
    if (digest != room.inPlace) {
        ++count;
        total += size;
    }
    const auto fits = [&] { return count <= kMaxVersions && total <= kMaxBytes; };
    std::vector<QByteArray> gone;
    for (const VersionFacts& kept : versions_) {
        if (fits())
            break;
        if (kept.digest == room.inPlace || kept.digest == digest || !room.heldElsewhere ||
            !room.heldElsewhere(kept))
            continue;
        gone.push_back(kept.digest);
        --count;
        total -= kept.size;
    }
    if (!fits() && !room.pastTheBound)
        return false;
    // Their files go once the index no longer lists them (writeIndex).
    for (const QByteArray& made : gone) {
        std::erase_if(versions_, [&](const VersionFacts& kept) { return kept.digest == made; });
        toRemove_.push_back(versionPath(folder, made));
        changed_ = true;
    }
    return true;
}

AnswerVersions::Kept AnswerVersions::put(const QString& userFilePath, const QByteArray& bytes,
                                         VersionFacts facts, const Room& room, Copies copies) {
    facts.digest = platform::sys::Sha256(bytes);
    facts.size = bytes.size();
    if (VersionFacts* known = findToChange(facts.digest)) {
        // A record rebuilt from its file takes what the mail that brings its bytes says; what the
        // program did with it stays.
        if (known->rebuilt && !facts.rebuilt) {
            facts.taken = known->taken ? known->taken : facts.taken;
            facts.putBackAt = known->putBackAt;
            facts.arrivedAt = known->arrivedAt.isValid() && known->arrivedAt < facts.arrivedAt
                                  ? known->arrivedAt
                                  : facts.arrivedAt;
            *known = std::move(facts);
            changed_ = true;
        }
        return Kept::Known;
    }
    const QString folder = AnswerVersionsFolder(userFilePath);
    // A version of a later cut ends the versions of the earlier cuts: their answers are answered.
    const QDateTime cut = CutTime(facts.cutId);
    if (cut.isValid() && std::erase_if(versions_, [&](const VersionFacts& kept) {
                             const QDateTime keptCut = CutTime(kept.cutId);
                             const bool ended = keptCut.isValid() && keptCut < cut;
                             if (ended)
                                 toRemove_.push_back(versionPath(folder, kept.digest));
                             return ended;
                         }) > 0)
        changed_ = true;
    if (!makeRoom(folder, facts.digest, facts.size, room))
        return Kept::Full;
    const bool onlyCopy = copies == Copies::OnlyThisOne;
    makeOwnerOnlyFolders(folder, onlyCopy);
    // The folder is synced once, after the index names the version (saveIndex).
    platform::sys::FileWriteOptions options = versionWriteOptions().folderSyncedLater();
    if (!onlyCopy)
        options.heldElsewhereToo();
    platform::sys::WriteFileChecked(versionPath(folder, facts.digest), bytes, options);
    versions_.push_back(std::move(facts));
    changed_ = true;
    return Kept::New;
}

void AnswerVersions::noteTaken(const QByteArray& digest, TakenNote note) {
    if (VersionFacts* found = findToChange(digest)) {
        found->taken = std::move(note);
        found->setAside.clear();
        changed_ = true;
    }
}

void AnswerVersions::saveIndex(const QString& userFilePath) {
    if (changed_)
        writeIndex(userFilePath);
}

void AnswerVersions::noteSetAside(const QString& userFilePath, const QByteArray& digest,
                                  const QString& reason) {
    VersionFacts* found = findToChange(digest);
    if (!found || found->setAside == reason)
        return;
    found->setAside = reason;
    writeIndex(userFilePath);
}

void AnswerVersions::notePutBack(const QString& userFilePath, const QByteArray& digest,
                                 const QDateTime& written) {
    VersionFacts* found = findToChange(digest);
    if (!found)
        return;
    found->putBackAt = written;
    found->setAside.clear();
    writeIndex(userFilePath);
}

std::optional<QByteArray> AnswerVersions::bytes(const QString& userFilePath, const QByteArray& digest) const {
    const VersionFacts* facts = find(digest);
    if (!facts)
        return std::nullopt;
    QFile file(versionPath(AnswerVersionsFolder(userFilePath), digest));
    if (!file.open(QIODevice::ReadOnly) || file.size() != facts->size)
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (platform::sys::Sha256(bytes) != digest)
        return std::nullopt;
    return bytes;
}

VersionFacts* AnswerVersions::findToChange(const QByteArray& digest) {
    return const_cast<VersionFacts*>(std::as_const(*this).find(digest));
}

void AnswerVersions::writeIndex(const QString& userFilePath) {
    if (keys_.own.isEmpty())
        throw platform::sys::FileError("The index of the versions of a user file cannot be written: the "
                                       "master database holds no key for it.");
    QJsonArray entries;
    for (const VersionFacts& facts : versions_)
        entries.append(toJson(facts));
    const QByteArray body = QJsonDocument(entries).toJson(QJsonDocument::Compact);
    const QByteArray digest = KeyedDigest(keys_.own, QFileInfo(userFilePath).fileName(), body);
    if (digest.size() != kDigestHexLength / 2)
        throw platform::sys::FileError(
            "The index of the versions of a user file cannot be written: its digest could not be made.");
    const QString folder = AnswerVersionsFolder(userFilePath);
    makeOwnerOnlyFolders(folder, true);
    platform::sys::WriteFileReplacing(folder + u'/' + kIndexName, kIndexMark + digest.toHex() + '\n' + body);
    changed_ = false;
    // The files of the versions the index no longer lists: a stop before they go leaves them to be
    // listed again, never a listed version without its file.
    for (const QString& path : std::exchange(toRemove_, {}))
        QFile::remove(path);
}

void AnswerVersions::makeLasting(const QString& userFilePath, const QByteArray& inPlace) const {
    const QString folder = AnswerVersionsFolder(userFilePath);
    const QByteArray digest = platform::sys::Sha256(inPlace);
    if (find(digest)) {
        const QString path = versionPath(folder, digest);
        QFile file(path);
        const bool whole = file.open(QIODevice::ReadOnly) && file.readAll() == inPlace;
        file.close();
        if (whole)
            platform::sys::SyncFile(path);
        else
            platform::sys::WriteFileChecked(path, inPlace, versionWriteOptions());
    }
    const QString versions = QFileInfo(folder).path();
    platform::sys::SyncFolder(versions);
    platform::sys::SyncFolder(QFileInfo(versions).path());
}

} // namespace workbooks
