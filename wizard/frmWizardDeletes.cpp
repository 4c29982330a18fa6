// The wizard's buttons that change many rows at once: adding a master workbook (page 3),
// building user files (page 4) and the Delete buttons of pages 1, 3 and 4. Each deletion
// removes exactly its own rows and their dependants, matched by exact names and keys, and
// runs all or nothing; none of them touches a file on disk. While a long run is under way
// the builds and deletions are refused.
#include "core/AppTitle.h"
#include "core/BudgetContextName.h"
#include "core/ErrorMessage.h"
#include "core/GridBinding.h"
#include "core/RunGuard.h"
#include "core/RunTrapped.h"
#include "core/cConnection.h"
#include "core/cDB2.h"
#include "core/cOptions.h"
#include "lumistore/cClean.h"
#include "platform/sys/PlaceholderRow.h"
#include "platform/sys/SettingsStore.h"
#include "platform/ui/EditGrid.h"
#include "platform/ui/StatusLine.h"
#include "platform/ui/Ui.h"
#include "wizard/BudgetDeletion.h"
#include "wizard/BudgetPages.h"
#include "wizard/BuildAllUserFiles.h"
#include "wizard/MasterFileIntake.h"
#include "wizard/SyncUserFileTable.h"
#include "wizard/WizardDeletions.h"
#include "wizard/WizardGrids.h"
#include "wizard/WizardHooks.h"
#include "wizard/frmWizard.h"
#include "workbooks/CreateUserFiles.h"
#include "workbooks/CreateUserFilesForSelection.h"

#include <QCheckBox>

