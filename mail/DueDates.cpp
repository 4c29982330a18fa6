// See DueDates.h. Rows are chosen by the budget's name (equal, ignoring case) or by their key,
// so a budget whose name contains another's never touches the other's rows.
#include "mail/DueDates.h"

#include "core/AppTitle.h"
#include "core/ErrorMessage.h"
#include "core/RunGuard.h"
#include "core/SystemOps.h"
#include "core/cDB2.h"
#include "core/cOptions.h"
#include "mail/MailContext.h"
#include "mail/MailHooks.h"
#include "mail/SendMailPanel.h"
#include "platform/db/Recordset.h"
#include "platform/ui/EditGrid.h"
#include "platform/ui/StatusLine.h"
#include "platform/ui/Ui.h"
#include "workbooks/WorkbookServices.h"

#include <QCheckBox>

namespace mail {

namespace {

// Shown both when the due dates touch no row and when the reset finds no user file in the budget.
const QString kNoRecords = QStringLiteral("There are no records to process.");

// False, after the message, when the budget had no user files.
bool writeDueDates(SendMailPanel& window, const QString& context, const QDate& date) {
    core::cDB2 query;
    query.SetConnection();
    platform::ui::EditGrid* grid = window.dtSendMail();
    // With the box ticked, one UPDATE covers every row whose budget name equals the context,
    // ignoring case. A count of 0 means the budget has no user files: the grid is left as it is
    // and false is returned, so the caller keeps the stored due date.
    if (window.chkDueDateAll()->isChecked()) {
        if (query.Cnn().execute(
                QStringLiteral(
                    "UPDATE UserFileTablesData SET Due_Date = ? WHERE Budget_Name = ? COLLATE NOCASE_U"),
                {date, context}) == 0) {
            tell(kNoRecords);
            return false;
        }
        // The grid cells change only after the database write has succeeded.
        for (int row = 0; row < grid->rowCount(); ++row)
            grid->setCellValue(row, SendMailPanel::kDueDate, dueDateText(date));
        return true;
    }
    // Otherwise only the selected rows are written, and a row with no user file name is skipped.
    // Its cell changes only when exactly one row with its key was updated, so a key that matches
    // nothing keeps its old text. True is returned even when no row is selected.
    for (int row : grid->selectedRows()) {
        if (grid->cellText(row, SendMailPanel::kUserFilename).isEmpty())
            continue;
        if (query.Cnn().execute(
                QStringLiteral("UPDATE UserFileTablesData SET Due_Date = ? WHERE ID_UFTD = ?"),
                {date, grid->cellValue(row, SendMailPanel::kUserFileId)}) == 1)
            grid->setCellValue(row, SendMailPanel::kDueDate, dueDateText(date));
    }
    return true;
}

// What the reset would clear: its user files and those of them locked out of updates.
struct StatusRows {
    // The count of all matching rows; lockedOut holds the names of those whose lockout flag is
    // nonzero, in file name order.
    int count = 0;
    QStringList lockedOut;
};

StatusRows statusRows(platform::db::Connection& cnn, const QString& context, const QString& master) {
    StatusRows rows;
    // An empty master picks every master file of the budget through "? = ''", which is why master
    // is bound twice. The reset's UPDATE uses the same WHERE clause, so the rows counted here are
    // the rows it clears.
    for (platform::db::Recordset found = platform::db::Recordset::open(
             cnn,
             QStringLiteral(
                 "SELECT User_Filename, Lockout_User_Updates FROM UserFileTablesData WHERE "
                 "Budget_Name = ? COLLATE NOCASE_U AND (? = '' OR Master_File = ? COLLATE NOCASE_U) "
                 "ORDER BY User_Filename"),
             {context, master, master});
         !found.eof(); found.moveNext()) {
        ++rows.count;
        if (found.value(1).toInt() != 0)
            rows.lockedOut << found.value(0).toString();
    }
    return rows;
}

// Asks before the reset: nothing (Enter, Cancel or the close box), the rest with the files locked
// out kept so, or everything.
enum class Reset { Nothing, KeepLockedOut, Everything };

// With no master the text names only the budget; otherwise it names the master file within the
// budget.
QString filesOf(const StatusRows& rows, const QString& context, const QString& master) {
    return platform::ui::countOf(rows.count, QStringLiteral("user file"), QStringLiteral("user files")) +
           (master.isEmpty() ? QStringLiteral(" of the budget '%1'").arg(context)
                             : QStringLiteral(" of %1 in the budget '%2'").arg(master, context));
}

Reset askToReset(const StatusRows& rows, const QString& files) {
    using platform::ui::Answer;
    // With nothing locked out there are two choices, and No is the default; only Yes resets.
    if (rows.lockedOut.isEmpty())
        return platform::ui::askKeeping(kClearStatusQuestion.arg(files), platform::ui::Buttons::YesNo,
                                        Answer::No, kClearStatusButtons, core::appTitle(),
                                        platform::ui::Icon::Question) == Answer::Yes
                   ? Reset::Everything
                   : Reset::Nothing;
    // With files locked out there are three choices, and Cancel is the default. Yes lifts the
    // lockout as well, No clears the rest but keeps the lockout, and any other answer does
    // nothing.
    switch (platform::ui::askKeeping(
        kClearStatusQuestion.arg(files) + kLockedOutText.arg(rows.lockedOut.join(QStringLiteral(", "))),
        platform::ui::Buttons::YesNoCancel, Answer::Cancel, kClearLockedOutButtons, core::appTitle(),
        platform::ui::Icon::Question)) {
    case Answer::Yes:
        return Reset::Everything;
    case Answer::No:
        return Reset::KeepLockedOut;
    default:
        return Reset::Nothing;
    }
}

// What the reset cleared, for the status line.
QString clearedText(const StatusRows& rows, const QString& files, Reset reset) {
    QString text = QStringLiteral("Mail status cleared: ") + files;
    // The locked-out names are listed, worded by whether their lockout was kept or lifted.
    if (!rows.lockedOut.isEmpty())
        text += (reset == Reset::KeepLockedOut ? QStringLiteral("; still locked out: ")
                                               : QStringLiteral("; lockout lifted: ")) +
                rows.lockedOut.join(QStringLiteral(", "));
    return text;
}

} // namespace

void SetDueDateForAll(SendMailPanel& window) {
    // Refused during a run or when no options are loaded, since the due date is read from the
    // options.
    if (core::RunGuard::refuseDuringRun() || !core::gOptions)
        return;
    const QString context = budgetContext();
    if (context.isEmpty()) {
        tell(QStringLiteral("Set the Budget Context."));
        return;
    }
    // The due date is stored in the options as ISO text.
    const QDate date = QDate::fromString(core::gOptions->DueDate, Qt::ISODate);
    try {
        if (!writeDueDates(window, context, date))
            return;
        // Cleared only once the write returned true; after the no-records message the stored date
        // stays.
        core::gOptions->DueDate.clear();
        window.setDueDate(date);
        workbooks::CheckUserFilesExist(true, 0);
        RefreshExplorerStatusGrid();
    } catch (const std::exception& error) {
        core::ShowErrorMessage(error);
    }
}

void ResetMailStatus() {
    if (core::RunGuard::refuseDuringRun())
        return;
    const QString context = budgetContext();
    if (context.isEmpty()) {
        tell(QStringLiteral("Set the Budget Context."));
        return;
    }
    try {
        // With no options loaded the master is empty, and the whole budget is reset.
        const QString master = core::gOptions ? core::gOptions->MasterFilename : QString();
        core::cDB2 query;
        query.SetConnection();
        // Rows are counted before asking, so the question can name the count and the locked-out
        // files.
        const StatusRows rows = statusRows(query.Cnn(), context, master);
        if (rows.count == 0) {
            tell(kNoRecords);
            return;
        }
        const QString files = filesOf(rows, context, master);
        const Reset reset = askToReset(rows, files);
        if (reset == Reset::Nothing)
            return;
        // The first parameter is 1 only for KeepLockedOut, in which case the CASE keeps each row's
        // lockout flag; otherwise it sets the flag to 0. The due date and sent mark become NULL
        // and the update flag becomes 0 in both cases.
        query.Cnn().execute(
            QStringLiteral(
                "UPDATE UserFileTablesData SET Due_Date = NULL, Email_Sent = NULL, UserFile_Update = 0, "
                "Lockout_User_Updates = CASE WHEN ? = 1 THEN Lockout_User_Updates ELSE 0 END "
                "WHERE Budget_Name = ? COLLATE NOCASE_U AND (? = '' OR Master_File = ? COLLATE NOCASE_U)"),
            {reset == Reset::KeepLockedOut ? 1 : 0, context, master, master});
        workbooks::CheckUserFilesExist(false, 0);
        RefreshExplorerStatusGrid();
        // Each loaded panel is refilled and its due date emptied, so none of them shows the
        // cleared values.
        for (SendMailPanel* panel : SendMailPanel::loadedPanels()) {
            panel->FillSendMailGrid();
            panel->setDueDate({});
        }
        platform::ui::showStatusLine(core::gOptions ? core::gOptions->ActiveForm.data() : nullptr,
                                     clearedText(rows, files, reset));
    } catch (const std::exception& error) {
        core::ShowErrorMessage(error);
    }
}

} // namespace mail
