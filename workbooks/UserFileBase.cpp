// See UserFileBase.h. The file is a small binary stream: a mark, a format number, then the bases,
// each its cut, its kind, its versions, its extent and its held cells, what the cut gave when an
// answer replaced them, and at the end the keyed digest of all that and of the user file's name.
// It is not packed: packing cost more than the rest of a merge's bookkeeping, and a base is a few
// bytes a cell. The format before (1) had no digest and no cells as cut.
#include "workbooks/UserFileBase.h"

#include "platform/sheet/CellAddress.h"
#include "platform/sys/Digest.h"
#include "platform/sys/FileFacts.h"
#include "platform/sys/FileWriting.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>
#include <string>
#include <utility>

namespace workbooks {

namespace {

constexpr quint32 kMark = 0x4C564253; // "LVBS"
constexpr quint32 kFormat = 2;
constexpr quint32 kUnkeyedFormat = 1;
constexpr qsizetype kHeaderBytes = 8;
constexpr qsizetype kDigestBytes = 32;
// A cut's identifier and a version's digest are short; one past these is no base of ours.
constexpr qsizetype kMaxCutIdBytes = 64;
constexpr qsizetype kMaxDigestBytes = 64;
// Each cell takes at least 13 bytes: its row, its column, its kind and its text's length.
constexpr quint64 kMinCellBytes = 13;
const QString kFolder = QStringLiteral(".lumivane");
// A base file is a few bytes a cell; one past this is no base of ours.
constexpr qint64 kMaxFileSize = 256LL * 1024 * 1024;
// A time that is not known.
constexpr qint64 kNoTime = std::numeric_limits<qint64>::min();

// The encoding: numbers little-endian, texts and digests as their length and their bytes (texts
// in UTF-8), times as milliseconds since 1970 (UTC).
class Writer {
public:
    explicit Writer(qsizetype expected) { out_.reserve(expected); }
    void number(quint64 value, int bytes) {
        char* at = grow(bytes);
        for (int i = 0; i < bytes; ++i)
            at[i] = char((value >> (8 * i)) & 0xFF);
    }
    void bytes(const QByteArray& value) {
        number(quint32(value.size()), 4);
        out_.append(value);
    }
    // A text of ASCII only, most cell texts, is its own UTF-8: written as it is read, with no copy.
    void text(const QString& value) {
        const qsizetype size = value.size();
        const QChar* chars = value.constData();
        if (!std::all_of(chars, chars + size, [](QChar c) { return c.unicode() < 0x80; })) {
            bytes(value.toUtf8());
            return;
        }
        number(quint32(size), 4);
        char* at = grow(size);
        for (qsizetype i = 0; i < size; ++i)
            at[i] = char(chars[i].unicode());
    }
    void time(const QDateTime& value) {
        number(quint64(value.isValid() ? value.toMSecsSinceEpoch() : kNoTime), 8);
    }
    const QByteArray& result() const { return out_; }

private:
    // Room for `bytes` more at the end, to be written there.
    char* grow(qsizetype bytes) {
        const qsizetype at = out_.size();
        out_.resize(at + bytes);
        return out_.data() + at;
    }

    QByteArray out_;
};

// Reads what Writer wrote; any read past the end leaves it failed, and every value read then is 0.
class Reader {
public:
    explicit Reader(QByteArrayView in)
        : data_(in.constData())
        , size_(in.size()) {}
    bool failed() const { return failed_; }
    bool atEnd() const { return pos_ == size_; }
    qsizetype left() const { return size_ - pos_; }
    quint64 number(int bytes) {
        if (!take(bytes))
            return 0;
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= quint64(quint8(data_[pos_ - bytes + i])) << (8 * i);
        return value;
    }
    // A length past `most` leaves the reader failed before anything of it is read.
    QByteArray bytes(qsizetype most) {
        const quint64 length = number(4);
        if (length > quint64(most))
            failed_ = true;
        return take(qsizetype(length)) ? QByteArray(data_ + pos_ - qsizetype(length), qsizetype(length))
                                       : QByteArray();
    }
    QString text(qsizetype most = std::numeric_limits<qsizetype>::max()) {
        const quint64 length = number(4);
        if (length > quint64(most))
            failed_ = true;
        return take(qsizetype(length))
                   ? QString::fromUtf8(data_ + pos_ - qsizetype(length), qsizetype(length))
                   : QString();
    }
    QDateTime time() {
        const qint64 value = qint64(number(8));
        return value == kNoTime ? QDateTime() : QDateTime::fromMSecsSinceEpoch(value, Qt::UTC);
    }

private:
    bool take(qsizetype length) {
        if (failed_ || length < 0 || length > size_ - pos_) {
            failed_ = true;
            return false;
        }
        pos_ += length;
        return true;
    }