namespace wizard {

namespace {

const QString kDeleteBudgetText =
    QStringLiteral("Are you sure you want to delete this budget and associated records?");
const QString kNullBudgetText = QStringLiteral("This budget record is a null value??  Run SweepRecords.");

// Hands the table name to cClean::SweepRecords on the Lumi connection; each Delete button calls it
// only when its grid shows no rows at all.
void sweep(const QString& table) {
    lumistore::cClean clean;
    clean.SweepRecords(core::gCnn->LumiCnn(), table);
}

// The comparison ignores letter case, so the placeholder row is recognised in any capitalisation
// and is never deleted.
bool isPlaceholder(const QString& name) {
    return name.compare(platform::sys::kPlaceholderText, Qt::CaseInsensitive) == 0;
}

// A deleted budget that was the saved context leaves no context saved.
void forgetSavedContext(const QString& budget) {
    using namespace platform::sys;
    const QString saved = readSetting(settingsApplication(), QStringLiteral("Runtime"),
                                      QStringLiteral("BudgetNameContext"), QString());
    // A saved name that differs from the deleted budget only in letter case is also reset to
    // kNoBudgetContext; another budget's saved context is left as it is.
    if (saved.compare(budget, Qt::CaseInsensitive) == 0)
        writeSetting(settingsApplication(), QStringLiteral("Runtime"), QStringLiteral("BudgetNameContext"),
                     core::kNoBudgetContext);
}

} // namespace

// AddMasterBudgetFiles asks for the budget context itself.
void frmWizard::cmdAddBF_Click() {
    // The master file list and the grids are reloaded only after AddMasterBudgetFiles returns, so
    // they show what it added.
    core::RunTrapped([this] {
        AddMasterBudgetFiles();
        FillMasterFileList(ContextMasterFiles());
        LoadWizardGrids(QString());
    });
}

void frmWizard::cmdBuildFiles_Click() {
    // Both guards come first: nothing is built without a chosen context budget or while a run is
    // under way.
    if (!ContextBudgetChosen(kSetContextText) || core::RunGuard::refuseDuringRun())
        return;
    becomeActiveForm();
    // Taken before any build and passed to UserFilesCutText afterwards, so the status text starts
    // from the count as it stood before this click.
    const qint64 cutBefore = workbooks::UserFilesCutSoFar();
    core::RunTrapped([this] {
        // With the box checked, every user file is built with the overwrite and copy-type options
        // and the user file table is synced. Otherwise the worksheet grid is switched to multi-row
        // selection and only the selected rows are built.
        if (chkBuildAllFiles_->isChecked()) {
            BuildAllUserFiles(chkOWAll_->isChecked(), chkCopyType_->isChecked());
            SyncUserFileTable();
            assignments_->Refresh();
        } else {
            dtWorksheets_->setRowSelection(platform::ui::RowSelection::MultipleRows);
            workbooks::CreateUserFilesForSelection(chkCopyType_->isChecked());
            assignments_->Refresh();
        }
        worksheets_->Refresh();
    });
    // Runs after the trapped block, once the grids have been refreshed.
    platform::ui::showStatusLine(this, workbooks::UserFilesCutText(cutBefore));
}

void frmWizard::cmdDelBudget_Click() {
    if (!ContextBudgetChosen(kSetContextButtonText) || core::RunGuard::refuseDuringRun())
        return;
    core::RunTrapped([this] {
        const int row = dtBudgets_->currentRow();
        // With no current row the name is empty, which leads into the empty-name branch below.
        const QString name = row >= 0 ? dtBudgets_->cellText(row, kBudgetName) : QString();
        // An empty grid has its Budgets table swept. A selected row with an empty name gets the
        // null-record message. A non-empty grid with no current row does nothing.
        if (name.isEmpty()) {
            if (dtBudgets_->rowCount() == 0)
                sweep(QStringLiteral("Budgets"));
            else if (row >= 0)
                platform::ui::msgBox(kNullBudgetText, platform::ui::Buttons::Ok, core::appTitle());
            return;
        }
        if (isPlaceholder(name))
            return;
        // The default answer is No, and any answer other than Yes cancels.
        if (platform::ui::askKeeping(kDeleteBudgetText, platform::ui::Buttons::YesNo,
                                     platform::ui::Answer::No, core::appTitle()) != platform::ui::Answer::Yes)
            return;
        // In Network mode the grant hook must be set and must approve this name. An unset hook
        // refuses, so nothing is deleted.
        if (core::gOptions->DatabaseMode == QStringLiteral("Network") &&
            (!wizardHooks().grantedBudgetContext || !wizardHooks().grantedBudgetContext(name)))
            return;
        core::cDB2 query;
        query.SetConnection();
        // When DeleteBudgetForGood returns false, the context, the saved setting and the grids
        // stay untouched.
        if (!DeleteBudgetForGood(name, query.Cnn()))
            return;
        // The context is cleared both in memory and in the saved settings. The grids and the page
        // are then reloaded with an empty master file list.
        core::gOptions->BudgetNameContext = core::kNoBudgetContext;
        forgetSavedContext(name);
        budgets_->Refresh();
        FillMasterFileList({});
        LoadWizardGrids(QString());
        EZWiz_PageChanged();
    });
}

void frmWizard::cmdDelMF_Click() {
    if (!ContextBudgetChosen(kSetContextButtonText) || core::RunGuard::refuseDuringRun())
        return;
    core::RunTrapped([this] {
        // An empty grid sweeps MasterFiles instead of deleting a row.
        if (dtMasterFiles_->rowCount() == 0) {
            sweep(QStringLiteral("MasterFiles"));
            return;
        }
        const int row = dtMasterFiles_->currentRow();
        if (row < 0)
            return;
        const QString masterFile = dtMasterFiles_->cellText(row, kMasterFile);
        if (masterFile.isEmpty() || isPlaceholder(masterFile))
            return;
        // The row's budget and key go along with its name, so the deletion is told which budget's
        // master workbook and which record is meant.
        const QString budget = dtMasterFiles_->cellText(row, kMasterBudget);
        const qint64 id = dtMasterFiles_->cellValue(row, kMasterId).toLongLong();
        DeleteMasterFileRecords(masterFile, budget, id);
        FillMasterFileList(ContextMasterFiles());
        LoadWizardGrids(QString());
    });
}

void frmWizard::cmdDelWS_Click() {
    if (!ContextBudgetChosen(kSetContextButtonText) || core::RunGuard::refuseDuringRun())
        return;
    core::RunTrapped([this] {
        if (dtWorksheets_->rowCount() == 0) {
            sweep(QStringLiteral("Worksheets"));
            return;
        }
        const int row = dtWorksheets_->currentRow();
        // moveToRow puts the worksheets recordset on the grid's current row. If it fails, nothing
        // is read or deleted.
        if (row < 0 || !worksheets_->moveToRow(row))
            return;
        const platform::db::Recordset& sheet = worksheets_->recordset();
        const QString name = sheet.value(QStringLiteral("Worksheet_Name")).toString();
        if (name.isEmpty() || isPlaceholder(name))
            return;
        // By the row's key: a row without a master workbook is deleted too, and of two rows
        // alike only the one chosen.
        DeleteWorksheetRecords(sheet.value(QStringLiteral("ID_Worksheets")).toLongLong());
        // The assignments are refreshed as well as the worksheets, as after a build.
        worksheets_->Refresh();
        assignments_->Refresh();
    });
}

} // namespace wizard
