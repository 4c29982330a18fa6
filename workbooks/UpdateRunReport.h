// What an update run did and what it left out, for the status line after it: the run's summary
// ("1 user file merged into 1 master file") followed by each file it skipped or stopped and why,
// as the errors rows it wrote tell ("Plan.xlsx skipped: it is open in another program"). A run that
// merged nothing thus never ends with "no user files merged" alone.
#pragma once

#include "workbooks/UpdateRun.h"

#include <QString>

namespace workbooks {

class UpdateRunReport {
public:
    // Taken just before the run: what the runs did so far, and the last errors row.
    UpdateRunReport();

    // After the run. At most kFilesNamed files are named; the others are counted.
    QString text() const;

    static constexpr int kFilesNamed = 5;

private:
    UpdateTally before_;
    qint64 lastErrorId_ = 0;
};

} // namespace workbooks
