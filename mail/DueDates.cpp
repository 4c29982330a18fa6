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

const QString kNoRecords = QStringLiteral("There are no records to process.");

// False, after the message, when the budget had no user files.
bool writeDueDates(SendMailPanel& window, const QString& context, const QDate& date) {
    core::cDB2 query;
    query.SetConnection();
    platform::ui::EditGrid* grid = window.dtSendMail();
    if (window.chkDueDateAll()->isChecked()) {
        if (query.Cnn().execute(
                QStringLiteral(
                    "UPDATE UserFileTablesData SET Due_Date = ? WHERE Budget_Name = ? COLLATE NOCASE_U"),
                {date, context}) == 0) {
            tell(kNoRecords);
            return false;
        }
        for (int row = 0; row < grid->rowCount(); ++row)
            grid->setCellValue(row, SendMailPanel::kDueDate, dueDateText(date));
        return true;
    }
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
    int count = 0;
    QStringList lockedOut;
};

StatusRows statusRows(platform::db::Connection& cnn, const QString& context, const QString& master) {
    StatusRows rows;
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

// Asks before the reset: nothing (Cancel, or No without files locked out), the rest with the
// files locked out kept so (No), or everything (Yes).
enum class Reset { Nothing, KeepLockedOut, Everything };
Reset askToReset(const StatusRows& rows, const QString& context, const QString& master) {
    const QString files =
        platform::ui::countOf(rows.count, QStringLiteral("user file"), QStringLiteral("user files")) +
        (master.isEmpty() ? QStringLiteral(" of the budget '%1'").arg(context)
                          : QStringLiteral(" of %1 in the budget '%2'").arg(master, context));
    if (rows.lockedOut.isEmpty())
        return platform::ui::askKeeping(kClearStatusQuestion.arg(files), platform::ui::Buttons::YesNo,
                                        platform::ui::Answer::No, core::appTitle(),
                                        platform::ui::Icon::Question) == platform::ui::Answer::Yes
                   ? Reset::Everything
                   : Reset::Nothing;
    switch (platform::ui::askKeeping(kClearStatusQuestion.arg(files) +
                                         kLockedOutText.arg(rows.lockedOut.join(QStringLiteral(", "))),
                                     platform::ui::Buttons::YesNoCancel, platform::ui::Answer::No,
                                     core::appTitle(), platform::ui::Icon::Question)) {
    case platform::ui::Answer::Yes:
        return Reset::Everything;
    case platform::ui::Answer::No:
        return Reset::KeepLockedOut;
    default:
        return Reset::Nothing;
    }
}

} // namespace

void SetDueDateForAll(SendMailPanel& window) {
    if (core::RunGuard::refuseDuringRun() || !core::gOptions)
        return;
    const QString context = budgetContext();
    if (context.isEmpty()) {
        tell(QStringLiteral("Set the Budget Context."));
        return;
    }
    const QDate date = QDate::fromString(core::gOptions->DueDate, Qt::ISODate);
    try {
        if (!writeDueDates(window, context, date))
            return;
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
        const QString master = core::gOptions ? core::gOptions->MasterFilename : QString();
        core::cDB2 query;
        query.SetConnection();
        const StatusRows rows = statusRows(query.Cnn(), context, master);
        if (rows.count == 0) {
            tell(kNoRecords);
            return;
        }
        const Reset reset = askToReset(rows, context, master);
        if (reset == Reset::Nothing)
            return;
        query.Cnn().execute(
            QStringLiteral(
                "UPDATE UserFileTablesData SET Due_Date = NULL, Email_Sent = NULL, UserFile_Update = 0, "
                "Lockout_User_Updates = CASE WHEN ? = 1 THEN Lockout_User_Updates ELSE 0 END "
                "WHERE Budget_Name = ? COLLATE NOCASE_U AND (? = '' OR Master_File = ? COLLATE NOCASE_U)"),
            {reset == Reset::KeepLockedOut ? 1 : 0, context, master, master});
        workbooks::CheckUserFilesExist(false, 0);
        RefreshExplorerStatusGrid();
        for (SendMailPanel* panel : SendMailPanel::loadedPanels()) {
            panel->FillSendMailGrid();
            panel->setDueDate({});
        }
    } catch (const std::exception& error) {
        core::ShowErrorMessage(error);
    }
}

} // namespace mail
