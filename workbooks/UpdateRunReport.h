// What an update run did and what it left, for the status line after it: the run's summary
// ("1 user file merged into 1 master file") followed by every user file the run left waiting and
// why ("Plan.xlsx skipped: it is open in another program", "Costs.xlsx not merged: a row was
// inserted at row 3", "Sales.xlsx waits: the run was cancelled before it was merged"), and what
// it kept of the files it merged ("Sales.xlsx: B3 kept the master's 3950; the user's 4100 is in
// the errors table"). A run that merged nothing thus never ends with "no user files merged" alone,
// and a file refused at an earlier run of the same version (a preview before) is named again.
#pragma once

#include "workbooks/UpdateRun.h"

#include <QString>

namespace workbooks {

class UpdateRunReport {
public:
    // The user files the run may touch: the budget context's, of one master workbook (the add-in's
    // run into the open master) and of one folder when these are given.
    struct Scope {
        QString masterFile;
        QString folder;
    };

    // Taken just before the run: what the runs did so far, and the last errors row.
    explicit UpdateRunReport(Scope scope = {});

    // After the run. At most kFilesNamed files are named; the others are counted.
    QString text() const;

    static constexpr int kFilesNamed = 10;

private:
    Scope scope_;
    UpdateTally before_;
    qint64 lastErrorId_ = 0;
};

} // namespace workbooks
