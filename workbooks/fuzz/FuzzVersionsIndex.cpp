// See FuzzVersionsIndex.h. Built into the fuzz target fuzz_versions_index (with LUMIVANE_FUZZ_ENTRY,
// which adds libFuzzer's entry point) and into the tests, which replay every reproducer and seed.
#include "workbooks/fuzz/FuzzVersionsIndex.h"

#include "platform/sys/Digest.h"
#include "platform/sys/FileFacts.h"
#include "platform/sys/fuzz/MemoryFolder.h"
#include "workbooks/AnswerVersions.h"
#include "workbooks/BaseKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <vector>

namespace workbooks::fuzz {

namespace {

// What a version's facts say, for telling whether two reads of the store agree.
QString outline(const VersionFacts& v) {
    auto time = [](const QDateTime& t) {
        return t.isValid() ? QString::number(t.toMSecsSinceEpoch()) : QString();
    };
    QString text = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10|%11")
                       .arg(QString::fromLatin1(v.digest.toHex()), v.cutId, time(v.mailedAt),
                            time(v.arrivedAt), v.sender, v.subject, time(v.savedAt), v.writer, v.setAside)
                       .arg(v.size)
                       .arg(time(v.putBackAt));
    if (v.taken)
        text += QStringLiteral("|taken %1 %2 %3")
                    .arg(v.taken->cutId, time(v.taken->at), QString::fromLatin1(v.taken->after.toHex()));
    return text;
}

QStringList outline(const AnswerVersions& store) {
    QStringList out;
    for (const VersionFacts& v : store.versions())
        out << outline(v);
    return out;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The index is keyed: the input is its body, signed here as the program signs it, so that what
// follows the keyed mark is what the fuzzer varies.
const BaseKeys& keys() {
    static const BaseKeys kept = BaseKeysFor(QByteArrayLiteral("fuzzing key of the versions index"), {});
    return kept;
}

// Nothing held elsewhere: no version may make room.
const AnswerVersions::Room& noRoom() {
    static const AnswerVersions::Room room{{}, {}, false};
    return room;
}

QByteArray signedIndex(const QString& userFile, const QByteArray& body) {
    const QByteArray digest = KeyedDigest(keys().own, QFileInfo(userFile).fileName(), body);
    return QByteArrayLiteral("LVIX 1 ") + digest.toHex() + '\n' + body;
}

// A user file's store as the store itself made it: one version kept, its index found as the
// file that keeping a second version rewrites (the first version's file stays as it was). Each
// input is then put in place of that index, over the store of one version.
class Store {
public:
    Store()
        : folder_(QStringLiteral("versions-index")) {
        userFile_ = folder_.filePath(QStringLiteral("Budget-ann.xlsx"));
        const QString versions = AnswerVersionsFolder(userFile_);
        try {
            AnswerVersions first = AnswerVersions::read(userFile_, keys());
            VersionFacts facts;
            facts.cutId = QStringLiteral("cut-1");
            facts.sender = QStringLiteral("ann@example.org");
            first.keep(userFile_, QByteArray("the first answer"), facts, noRoom());
            const QStringList once = QDir(versions).entryList(QDir::Files);
            std::vector<QByteArray> before;
            for (const QString& name : once)
                before.push_back(fileBytes(versions + u'/' + name));
            first.keep(userFile_, QByteArray("a second answer"), VersionFacts{}, noRoom());
            for (int i = 0; i < once.size(); ++i)
                if (const QString path = versions + u'/' + once[i]; fileBytes(path) != before[std::size_t(i)])
                    index_ = path;
            keptFiles_ = once;
        } catch (const platform::sys::FileError&) {
            index_.clear();
        }
    }

    bool ready() const { return !index_.isEmpty(); }
    const QString& userFile() const { return userFile_; }

    // The store of one version again, with the input in place of its index.
    bool put(const QByteArray& input) const {
        const QDir versions(AnswerVersionsFolder(userFile_));
        for (const QString& name : versions.entryList(QDir::Files))
            if (!keptFiles_.contains(name))
                QFile::remove(versions.filePath(name));
        return writeFile(index_, signedIndex(userFile_, input));
    }

private:
    platform::sys::fuzz::MemoryFolder folder_;
    QString userFile_;
    QString index_; // empty when no store could be made
    QStringList keptFiles_;
};

// The rules that what the store read must keep; empty when it keeps them.
QString brokenRule(const Store& store) {
    const QString& userFile = store.userFile();
    AnswerVersions read = AnswerVersions::read(userFile, keys());
    if (read.versions().size() > AnswerVersions::kMaxListed)
        return QStringLiteral("%1 versions read").arg(read.versions().size());
    for (const VersionFacts& v : read.versions()) {
        if (read.find(v.digest) == nullptr)
            return QStringLiteral("a version listed is not found by its digest");
        if (const std::optional<QByteArray> bytes = read.bytes(userFile, v.digest);
            bytes && platform::sys::Sha256(*bytes) != v.digest)
            return QStringLiteral("a version's bytes are not those of its digest");
    }
    // What Get Mail and the windows do with it: keep an answer, set one aside; then it is written
    // down and read back as held.
    const QByteArray answer("an answer that arrived");
    const AnswerVersions::Kept kept = read.keep(userFile, answer, VersionFacts{}, noRoom());
    const QByteArray digest = platform::sys::Sha256(answer);
    if (kept != AnswerVersions::Kept::Full && read.find(digest) == nullptr)
        return QStringLiteral("a version kept is not listed");
    if (!read.versions().empty())
        read.noteSetAside(userFile, read.versions().front().digest, QStringLiteral("an older answer"));
    const AnswerVersions again = AnswerVersions::read(userFile, keys());
    if (outline(again) != outline(read))
        return QStringLiteral("the versions written were read back as others:\n%1\nwritten as\n%2")
            .arg(outline(again).join(u'\n'), outline(read).join(u'\n'));
    return {};
}

} // namespace

bool versionsIndexHolds(const std::uint8_t* data, std::size_t size, QString* why) {
    static const std::unique_ptr<Store> store = std::make_unique<Store>();
    QString broken;
    if (store->ready() && store->put(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)))) {
        try {
            broken = brokenRule(*store);
        } catch (const platform::sys::FileError&) {
            // A write the store could not make is said to its caller: no rule is broken.
        }
    }
    if (why)
        *why = broken;
    return broken.isEmpty();
}

} // namespace workbooks::fuzz

#ifdef LUMIVANE_FUZZ_ENTRY
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QString why;
    if (!workbooks::fuzz::versionsIndexHolds(data, size, &why)) {
        std::fprintf(stderr, "versions index: %s\n", qPrintable(why));
        __builtin_trap();
    }
    return 0;
}
#endif
