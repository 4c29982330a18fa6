// See UserFileStamp.h.
#include "workbooks/UserFileStamp.h"

#include "core/MasterDatabaseTables.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Names.h"
#include "platform/db/SqlText.h"
#include "platform/sheet/Workbook.h"
#include "workbooks/DeclinedAnswers.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace workbooks {

namespace {

// Each part of a stamp is a custom property of the workbook, read back under the same name by
// ReadUserFileStamp.
const QString kBudgetProperty = QStringLiteral("LumivaneBudget");
const QString kMasterProperty = QStringLiteral("LumivaneMasterFile");
const QString kSheetProperty = QStringLiteral("LumivaneSheet");
const QString kCutProperty = QStringLiteral("LumivaneCut");
// The cut again, in the workbook's document identifier: writers that drop custom properties
// (openpyxl) keep it.
const QString kIdentifierPrefix = QStringLiteral("lumivane-cut:");

// %1 the file, %2 to %4 the stamp's sheet, master file and budget, %5 its cut; %6 to %9 the same
// for the row.
const QString kMismatchText =
    QStringLiteral("%1 was cut from the sheet '%2' of %3 in the budget '%4'%5, not from the sheet '%6' of %7 "
                   "in the budget '%8'%9");
const QString kOtherCutText = QStringLiteral(
    "%1 was made by a cut this user file never had%2, not by the cut of the sheet '%3' of %4 in the "
    "budget '%5'%6");

bool same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// An empty cut drops out whole, so a stamp without one reads as names alone; otherwise it gives "
// (cut …)" with a leading space.
QString cutText(const QString& cutId) {
    return cutId.isEmpty() ? QString() : QStringLiteral(" (cut %1)").arg(cutId);
}

// Runs work on the program's own tables, made first when a database of an earlier version lacks
// them: they are looked for when work finds one missing, not before every user file.
template <typename Work> auto onOwnTables(platform::db::Connection& cnn, Work&& work) {
    // Only a missing table triggers AddMissingTables and one more run; any other database error
    // propagates, as does a failure of the second run.
    try {
        return work();
    } catch (const platform::db::DbError& error) {
        if (error.number() != platform::db::DbError::kTableMissing)
            throw;
    }
    core::AddMissingTables(cnn);
    return work();
}

} // namespace

// The UTC time fills exactly the 16 characters CutTime reads back, and that prefix makes
// identifiers sort by time as text; the random part, padded to 8 hex digits (0x1f gives
// "0000001f"), tells apart cuts of one second.
QString NewCutId() {
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")) + u'-' +
           QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, u'0');
}

// The cut is written twice, as a property and in the document identifier, so a writer that drops
// one still leaves the other.
void WriteUserFileStamp(platform::sheet::Workbook& book, const UserFileStamp& stamp) {
    book.setCustomProperty(kBudgetProperty, stamp.budget);
    book.setCustomProperty(kMasterProperty, stamp.masterFile);
    book.setCustomProperty(kSheetProperty, stamp.worksheet);
    book.setCustomProperty(kCutProperty, stamp.cutId);
    book.setDocumentIdentifier(kIdentifierPrefix + stamp.cutId);
}

std::optional<UserFileStamp> ReadUserFileStamp(const platform::sheet::Workbook& book) {
    const std::optional<QString> budget = book.customProperty(kBudgetProperty);
    const std::optional<QString> master = book.customProperty(kMasterProperty);
    const std::optional<QString> sheet = book.customProperty(kSheetProperty);
    std::optional<QString> cut = book.customProperty(kCutProperty);
    // The identifier is used only when the property is missing or empty, and only when it carries
    // the prefix; any other identifier is ignored.
    if (const std::optional<QString> identifier = book.documentIdentifier();
        (!cut || cut->isEmpty()) && identifier && identifier->startsWith(kIdentifierPrefix))
        cut = identifier->mid(kIdentifierPrefix.size());
    // A stamp is answered when any one part is present; the missing parts become empty strings,
    // which StampMismatch and IdentifyReturnedFile read as absent.
    if (!budget && !master && !sheet && !cut)
        return std::nullopt;
    return UserFileStamp{budget.value_or(QString()), master.value_or(QString()), sheet.value_or(QString()),
                         cut.value_or(QString())};
}