    const char* data_;
    qsizetype size_;
    qsizetype pos_ = 0;
    bool failed_ = false;
};

void writeCells(Writer& out, const CellTexts& cells) {
    out.number(quint32(cells.rows()), 4);
    out.number(quint32(cells.columns()), 4);
    quint32 held = 0;
    cells.forEachHeld([&](int, int, const QString&, CellTexts::Kind) { ++held; });
    out.number(held, 4);
    cells.forEachHeld([&](int row, int column, const QString& text, CellTexts::Kind kind) {
        out.number(quint32(row), 4);
        out.number(quint32(column), 4);
        out.number(quint8(kind), 1);
        out.text(text);
    });
}

void writeBase(Writer& out, const UserFileBase& base) {
    out.text(base.cutId);
    out.number(base.values ? 1 : 0, 1);
    out.number(base.cellsKept ? 1 : 0, 1);
    out.number(base.versions.size(), 4);
    for (const TakenVersion& version : base.versions) {
        out.bytes(version.digest);
        out.time(version.savedAt);
        out.time(version.mailedAt);
        out.number(version.asCut ? 1 : 0, 1);
    }
    writeCells(out, base.cells);
    out.number(base.given ? 1 : 0, 1);
    if (base.given)
        writeCells(out, *base.given);
    out.number(base.decided.size(), 4);
    for (const quint64 cell : base.decided)
        out.number(cell, 8);
}

// A table of cells, its extent and count checked against a sheet's limits and against the bytes
// left before anything is made of them.
std::optional<CellTexts> readCells(Reader& in) {
    const quint64 rows = in.number(4);
    const quint64 columns = in.number(4);
    const quint64 held = in.number(4);
    using platform::sheet::CellAddress;
    if (in.failed() || rows > quint64(CellAddress::kMaxRows) || columns > quint64(CellAddress::kMaxColumns) ||
        held > rows * columns || held > quint64(in.left()) / kMinCellBytes)
        return std::nullopt;
    CellTexts cells{int(rows), int(columns)};
    cells.reserve(qsizetype(held));
    for (quint64 i = 0; i < held; ++i) {
        const auto row = qint32(in.number(4));
        const auto column = qint32(in.number(4));
        const quint64 kind = in.number(1);
        QString text = in.text();
        if (in.failed() || !cells.contains(row, column) || kind > quint8(CellTexts::Kind::Error))
            return std::nullopt;
        // An empty text is no cell: it is not written back either.
        if (!text.isEmpty())
            cells.set(row, column, std::move(text), CellTexts::Kind(kind));
    }
    return cells;
}

std::optional<UserFileBase> readBase(Reader& in, quint32 format) {
    UserFileBase base;
    base.cutId = in.text(kMaxCutIdBytes);
    // Bytes that are no UTF-8 read as replacement characters, which take more bytes written back:
    // a cut's identifier must stay within its bound when the base is written again.
    if (base.cutId.toUtf8().size() > kMaxCutIdBytes)
        return std::nullopt;
    base.values = in.number(1) != 0;
    base.cellsKept = in.number(1) != 0;
    const quint64 versions = in.number(4);
    if (in.failed() || versions > UserFileBase::kVersionsKept)
        return std::nullopt;
    base.versions.resize(versions);
    for (TakenVersion& version : base.versions) {
        version.digest = in.bytes(kMaxDigestBytes);
        version.savedAt = in.time();
        version.mailedAt = in.time();
        version.asCut = in.number(1) != 0;
    }
    std::optional<CellTexts> cells = readCells(in);
    if (!cells)
        return std::nullopt;
    base.cells = std::move(*cells);
    if (format == kUnkeyedFormat)
        return base;
    const quint64 given = in.number(1);
    if (in.failed() || given > 1)
        return std::nullopt;
    if (given == 1) {
        base.given = readCells(in);
        if (!base.given)
            return std::nullopt;
    }
    const quint64 decided = in.number(4);
    if (in.failed() || decided > quint64(base.cells.rows()) * quint64(base.cells.columns()) ||
        decided > quint64(in.left()) / 8)
        return std::nullopt;
    base.decided.resize(decided);
    for (quint64& cell : base.decided) {
        cell = in.number(8);
        if (!base.cells.contains(int(cell >> 32), int(quint32(cell))))
            return std::nullopt;
    }
    if (!std::is_sorted(base.decided.begin(), base.decided.end()))
        return std::nullopt;
    return base;
}

} // namespace

QString UserFileBasePath(const QString& userFilePath) {
    const QFileInfo file(userFilePath);
    return file.path() + u'/' + kFolder + u'/' + file.fileName() + QStringLiteral(".base");
}

UserFileBases UserFileBases::read(const QString& userFilePath, const BaseKeys& keys) {
    UserFileBases kept;
    QFile file(UserFileBasePath(userFilePath));
    if (!file.exists())
        return kept;
    kept.found_ = Found::NotOurs;
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileSize)
        return kept;
    const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
    const QByteArray bytes = file.readAll();
    Reader header(bytes);
    const quint64 mark = header.number(4);
    const quint64 format = header.number(4);
    if (header.failed() || mark != kMark)
        return kept;
    QByteArrayView body(bytes);
    if (format == kFormat) {
        if (body.size() < kHeaderBytes + kDigestBytes)
            return kept;
        const QByteArrayView digest = body.last(kDigestBytes);
        body.chop(kDigestBytes);
        const QString name = QFileInfo(userFilePath).fileName();
        if (!KeyedByOneOf(keys, name, body, digest) && !WrittenBeforeTheKey(modified, keys))
            return kept;
    } else if (format != kUnkeyedFormat || !WrittenBeforeTheKey(modified, keys)) {
        return kept;
    }
    std::optional<UserFileBases> parsed = parse(body, quint32(format));
    if (!parsed)
        return kept;
    parsed->found_ = Found::Ours;
    return std::move(*parsed);
}

