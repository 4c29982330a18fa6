// The second by which the file system dates what is written now. Files are dated by the kernel's
// coarse clock, which lags the wall clock by up to a tick: a file written just after the wall
// clock's second turned may still carry the second before. The programs compare files' times to
// the second, so a test that must write a file newer than one written before waits on this clock.
#pragma once

#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>

namespace testsupport {

// The second a file written now is dated with.
inline qint64 fileClockSecond() {
    QTemporaryFile probe;
    if (!probe.open() || probe.write("x", 1) != 1 || !probe.flush())
        return 0;
    return QFileInfo(probe.fileName()).lastModified().toSecsSinceEpoch();
}

// Waits until a file written now is dated a later second than any file written before the call.
inline void nextFileSecond() {
    const qint64 start = fileClockSecond();
    while (fileClockSecond() <= start)
        QThread::msleep(20);
}

} // namespace testsupport
