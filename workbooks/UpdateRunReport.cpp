// See UpdateRunReport.h. The errors rows of the run are those written after it began for the
// budget context; each file is named once, for the first reason its rows give.
#include "workbooks/UpdateRunReport.h"

#include "core/cDB3.h"
#include "core/cOptions.h"
#include "platform/db/Recordset.h"

#include <QStringList>

namespace workbooks {

namespace {

using platform::db::Recordset;

// A reason as the status line gives it: the first sentence of the row's own text, kept short.
QString shortReason(const QString& text) {
    QString reason = text.section(QStringLiteral(" (the file as written"), 0, 0).trimmed();
    if (reason.endsWith(u'.'))
        reason.chop(1);
    return reason.size() > 120 ? reason.left(117) + QStringLiteral("...") : reason;
}

bool flagged(const Recordset& row, const char* column) {
    return row.value(QString::fromLatin1(column)).toInt() != 0;
}

// The file an errors row is about and why it was left out; an empty file for a row that says
// nothing of the sort.
std::pair<QString, QString> leftOut(const Recordset& row) {
    const QString userFile = row.value(QStringLiteral("UF_name")).toString();
    const QString masterFile = row.value(QStringLiteral("MF_Name")).toString();
    const QString cell = row.value(QStringLiteral("A1Style")).toString();
    const QString change = row.value(QStringLiteral("Change_Value")).toString();
    if (flagged(row, "File_In_Use"))
        return {userFile.isEmpty() ? masterFile : userFile,
                QStringLiteral("skipped: it is open in Lumisheet or another program")};
    if (flagged(row, "File_Missing"))
        return {userFile, QStringLiteral("skipped: it is missing")};
    if (flagged(row, "UFPassArrayFailed"))
        return {userFile, QStringLiteral("not merged: ") + shortReason(change)};
    if (flagged(row, "Corrupt_Error"))
        return {userFile,
                QStringLiteral("not merged: its cell %1 was refused (the question named why)").arg(cell)};
    if (flagged(row, "Protected_Error") && userFile.isEmpty())
        return {masterFile, QStringLiteral("skipped: its file passwords are not stored")};
    if (flagged(row, "Protected_Error"))
        return {userFile, QStringLiteral("the locked cell %1 of the master was not written").arg(cell)};
    if (flagged(row, "Formula_Error"))
        return {userFile, QStringLiteral("the master's formula at %1 was kept").arg(cell)};
    if (flagged(row, "Sync_Error"))
        return {userFile, QStringLiteral("waits: %1 was changed in the master during the review").arg(cell)};
    if (flagged(row, "RecordLength_Error"))
        return {userFile, QStringLiteral("the value at %1, outside the cut block, was not merged").arg(cell)};
    if (userFile.isEmpty() && !masterFile.isEmpty() && !change.isEmpty())
        return {masterFile, QStringLiteral("not saved: ") + shortReason(change)};
    return {};
}

} // namespace

UpdateRunReport::UpdateRunReport()
    : before_(UpdateTallySoFar()) {
    try {
        core::cDB3 query;
        query.SetConnection();
        lastErrorId_ = query.Cnn().scalar(QStringLiteral("SELECT MAX(ID) FROM Errors")).toLongLong();
    } catch (const std::exception&) {
        lastErrorId_ = 0; // no errors table: every row the run writes is new
    }
}

QString UpdateRunReport::text() const {
    const QString summary = UpdateSummaryText(before_);
    QStringList named;
    QStringList files;
    int more = 0;
    try {
        core::cDB3 query;
        query.SetConnection();
        for (Recordset rows = Recordset::open(
                 query.Cnn(),
                 QStringLiteral(
                     "SELECT * FROM Errors WHERE ID > ? AND Budget_Name = ? COLLATE NOCASE_U ORDER BY ID"),
                 {lastErrorId_, core::gOptions ? core::gOptions->BudgetNameContext : QString()});
             !rows.eof(); rows.moveNext()) {
            const auto [file, why] = leftOut(rows);
            if (file.isEmpty() || files.contains(file, Qt::CaseInsensitive))
                continue;
            files << file;
            if (named.size() < kFilesNamed)
                named << file + u' ' + why;
            else
                ++more;
        }
    } catch (const std::exception&) {
        return summary; // the summary alone, when the errors table cannot be read
    }
    if (more > 0)
        named << QStringLiteral("%1 more in the errors table").arg(more);
    return named.isEmpty() ? summary : summary + QStringLiteral("; ") + named.join(QStringLiteral("; "));
}

} // namespace workbooks
