// See UserFileBase.h. The file is a small packed stream: a mark, a format number, then the bases,
// each its cut, its kind, its extent and its held cells; packed (zlib) as a whole.
#include "workbooks/UserFileBase.h"

#include "platform/sys/FileFacts.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace workbooks {

namespace {

constexpr quint32 kMark = 0x4C564253; // "LVBS"
constexpr quint16 kFormat = 1;
const QString kFolder = QStringLiteral(".lumivane");
// A base file is a few bytes a cell; one past this is no base of ours.
constexpr qint64 kMaxFileSize = 256LL * 1024 * 1024;

void writeBase(QDataStream& out, const UserFileBase& base) {
    out << base.cutId << base.values << qint32(base.cells.rows()) << qint32(base.cells.columns());
    quint32 held = 0;
    base.cells.forEachHeld([&](int, int, const QString&, CellTexts::Kind) { ++held; });
    out << held;
    base.cells.forEachHeld([&](int row, int column, const QString& text, CellTexts::Kind kind) {
        out << qint32(row) << qint32(column) << quint8(kind) << text;
    });
}

std::optional<UserFileBase> readBase(QDataStream& in) {
    UserFileBase base;
    qint32 rows = 0;
    qint32 columns = 0;
    quint32 held = 0;
    in >> base.cutId >> base.values >> rows >> columns >> held;
    if (in.status() != QDataStream::Ok || rows < 0 || columns < 0)
        return std::nullopt;
    base.cells = CellTexts(rows, columns);
    for (quint32 i = 0; i < held; ++i) {
        qint32 row = 0;
        qint32 column = 0;
        quint8 kind = 0;
        QString text;
        in >> row >> column >> kind >> text;
        if (in.status() != QDataStream::Ok || !base.cells.contains(row, column) ||
            kind > quint8(CellTexts::Kind::Error))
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
    const QByteArray bytes = qUncompress(file.readAll());
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 mark = 0;
    quint16 format = 0;
    quint32 count = 0;
    in >> mark >> format >> count;
    if (in.status() != QDataStream::Ok || mark != kMark || format != kFormat || count > quint32(kCutsKept))
        return kept;
    for (quint32 i = 0; i < count; ++i) {
        std::optional<UserFileBase> base = readBase(in);
        if (!base)
            return {};
        kept.bases_.push_back(std::move(*base));
    }
    return kept;
}

const UserFileBase* UserFileBases::find(const QString& cutId) const {
    for (const UserFileBase& base : bases_)
        if (base.cutId == cutId)
            return &base;
    return nullptr;
}

void UserFileBases::put(UserFileBase base) {
    std::erase_if(bases_, [&](const UserFileBase& kept) { return kept.cutId == base.cutId; });
    bases_.insert(bases_.begin(), std::move(base));
    if (bases_.size() > std::size_t(kCutsKept))
        bases_.resize(kCutsKept);
}

void UserFileBases::write(const QString& userFilePath) const {
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << kMark << kFormat << quint32(bases_.size());
        for (const UserFileBase& base : bases_)
            writeBase(out, base);
    }
    const QString path = UserFileBasePath(userFilePath);
    const QString folder = QFileInfo(path).path();
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder))
            throw platform::sys::FileError(
                QStringLiteral("The folder '%1' could not be made.").arg(folder).toStdString());
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    platform::sys::WriteFileReplacing(path, qCompress(bytes));
}

void KeepUserFileBase(const QString& userFilePath, UserFileBase base) {
    UserFileBases kept = UserFileBases::read(userFilePath);
    kept.put(std::move(base));
    kept.write(userFilePath);
}

} // namespace workbooks
