// A disk that is full, for the tests of what the program does when it cannot write: in a child
// process of the test (a death test's), a small file system of that process's own is mounted over
// a folder, the files the folder held are put back, and the room left is filled, so that the next
// write there fails for want of space. Only that process sees it; the test's own files are left
// as they were. (FullDisk.h adds the same for the master database's folder.)
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// True when a child process may mount a file system of its own (a container without the right to
// do so cannot fill a disk for a test).
inline bool canMountPrivateFileSystem(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder); // the child only makes system calls
    const pid_t child = fork();
    if (child == 0) {
        const bool mounted = unshare(CLONE_NEWNS) == 0 &&
                             mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                             mount("tmpfs", path.constData(), "tmpfs", 0, "size=64k") == 0;
        _exit(mounted ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// In the calling process alone: the folder on a full disk of its own, holding the files it held,
// in its folders below too (owner-only). False when that cannot be done.
inline bool fillFolderDisk(const QString& folder) {
    struct Kept {
        QString name;
        QByteArray bytes;
        QDateTime modified;
    };
    QList<Kept> files;
    qint64 total = 0;
    const QDir top(folder);
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            return false;
        files.append({top.relativeFilePath(file.fileName()), file.readAll(),
                      file.fileTime(QFileDevice::FileModificationTime)});
        total += (files.last().bytes.size() + 4095) / 4096 * 4096; // whole pages, as the disk counts
    }
    const QByteArray size = "size=" + QByteArray::number(total + 64 * 1024);
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, size.constData()) != 0)
        return false;
    for (const Kept& kept : files) {
        QDir().mkpath(QFileInfo(folder + u'/' + kept.name).absolutePath());
        QFile file(folder + u'/' + kept.name);
        if (!file.open(QIODevice::WriteOnly) || file.write(kept.bytes) != kept.bytes.size() || !file.flush())
            return false;
        // The files keep their times, by which the program tells a returned file from its cut.
        file.setFileTime(kept.modified, QFileDevice::FileModificationTime);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    while (filler.write(QByteArray(512, 'x')) == 512 && filler.flush()) {
    }
    return true;
}

} // namespace testsupport
