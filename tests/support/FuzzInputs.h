// The inputs a replay test runs through a fuzz target's own code: every reproducer saved from a
// finding (<folder>/fuzz/reproducers/<target>) and every seed (<folder>/fuzz/corpus/<target>),
// the folder named from the top of the sources.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace testsupport {

struct FuzzInput {
    QString name; // "reproducers/<file>" or "corpus/<file>"
    QByteArray bytes;
    const std::uint8_t* data() const { return reinterpret_cast<const std::uint8_t*>(bytes.constData()); }
    std::size_t size() const { return static_cast<std::size_t>(bytes.size()); }
};

inline QList<FuzzInput> fuzzInputs(const QString& folder, const QString& target) {
    const QString root =
        qEnvironmentVariable("LUMIVANE_SOURCE_DIR") + u'/' + folder + QStringLiteral("/fuzz/");
    QList<FuzzInput> inputs;
    for (const char* kind : {"reproducers", "corpus"})
        for (const QFileInfo& info :
             QDir(root + QLatin1String(kind) + u'/' + target).entryInfoList(QDir::Files, QDir::Name)) {
            QFile file(info.filePath());
            if (file.open(QIODevice::ReadOnly))
                inputs.append({QLatin1String(kind) + u'/' + info.fileName(), file.readAll()});
        }
    return inputs;
}

} // namespace testsupport