// Declined answers are forgotten before the new cut is written, inside the retried work, so after
// the tables are added both run again together; Cut_Date is local time, unlike the UTC time in the
// identifier.
void RecordUserFileCut(platform::db::Connection& cnn, const QString& path, const QString& cutId) {
    onOwnTables(cnn, [&] {
        // The answers to earlier cuts declined so far were declined against the cut before.
        ForgetDeclinedAnswers(cnn, path);
        return cnn.execute(
            QStringLiteral(
                "INSERT OR REPLACE INTO UserFileCuts (UFNPath, Cut_ID, Cut_Date) VALUES (?, ?, ?)"),
            {path, cutId, QDateTime::currentDateTime()});
    });
}

// Both a missing row and a date that does not parse give none.
std::optional<QDateTime> RecordedCutDate(platform::db::Connection& cnn, const QString& path) {
    const QVariant date = onOwnTables(cnn, [&] {
        return cnn.scalar(QStringLiteral("SELECT Cut_Date FROM UserFileCuts WHERE UFNPath = ?"), {path});
    });
    const QDateTime parsed = date.isNull() ? QDateTime() : platform::db::parseDateTime(date.toString());
    return parsed.isValid() ? std::optional<QDateTime>(parsed) : std::nullopt;
}

// The names come from the caller, only the cut from the database; a path with no recorded cut gets
// an empty cut.
UserFileStamp StampOfRow(platform::db::Connection& cnn, const QString& budget, const QString& masterFile,
                         const QString& worksheet, const QString& path) {
    const QVariant cut = onOwnTables(cnn, [&] {
        return cnn.scalar(QStringLiteral("SELECT Cut_ID FROM UserFileCuts WHERE UFNPath = ?"), {path});
    });
    return UserFileStamp{budget, masterFile, worksheet, cut.isNull() ? QString() : cut.toString()};
}

// The earliest table creation date of the user file under that budget and master file, in UTC;
// invalid when no row matches. This query does not add missing tables.
QDateTime RegisteredAt(platform::db::Connection& cnn, const QString& budget, const QString& userFile,
                       const QString& masterFile) {
    const platform::db::SqlCondition file =
        platform::db::sameNames({{"User_Filename", userFile}, {"Budget_Name", budget}});
    const QVariant made =
        cnn.scalar(QStringLiteral("SELECT MIN(Table_Create_Date) FROM UserFileTablesData WHERE ") + file.sql +
                       QStringLiteral(" AND Master_File = ? COLLATE NOCASE_U"),
                   file.values + QVariantList{masterFile});
    return made.isNull() ? QDateTime() : made.toDateTime().toUTC();
}

// An empty answer accepts the file; otherwise it is the refusal text.
QString StampMismatch(const QString& fileName, const UserFileStamp& found, const UserFileStamp& row) {
    // The cut identifies the file; its names are labels that may have changed since.
    if (!found.cutId.isEmpty() && found.cutId == row.cutId)
        return {};
    // A stamp with no names at all, such as one read only from the document identifier.
    const bool namesOnly = found.budget.isEmpty() && found.masterFile.isEmpty() && found.worksheet.isEmpty();
    if (namesOnly && row.cutId.isEmpty())
        return {}; // the database keeps no cut for the path to tell it by
    // A cut is compared only when the database keeps one for the path.
    const bool cutsDiffer = !row.cutId.isEmpty() && found.cutId != row.cutId;
    // Names match case-insensitively. For example, a stamp with no names and cut A against a row
    // with cut B fails here and takes kOtherCutText.
    if (same(found.budget, row.budget) && same(found.masterFile, row.masterFile) &&
        same(found.worksheet, row.worksheet) && !cutsDiffer)
        return {};
    if (namesOnly)
        return kOtherCutText.arg(fileName, cutText(found.cutId), row.worksheet, row.masterFile, row.budget,
                                 cutText(row.cutId));
    return kMismatchText.arg(fileName, found.worksheet, found.masterFile, found.budget, cutText(found.cutId),
                             row.worksheet, row.masterFile, row.budget, cutText(row.cutId));
}

} // namespace workbooks
