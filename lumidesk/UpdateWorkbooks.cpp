// See UpdateWorkbooks.h.
#include "lumidesk/UpdateWorkbooks.h"

#include "core/RunGuard.h"
#include "core/RunTrapped.h"
#include "core/cOptions.h"
#include "lumidesk/ShellLinks.h"
#include "lumidesk/StatusGrid.h"
#include "lumidesk/frmDataTable.h"
#include "platform/ui/ComboList.h"
#include "platform/ui/StatusLine.h"
#include "workbooks/UpdateRun.h"
#include "workbooks/UpdateRunReport.h"

namespace lumidesk {

// Updates the workbooks for the budget in context, with the Budgets Explorer's update mode, folder
// and change mode as the request; a run already in progress makes it return at once.
void UpdateWorkbooks() {
    if (core::RunGuard::refuseDuringRun())
        return;
    // Opening the explorer first means the branch below normally finds its lists to read.
    if (!frmDataTable::loaded())
        links::ShowBudgetsExplorer();
    workbooks::UpdateRequest request;
    request.budget = core::gOptions->BudgetNameContext;
    if (const frmDataTable* explorer = frmDataTable::loaded()) {
        // Only a mode other than "All Folders" (compared case-insensitively) narrows the run to
        // the folder chosen in the list.
        if (explorer->cbxUpdateMode()->text().compare(frmDataTable::kAllFolders, Qt::CaseInsensitive) != 0)
            request.folderFilter = explorer->cbxFolderName()->text();
        request.changeMode = explorer->cbxChgeDataMode()->text();
    }
    // The report is built from the folder filter before the run; its text goes to the status line
    // after it.
    const workbooks::UpdateRunReport report({{}, request.folderFilter});
    workbooks::UpdateMasterFilesCommand(request);
    platform::ui::showStatusLine(nullptr, report.text());
    core::RunTrapped([] { RefreshStatusGrid(); });
}

} // namespace lumidesk
