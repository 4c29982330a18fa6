// See RunNote.h.
#include "core/RunNote.h"

#include "platform/sys/FileWriting.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QSysInfo>
#include <vector>

namespace core {

namespace {

struct Line {
    QString owner;
    RunNote::Run run;
};

// A note read whole; lines that are not three fields are skipped.
std::vector<Line> readLines(const QString& path) {
    QFile note(path);
    std::vector<Line> lines;
    if (!note.open(QIODevice::ReadOnly))
        return lines;
    for (const QString& text : QString::fromUtf8(note.read(64 * 1024)).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = text.split(u'\t');
        if (fields.size() == 3)
            lines.push_back({fields[0], {fields[1], fields[2]}});
    }
    return lines;
}

QString oneField(QString text) {
    return text.replace(u'\t', u' ').replace(u'\n', u' ');
}

// Writes the lines whole beside the note and renames them over it, so that a reader never sees
// half a note, with the database's permissions; without lines the note goes. The note matters
// only while its runs go on (a line a crash leaves behind is dropped by the next run), so it is
// not synced to the disk. A note that cannot be written only leaves the other programs'
// refusals without names.
void store(const QString& path, const QString& databasePath, const std::vector<Line>& lines) {
    if (lines.empty()) {
        QFile::remove(path);
        return;
    }
    QByteArray text;
    for (const Line& line : lines)
        text += (oneField(line.owner) + u'\t' + oneField(line.run.program) + u'\t' + oneField(line.run.run) +
                 u'\n')
                    .toUtf8();
    platform::sys::FileWriteOptions options;
    options.lastingAsLongAsTheProcess();
    if (const QFile::Permissions mode = QFile::permissions(databasePath); mode != QFile::Permissions())
        options.withPermissions(mode);
    try {
        platform::sys::WriteFileChecked(path, text, options);
    } catch (const platform::sys::FileError&) {
        // told by the refusals without names
    }
}

} // namespace

RunNote::RunNote(QString databasePath)
    : databasePath_(std::move(databasePath))
    , path_(databasePath_ + QStringLiteral(".run")) {}

QString RunNote::ownOwner() {
    // The host and process, and this copy of the library within it: the add-in and the program
    // that hosts it may each carry a copy of their own, and each marks its own runs.
    static const char copy = 0;
    return QSysInfo::machineHostName() + u':' + QString::number(QCoreApplication::applicationPid()) + u':' +
           QString::number(reinterpret_cast<quintptr>(&copy), 16);
}

void RunNote::write(const QString& owner, const Run& run, bool dropOthers) const {
    std::vector<Line> lines = readLines(path_);
    std::erase_if(lines, [&](const Line& line) { return dropOthers || line.owner == owner; });
    lines.push_back({owner, run});
    store(path_, databasePath_, lines);
}

void RunNote::remove(const QString& owner) const {
    std::vector<Line> lines = readLines(path_);
    if (std::erase_if(lines, [&](const Line& line) { return line.owner == owner; }) > 0)
        store(path_, databasePath_, lines);
}

std::optional<RunNote::Run> RunNote::otherThan(const QString& owner) const {
    for (const Line& line : readLines(path_))
        if (line.owner != owner)
            return line.run;
    return std::nullopt;
}

} // namespace core
