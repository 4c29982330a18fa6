// A database (or any file) that cannot be written, for the tests of what the program does then, made
// two ways in a child process of the test (a death test's): the folder on a read-only mount of that
// process's own (where a process may mount), or the file without write permission and that process
// bound by it (root loses its override of file permissions, which a process of another user never
// had). The second needs no mounting, so it runs on every machine; the file keeps its permission
// after the child, which the test's fresh folder of each case makes harmless.
#pragma once

#include "support/FullFolderDisk.h" // canMountPrivateFileSystem

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <linux/capability.h>
#include <ostream>
#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

// In the calling process alone: the folder seen through a read-only mount of itself. False when
// that cannot be done.
inline bool makeFolderReadOnly(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) == 0 &&
           mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

// After makeFolderReadOnly: the folder can be written again.
inline bool makeFolderWritableAgain(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    return mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND, nullptr) == 0;
}

// In the calling process alone: file permissions bind it as they bind any user (root's override of
// them is dropped from its capabilities). False when that cannot be done.
inline bool dropFileAccessOverride() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        data[0].effective &= ~(1u << capability);
        data[0].permitted &= ~(1u << capability);
    }
    return syscall(SYS_capset, &header, data) == 0;
}

// In the calling process alone: the file without write permission, and the process bound by it.
inline bool makeFileReadOnly(const QString& file) {
    return QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther) &&
           dropFileAccessOverride();
}

// The two ways, for a table of cases: mounts says whether the way needs a mount (a test skips it,
// saying so, where canMountPrivateFileSystem says no).
struct ReadOnlyWay {
    const char* name;
    bool mounts;
    bool (*make)(const QString& file);
};

inline void PrintTo(const ReadOnlyWay& way, std::ostream* os) {
    *os << way.name;
}

inline const ReadOnlyWay kReadOnlyWays[] = {
    {"ReadOnlyMount", true,
     [](const QString& file) { return makeFolderReadOnly(QFileInfo(file).absolutePath()); }},
    {"FileWithoutWritePermission", false, makeFileReadOnly},
};

} // namespace testsupport