std::optional<UserFileBases> UserFileBases::parse(QByteArrayView body, quint32 format) {
    if (format != kFormat && format != kUnkeyedFormat)
        return std::nullopt;
    Reader in(body);
    in.number(4);
    in.number(4);
    const quint64 count = in.number(4);
    if (in.failed() || count > quint64(kCutsKept))
        return std::nullopt;
    UserFileBases kept;
    for (quint64 i = 0; i < count; ++i) {
        std::optional<UserFileBase> base = readBase(in, format);
        if (!base)
            return std::nullopt;
        kept.bases_.push_back(std::move(*base));
    }
    if (!in.atEnd())
        return std::nullopt;
    return kept;
}

QByteArray BytesDigest(const QByteArray& bytes) {
    return platform::sys::Sha256(bytes);
}

QByteArray FileDigest(const QString& path) {
    return platform::sys::FileSha256(path);
}

const TakenVersion* UserFileBase::version(const QByteArray& digest) const {
    for (const TakenVersion& taken : versions)
        if (taken.digest == digest)
            return &taken;
    return nullptr;
}

void UserFileBase::noteVersion(TakenVersion taken) {
    const auto known = std::find_if(versions.begin(), versions.end(), [&](const TakenVersion& version) {
        return version.digest == taken.digest;
    });
    if (known != versions.end()) {
        if (!taken.savedAt.isValid())
            taken.savedAt = known->savedAt;
        if (!taken.mailedAt.isValid())
            taken.mailedAt = known->mailedAt;
        taken.asCut = taken.asCut || known->asCut;
        versions.erase(known);
    }
    versions.push_back(std::move(taken));
    if (versions.size() <= kVersionsKept)
        return;
    // The cut's own version stays: it tells the file as cut from every answer. The one just noted
    // (last) stays whatever the others are.
    const auto older = versions.end() - 1;
    auto gone =
        std::find_if(versions.begin(), older, [](const TakenVersion& version) { return !version.asCut; });
    versions.erase(gone == older ? versions.begin() : gone);
}

QStringList UserFileBases::cutIds() const {
    QStringList cuts;
    for (const UserFileBase& base : bases_)
        cuts << base.cutId;
    return cuts;
}

bool UserFileBases::knowsAnyCut() const {
    return std::any_of(bases_.begin(), bases_.end(),
                       [](const UserFileBase& base) { return !base.cutId.isEmpty(); });
}

bool UserFileBases::wroteAsCut(const QByteArray& digest) const {
    return !digest.isEmpty() && std::any_of(bases_.begin(), bases_.end(), [&](const UserFileBase& base) {
        const TakenVersion* version = base.version(digest);
        return version && version->asCut;
    });
}

bool UserFileBases::notes(const QByteArray& digest) const {
    return !digest.isEmpty() && std::any_of(bases_.begin(), bases_.end(), [&](const UserFileBase& base) {
        return base.version(digest) != nullptr;
    });
}

bool UserFileBases::fitsWithin(int rows, int columns) const {
    return std::all_of(bases_.begin(), bases_.end(), [&](const UserFileBase& base) {
        const CellTexts& given = base.cutCells();
        return base.cells.rows() <= rows && base.cells.columns() <= columns && given.rows() <= rows &&
               given.columns() <= columns;
    });
}

