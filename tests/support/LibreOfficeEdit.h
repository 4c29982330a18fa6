// A workbook typed into and saved by LibreOffice in a time zone of its own and, when asked, on a
// clock moved by libfaketime: LibreOffice writes its local time marked as UTC, so the save time it
// writes says where and when it ran. The typing is lo_cells.py's (tests/fixtures).
#pragma once

#include "support/ChildProcess.h"
#include "support/TestEnvironment.h"

#include <QString>
#include <QStringList>

namespace testsupport {

// lo_cells.py's edit of the workbook at path with `cells` (its JSON list of edits) under TZ=tz, the
// clock moved by libfaketime's offset `shift` (none when empty).
inline ProgramResult editWithLibreOfficeIn(const QString& path, const QString& cells, const QString& tz,
                                           const QString& shift = {}) {
    QStringList args{QStringLiteral("TZ=") + tz};
    if (!shift.isEmpty())
        args << QStringLiteral("faketime") << QStringLiteral("-f") << shift;
    args << python() << fixturePath(QStringLiteral("lo_cells.py")) << QStringLiteral("edit") << path << cells;
    return runProgram(QStringLiteral("env"), args);
}

} // namespace testsupport
