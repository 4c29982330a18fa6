// The one message a step gives when what it keeps on disk could not all be written (a full disk
// above all): what was saved, what waits, and what the next run does with it. One message for
// the whole step, shown when the step has ended, never one for each file or workbook.
#pragma once

#include <QString>
#include <QStringList>

namespace core {

struct WriteFailure {
    QString step; // "The update run", "The cut"
    bool diskFull = false;
    QString reason;  // the first failure's own text, said when the disk was not full
    QString saved;   // "the master workbooks Plan.xlsx, Staff.xlsx"; empty: nothing was saved
    QString waiting; // "the user files Sales.xlsx, Ops.xlsx: their bases could not be written"
    QString next;    // "the next update run merges them again, without taking any value twice."
};

QString WriteFailureText(const WriteFailure& failure);

// Names for those texts: at most kNamesShown of them, the others counted ("A, B, C and 4 more").
constexpr int kNamesShown = 5;
QString NamesText(const QStringList& names);

} // namespace core