const UserFileBase* UserFileBases::find(const QString& cutId) const {
    const std::optional<int> at = newerCuts(cutId);
    return at ? &bases_[std::size_t(*at)] : nullptr;
}

std::optional<int> UserFileBases::newerCuts(const QString& cutId) const {
    const auto kept = std::find_if(bases_.begin(), bases_.end(),
                                   [&](const UserFileBase& base) { return base.cutId == cutId; });
    return kept == bases_.end() ? std::nullopt : std::optional<int>(int(kept - bases_.begin()));
}

UserFileBase* UserFileBases::find(const QString& cutId) {
    return const_cast<UserFileBase*>(std::as_const(*this).find(cutId));
}

UserFileBase& UserFileBases::entry(const QString& cutId, bool values) {
    if (UserFileBase* known = find(cutId))
        return *known;
    UserFileBase made{cutId, values, CellTexts(), false, {}};
    put(std::move(made));
    return bases_.front();
}

void UserFileBases::put(UserFileBase base) {
    std::erase_if(bases_, [&](const UserFileBase& kept) { return kept.cutId == base.cutId; });
    bases_.insert(bases_.begin(), std::move(base));
    if (bases_.size() > std::size_t(kCutsKept))
        bases_.resize(kCutsKept);
}

QByteArray UserFileBases::body() const {
    // Room for the usual cell (its place, kind and a short text) written without growing.
    qsizetype expected = 16 + kDigestBytes;
    for (const UserFileBase& base : bases_)
        expected += 64 + qsizetype(base.versions.size()) * 64 +
                    (base.cells.heldCount() + (base.given ? base.given->heldCount() : 0)) * 24;
    Writer out(expected);
    out.number(kMark, 4);
    out.number(kFormat, 4);
    out.number(bases_.size(), 4);
    for (const UserFileBase& base : bases_)
        writeBase(out, base);
    return out.result();
}

void UserFileBases::write(const QString& userFilePath, const BaseKeys& keys, FolderSync folderSync) const {
    if (keys.own.isEmpty())
        throw platform::sys::FileError("The bases of the user files cannot be written: the master database "
                                       "holds no key for them.");
    QByteArray bytes = body();
    const QByteArray digest = KeyedDigest(keys.own, QFileInfo(userFilePath).fileName(), bytes);
    if (digest.size() != kDigestBytes)
        throw platform::sys::FileError(
            "The base of a user file cannot be written: its digest could not be made.");
    bytes += digest;
    const QString path = UserFileBasePath(userFilePath);
    const QString folder = QFileInfo(path).path();
    if (!QFileInfo(folder).isDir()) {
        try {
            platform::sys::MakeFolder(folder);
        } catch (const platform::sys::FileError&) {
            if (!QFileInfo(folder).isDir()) // not made meanwhile by another base's writer
                throw;
        }
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    platform::sys::FileWriteOptions options;
    options.withPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (folderSync == FolderSync::Later)
        options.folderSyncedLater();
    platform::sys::WriteFileChecked(path, bytes, options);
}

void UserFileBases::keepSent(const QString& cutId, bool values, CellTexts cells, TakenVersion version) {
    UserFileBase& base = entry(cutId, values);
    // What the cut gave stays beside what the user sent: an answer to this cut made later from
    // the mail of the cut is compared with it.
    if (!base.given && base.cellsKept && base.values == values)
        base.given = std::move(base.cells);
    base.values = values;
    base.cells = std::move(cells);
    base.decided.clear();
    base.cellsKept = true;
    base.noteVersion(std::move(version));
}

void KeepUserFileBase(const QString& userFilePath, const BaseKeys& keys, UserFileBase base) {
    UpdateUserFileBases(userFilePath, keys, [&](UserFileBases& kept) { kept.put(std::move(base)); });
}

void UpdateUserFileBases(const QString& userFilePath, const BaseKeys& keys,
                         const std::function<void(UserFileBases&)>& change) {
    UserFileBases kept = UserFileBases::read(userFilePath, keys);
    change(kept);
    kept.write(userFilePath, keys);
}

void RemoveUserFileBases(const QString& userFilePath) {
    QFile file(UserFileBasePath(userFilePath));
    if (file.exists() && !file.remove())
        throw platform::sys::FileError(
            QStringLiteral("The bases of the user file '%1' cannot be removed: %2.")
                .arg(userFilePath, file.errorString())
                .toStdString());
}

} // namespace workbooks
