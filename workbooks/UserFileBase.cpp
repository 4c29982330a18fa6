// See UserFileBase.h. The file is a small binary stream: a mark, a format number, then the bases,
// each its cut, its kind, its versions, its extent and its held cells. It is not packed: packing
// cost more than the rest of a merge's bookkeeping, and a base is a few bytes a cell.
#include "workbooks/UserFileBase.h"

#include "platform/sys/Digest.h"
#include "platform/sys/FileFacts.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>
#include <string>
#include <utility>

namespace workbooks {

namespace {

constexpr quint32 kMark = 0x4C564253; // "LVBS"
constexpr quint32 kFormat = 1;
const QString kFolder = QStringLiteral(".lumivane");
// A base file is a few bytes a cell; one past this is no base of ours.
constexpr qint64 kMaxFileSize = 256LL * 1024 * 1024;
// A time that is not known.
constexpr qint64 kNoTime = std::numeric_limits<qint64>::min();

// The encoding: numbers little-endian, texts and digests as their length and their bytes (texts
// in UTF-8), times as milliseconds since 1970 (UTC).
class Writer {
public:
    explicit Writer(qsizetype expected) { out_.reserve(std::size_t(expected)); }
    void number(quint64 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out_.push_back(char((value >> (8 * i)) & 0xFF));
    }
    void bytes(const QByteArray& value) {
        number(quint32(value.size()), 4);
        out_.append(value.constData(), std::size_t(value.size()));
    }
    // A text of ASCII only, most cell texts, is its own UTF-8.
    void text(const QString& value) {
        if (!std::all_of(value.cbegin(), value.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
            bytes(value.toUtf8());
            return;
        }
        number(quint32(value.size()), 4);
        for (const QChar c : value)
            out_.push_back(char(c.unicode()));
    }
    void time(const QDateTime& value) {
        number(quint64(value.isValid() ? value.toMSecsSinceEpoch() : kNoTime), 8);
    }
    QByteArray result() const { return QByteArray(out_.data(), qsizetype(out_.size())); }

private:
    std::string out_;
};

// Reads what Writer wrote; any read past the end leaves it failed, and every value read then is 0.
class Reader {
public:
    explicit Reader(const QByteArray& in)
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
    QByteArray bytes() {
        const qsizetype length = qsizetype(number(4));
        return take(length) ? QByteArray(data_ + pos_ - length, length) : QByteArray();
    }
    QString text() {
        const qsizetype length = qsizetype(number(4));
        return take(length) ? QString::fromUtf8(data_ + pos_ - length, length) : QString();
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
    out.number(quint32(base.cells.rows()), 4);
    out.number(quint32(base.cells.columns()), 4);
    quint32 held = 0;
    base.cells.forEachHeld([&](int, int, const QString&, CellTexts::Kind) { ++held; });
    out.number(held, 4);
    base.cells.forEachHeld([&](int row, int column, const QString& text, CellTexts::Kind kind) {
        out.number(quint32(row), 4);
        out.number(quint32(column), 4);
        out.number(quint8(kind), 1);
        out.text(text);
    });
}

std::optional<UserFileBase> readBase(Reader& in) {
    UserFileBase base;
    base.cutId = in.text();
    base.values = in.number(1) != 0;
    base.cellsKept = in.number(1) != 0;
    const quint64 versions = in.number(4);
    if (in.failed() || versions > UserFileBase::kVersionsKept)
        return std::nullopt;
    base.versions.resize(versions);
    for (TakenVersion& version : base.versions) {
        version.digest = in.bytes();
        version.savedAt = in.time();
        version.mailedAt = in.time();
        version.asCut = in.number(1) != 0;
    }
    const auto rows = qint32(in.number(4));
    const auto columns = qint32(in.number(4));
    const quint64 held = in.number(4);
    if (in.failed() || rows < 0 || columns < 0)
        return std::nullopt;
    base.cells = CellTexts(rows, columns);
    // Each cell takes at least 13 bytes: a count past what is left is no base of ours.
    if (held > quint64(in.left()) / 13)
        return std::nullopt;
    base.cells.reserve(qsizetype(held));
    for (quint64 i = 0; i < held; ++i) {
        const auto row = qint32(in.number(4));
        const auto column = qint32(in.number(4));
        const quint64 kind = in.number(1);
        QString text = in.text();
        if (in.failed() || !base.cells.contains(row, column) || kind > quint8(CellTexts::Kind::Error))
            return std::nullopt;
        base.cells.set(row, column, std::move(text), CellTexts::Kind(kind));
    }
    return base;
}

} // namespace

QString UserFileBasePath(const QString& userFilePath) {
    const QFileInfo file(userFilePath);
    return file.path() + u'/' + kFolder + u'/' + file.fileName() + QStringLiteral(".base");
}

UserFileBases UserFileBases::read(const QString& userFilePath) {
    UserFileBases kept;
    QFile file(UserFileBasePath(userFilePath));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileSize)
        return kept;
    const QByteArray bytes = file.readAll();
    Reader in(bytes);
    const quint64 mark = in.number(4);
    const quint64 format = in.number(4);
    const quint64 count = in.number(4);
    if (in.failed() || mark != kMark || format != kFormat || count > quint64(kCutsKept))
        return kept;
    for (quint64 i = 0; i < count; ++i) {
        std::optional<UserFileBase> base = readBase(in);
        if (!base)
            return {};
        kept.bases_.push_back(std::move(*base));
    }
    if (!in.atEnd())
        return {};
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
    // The cut's own version stays: it tells the file as cut from every answer.
    if (versions.size() > kVersionsKept)
        versions.erase(std::find_if(versions.begin(), versions.end(),
                                    [](const TakenVersion& version) { return !version.asCut; }));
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

void UserFileBases::write(const QString& userFilePath) const {
    // Room for the usual cell (its place, kind and a short text) written without growing.
    qsizetype expected = 16;
    for (const UserFileBase& base : bases_)
        expected += 64 + qsizetype(base.versions.size()) * 64 + base.cells.heldCount() * 24;
    Writer out(expected);
    out.number(kMark, 4);
    out.number(kFormat, 4);
    out.number(bases_.size(), 4);
    for (const UserFileBase& base : bases_)
        writeBase(out, base);
    const QString path = UserFileBasePath(userFilePath);
    const QString folder = QFileInfo(path).path();
    if (!QFileInfo(folder).isDir()) {
        platform::sys::MakeFolder(folder);
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    platform::sys::WriteFileReplacing(path, out.result());
}

void UserFileBases::keepSent(const QString& cutId, bool values, CellTexts cells, TakenVersion version) {
    UserFileBase& base = entry(cutId, values);
    base.values = values;
    base.cells = std::move(cells);
    base.cellsKept = true;
    base.noteVersion(std::move(version));
}

void KeepUserFileBase(const QString& userFilePath, UserFileBase base) {
    UpdateUserFileBases(userFilePath, [&](UserFileBases& kept) { kept.put(std::move(base)); });
}

void UpdateUserFileBases(const QString& userFilePath, const std::function<void(UserFileBases&)>& change) {
    UserFileBases kept = UserFileBases::read(userFilePath);
    change(kept);
    kept.write(userFilePath);
}

} // namespace workbooks
